/*
 * Tests how a CMaterial lays out, converts, stores, hashes, copies and orders its parameter
 * values. Each test uses a material renderer built over a null shader whose twelve parameters each
 * cover one value type. SetUp starts the library, installs a FixedDriver and builds renderer R
 * with one pass. TearDown releases the renderer, then deletes the driver, then exits the library.
 * Parameter ids are indices into Params, named by the unnamed enum, and bytesOf reads a
 * parameter's raw bytes from a material's value block. Some tests make a material current on the
 * driver and count flush calls to see which writes mark it dirty.
 */
#include "MaterialTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/video/CNullShader.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::FixedDriver;
using tessim_test::TestTexture;

namespace
{
typedef boost::intrusive_ptr<ITexture> TexturePtr;

// Describes one shader parameter for makeShader; arraySize is an element count, not a byte count.
struct SParam
{
    const char* name;
    E_SHADER_PARAMETER_TYPE type;
    E_SHADER_PARAMETER_VALUE_TYPE valueType;
    u32 arraySize;
};

// One parameter per value type of interest; ids follow the order.
const SParam Params[] = {
    {"byte", ESPT_CONSTANT, ESPVT_UBYTE, 1},         // 0
    {"i", ESPT_CONSTANT, ESPVT_INT, 2},              // 1
    {"f", ESPT_SHININESS, ESPVT_FLOAT, 2},           // 2
    {"v4", ESPT_CONSTANT, ESPVT_FLOAT4, 1},          // 3
    {"c", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1},       // 4
    {"cf", ESPT_AMBIENT_COLOR, ESPVT_COLORF, 1},     // 5
    {"tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 2},       // 6
    {"mat", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 2}, // 7
    {"light", ESPT_LIGHT, ESPVT_LIGHT, 1},           // 8
    {"i2", ESPT_CONSTANT, ESPVT_INT2, 1},            // 9
    {"i4", ESPT_CONSTANT, ESPVT_INT4, 1},            // 10
    {"f3", ESPT_CONSTANT, ESPVT_FLOAT3, 2},          // 11
};
// Names the Params indices, which are also the parameter ids, so the order here must match Params
// entry for entry.
enum
{
    BYTE,
    I,
    F,
    V4,
    C,
    CF,
    TEX,
    MAT,
    LIGHT,
    I2,
    I4,
    F3
};

// Builds a stage-0 parameter table on a new CNullShader from the first count entries of params.
// The false argument makes the intrusive_ptr adopt the new object without adding a reference.
boost::intrusive_ptr<CNullShader> makeShader(u16 id, const SParam* params, size_t count)
{
    boost::intrusive_ptr<CNullShader> s(new CNullShader(id, "s", nullptr), false);
    SShaderParameterDef* p = s->allocateParameters(ESS_STAGE_0, static_cast<u16>(count));
    for (size_t i = 0; i < count; ++i)
    {
        p[i].Name = core::SSharedString(params[i].name);
        p[i].Type = static_cast<u16>(params[i].type);
        p[i].ValueType = static_cast<u16>(params[i].valueType);
        p[i].ArraySize = params[i].arraySize;
        // The shader's Offset is the entry index; the renderer computes its own byte offsets,
        // which the layout test checks.
        p[i].Offset = static_cast<u32>(i);
    }
    return s;
}

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ostrel::init();
        driver = new FixedDriver();
        // The shader id 0x0102 shows up again, folded, in the top byte of the hash word in
        // HashWordParts.
        renderer = build("R", makeShader(0x0102, Params, sizeof(Params) / sizeof(Params[0])), 1);
    }
    void TearDown() override
    {
        // The renderer is released before the driver, whose destructor clears the renderer manager
        // and then deletes the fixed shader manager.
        renderer.reset();
        delete driver;
        ostrel::exit();
    }

    // Defines a renderer with one technique T holding passes identical passes that share the
    // shader and render state. It returns the renderer looked up by the id that
    // endMaterialRenderer yields.
    boost::intrusive_ptr<CMaterialRenderer>
    build(const char* name, const boost::intrusive_ptr<const IShader>& shader, int passes)
    {
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        m.beginMaterialRenderer(name, true);
        m.beginTechnique("T", true);
        // The render-state words are passed as they stand; HashWordParts reads a source blend
        // factor of 6 back from the hash word.
        const detail::renderpass::SRenderState state(0x08ff0076, 0x00090007, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
        for (int p = 0; p < passes; ++p)
            m.addRenderPass(shader, 0xffffffffu, state);
        m.endTechnique(true, 8);
        return m.get(m.endMaterialRenderer());
    }

    FixedDriver* driver = nullptr;
    boost::intrusive_ptr<CMaterialRenderer> renderer;
};

// Copies ArraySize times the value-type size, starting at the parameter's offset in the value
// block; for textures, matrices and lights these bytes are pointer slots. def is dereferenced, so
// id must name an existing parameter.
std::vector<u8> bytesOf(const CMaterial& m, u16 id)
{
    const SShaderParameterDef* def = m.getParameterDef(id);
    const u8* p = m.getValues() + def->Offset;
    return std::vector<u8>(
        p, p + def->ArraySize * detail::SShaderParameterTypeInspection::getValueTypeSize(def->ValueType));
}
} // namespace

TEST_F(MaterialTest, LayoutFollowsTheRendererWithPointerSizedHeldValues)
{
    ASSERT_EQ(renderer->getParameterCount(), 12);
    const size_t ptr = sizeof(void*);
    // Values are packed in parameter order with no padding: byte 1, two ints 8, two floats 8,
    // float4 16, color 4 and colorf 16, so TEX starts at byte 53.
    EXPECT_EQ(renderer->getParameterDef(TEX)->Offset, 1u + 8 + 8 + 16 + 4 + 16);
    EXPECT_EQ(renderer->getParameterDef(MAT)->Offset, 1u + 8 + 8 + 16 + 4 + 16 + 2 * ptr);
    EXPECT_EQ(renderer->getParameterDef(LIGHT)->Offset, 1u + 8 + 8 + 16 + 4 + 16 + 4 * ptr);
    // Textures, matrices and the light take one pointer per element, five in all, followed by int2
    // 8, int4 16 and two float3 24; on a 64-bit build the block is 53 + 40 + 48 = 141 bytes.
    EXPECT_EQ(renderer->getValueSize(), 1u + 8 + 8 + 16 + 4 + 16 + 5 * ptr + 8 + 16 + 24);
    const auto m = CMaterial::allocate(renderer, "m");
    EXPECT_STREQ(m->getName().c_str(), "m");
    // A new material starts on technique 0 with flag bit 0 set and every hash dirty bit set.
    EXPECT_EQ(m->getState().Technique, 0);
    EXPECT_EQ(m->getState().Flags, 1);
    EXPECT_EQ(m->getState().ParametersHashDirty, 0xff);
    EXPECT_EQ(m->getState().HashDirty, 0xff);
    EXPECT_EQ(m->getParameterDef(12), nullptr);

    // A given state and value block; a technique the renderer lacks is refused.
    const CMaterial::SStateWithoutRenderState state = {0, 0, 0x01, 0x01};
    // This overload takes the given state, including Flags 0, and copies m's value block; a null
    // name leaves the name empty.
    const auto withState = CMaterial::allocate(renderer, nullptr, state, m->getValues());
    ASSERT_TRUE(withState);
    EXPECT_EQ(withState->getState().Flags, 0);
    EXPECT_TRUE(withState->getName().empty());
    const CMaterial::SStateWithoutRenderState bad = {1, 1, 0xff, 0xff};
    // R has only technique 0, so a state naming technique 1 makes allocation return null.
    EXPECT_EQ(CMaterial::allocate(renderer, nullptr, bad, nullptr), nullptr);
    // The hash asked for at index 5, past what R has, comes back as 0.
    EXPECT_EQ(m->getUpdatedHashCode(5), 0u);
}

TEST_F(MaterialTest, ConversionsOfTheTypedSetters)
{
    const auto m = CMaterial::allocate(renderer);
    // Each case writes source through setParameterCvt, then checks the return value and the
    // parameter's bytes afterwards. stride is the byte step between source elements, and 0 means a
    // packed block.
    struct Case
    {
        const char* what;
        u16 id;
        E_SHADER_PARAMETER_VALUE_TYPE sourceType;
        std::vector<u8> source;
        int stride;
        bool accepted;
        std::vector<u8> expected; // the parameter's bytes afterwards; empty: unchanged
    };
    auto f32s = [](std::vector<float> v)
    {
        std::vector<u8> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    auto s32s = [](std::vector<s32> v)
    {
        std::vector<u8> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    // Colour bytes convert to floats by multiplying by 1/255, so 128 becomes about 0.502.
    const float k = 1.f / 255.f;
    // Worked colorf-to-color case: 1.5 times 255 is 382, which wraps to 126; -0.5 clamps to 0; 0.2
    // gives 51; 1 gives 255. A float block with stride 0 into an int is reported as accepted, yet
    // it leaves the bytes unchanged.
    const Case cases[] = {
        {"int to float", F, ESPVT_INT, s32s({7, -3}), 4, true, f32s({7.f, -3.f})},
        {"float to int truncates toward zero", I, ESPVT_FLOAT, f32s({-2.7f, 2.7f}), 4, true, s32s({-2, 2})},
        {"int block into int", I, ESPVT_INT, s32s({5, 6}), 0, true, s32s({5, 6})},
        {"float block into int writes nothing", I, ESPVT_FLOAT, f32s({9.f, 9.f}), 0, true, {}},
        {"strided int picks every other", F, ESPVT_INT, s32s({1, 99, 2, 99}), 8, true, f32s({1.f, 2.f})},
        {"color to colorf",
         CF,
         ESPVT_COLOR,
         {255, 128, 0, 51},
         4,
         true,
         f32s({255 * k, 128 * k, 0.f, 51 * k})},
        {"color to float4", V4, ESPVT_COLOR, {1, 2, 3, 4}, 4, true, f32s({1 * k, 2 * k, 3 * k, 4 * k})},
        {"colorf to color wraps and clamps negatives",
         C,
         ESPVT_COLORF,
         f32s({1.5f, -0.5f, 0.2f, 1.f}),
         16,
         true,
         {126, 0, 51, 255}},
        {"float4 to colorf copies", CF, ESPVT_FLOAT4, f32s({0.5f, 2.f, -1.f, 0.25f}), 16, true,
         f32s({0.5f, 2.f, -1.f, 0.25f})},
        {"int4 only into int4", I4, ESPVT_INT4, s32s({1, 2, 3, 4}), 16, true, s32s({1, 2, 3, 4})},
        {"int4 not into float4", V4, ESPVT_INT4, s32s({1, 2, 3, 4}), 16, false, {}},
        {"int2 into int2", I2, ESPVT_INT2, s32s({8, 9}), 8, true, s32s({8, 9})},
        {"float3 block", F3, ESPVT_FLOAT3, f32s({1, 2, 3, 4, 5, 6}), 0, true, f32s({1, 2, 3, 4, 5, 6})},
        {"float3 not into int2", I2, ESPVT_FLOAT3, f32s({1, 2, 3}), 12, false, {}},
        {"ubyte source refused", BYTE, ESPVT_UBYTE, {1}, 1, false, {}},
        {"float3x3 source refused", F3, ESPVT_FLOAT3X3, std::vector<u8>(36), 36, false, {}},
        {"samplerRECT source refused",
         TEX,
         ESPVT_SAMPLER_RECT,
         std::vector<u8>(sizeof(void*) * 2),
         8,
         false,
         {}},
        {"color into int refused", I, ESPVT_COLOR, {1, 2, 3, 4}, 4, false, {}},
        {"id out of range", 40, ESPVT_FLOAT, f32s({1}), 4, false, {}},
    };
    for (const Case& c : cases)
    {
        // No definition exists for ids 12 and above, so bytesOf is skipped for them.
        const std::vector<u8> before = c.id < 12 ? bytesOf(*m, c.id) : std::vector<u8>();
        EXPECT_EQ(m->setParameterCvt(c.id, c.sourceType, c.source.data(), c.stride), c.accepted) << c.what;
        if (c.id < 12)
        {
            EXPECT_EQ(bytesOf(*m, c.id), c.expected.empty() ? before : c.expected) << c.what;
        }
    }
    // The typed template form: a float source with stride 0 into an int parameter.
    const float f = 3.f;
    const std::vector<u8> before = bytesOf(*m, I);
    EXPECT_TRUE(m->setParameterCvt<float>(I, &f, 0));
    EXPECT_EQ(bytesOf(*m, I), before);
    SColorf read;
    // getParameter checks the index against ArraySize (CF has one element) and the C++ type
    // against the value type.
    EXPECT_TRUE(m->getParameter(CF, 0, read));
    EXPECT_FALSE(m->getParameter(CF, 1, read)); // index past the array
    float wrongType;
    EXPECT_FALSE(m->getParameter(CF, 0, wrongType));
}

TEST_F(MaterialTest, UnchangedWritesDoNotMarkOrFlush)
{
    const auto m = CMaterial::allocate(renderer);
    // While m is current, writes that mark it are expected to make the driver flush, which the
    // test counts.
    driver->makeCurrent(m.get());
    auto clean = [&]
    {
        // updateHashCode(0) clears only bit 0 of HashDirty, leaving 0xfe.
        m->updateHashCode(0);
        EXPECT_EQ(m->getState().HashDirty, 0xfe);
    };
    const core::vector4d<float> v(1.f, 2.f, 3.f, 4.f);
    // The first write replaces the zeroed default, so it marks the material and flushes once.
    m->setParameter(V4, 0, v);
    EXPECT_EQ(driver->flushes, 1);
    clean();
    // Differences of 1e-6 fall within the comparison tolerance, so the values are stored but
    // nothing is marked or flushed.
    const core::vector4d<float> near(1.f + 1e-6f, 2.f + 1e-6f, 3.f + 1e-6f, 4.f + 1e-6f);
    EXPECT_TRUE(m->setParameter(V4, 0, near));
    EXPECT_EQ(m->getState().HashDirty, 0xfe);
    EXPECT_EQ(driver->flushes, 1);
    core::vector4d<float> stored;
    m->getParameter(V4, 0, stored);
    EXPECT_EQ(stored, near); // stored although unmarked
    // A difference of 0.1 counts as a change, which sets all dirty bits back to 0xff and flushes.
    EXPECT_TRUE(m->setParameter(V4, 0, core::vector4d<float>(1.f, 2.f, 3.f, 4.1f)));
    EXPECT_EQ(m->getState().HashDirty, 0xff);
    EXPECT_EQ(driver->flushes, 2);

    clean();
    const float same[2] = {0.f, 0.f};
    // Writing the defaults (zero float, zero colour, null texture) counts as unchanged.
    EXPECT_TRUE(m->setParameter(F, 0, same[0]));
    EXPECT_TRUE(m->setParameter(C, 0, SColor(0)));
    EXPECT_TRUE(m->setParameter(TEX, 1, TexturePtr()));
    EXPECT_EQ(m->getState().HashDirty, 0xfe);
    EXPECT_EQ(driver->flushes, 2);
    // The array form marks and flushes even though the value written is the same zero.
    EXPECT_TRUE(m->setParameter(F, same, 4)); // array writes always mark
    EXPECT_EQ(m->getState().HashDirty, 0xff);
    EXPECT_EQ(driver->flushes, 3);
    // Refused writes change nothing and cause no flush.
    EXPECT_FALSE(m->setParameter(F, 2, 1.f)); // index past the array
    EXPECT_FALSE(m->setParameter(C, 0, 1.f)); // wrong value type
    EXPECT_EQ(driver->flushes, 3);
    // The material is unbound before it is destroyed at the end of the test.
    driver->makeCurrent(nullptr);
}

TEST_F(MaterialTest, IdentityMatricesAreNeverStored)
{
    const auto m = CMaterial::allocate(renderer);
    core::matrix4 scale;
    scale.setScale(2.f);
    ASSERT_FALSE(scale.getDefinitelyIdentityMatrix());
    EXPECT_TRUE(m->setParameter(MAT, 1, scale));
    core::matrix4* stored = nullptr;
    // Slot 1 of MAT is the second pointer after the parameter's offset; it holds the stored scale
    // matrix.
    std::memcpy(&stored, m->getValues() + m->getParameterDef(MAT)->Offset + sizeof(void*), sizeof(void*));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ((*stored)[0], 2.f);

    const core::matrix4 identity;
    // A matrix flagged as identity is not stored; its slot goes back to null.
    EXPECT_TRUE(m->setParameter(MAT, 1, identity));
    std::memcpy(&stored, m->getValues() + m->getParameterDef(MAT)->Offset + sizeof(void*), sizeof(void*));
    EXPECT_EQ(stored, nullptr);
    core::matrix4 read;
    read.setScale(5.f);
    // Reading a null slot yields an identity matrix and overwrites the scale of 5 in read.
    EXPECT_TRUE(m->getParameter(MAT, 1, read));
    EXPECT_TRUE(read.getDefinitelyIdentityMatrix());
    EXPECT_EQ(read[0], 1.f);

    // The array forms, one matrix after the other for a stride of 0.
    const core::matrix4 pair[2] = {scale, identity};
    EXPECT_TRUE(m->setParameter(MAT, pair, 0));
    core::matrix4 out[2];
    // out[0][5] is the second diagonal element of the stored scale-2 matrix.
    EXPECT_TRUE(m->getParameter(MAT, out, 0));
    EXPECT_EQ(out[0][5], 2.f);
    EXPECT_TRUE(out[1].getDefinitelyIdentityMatrix());
    // A matrix equal to the identity but without the flag is stored and compares as a matrix.
    const auto other = CMaterial::allocate(renderer);
    core::matrix4 plain;
    // setScale(1.f) gives identity values without the identity flag, so the matrix is stored.
    // fresh keeps a null slot, and the two still compare as equal parameters.
    plain.setScale(1.f);
    other->setParameter(MAT, 0, plain);
    const auto fresh = CMaterial::allocate(renderer);
    EXPECT_TRUE(fresh->areParametersEqual(1, *other));
}

TEST_F(MaterialTest, HashWordParts)
{
    const auto m = CMaterial::allocate(renderer);
    TexturePtr texture(new TestTexture());
    m->setParameter(TEX, 0, texture);
    // Computes the hash word for index 0 and clears bit 0 of both HashDirty and Flags.
    m->updateHashCode(0);
    const u32 word = m->getHashCode(0);
    // The top byte XORs the two bytes of the shader id: 0x01 ^ 0x02 = 3.
    EXPECT_EQ(word >> 24, (0x02u ^ 0x01u)); // shader id 0x0102 folded
    EXPECT_EQ((word >> 8) & 0xf, 6u);       // source blend factor of the pass
    // Texture hash over the whole pointer, low byte first; zero values hash to 0.
    u32 h = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(texture.get());
    for (size_t b = 0; b < sizeof(void*) * 2; ++b)
        h = (h * 13u + (b < sizeof(void*) ? static_cast<u8>(address >> (8 * b)) : 0)) & 0xffff;
    EXPECT_EQ((word >> 12) & 0xfff, h & 0xfff);
    EXPECT_EQ(m->getState().HashDirty, 0xfe);
    EXPECT_EQ(m->getState().Flags & 1, 0);

    // One colour byte changes only the value hash.
    m->setParameter(C, 0, SColor(0xff000001));
    EXPECT_EQ(m->getUpdatedHashCode(0) & 0xffffff00u, word & 0xffffff00u);
    EXPECT_NE(m->getUpdatedHashCode(0) & 0xff, word & 0xff);

    // A technique of two passes always has the word of all ones.
    const auto twoPass = build("two", makeShader(3, Params, 1), 2);
    const auto m2 = CMaterial::allocate(twoPass);
    m2->updateHashCode(0);
    EXPECT_EQ(m2->getHashCode(0), 0xffffffffu);
}

TEST_F(MaterialTest, CloneAndInitHoldTheirOwnReferences)
{
    TexturePtr texture(new TestTexture());
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    auto m = CMaterial::allocate(renderer, "original");
    m->setParameter(TEX, 1, texture);
    m->setParameter(LIGHT, 0, light);
    core::matrix4 scale;
    scale.setScale(3.f);
    m->setParameter(MAT, 0, scale);
    // One reference is held by the test and one by m.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    driver->makeCurrent(m.get());
    {
        const auto copy = m->clone(nullptr);
        EXPECT_STREQ(copy->getName().c_str(), "original");
        // The clone named other is a temporary dropped at the end of the statement, so the counts
        // below are 3, not 4.
        EXPECT_EQ(m->clone("other")->getName(), core::SSharedString("other"));
        EXPECT_EQ(texture->getReferenceCount(), 3);
        EXPECT_EQ(light->getReferenceCount(), 3);
        // A clone is not current and has flag bit 0 set, like a new material.
        EXPECT_FALSE(copy->isCurrent());
        EXPECT_EQ(copy->getState().Flags & 1, 1);
        core::matrix4 read;
        copy->getParameter(MAT, 0, read);
        EXPECT_EQ(read[0], 3.f);
        // Matrices are copied, not shared.
        core::matrix4 *a = nullptr, *b = nullptr;
        std::memcpy(&a, m->getValues() + m->getParameterDef(MAT)->Offset, sizeof(void*));
        std::memcpy(&b, copy->getValues() + copy->getParameterDef(MAT)->Offset, sizeof(void*));
        // Each material owns its own matrix, so the pointers differ.
        EXPECT_NE(a, b);
        // The values are equal, so neither material sorts before the other.
        EXPECT_TRUE(copy->areParametersEqual(1, *m));
        EXPECT_FALSE(copy->compare(1, *m));
        EXPECT_FALSE(m->compare(1, *copy));
    }
    // Destroying copy releases its texture reference.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    EXPECT_EQ(driver->current(), m.get()); // the clone was never current

    // init with the renderer's zeroed defaults drops what the material held.
    m->init(renderer->getValues(), true);
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(light->getReferenceCount(), 1);

    // Destroying the current material leaves the driver with no current material and not
    // committed.
    m.reset();
    EXPECT_EQ(driver->current(), nullptr);
    EXPECT_FALSE(driver->committed());
}

TEST_F(MaterialTest, CompareAndEqualityReadValuesPassByPass)
{
    const auto a = CMaterial::allocate(renderer);
    const auto b = CMaterial::allocate(renderer);
    EXPECT_TRUE(a->areParametersEqual(0, *b));
    EXPECT_TRUE(a->areParametersEqual(1, *b));
    EXPECT_FALSE(a->compare(1, *b));
    // SColor(0xff000001) sets the blue byte to 1, while b keeps 0.
    a->setParameter(C, 0, SColor(0xff000001)); // blue byte 1 against 0
    EXPECT_FALSE(a->areParametersEqual(1, *b));
    EXPECT_FALSE(a->compare(1, *b));
    // The material with the lower byte sorts first, so b comes before a.
    EXPECT_TRUE(b->compare(1, *a));
    // With a first argument of 0 the differing colour is not seen; with 1 it is.
    EXPECT_TRUE(a->areParametersEqual(0, *b));

    // Textures decide by their full addresses before other values.
    TexturePtr t1(new TestTexture()), t2(new TestTexture());
    // Heap order decides which texture address is lower, so the expectation is computed rather
    // than fixed.
    const bool firstLower = reinterpret_cast<uintptr_t>(t1.get()) < reinterpret_cast<uintptr_t>(t2.get());
    a->setParameter(TEX, 0, t1);
    b->setParameter(TEX, 0, t2);
    // The texture addresses decide the order even though the colours still differ.
    EXPECT_EQ(a->compare(1, *b), firstLower);
    EXPECT_EQ(b->compare(1, *a), !firstLower);

    // A renderer with another shader sorts by shader id first.
    const auto other = CMaterial::allocate(build("other", makeShader(0x0200, Params, 2), 1));
    EXPECT_TRUE(a->compare(1, *other));
    EXPECT_FALSE(other->compare(1, *a));
}
