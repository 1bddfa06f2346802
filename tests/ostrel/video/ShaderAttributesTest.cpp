/*
 * Checks that a CNullShader writes its name, vertex attribute mask and per-stage parameters into a
 * CAttributes set, and that reading the set back restores the types and the mask. The set nests
 * groups: one per stage named "Stage N", inside it "Parameters", and inside that one group per
 * parameter name. The tests walk these groups with push and pop. The fixture starts the engine
 * before each test and stops it afterwards.
 */
#include "ostrel/OstrelInit.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/video/CNullShader.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
void setParameter(SShaderParameterDef& p, const char* name, E_SHADER_PARAMETER_TYPE type,
                  E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize, u32 index)
{
    // The index is stored in Offset, and the attribute set reports it as "Index".
    p.Name = core::SSharedString(name);
    p.Type = static_cast<u16>(type);
    p.ValueType = static_cast<u16>(valueType);
    p.ArraySize = arraySize;
    p.Offset = index;
}

// Shared strings need the engine started.
class ShaderAttributes : public ::testing::Test
{
protected:
    void SetUp() override { ostrel::init(); }
    void TearDown() override
    {
        // Both shaders hold shared strings, so they are released before exit instead of when the
        // fixture is destroyed.
        shader.reset();
        other.reset();
        ostrel::exit();
    }

    boost::intrusive_ptr<CNullShader> makeLitShader()
    {
        // Id 2 is also what getHashValue returns after the set is read back.
        boost::intrusive_ptr<CNullShader> s(new CNullShader(2, "lit", nullptr), false);
        SShaderParameterDef* p0 = s->allocateParameters(ESS_STAGE_0, 2);
        setParameter(p0[0], "tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 0);
        setParameter(p0[1], "col", ESPT_DIFFUSE_COLOR, ESPVT_COLORF, 1, 1);
        SShaderParameterDef* p1 = s->allocateParameters(ESS_STAGE_1, 1);
        // An array size of 2 and a single parameter in stage 1 show that each stage is written on
        // its own.
        setParameter(p1[0], "LightDir2", ESPT_LIGHT, ESPVT_LIGHT, 2, 0);
        s->setVertexAttributeMask(0x60003);
        return s;
    }

    boost::intrusive_ptr<CNullShader> shader;
    boost::intrusive_ptr<CNullShader> other;
};
} // namespace

TEST_F(ShaderAttributes, WritesNameStagesParametersAndMask)
{
    shader = makeLitShader();
    boost::intrusive_ptr<io::CAttributes> attrs(new io::CAttributes(), false);
    shader->serializeAttributes(attrs.get());

    EXPECT_EQ(attrs->getString("Name"), "lit");
    EXPECT_EQ(attrs->getInt("VertexAttributeMask"), 0x60003);
    attrs->push("Stage 0");
    EXPECT_EQ(attrs->getInt("ParametersNumber"), 2);
    attrs->push("Parameters");
    attrs->push("tex");
    EXPECT_STREQ(attrs->getEnum("Type"), "Texture");
    EXPECT_STREQ(attrs->getEnum("ValueType"), "sampler2D");
    EXPECT_EQ(attrs->getInt("ArraySize"), 1);
    EXPECT_EQ(attrs->getInt("Index"), 0);
    // Each pop leaves one group level; these three pops climb from the parameter back to the top
    // before Stage 1 is entered.
    attrs->pop();
    attrs->push("col");
    EXPECT_STREQ(attrs->getEnum("Type"), "Diffuse Color");
    EXPECT_EQ(attrs->getInt("Index"), 1);
    attrs->pop();
    attrs->pop();
    attrs->pop();
    attrs->push("Stage 1");
    EXPECT_EQ(attrs->getInt("ParametersNumber"), 1);
    attrs->push("Parameters");
    attrs->push("LightDir2");
    EXPECT_STREQ(attrs->getEnum("Type"), "Light");
    EXPECT_STREQ(attrs->getEnum("ValueType"), "light");
    EXPECT_EQ(attrs->getInt("ArraySize"), 2);
}

TEST_F(ShaderAttributes, ReadingBackRestoresTheShader)
{
    shader = makeLitShader();
    boost::intrusive_ptr<io::CAttributes> attrs(new io::CAttributes(), false);
    shader->serializeAttributes(attrs.get());

    // Disturb what the set describes, then read it back.
    shader->getParameters(ESS_STAGE_0)[0].Type = ESPT_COLOR;
    // getParameters returns the shader's own array, so these writes change the shader that is read
    // back.
    shader->getParameters(ESS_STAGE_1)[0].Type = ESPT_LIGHT_POSITION;
    shader->setVertexAttributeMask(0);
    shader->deserializeAttributes(attrs.get());
    EXPECT_STREQ(shader->getName(), "lit");
    EXPECT_EQ(shader->getParameters(ESS_STAGE_0)[0].Type, ESPT_TEXTURE);
    EXPECT_EQ(shader->getParameters(ESS_STAGE_0)[1].Type, ESPT_DIFFUSE_COLOR);
    EXPECT_EQ(shader->getParameters(ESS_STAGE_1)[0].Type, ESPT_LIGHT);
    EXPECT_EQ(shader->getVertexAttributeMask(), 0x60003u);
    EXPECT_EQ(shader->getHashValue(), 2u);

    // A shader with other parameter names reads the types of its own groups only; the rest
    // (names, value types, sizes, indices) is never read.
    other = boost::intrusive_ptr<CNullShader>(new CNullShader(5, "other", nullptr), false);
    SShaderParameterDef* p = other->allocateParameters(ESS_STAGE_0, 2);
    setParameter(p[0], "tex", ESPT_CONSTANT, ESPVT_FLOAT4, 3, 7);
    setParameter(p[1], "unknown", ESPT_SHININESS, ESPVT_FLOAT, 1, 1);
    // Parameters are matched by name within each stage group. This shader has no stage 1 array, so
    // that group has nothing to fill.
    other->deserializeAttributes(attrs.get());
    // The name comes from the set, replacing "other".
    EXPECT_STREQ(other->getName(), "lit");
    EXPECT_EQ(p[0].Type, ESPT_TEXTURE);
    EXPECT_EQ(p[0].ValueType, ESPVT_FLOAT4);
    EXPECT_EQ(p[0].ArraySize, 3u);
    EXPECT_EQ(p[0].Offset, 7u);
    EXPECT_STREQ(p[0].Name.c_str(), "tex");
    EXPECT_EQ(p[1].Type, ESPT_SHININESS); // no group of its name: keeps its type
    EXPECT_EQ(other->getParameterCount(ESS_STAGE_1), 0);
    EXPECT_EQ(other->getVertexAttributeMask(), 0x60003u);
}
