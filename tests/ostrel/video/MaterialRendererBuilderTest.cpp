/*
 * Exercises the material renderer builder of CMaterialRendererManager: a renderer is begun, given
 * parameters, techniques and render passes over shaders, bound, and ended into a numbered
 * CMaterialRenderer. Calls follow that nesting: beginMaterialRenderer, then beginTechnique,
 * addRenderPass and bindParameter or automatic binding at endTechnique, then endMaterialRenderer.
 * Out-of-order or invalid calls are refused with a logged message. makeShader builds CNullShader
 * instances with hand-made parameter tables. The fixture gives each test a fresh FixedDriver whose
 * manager it drives, and a RecordingLogger that captures messages. The tests cover refusals,
 * binding checks, deduction of parameter kinds, value packing, unique naming and the references
 * finished renderers hold.
 */
#include "MaterialTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/video/CNullShader.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::FixedDriver;
using tessim_test::RecordingLogger;
// A temporary id returned by the builder calls; a refused call returns one that tests false, and
// TID() serves as an invalid id.
typedef CMaterialRendererManager::STemporaryID TID;

namespace
{
// One shader parameter row for makeShader: name, kind, value type and array size.
struct SParam
{
    const char* name;
    E_SHADER_PARAMETER_TYPE type;
    E_SHADER_PARAMETER_VALUE_TYPE valueType;
    u32 arraySize;
};

// Builds a CNullShader with id 7 whose stage-0 and stage-1 tables hold the given rows; each row's
// Offset is its index, and stage 1 gets an empty table by default.
boost::intrusive_ptr<const IShader> makeShader(const char* name, std::vector<SParam> stage0,
                                               std::vector<SParam> stage1 = {})
{
    // The false argument makes the intrusive_ptr adopt the reference that new creates instead of
    // adding another.
    boost::intrusive_ptr<CNullShader> s(new CNullShader(7, name, nullptr), false);
    for (int stage = 0; stage < 2; ++stage)
    {
        const std::vector<SParam>& list = stage ? stage1 : stage0;
        SShaderParameterDef* p =
            s->allocateParameters(static_cast<E_SHADER_STAGE>(stage), static_cast<u16>(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
        {
            p[i].Name = core::SSharedString(list[i].name);
            p[i].Type = static_cast<u16>(list[i].type);
            p[i].ValueType = static_cast<u16>(list[i].valueType);
            p[i].ArraySize = list[i].arraySize;
            p[i].Offset = static_cast<u32>(i);
        }
    }
    return s;
}

// One render state shared by every pass in these tests; its first word is what the sprite test
// reads back as WordA.
const detail::renderpass::SRenderState SpriteState(0x08ff0076, 0x00090007, 0, 1.f, 1.f, 0.f, 1.f, 1.f);

class BuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { ostrel::init(); }
    void TearDown() override
    {
        delete driver;
        ostrel::exit();
    }

    CMaterialRendererManager& m() { return driver->getMaterialRendererManager(); }
    static core::SSharedString S(const char* text) { return core::SSharedString(text); }

    // One technique of one pass of `shader` with automatic binding under `maxLights`.
    u16 buildAuto(const char* name, const boost::intrusive_ptr<const IShader>& shader, u32 maxLights = 0)
    {
        // Each step is checked only with EXPECT, so a failing step lets the rest run; the result
        // is the id endMaterialRenderer returns.
        EXPECT_TRUE(m().beginMaterialRenderer(name, true));
        EXPECT_TRUE(m().beginTechnique("T", true));
        EXPECT_TRUE(m().addRenderPass(shader, 0xffffffffu, SpriteState));
        EXPECT_TRUE(m().endTechnique(true, maxLights));
        return m().endMaterialRenderer();
    }

    // Parameter names in id order, used to compare a renderer's whole parameter list.
    static std::vector<std::string> parameterNames(const CMaterialRenderer& r)
    {
        std::vector<std::string> out;
        for (u16 i = 0; i < r.getParameterCount(); ++i)
            out.push_back(r.getParameterDef(i)->Name.c_str());
        return out;
    }

    // Each test gets a fresh driver, so renderer names and ids from one test never reach another.
    FixedDriver* driver = new FixedDriver();
    RecordingLogger log;
};
} // namespace

TEST_F(BuilderTest, SpriteRendererWithAutomaticBinding)
{
    SFixedGLShaderVertexState v;
    v.setShadeModel(ESM_SMOOTH);
    SFixedGLShaderFragmentState f;
    f.setActiveUnitCount(1);
    // A fixed-function shader with smooth shading and one texture unit exposes a diffuse colour, a
    // texture and its matrix, which automatic binding turns into three parameters.
    const auto shader = driver->fixed->createShader("ShaderforTssim#1", v, f);
    const u16 id = buildAuto("MaterialRendererforTssim#1", shader);
    ASSERT_NE(id, 0xffff);
    const CMaterialRenderer& r = *m().get(id);
    EXPECT_STREQ(r.getName(), "MaterialRendererforTssim#1");
    EXPECT_EQ(r.getId(), id);
    EXPECT_EQ(m().getId("MaterialRendererforTssim#1"), id);
    EXPECT_EQ(parameterNames(r), (std::vector<std::string>{"Diffuse Color", "Texture0", "Texture Matrix0"}));
    EXPECT_EQ(r.getTechniqueCount(), 1);
    EXPECT_STREQ(r.getTechnique(0).Name.c_str(), "T");
    const SRenderPass& pass = r.getTechnique(0).Passes[0];
    EXPECT_EQ(pass.RenderState.WordA, 0x08ff0076u);
    // The pass keeps the given state word and records 0xffff as MaxLightCount for maxLights 0.
    EXPECT_EQ(pass.MaxLightCount, 0xffff);
    EXPECT_EQ(pass.RenderStateChanged, 1);
    EXPECT_EQ(pass.ParameterIds[0], 0);
    EXPECT_EQ(pass.ParameterIds[2], 2);
    // Deduced kinds and a packed layout: colour 4 bytes, then a texture pointer, then a matrix pointer.
    EXPECT_EQ(r.getParameterDef(0)->Type, ESPT_DIFFUSE_COLOR);
    EXPECT_EQ(r.getParameterDef(1)->ValueType, ESPVT_SAMPLER2D);
    // With 8-byte pointers, the matrix lands at offset 12 and the whole value block is 20 bytes.
    EXPECT_EQ(r.getParameterDef(1)->Offset, 4u);
    EXPECT_EQ(r.getParameterDef(2)->Offset, 4u + sizeof(void*));
    EXPECT_EQ(r.getValueSize(), 4u + 2 * sizeof(void*));
    // Lookups by kind and index find only texture 0; index 2 or 9, and an unknown name, give
    // 0xffff.
    EXPECT_EQ(r.getParameterID(ESPT_TEXTURE, 0), 1);
    EXPECT_EQ(r.getParameterID(ESPT_TEXTURE, 2), 0xffff);
    EXPECT_EQ(r.getParameterID(ESPT_TEXTURE, 9), 0xffff);
    EXPECT_EQ(r.getParameterID("Texture Matrix0", 0), 2);
    EXPECT_EQ(r.getParameterID("never interned name", 0), 0xffff);
    EXPECT_FALSE(m().isCreating());
    EXPECT_FALSE(log.hasLevel(ELL_ERROR));
    EXPECT_EQ(core::detail::getProcessBufferHeapUsedBytes(), 0u); // the open definition is gone
}

TEST_F(BuilderTest, RefusalsLogTheirMessageAndChangeNothing)
{
    const auto shader = makeShader("s", {{"tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1}});
    struct Case
    {
        const char* message;
        std::function<bool(CMaterialRendererManager&)> call;
    };
    // Calls made with no renderer open are refused; only the technique call's message is checked.
    const Case outside[] = {
        {"Trying to create a technique with no renderer in construction",
         [](CMaterialRendererManager& x) { return x.beginTechnique("T", true); }},
    };
    for (const Case& c : outside)
    {
        log.messages.clear();
        EXPECT_FALSE(c.call(m())) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    // Adding a parameter or a pass, and ending a technique, are also refused when no renderer is
    // open.
    EXPECT_FALSE(m().addParameterInternal(S("p"), ESPT_COLOR, ESPVT_COLOR, 1, true));
    EXPECT_FALSE(m().addRenderPass(shader, 0, SpriteState));
    EXPECT_FALSE(m().endTechnique(true, 0));

    ASSERT_TRUE(m().beginMaterialRenderer("R", true));
    const Case inside[] = {
        {"Trying to create a new material renderer while already creating one",
         [](CMaterialRendererManager& x) { return x.beginMaterialRenderer("Q", true); }},
        {"texture parameter type and value type mismatch", [](CMaterialRendererManager& x)
         { return bool(x.addParameterInternal(S("a"), ESPT_COLOR, ESPVT_SAMPLER2D, 1, true)); }},
        {"texture parameter type and value type mismatch", [](CMaterialRendererManager& x)
         { return bool(x.addParameterInternal(S("a"), ESPT_TEXTURE, ESPVT_COLOR, 1, true)); }},
        {"Light parameter subtypes not allowed in materials, only in shaders.",
         [](CMaterialRendererManager& x)
         { return bool(x.addParameterInternal(S("a"), ESPT_LIGHT_DIRECTION, ESPVT_FLOAT3, 1, true)); }},
        {"Can not add automatic parameters to materials.", [](CMaterialRendererManager& x)
         { return bool(x.addParameterInternal(S("a"), ESPT_MODEL_MATRIX, ESPVT_FLOAT4X4, 1, true)); }},
        {"Adding a renderpass outside of technique definition",
         [shader](CMaterialRendererManager& x) { return x.addRenderPass(shader, 0, SpriteState); }},
        {"Ending a technique when none is begun",
         [](CMaterialRendererManager& x) { return bool(x.endTechnique(true, 0)); }},
        {"Empty technique name", [](CMaterialRendererManager& x) { return x.beginTechnique("", false); }},
    };
    // Inside an open renderer, each bad call must log exactly one error carrying exactly its
    // message.
    for (const Case& c : inside)
    {
        log.messages.clear();
        EXPECT_FALSE(c.call(m())) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0].text, c.message);
        EXPECT_EQ(log.messages[0].level, ELL_ERROR) << c.message;
    }
    // While technique T is open, a second technique is refused; T then ends as an id that both
    // lookups return, and reusing its name in the same renderer is refused.
    ASSERT_TRUE(m().beginTechnique("T", true));
    log.messages.clear();
    EXPECT_FALSE(m().beginTechnique("U", true));
    EXPECT_TRUE(log.contains("Trying to create a technique while already creating one"));
    ASSERT_TRUE(m().addRenderPass(shader, 0, SpriteState));
    const TID technique = m().endTechnique(false, 0);
    EXPECT_EQ(m().getTechniqueID("T"), technique);
    EXPECT_EQ(m().getTechnique(technique), technique);
    log.messages.clear();
    EXPECT_FALSE(m().beginTechnique("T", true));
    EXPECT_TRUE(log.contains("Technique name exists already in material renderer under construction"));

    // A refused parameter left nothing behind: "a" was never defined.
    EXPECT_FALSE(m().getParameterIDInternal(S("a")));
    // An empty name finds no parameter either.
    EXPECT_FALSE(m().getParameterIDInternal(core::SSharedString()));
    m().endMaterialRenderer();
}

TEST_F(BuilderTest, BindingChecksInOrder)
{
    // Shader slots: 0 tex, 1 col, 2 matWorld, 3 light with array size 2, and 4 arr with array size
    // 3.
    const auto shader = makeShader("s", {{"tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1},
                                         {"col", ESPT_DIFFUSE_COLOR, ESPVT_COLORF, 1},
                                         {"matWorld", ESPT_MODEL_MATRIX, ESPVT_FLOAT4X4, 1},
                                         {"light", ESPT_LIGHT, ESPVT_LIGHT, 2},
                                         {"arr", ESPT_CONSTANT, ESPVT_FLOAT, 3}});
    ASSERT_TRUE(m().beginMaterialRenderer("R", true));
    const TID color = m().addParameterInternal(S("color"), ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1, true);
    const TID deduced = m().addParameterInternal(S("any"), ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xffffffffu, true);
    const TID light = m().addParameterInternal(S("light"), ESPT_LIGHT, ESPVT_LIGHT, 0xffffffffu, true);
    const TID arr = m().addParameterInternal(S("arr"), ESPT_CONSTANT, ESPVT_INT, 2, true);
    const TID vec = m().addParameterInternal(S("vec"), ESPT_DIFFUSE_COLOR, ESPVT_FLOAT2, 1, true);
    m().beginTechnique("T", true);
    m().addRenderPass(shader, 0, SpriteState);
    const TID t = m().endTechnique(false, 0);

    struct Case
    {
        const char* message;
        TID parameter;
        E_SHADER_PARAMETER_TYPE subtype;
        u32 pass, index;
    };
    // Each case fails one check: pass 1 does not exist, slot 5 is past the five slots, color meets
    // the texture in slot 0, AMBIENT does not match the definition, any cannot be bound as UNKNOWN
    // or MODEL_MATRIX, col in slot 1 is not a light, FLOAT2 is not the slot's value type, and
    // arr's size 2 is not the slot's 3.
    const Case cases[] = {
        {"invalid pass", color, ESPT_DIFFUSE_COLOR, 1, 0},
        {"invalid shader parameter id", color, ESPT_DIFFUSE_COLOR, 0, 5},
        {"texture parameter type mismatch", color, ESPT_DIFFUSE_COLOR, 0, 0},
        {"invalid subtype", color, ESPT_AMBIENT_COLOR, 0, 1},
        {"parameter type is not bindable", deduced, ESPT_UNKNOWN, 0, 2},
        {"parameter type is not bindable", deduced, ESPT_MODEL_MATRIX, 0, 1},
        {"subtype mismatch with shader parameter type", light, ESPT_LIGHT_POSITION, 0, 1},
        {"parameter value type mismatch", vec, ESPT_DIFFUSE_COLOR, 0, 1},
        {"parameter array size mismatch", arr, ESPT_CONSTANT, 0, 4},
    };
    for (const Case& c : cases)
    {
        log.messages.clear();
        // Exactly one message per refusal shows that the checks stop at the first failure.
        EXPECT_FALSE(m().bindParameter(c.parameter, c.subtype, t, c.pass, c.index, ESS_STAGE_0)) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0].text, c.message);
    }
    // An invalid parameter id or technique id is refused as well.
    EXPECT_FALSE(m().bindParameter(TID(), ESPT_COLOR, t, 0, 0, ESS_STAGE_0));
    EXPECT_FALSE(m().bindParameter(color, ESPT_COLOR, TID(), 0, 0, ESS_STAGE_0));

    // A light definition takes a light subtype on a shader parameter the name says is a light:
    // the shader's own record now carries the subtype.
    log.messages.clear();
    EXPECT_TRUE(m().bindParameter(light, ESPT_LIGHT_POSITION, t, 0, 3, ESS_STAGE_0));
    EXPECT_EQ(shader->getParameters(ESS_STAGE_0)[3].Type, ESPT_LIGHT_POSITION);
    // colorf in the shader accepts a color definition; rebinding moves the use.
    EXPECT_TRUE(m().bindParameter(color, ESPT_DIFFUSE_COLOR, t, 0, 1, ESS_STAGE_0));
    // Binding any to slot 1 replaces color there, and any takes the slot's COLORF value type.
    EXPECT_TRUE(m().bindParameter(deduced, ESPT_DIFFUSE_COLOR, t, 0, 1, ESS_STAGE_0));
    const u16 id = m().endMaterialRenderer();
    const CMaterialRenderer& r = *m().get(id);
    // "color" lost its only use; "tex" was bound automatically with a warning, while "arr" could
    // not be (its given array size does not fit) and stays unused.
    EXPECT_TRUE(log.contains("Unused parameter: color"));
    EXPECT_TRUE(log.contains("unbound parameter tex for shader s"));
    EXPECT_TRUE(log.contains("unbound parameter arr for shader s"));
    EXPECT_TRUE(log.contains("Unused parameter: arr"));
    EXPECT_TRUE(log.contains("Unused parameter: vec"));
    // The finished parameters are the used definitions in order, followed by tex; light took array
    // size 2 from slot 3, and arr's slot 4 stays at 0xffff.
    EXPECT_EQ(parameterNames(r), (std::vector<std::string>{"any", "light", "tex"}));
    EXPECT_EQ(r.getParameterDef(0)->ValueType, ESPVT_COLORF);
    EXPECT_EQ(r.getParameterDef(1)->ArraySize, 2u);
    EXPECT_EQ(r.getParameterDef(2)->ValueType, ESPVT_SAMPLER2D);
    EXPECT_EQ(r.getTechnique(0).Passes[0].ParameterIds[4], 0xffff);
}

TEST_F(BuilderTest, LightsBindAutomaticallyByNumberUpToTheLimit)
{
    const auto shader = makeShader("lit", {{"LightDir2", ESPT_LIGHT, ESPVT_LIGHT, 1},
                                           {"Light [2]", ESPT_LIGHT, ESPVT_LIGHT, 1},
                                           {"Light Position [0]", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 1},
                                           {"sun", ESPT_LIGHT_DIRECTION, ESPVT_FLOAT3, 1},
                                           {"Fog Color", ESPT_FOG_COLOR, ESPVT_COLOR, 1},
                                           {"Clip Plane0", ESPT_CLIP_PLANE, ESPVT_FLOAT4, 1}});
    // Slots 0 and 1 both name light 2 and share one parameter, and slot 2 names light 0; with a
    // limit of 2, slots 3 (sun) and 4 (fog colour) stay at 0xffff.
    const u16 limited = buildAuto("two", shader, 2);
    const CMaterialRenderer& r = *m().get(limited);
    // light2 (shared by the first two) and light0 count two lights; "sun" is over the limit.
    EXPECT_EQ(parameterNames(r), (std::vector<std::string>{"light2", "light0"}));
    EXPECT_EQ(r.getParameterDef(0)->Type, ESPT_LIGHT);
    EXPECT_EQ(r.getParameterDef(0)->ValueType, ESPVT_LIGHT);
    const SRenderPass& pass = r.getTechnique(0).Passes[0];
    EXPECT_EQ(pass.ParameterIds[0], 0);
    EXPECT_EQ(pass.ParameterIds[1], 0);
    EXPECT_EQ(pass.ParameterIds[2], 1);
    EXPECT_EQ(pass.ParameterIds[3], 0xffff);
    EXPECT_EQ(pass.ParameterIds[4], 0xffff);

    log.messages.clear();
    // A limit of 0 binds no light parameters at all and must log nothing.
    const u16 none = buildAuto("none", shader, 0);
    EXPECT_EQ(m().get(none)->getParameterCount(), 0);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0].text;

    // A limit of 8 leaves room for sun, which keeps its own name as a third parameter.
    const u16 named = buildAuto("named", shader, 8);
    EXPECT_EQ(parameterNames(*m().get(named)), (std::vector<std::string>{"light2", "light0", "sun"}));
}

TEST_F(BuilderTest, DeductionKeepsTheFirstAndWarnsOnAmbiguity)
{
    // Both shaders name x with a different kind, value type and array size; the first pass's
    // shader wins for each field, with one warning per field.
    const auto a =
        makeShader("a", {{"x", ESPT_COLOR, ESPVT_FLOAT4, 1}, {"y", ESPT_UNKNOWN, ESPVT_UNKNOWN, 1}});
    const auto b = makeShader("b", {{"x", ESPT_AMBIENT_COLOR, ESPVT_COLOR, 2}});
    ASSERT_TRUE(m().beginMaterialRenderer("R", true));
    m().beginTechnique("T", true);
    m().addRenderPass(a, 0, SpriteState);
    m().addRenderPass(b, 0, SpriteState);
    m().endTechnique(true, 0);
    const u16 id = m().endMaterialRenderer();
    const CMaterialRenderer& r = *m().get(id);
    EXPECT_TRUE(log.contains("parameter type deduction ambiguous"));
    EXPECT_TRUE(log.contains("parameter value type deduction ambiguous"));
    EXPECT_TRUE(log.contains("parameter array size deduction ambiguous"));
    EXPECT_EQ(r.getParameterDef(0)->Type, ESPT_COLOR);
    EXPECT_EQ(r.getParameterDef(0)->ValueType, ESPVT_FLOAT4);
    EXPECT_EQ(r.getParameterDef(0)->ArraySize, 1u);
    // A shader parameter of no kind gives kind and value type 0.
    EXPECT_EQ(r.getParameterDef(1)->Type, 0);
    EXPECT_EQ(r.getParameterDef(1)->ValueType, ESPVT_UBYTE);
    EXPECT_EQ(r.getTechnique(0).PassCount, 2);
    // x in the second pass maps to the same parameter 0.
    EXPECT_EQ(r.getTechnique(0).Passes[1].ParameterIds[0], 0);
}

TEST_F(BuilderTest, ValuesArePackedWithoutAlignmentAndUnusedOnesClosedUp)
{
    // Sizes of 1 byte, 4 bytes and two 3x3 float matrices of 36 bytes each give offsets 0, 1 and 5
    // and a value size of 5 + 72 = 77, with no alignment padding.
    const auto shader = makeShader("s", {{"b", ESPT_CONSTANT, ESPVT_UBYTE, 1},
                                         {"f", ESPT_CONSTANT, ESPVT_FLOAT, 1},
                                         {"m", ESPT_CONSTANT, ESPVT_FLOAT3X3, 2}});
    ASSERT_TRUE(m().beginMaterialRenderer("R", true));
    const TID unused = m().addParameterInternal(S("unused"), ESPT_CONSTANT, ESPVT_INT, 1, true);
    const TID b = m().addParameterInternal(S("b"), ESPT_CONSTANT, ESPVT_UBYTE, 1, true);
    // With the last argument false, a repeated name returns the existing id and ignores the new
    // kind, value type and size; with true, it is refused as a duplicate.
    EXPECT_EQ(m().addParameterInternal(S("b"), ESPT_COLOR, ESPVT_COLOR, 4, false), b); // unchanged
    log.messages.clear();
    EXPECT_FALSE(m().addParameterInternal(S("b"), ESPT_CONSTANT, ESPVT_UBYTE, 1, true));
    EXPECT_TRUE(log.contains("Duplicate parameter name"));
    EXPECT_NE(unused, b);
    m().beginTechnique("T", true);
    m().addRenderPass(shader, 0, SpriteState);
    m().endTechnique(true, 0);
    // The never-used definition is dropped and logged, so b, f and m close up from offset 0.
    const CMaterialRenderer& r = *m().get(m().endMaterialRenderer());
    EXPECT_TRUE(log.contains("Unused parameter: unused"));
    EXPECT_EQ(parameterNames(r), (std::vector<std::string>{"b", "f", "m"}));
    EXPECT_EQ(r.getParameterDef(1)->Offset, 1u);
    EXPECT_EQ(r.getParameterDef(2)->Offset, 5u);
    EXPECT_EQ(r.getValueSize(), 5u + 72u);
}

TEST_F(BuilderTest, NamesPendingIdsAndUniqueNames)
{
    const auto shader = makeShader("s", {{"c", ESPT_COLOR, ESPVT_COLOR, 1}});
    const u16 x = buildAuto("X", shader);
    log.messages.clear();
    // An existing name with the last argument true is refused at information level, with the name
    // as hint. The existing renderer becomes pending, so the next endMaterialRenderer returns its
    // id once.
    EXPECT_FALSE(m().beginMaterialRenderer("X", true));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "Material renderer name exists already");
    EXPECT_EQ(log.messages[0].hint, "X");
    EXPECT_EQ(log.messages[0].level, ELL_INFORMATION);
    EXPECT_EQ(m().getPendingId(), x);
    EXPECT_EQ(m().endMaterialRenderer(), x);
    EXPECT_EQ(m().endMaterialRenderer(), 0xffff); // nothing open, nothing pending

    // With no name and the last argument false, names come from a default base plus a suffix
    // letter for each taken name, both for renderers and for techniques within one renderer.
    const char* expected[] = {"MaterialRenderer", "MaterialRendererA", "MaterialRendererB"};
    for (const char* name : expected)
    {
        ASSERT_TRUE(m().beginMaterialRenderer(nullptr, false));
        ASSERT_TRUE(m().beginTechnique(nullptr, false));
        m().addRenderPass(shader, 0, SpriteState);
        m().endTechnique(true, 0);
        ASSERT_TRUE(m().beginTechnique(nullptr, false));
        m().addRenderPass(shader, 0, SpriteState);
        m().endTechnique(true, 0);
        const CMaterialRenderer& r = *m().get(m().endMaterialRenderer());
        EXPECT_STREQ(r.getName(), name);
        EXPECT_STREQ(r.getTechnique(0).Name.c_str(), "Technique");
        EXPECT_STREQ(r.getTechnique(1).Name.c_str(), "TechniqueA");
    }
    // A taken name with the last argument false becomes its first free variant, XA.
    ASSERT_TRUE(m().beginMaterialRenderer("X", false));
    m().endMaterialRenderer();
    EXPECT_NE(m().getId("XA"), 0xffff);

    // A base name already at the limit has no free variant.
    const std::string longName(1015, 'n');
    // Once the long name is registered, asking for it again needs a suffixed variant, which
    // beginMaterialRenderer cannot generate here.
    buildAuto(longName.c_str(), shader);
    log.messages.clear();
    EXPECT_FALSE(m().beginMaterialRenderer(longName.c_str(), false));
    EXPECT_TRUE(log.contains("Could not generate a unique material name"));
}

TEST_F(BuilderTest, RendererHoldsShadersAndDefaultsUntilItGoes)
{
    const auto shader = makeShader("s", {{"tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1},
                                         {"m", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 1},
                                         {"light", ESPT_LIGHT, ESPVT_LIGHT, 1}});
    // Finishing the renderer adds one reference to the shader, which clear releases again.
    const s32 before = shader->getReferenceCount();
    const u16 id = buildAuto("R", shader, 1);
    EXPECT_EQ(shader->getReferenceCount(), before + 1);
    boost::intrusive_ptr<ITexture> texture(new tessim_test::TestTexture());
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    {
        boost::intrusive_ptr<CMaterialRenderer> r = m().get(id);
        // The texture parameter is set from the raw bytes of the intrusive_ptr; the renderer then
        // holds one reference to the texture and one to the light.
        EXPECT_TRUE(
            r->setParameterCvt(r->getParameterID("tex"), &texture, static_cast<int>(sizeof(texture))));
        EXPECT_TRUE(r->setParameter(r->getParameterID("light"), 0, light));
        // The matrix is a plain value and holds no reference.
        core::matrix4 scale;
        scale.setScale(core::vector3df(2.f, 2.f, 2.f));
        EXPECT_TRUE(r->setParameter(r->getParameterID("m"), 0, scale));
        EXPECT_EQ(texture->getReferenceCount(), 2);
        EXPECT_EQ(light->getReferenceCount(), 2);
    }
    // r is released before clear, so afterwards only the test's own references remain.
    m().clear();
    EXPECT_EQ(shader->getReferenceCount(), before);
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(light->getReferenceCount(), 1);
}
