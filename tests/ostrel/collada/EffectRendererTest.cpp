// Material renderers from effect records: passes and their states, parameters, bindings and default
// values under the fixed-function and null profiles, the refusals of damaged records, and materials.
#include "../video/MaterialTestDoubles.h"
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMaterialRendererFromEffect.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/video/CNullDriver.h"
#include <gtest/gtest.h>
#include <string>

using namespace ostrel;
using namespace ostrel::collada;
using namespace ostrel::video;

namespace
{
// The fixed-function family: bindings step over parameters of one type.
class GLESDriver : public tessim_test::FixedDriver
{
public:
    // Returning the fixed GL type is what lets constructEffect build renderers for this driver;
    // the driver in the last test returns 8 instead and gets no renderer.
    u32 getDriverType() const override { return EDTB_FIXED_GL; }
};

// A writer script producing effects.bdae: records Plain, Blended, Stepped, Damaged, Mismatch and
// TwoPass in that order, then five materials, 'mat' first and the four value cases after it. Every
// material passes 2 as its second argument, and the last test finds such a material using the
// renderer named Stepped, the third record.
const char* const Effects = R"(
import struct
def f(*v): return struct.pack('<%df' % len(v), *v)
def b(*v): return bytes(v)
ALPHA = 0x06 | (0x07 << 4)          # source alpha, one minus source alpha
FLAGS_A = (1 << 31)                  # blend enable
FLAGS_B = (3 << 3) | (1 << 12) | (1 << 14) | (1 << 15)  # depth function 3, cull, depth test and write
tex = (0, 0x5862A000, 1.0, 1.0)
s = SceneFile()
s.add_effect_record('Plain', [('T', [dict(factors=0x01, flags_b=FLAGS_B)])])
s.add_effect_record('Blended', [('T', [dict(factors=ALPHA, flags_a=FLAGS_A, flags_b=FLAGS_B, line_width=2.0),
                                       dict(factors=0x01, word=1 << 4, units=[tex])])])
# Two textures bound with step counts 0 and 1; defaults for parameters named out of the builder's order.
s.add_effect_record('Stepped', [('T', [dict(word=2 << 4, units=[tex, tex],
                                            bindings=[(2, 0, 0, 0), (2, 1, 1, 0), (6, 0, 2, 0)])])],
    [dict(name='zeta', type=12, shader_type=2, count=1, values=[None]),
     dict(name='alpha', type=12, shader_type=2, count=1, values=[None]),
     dict(name='tint', type=15, shader_type=6, count=1, values=b(10, 20, 30, 40))])
# Damaged bindings and parameters: an index past the parameters, an unknown type, an unknown stage and
# a parameter whose shader type is outside the table.
s.add_effect_record('Damaged', [('T', [dict(bindings=[(6, 0, 99, 0), (255, 0, 0, 0), (6, 0, 0, 7), (6, 0, 0, 0)])])],
    [dict(name='tint', type=6, shader_type=6, count=1, values=f(0.5, 0.25, 1.0)),
     dict(name='bad', type=4, shader_type=0xFFFF, count=1, values=f(1.0))])
s.add_effect_record('Mismatch', [('T', [dict(bindings=[(6, 0, 0, 0)])])],
    [dict(name='tint', type=5, shader_type=6, count=1, values=f(0.5, 0.5))])
s.add_effect_record('TwoPass', [('T', [dict(), dict()])])
s.add_material('mat', 2)
# Material values: a colour from a float3, one of the wrong type, one with too few elements.
s.add_material('float3', 2, [('tint', 6, dict(count=1, values=f(1.0, 0.0, 0.0)))])
s.add_material('wrong', 2, [('tint', 5, dict(count=1, values=f(1.0, 0.0)))])
s.add_material('short', 2, [('tint', 15, dict(count=0, values=b(1, 2, 3, 4)))])
s.add_material('unknown', 2, [('nothing', 15, dict(count=1, values=b(1, 2, 3, 4)))])
save('effects.bdae', s.tobytes())
)";

// Each test gets a database loaded from effects.bdae through the default factory, plus its own
// fixed-family driver.
class EffectRenderer : public scene_file_test::DatabaseFixture
{
protected:
    EffectRenderer() : DatabaseFixture(Effects, "effects.bdae", &CColladaDatabase::DefaultFactory) {}
    // The database's renderers go before the driver they were made for.
    void TearDown() override
    {
        // Assigning an empty database drops the renderers it has cached. A repeated
        // constructEffect returns the cached renderer, so this drop has to happen before gles is
        // deleted.
        database = CColladaDatabase();
        delete gles;
        DatabaseFixture::TearDown();
    }

    // A raw pointer owned by this fixture and freed only in TearDown.
    GLESDriver* gles = new GLESDriver();
};

TEST_F(EffectRenderer, PassesCarryTheirStatesAndShaders)
{
    auto plain = database.constructEffect(gles, "Plain", nullptr);
    auto blended = database.constructEffect(gles, "Blended", nullptr);
    ASSERT_TRUE(plain && blended);
    EXPECT_STREQ(blended->getName(), "Blended");
    ASSERT_EQ(blended->getTechniqueCount(), 1);
    ASSERT_EQ(blended->getTechnique(0).PassCount, 2);
    const SRenderPass& first = blended->getTechnique(0).Passes[0];
    // Blended's first pass sets flags_a to bit 31, which is the blend-enable bit. Plain's pass has
    // no flags_a.
    EXPECT_TRUE(first.RenderState.getBlendEnable());
    // The factors value 0x06 | (0x07 << 4) = 0x76: the low nibble 6 is the source factor and the
    // high nibble 7 is the destination factor.
    EXPECT_EQ(first.RenderState.getSourceBlend(), 6u);
    EXPECT_EQ(first.RenderState.getDestinationBlend(), 7u);
    // FLAGS_B carries 3 << 3, read back as depth function 3. Bits 12, 14 and 15 give the cull,
    // test and mask checks that follow.
    EXPECT_EQ(first.RenderState.getDepthFunc(), 3u);
    EXPECT_TRUE(first.RenderState.getCullEnable());
    EXPECT_TRUE(first.RenderState.getDepthTest());
    EXPECT_TRUE(first.RenderState.getDepthMask());
    EXPECT_FLOAT_EQ(first.RenderState.LineWidth, 2.f);
    // Equal fixed-function states give one shader.
    EXPECT_EQ(plain->getTechnique(0).Passes[0].Shader, first.Shader);
    // The second pass has other factors, a word and a texture unit, so its state differs from
    // Plain's and it gets a separate shader.
    EXPECT_NE(blended->getTechnique(0).Passes[1].Shader, first.Shader);
    EXPECT_FALSE(blended->getTechnique(0).Passes[1].RenderState.getBlendEnable());
    // A name built once is the same renderer the next time.
    EXPECT_EQ(database.constructEffect(gles, "Blended", nullptr), blended);
    // An unknown effect name gives an empty result rather than an error.
    EXPECT_FALSE(database.constructEffect(gles, "Missing", nullptr));
}

TEST_F(EffectRenderer, BindingsStepAndDefaultsFollowEveryParameter)
{
    auto renderer = database.constructEffect(gles, "Stepped", nullptr);
    ASSERT_TRUE(renderer);
    // 0xffff is the ID that getParameterID returns for a name it does not know.
    const u16 zeta = renderer->getParameterID("zeta");
    const u16 alpha = renderer->getParameterID("alpha");
    const u16 tint = renderer->getParameterID("tint");
    ASSERT_NE(zeta, 0xffff);
    ASSERT_NE(alpha, 0xffff);
    ASSERT_NE(tint, 0xffff);
    const SRenderPass& pass = renderer->getTechnique(0).Passes[0];
    // The third argument is a start index: searching from firstTexture + 1 on the next line finds
    // the second texture parameter of the same stage.
    const u16 firstTexture = pass.Shader->getParameterID(ESPT_TEXTURE, ESS_STAGE_0, 0);
    const u16 secondTexture = pass.Shader->getParameterID(ESPT_TEXTURE, ESS_STAGE_0, firstTexture + 1);
    ASSERT_NE(secondTexture, 0xffff);
    // ParameterIds maps the shader's parameter slot to the renderer's parameter. The bindings (2,
    // 0, 0, 0) and (2, 1, 1, 0) name parameter indices 0 (zeta) and 1 (alpha) with steps 0 and 1,
    // so each texture slot reaches a different parameter.
    EXPECT_EQ(pass.ParameterIds[firstTexture], zeta);
    EXPECT_EQ(pass.ParameterIds[secondTexture], alpha);
    // The colour default is set although the parameters before it were laid out in another order.
    SColor colour;
    ASSERT_TRUE(renderer->getParameter(tint, 0, colour));
    // The stored bytes 10, 20, 30, 40 compare equal to SColor(40, 10, 20, 30), so the last byte
    // lands in the constructor's first argument.
    EXPECT_EQ(colour, SColor(40, 10, 20, 30));
}

TEST_F(EffectRenderer, NullProfileNamesShadersByACounter)
{
    IVideoDriver* null = device->getVideoDriver();
    // Shader names come from a shared counter. Reading it immediately before the build is what
    // makes the expected names before and before + 1.
    const u32 before = effect::getNullShaderCounter();
    auto renderer = database.constructEffect(null, "TwoPass", nullptr);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->getTechnique(0).PassCount, 2);
    EXPECT_EQ(std::string(renderer->getTechnique(0).Passes[0].Shader->getName()), std::to_string(before));
    EXPECT_EQ(std::string(renderer->getTechnique(0).Passes[1].Shader->getName()), std::to_string(before + 1));
}

TEST_F(EffectRenderer, DamagedRecordsAreRefused)
{
    // The logger records only while it is alive, so each check below sees just the messages from
    // this construction.
    tessim_test::RecordingLogger log;
    auto renderer = database.constructEffect(gles, "Damaged", nullptr);
    // The damage is refused entry by entry: the renderer is still built from what remains.
    ASSERT_TRUE(renderer) << log.text();
    // Binding (6, 0, 99, 0) points at parameter 99, but the record has only two parameters.
    EXPECT_TRUE(log.contains("binding names no parameter")) << log.text();
    EXPECT_TRUE(log.contains("unknown")) << log.text();
    EXPECT_TRUE(log.contains("invalid parameter type")) << log.text();
    // The parameter whose shader type is 0xFFFF is never registered, so its name is unknown.
    EXPECT_EQ(renderer->getParameterID("bad"), 0xffff);
    // The sound binding and the float3 colour still arrive.
    const u16 tint = renderer->getParameterID("tint");
    ASSERT_NE(tint, 0xffff);
    SColor colour;
    ASSERT_TRUE(renderer->getParameter(tint, 0, colour));
    // The float3 (0.5, 0.25, 1.0) is scaled to bytes. 0.5 × 255 = 127.5 and 0.25 × 255 = 63.75
    // fall between two integers, hence the tolerance of 1. 1.0 gives exactly 255.
    EXPECT_NEAR(colour.r, 128, 1);
    EXPECT_NEAR(colour.g, 64, 1);
    EXPECT_EQ(colour.b, 255);
}

TEST_F(EffectRenderer, ValuesOfTheWrongTypeOrTooFewAreNotSet)
{
    {
        tessim_test::RecordingLogger log;
        // The tint is declared as two floats but bound by a binding of type 6. The mismatch is
        // logged, and the renderer is still made.
        EXPECT_TRUE(database.constructEffect(gles, "Mismatch", nullptr));
        EXPECT_TRUE(log.contains("parameter type mismatch")) << log.text();
    }
    struct Case
    {
        u32 material;
        const char* message; // null: the value is set
        SColor expected;
    };
    // The tint default of the Stepped renderer that every material uses. A value that is refused
    // leaves the tint at this default.
    const SColor defaults(40, 10, 20, 30);
    // Material 1 holds the float3 (1, 0, 0), giving opaque red. Material 2 has the wrong type,
    // material 3 has a count of 0, and material 4 names a parameter the renderer lacks, so it
    // keeps the default without logging one of these messages.
    for (const Case& c :
         {Case{1, nullptr, SColor(255, 255, 0, 0)}, Case{2, "parameter type mismatch", defaults},
          Case{3, "Not enough elements in parameter array", defaults}, Case{4, nullptr, defaults}})
    {
        tessim_test::RecordingLogger log;
        // arrayAt(68).element(i, 64) is how these tests reach the i-th material record: index 0 is
        // 'mat', and 1 to 4 follow the script's order.
        const res::Ref record = database.getRoot().arrayAt(68).element(c.material, 64);
        auto material = CColladaDatabase::DefaultFactory.createMaterial(database, gles, record, nullptr);
        ASSERT_TRUE(material) << c.material;
        if (c.message)
        {
            EXPECT_TRUE(log.contains(c.message)) << c.material << "\n" << log.text();
        }
        SColor colour;
        ASSERT_TRUE(
            material->getParameter(material->getMaterialRenderer()->getParameterID("tint"), 0, colour));
        EXPECT_EQ(colour, c.expected) << c.material;
    }
}

TEST_F(EffectRenderer, MaterialsShareTheRendererOfTheirEffect)
{
    const res::Ref material = database.getRoot().arrayAt(68).element(0, 64);
    auto first = CColladaDatabase::DefaultFactory.createMaterial(database, gles, material, nullptr);
    auto second = CColladaDatabase::DefaultFactory.createMaterial(database, gles, material, nullptr);
    ASSERT_TRUE(first && second);
    // Both materials ask for the same effect name, and constructEffect returns its cached
    // renderer, so the pointers are equal.
    EXPECT_EQ(first->getMaterialRenderer(), second->getMaterialRenderer());
    EXPECT_STREQ(first->getMaterialRenderer()->getName(), "Stepped");
}

TEST_F(EffectRenderer, OtherDriverFamiliesBuildNothing)
{
    class Other : public tessim_test::FixedDriver
    {
    public:
        u32 getDriverType() const override { return 8; }
    } other;
    // Only the driver type differs from the fixture's driver, which is enough to make the build
    // return nothing.
    EXPECT_FALSE(database.constructEffect(&other, "Plain", nullptr));
}
} // namespace
