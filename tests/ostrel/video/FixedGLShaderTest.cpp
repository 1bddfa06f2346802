/*
 * Tests the fixed-function shader manager of the test driver. It covers shaders interned by their
 * vertex and fragment states, the hash over the states' 72 bytes, and the parameter lists and
 * vertex attribute masks built from states and driver limits. It also covers the per-unit texture
 * and constant flags and round trips through attributes. Each test runs between ostrel::init and
 * ostrel::exit. smooth and units build minimal states with a given light count or active unit
 * count, and names lists the stage-0 parameters in order.
 */
#include "MaterialTestDoubles.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/io/CAttributes.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::FixedDriver;

namespace
{
class FixedGLShaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ostrel::init(); }
    void TearDown() override { ostrel::exit(); }

    // Returns parameter names of stage 0 only, in the shader's own order.
    static std::vector<std::string> names(const IShader& s)
    {
        std::vector<std::string> out;
        for (u16 i = 0; i < s.getParameterCount(ESS_STAGE_0); ++i)
            out.push_back(s.getParameters(ESS_STAGE_0)[i].Name.c_str());
        return out;
    }
};

// Smooth shading with the given light count; every other field keeps its default.
SFixedGLShaderVertexState smooth(u32 lights = 0)
{
    SFixedGLShaderVertexState v;
    v.setShadeModel(ESM_SMOOTH);
    v.setLightCount(lights);
    return v;
}

// Only the active unit count is set; each unit keeps its default settings.
SFixedGLShaderFragmentState units(u32 count)
{
    SFixedGLShaderFragmentState f;
    f.setActiveUnitCount(count);
    return f;
}
} // namespace

TEST_F(FixedGLShaderTest, EqualStatesAreOneShaderReachableUnderFirstNameOnly)
{
    FixedDriver driver;
    CFixedGLShaderManager& m = *driver.fixed;
    // The same states under a new name give back the same shader object.
    const auto a = m.createShader("A", smooth(), units(1));
    const auto b = m.createShader("B", smooth(), units(1));
    EXPECT_EQ(a, b);
    // "A" gets its own entry pointing at the shader, so its id differs from the shader's own id,
    // which belongs to the internal name.
    EXPECT_EQ(m.get(m.getId("A")), a); // a second entry of the collection
    EXPECT_NE(m.getId("A"), a->getId());
    // "B" is never registered, because its states matched an existing shader.
    EXPECT_EQ(m.getId("B"), 0xffff);
    EXPECT_EQ(m.getId(a->getName()), a->getId()); // the internal name

    // With an empty name, the shader is reachable only under its internal name, and a second
    // identical request returns it.
    const auto c = m.createShader("", smooth(1), units(0));
    EXPECT_EQ(m.createShader("", smooth(1), units(0)), c);
    EXPECT_NE(c, a);
    EXPECT_EQ(m.size(), 3); // A, a's internal name, c's internal name
    // Two states of each kind were interned: smooth() and smooth(1), and units(1) and units(0).
    EXPECT_EQ(m.getInternedVertexStateCount(), 2u);
    EXPECT_EQ(m.getInternedFragmentStateCount(), 2u);
    // A given name already registered wins before the states are looked at.
    EXPECT_EQ(m.createShader("A", smooth(2), units(3)), a);

    // 72 bytes is the 4-byte vertex word plus 68 fragment bytes.
    EXPECT_EQ(a->getShaderSize(), 72u);
    // Loading a fixed shader from a file yields null.
    EXPECT_EQ(m.loadShaderInternal("any.shader"), nullptr);
}

TEST_F(FixedGLShaderTest, HashFoldsVertexWordThenFragmentBytes)
{
    FixedDriver driver;
    const SFixedGLShaderVertexState v = smooth(2);
    const SFixedGLShaderFragmentState f = units(1);
    // The 72 hashed bytes are the vertex word in little-endian order followed by the 68 fragment
    // bytes.
    u8 bytes[72];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<u8>(v.Word >> (8 * i));
    u8 fragment[68];
    f.toBytes(fragment);
    std::memcpy(bytes + 4, fragment, 68);
    // The hash starts at the byte count 72 and folds each byte as h·13 + b, wrapping at 32 bits.
    // With bytes 1 and 2 alone it would be (72·13 + 1)·13 + 2 = 12183.
    u32 expected = 72;
    for (u8 b : bytes)
        expected = expected * 13u + b;
    EXPECT_EQ(driver.fixed->createShader("", v, f)->getHashValue(), expected);
    // The default unit's combine word in its byte places.
    EXPECT_EQ(fragment[4], 0x00);
    EXPECT_EQ(fragment[7], 0x58);
}

TEST_F(FixedGLShaderTest, ParameterListsFollowStatesAndDriverLimits)
{
    struct Case
    {
        const char* what;
        u32 driverLights;
        SFixedGLShaderVertexState vertex;
        SFixedGLShaderFragmentState fragment;
        std::vector<std::string> expected;
        u32 mask;
    };
    SFixedGLShaderVertexState lit3 = smooth(3);
    SFixedGLShaderVertexState colorMaterial = smooth(1);
    colorMaterial.setColorMaterialEnable(true);
    SFixedGLShaderFragmentState secondUnitOff = units(2);
    // With these two bits of unit 1's Combine cleared, the case below expects no parameters for
    // unit 1.
    secondUnitOff.TexEnv[1].Combine &= ~(3u << 30);
    SFixedGLShaderFragmentState blendUnit = units(1);
    blendUnit.TexEnv[0].EnvMode = ETEM_BLEND;
    // Flags must be derived again after EnvMode changes; a blend unit adds "Texture Env Color0".
    blendUnit.TexEnv[0].deriveUnitFlags();
    blendUnit.setAlphaTestEnable(true);
    blendUnit.setClipPlaneEnable(1, true);
    blendUnit.setClipPlaneEnable(7, true); // beyond the driver's 6 planes
    SFixedGLShaderVertexState fogLinear = smooth();
    fogLinear.setFogMode(EFM_LINEAR);
    fogLinear.setTexGen(1);
    SFixedGLShaderVertexState fogExp2 = smooth();
    fogExp2.setFogMode(EFM_EXP2);

    std::vector<std::string> light0;
    for (const char* n : {"Light Position [0]", "Light Direction [0]", "Light Attenuation [0]",
                          "Light Ambient Color [0]", "Light Diffuse Color [0]", "Light Specular Color [0]",
                          "Light Spot Exponent [0]", "Light Spot Cutoff [0]"})
        light0.push_back(n);
    std::vector<std::string> litExpected = {"Diffuse Color", "Ambient Color", "Specular Color",
                                            "Emsission Color", "Shininess"};
    litExpected.insert(litExpected.end(), light0.begin(), light0.end());
    std::vector<std::string> colorMaterialExpected = {"Diffuse Color", "Specular Color", "Emsission Color",
                                                      "Shininess"};
    colorMaterialExpected.insert(colorMaterialExpected.end(), light0.begin(), light0.end());

    // Each case gives the driver's light limit, the states, the expected parameter names in order
    // and the expected attribute mask. Three lights on a one-light driver give only light 0's
    // eight parameters, and colour material drops "Ambient Color".
    const Case cases[] = {
        {"three lights on a one-light driver", 1, lit3, units(0), litExpected, 0x60001},
        {"colour material has no ambient colour", 8, colorMaterial, units(0), colorMaterialExpected, 0x60001},
        {"second unit samples nothing",
         8,
         smooth(),
         secondUnitOff,
         {"Diffuse Color", "Texture0", "Texture Matrix0"},
         0x40003},
        {"blend unit, alpha test, clip planes",
         8,
         smooth(),
         blendUnit,
         {"Diffuse Color", "Alpha Ref", "Texture0", "Texture Matrix0", "Texture Env Color0", "Clip Plane1"},
         0x40003},
        {"linear fog with sphere map",
         8,
         fogLinear,
         units(0),
         {"Diffuse Color", "Fog Start End", "Fog Color"},
         0x60001},
        {"exp2 fog", 8, fogExp2, units(0), {"Diffuse Color", "Fog Density", "Fog Color"}, 0x40001},
    };
    for (const Case& c : cases)
    {
        // The constructor argument is the driver's light limit.
        FixedDriver driver(c.driverLights);
        const auto shader = driver.fixed->createShader("", c.vertex, c.fragment);
        EXPECT_EQ(names(*shader), c.expected) << c.what;
        EXPECT_EQ(shader->getVertexAttributeMask(), c.mask) << c.what;
        // For all these cases stage 1 stays empty and every parameter has an array size of 1.
        EXPECT_EQ(shader->getParameterCount(ESS_STAGE_1), 0) << c.what;
        for (u16 i = 0; i < shader->getParameterCount(ESS_STAGE_0); ++i)
            EXPECT_EQ(shader->getParameters(ESS_STAGE_0)[i].ArraySize, 1u) << c.what;
    }
}

TEST_F(FixedGLShaderTest, TexturesOfLaterUnitsTakeTheNextCoordinateBits)
{
    FixedDriver driver(8, 6, 3); // three texture units on this driver
    // Four active units on a three-unit driver, with unit 0 cleared: parameters appear only for
    // units 1 and 2.
    SFixedGLShaderFragmentState f = units(4);
    f.TexEnv[0].Combine &= ~(3u << 30);
    const auto shader = driver.fixed->createShader("", smooth(), f);
    EXPECT_EQ(names(*shader), (std::vector<std::string>{"Diffuse Color", "Texture1", "Texture Matrix1",
                                                        "Texture2", "Texture Matrix2"}));
    // Units 1 and 2 add bits 0x2 and 0x4 to the mask the other cases show for an untextured smooth
    // shader.
    EXPECT_EQ(shader->getVertexAttributeMask(), 0x40001u | 0x2u | 0x4u);
    // Index 1 is Texture1, which follows "Diffuse Color", and index 2 is its matrix.
    const SShaderParameterDef& texture = shader->getParameters(ESS_STAGE_0)[1];
    EXPECT_EQ(texture.Type, ESPT_TEXTURE);
    EXPECT_EQ(texture.ValueType, ESPVT_SAMPLER2D);
    EXPECT_EQ(shader->getParameters(ESS_STAGE_0)[2].ValueType, ESPVT_FLOAT4X4);
}

TEST_F(FixedGLShaderTest, UnitFlagsDerivedFromModeAndCombinerArguments)
{
    struct Case
    {
        const char* what;
        u32 envMode;
        u32 rgbMode, alphaMode;
        u32 rgbSources[3], alphaSources[3];
        bool texture, constant;
    };
    const u32 T = ETCS_TEXTURE, K = ETCS_CONSTANT, P = ETCS_PREVIOUS, C = ETCS_PRIMARY_COLOR;
    // Modulate and blend always use the texture, and blend also uses the constant. Combine counts
    // only the arguments its mode reads, so constants or textures in unread arguments do not
    // count. A dot3 alpha mode, or an RGB mode value above dot3, sets the texture flag and leaves
    // the constant flag off even with constant sources.
    const Case cases[] = {
        {"modulate", ETEM_MODULATE, 0, 0, {P, P, P}, {P, P, P}, true, false},
        {"blend", ETEM_BLEND, 0, 0, {P, P, P}, {P, P, P}, true, true},
        {"replace constant, alpha texture",
         ETEM_COMBINE,
         ETCM_REPLACE,
         ETCM_REPLACE,
         {K, T, T},
         {T, K, K},
         true,
         true},
        {"replace reads argument 0 only",
         ETEM_COMBINE,
         ETCM_REPLACE,
         ETCM_REPLACE,
         {P, T, K},
         {C, T, K},
         false,
         false},
        {"modulate reads two", ETEM_COMBINE, ETCM_MODULATE, ETCM_ADD, {P, K, T}, {C, P, T}, false, true},
        {"interpolate reads three",
         ETEM_COMBINE,
         ETCM_INTERPOLATE,
         ETCM_REPLACE,
         {P, P, T},
         {C, K, K},
         true,
         false},
        {"dot3 alpha counts as texture",
         ETEM_COMBINE,
         ETCM_REPLACE,
         ETCM_DOT3_RGB,
         {C, P, P},
         {K, K, K},
         true,
         false},
        {"rgb mode above dot3 counts as texture",
         ETEM_COMBINE,
         7,
         ETCM_REPLACE,
         {K, K, K},
         {P, P, P},
         true,
         false},
    };
    for (const Case& c : cases)
    {
        SFixedGLShaderTexEnv unit;
        unit.EnvMode = c.envMode;
        unit.setRGBMode(c.rgbMode);
        unit.setAlphaMode(c.alphaMode);
        for (u32 k = 0; k < 3; ++k)
        {
            unit.setRGBSource(k, c.rgbSources[k]);
            unit.setAlphaSource(k, c.alphaSources[k]);
        }
        // usesTexture and usesConstant reflect the fields only after this call.
        unit.deriveUnitFlags();
        EXPECT_EQ(unit.usesTexture(), c.texture) << c.what;
        EXPECT_EQ(unit.usesConstant(), c.constant) << c.what;
    }
}

TEST_F(FixedGLShaderTest, AttributesRoundTripIntoAnEmptyShader)
{
    FixedDriver driver;
    SFixedGLShaderVertexState v = smooth(2);
    v.setNormalizeEnable(true);
    v.setFogMode(EFM_EXP);
    v.setFogHint(ERH_NICEST);
    v.setTexGen(2);
    SFixedGLShaderFragmentState f = units(2);
    f.TexEnv[1].EnvMode = ETEM_COMBINE;
    f.TexEnv[1].setRGBMode(ETCM_REPLACE);
    f.TexEnv[1].setRGBSource(0, ETCS_CONSTANT);
    f.TexEnv[1].setAlphaMode(ETCM_REPLACE);
    f.TexEnv[1].setAlphaSource(0, ETCS_TEXTURE);
    f.TexEnv[1].RGBScale = 2.f;
    f.TexEnv[1].deriveUnitFlags();
    f.setAlphaTestEnable(true);
    f.setAlphaFunc(ECF_GEQUAL);
    f.setClipPlaneEnable(3, true);
    const auto shader = driver.fixed->createShader("lit", v, f);

    // false adopts the new object without adding a reference, so the pointer holds the only one.
    boost::intrusive_ptr<io::CAttributes> attrs(new io::CAttributes(), false);
    // Writes nested groups; push enters a group and pop leaves it, so the reads below walk
    // FixedGLShader, FragmentAttributes, TexEnv1 and CombinerState0.
    shader->serializeAttributes(attrs.get());
    attrs->push("FixedGLShader");
    attrs->push("FragmentAttributes");
    attrs->push("TexEnv1");
    EXPECT_STREQ(attrs->getEnum("EnvMode"), "Combine");
    attrs->push("CombinerState0");
    EXPECT_STREQ(attrs->getEnum("RGBSource"), "Constant");
    attrs->pop();
    // Back in FragmentAttributes, where the alpha function and clip plane flags live.
    attrs->pop();
    EXPECT_STREQ(attrs->getEnum("AlphaFunc"), "Greater or Equal");
    EXPECT_TRUE(attrs->getBool("ClipPlaneEnable3"));
    attrs->pop();
    // Returns to the top level so that deserialisation starts from the root group.
    attrs->pop();

    const auto empty = driver.fixed->createEmptyShader(nullptr);
    // An empty shader made without a name is not registered.
    EXPECT_EQ(driver.fixed->getId(empty->getName()), 0xffff); // not registered
    empty->deserializeAttributes(attrs.get());
    const CFixedGLShader& read = static_cast<const CFixedGLShader&>(*empty);
    EXPECT_EQ(read.getVertexState().Word, v.Word);
    u8 a[68], b[68];
    read.getFragmentState().toBytes(a);
    f.toBytes(b);
    EXPECT_EQ(0, std::memcmp(a, b, 68));
    // Reading rebuilds the hash and the internal name from the states, so both match the original;
    // the shader is no longer under construction.
    EXPECT_EQ(read.getHashValue(), shader->getHashValue());
    EXPECT_EQ(read.getShaderSize(), 72u);
    EXPECT_FALSE(read.isUnderConstruction());
    EXPECT_STREQ(read.getName(), shader->getName());
}

TEST_F(FixedGLShaderTest, ReadingDerivesFlagsOfUnitsAndCutsUnknownNames)
{
    FixedDriver driver;
    const auto empty = driver.fixed->createEmptyShader("e");
    boost::intrusive_ptr<io::CAttributes> attrs(new io::CAttributes(), false);
    attrs->push("FixedGLShader");
    attrs->push("VertexAttributes");
    // 0x1ff is written as an int; it reads back as 0xff, cut to eight bits.
    attrs->addInt("LightCount", 0x1ff);
    attrs->addEnum("FogMode", "Fog of war", getStrings<E_FOG_MODE>());
    attrs->pop();
    attrs->push("FragmentAttributes");
    attrs->push("TexEnv0");
    attrs->addEnum("EnvMode", "Combine", getStrings<E_TEXTURE_ENV_MODE>());
    attrs->addEnum("RGBMode", "Replace", getStrings<E_TEXTURE_COMBINE_MODE>());
    attrs->addEnum("AlphaMode", "Replace", getStrings<E_TEXTURE_COMBINE_MODE>());
    attrs->push("CombinerState0");
    attrs->addEnum("RGBSource", "Constant", getStrings<E_TEXTURE_COMBINE_SOURCE>());
    attrs->addEnum("AlphaSource", "Texture", getStrings<E_TEXTURE_COMBINE_SOURCE>());
    attrs->pop();
    attrs->pop();
    attrs->addInt("ActiveUnitCount", 1);
    attrs->pop();
    attrs->pop();
    // The test never calls deriveUnitFlags; the unit flags checked below are derived during
    // reading, with Constant and Texture sources setting both flags.
    empty->deserializeAttributes(attrs.get());
    const CFixedGLShader& read = static_cast<const CFixedGLShader&>(*empty);
    EXPECT_EQ(read.getVertexState().getLightCount(), 0xffu);
    EXPECT_EQ(read.getVertexState().getFogMode(), 3u); // an unknown name, cut to two bits
    EXPECT_TRUE(read.getFragmentState().TexEnv[0].usesTexture());
    EXPECT_TRUE(read.getFragmentState().TexEnv[0].usesConstant());
    EXPECT_EQ(read.getFragmentState().getActiveUnitCount(), 1u);
}
