#pragma once
// Shaders of the fixed-function OpenGL ES 1.1 pipeline: a vertex state and a fragment state,
// from which the list of per-draw parameters (colours, lights, textures, fog, clip planes)
// follows. The manager interns equal states so that one pair of states is one shader.
#include "ostrel/video/IShaderManager.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;

namespace detail
{
inline u32 getBits(u32 word, u32 first, u32 count)
{
    return (word >> first) & ((1u << count) - 1u);
}
inline void setBits(u32& word, u32 first, u32 count, u32 value)
{
    const u32 mask = ((1u << count) - 1u) << first;
    word = (word & ~mask) | ((value << first) & mask);
}
} // namespace detail

// Lighting, normalisation, texture-coordinate generation and fog, packed in one word.
struct SFixedGLShaderVertexState
{
    SFixedGLShaderVertexState() : Word(0) {}
    explicit SFixedGLShaderVertexState(u32 word) : Word(word) {}

    bool getColorMaterialEnable() const { return detail::getBits(Word, 0, 1) != 0; }
    void setColorMaterialEnable(bool v) { detail::setBits(Word, 0, 1, v); }
    bool getNormalizeEnable() const { return detail::getBits(Word, 1, 1) != 0; }
    void setNormalizeEnable(bool v) { detail::setBits(Word, 1, 1, v); }
    u32 getShadeModel() const { return detail::getBits(Word, 2, 1); }
    void setShadeModel(u32 v) { detail::setBits(Word, 2, 1, v); }
    bool getLightModelTwoSideEnable() const { return detail::getBits(Word, 3, 1) != 0; }
    void setLightModelTwoSideEnable(bool v) { detail::setBits(Word, 3, 1, v); }
    u32 getLightCount() const { return detail::getBits(Word, 4, 8); }
    void setLightCount(u32 v) { detail::setBits(Word, 4, 8, v); }
    u32 getTexGen() const { return detail::getBits(Word, 12, 3); }
    void setTexGen(u32 v) { detail::setBits(Word, 12, 3, v); }
    u32 getFogMode() const { return detail::getBits(Word, 15, 2); }
    void setFogMode(u32 v) { detail::setBits(Word, 15, 2, v); }
    u32 getFogHint() const { return detail::getBits(Word, 17, 2); }
    void setFogHint(u32 v) { detail::setBits(Word, 17, 2, v); }

    bool operator==(const SFixedGLShaderVertexState& o) const { return Word == o.Word; }

    u32 Word;
};

// One texture unit: its environment mode, the combiner word and the two scales (16 bytes).
struct SFixedGLShaderTexEnv
{
    enum
    {
        DefaultCombine = 0x5862a000u,
        TextureUsedBit = 30,
        ConstantUsedBit = 31
    };

    SFixedGLShaderTexEnv() : EnvMode(0), Combine(DefaultCombine), RGBScale(1.f), AlphaScale(1.f) {}

    u32 getRGBMode() const { return detail::getBits(Combine, 0, 3); }
    void setRGBMode(u32 v) { detail::setBits(Combine, 0, 3, v); }
    u32 getAlphaMode() const { return detail::getBits(Combine, 3, 3); }
    void setAlphaMode(u32 v) { detail::setBits(Combine, 3, 3, v); }
    u32 getRGBOperand(u32 k) const { return detail::getBits(Combine, 6 + 2 * k, 2); }
    void setRGBOperand(u32 k, u32 v) { detail::setBits(Combine, 6 + 2 * k, 2, v); }
    u32 getAlphaOperand(u32 k) const { return detail::getBits(Combine, 12 + 2 * k, 2); }
    void setAlphaOperand(u32 k, u32 v) { detail::setBits(Combine, 12 + 2 * k, 2, v); }
    u32 getRGBSource(u32 k) const { return detail::getBits(Combine, 18 + 2 * k, 2); }
    void setRGBSource(u32 k, u32 v) { detail::setBits(Combine, 18 + 2 * k, 2, v); }
    u32 getAlphaSource(u32 k) const { return detail::getBits(Combine, 24 + 2 * k, 2); }
    void setAlphaSource(u32 k, u32 v) { detail::setBits(Combine, 24 + 2 * k, 2, v); }
    bool usesTexture() const { return detail::getBits(Combine, TextureUsedBit, 1) != 0; }
    bool usesConstant() const { return detail::getBits(Combine, ConstantUsedBit, 1) != 0; }

    // Sets the texture-used and constant-used flags from the mode and the combiner arguments.
    void deriveUnitFlags();

    void serializeAttributes(io::IAttributes* out, u32 unit) const;
    void deserializeAttributes(io::IAttributes* in, u32 unit);

    u32 EnvMode;
    u32 Combine;
    f32 RGBScale;
    f32 AlphaScale;
};

// Four texture units, then alpha test, active unit count and clip-plane enables (68 bytes).
struct SFixedGLShaderFragmentState
{
    enum
    {
        UnitCount = 4,
        ClipPlaneCount = 8
    };

    SFixedGLShaderFragmentState() : Word(0) {}

    bool getAlphaTestEnable() const { return detail::getBits(Word, 0, 1) != 0; }
    void setAlphaTestEnable(bool v) { detail::setBits(Word, 0, 1, v); }
    u32 getAlphaFunc() const { return detail::getBits(Word, 1, 3); }
    void setAlphaFunc(u32 v) { detail::setBits(Word, 1, 3, v); }
    u32 getActiveUnitCount() const { return detail::getBits(Word, 4, 3); }
    void setActiveUnitCount(u32 v) { detail::setBits(Word, 4, 3, v); }
    bool getClipPlaneEnable(u32 c) const { return detail::getBits(Word, 7 + c, 1) != 0; }
    void setClipPlaneEnable(u32 c, bool v) { detail::setBits(Word, 7 + c, 1, v); }

    // The 68 bytes in memory order, as the hash and the interning compare them.
    void toBytes(u8 (&bytes)[68]) const;
    u32 getHash() const;

    void serializeAttributes(io::IAttributes* out) const;

    SFixedGLShaderTexEnv TexEnv[UnitCount];
    u32 Word;
};
static_assert(sizeof(SFixedGLShaderTexEnv) == 16, "a texture unit is 16 bytes");
static_assert(sizeof(SFixedGLShaderFragmentState) == 68, "a fragment state is 68 bytes");

class CFixedGLShaderManager;

class CFixedGLShader : public IShader
{
public:
    // A shader over interned states; its parameter list follows from them and the driver.
    CFixedGLShader(u16 id, const char* name, const SFixedGLShaderVertexState* vertex,
                   const SFixedGLShaderFragmentState* fragment, IVideoDriver* driver);
    // A shader with states of its own (vertex word 0, default units), to be read from attributes.
    CFixedGLShader(u16 id, const char* name, IVideoDriver* driver);
    ~CFixedGLShader() override;

    void serializeAttributes(io::IAttributes* out) const override;
    void deserializeAttributes(io::IAttributes* in) override;
    u32 getHashValue() const override { return HashValue; }
    u32 getShaderSize() const override { return ShaderSize; }
    void releaseDriverSpecificResources() override {}

    const SFixedGLShaderVertexState& getVertexState() const { return *VertexState; }
    const SFixedGLShaderFragmentState& getFragmentState() const { return *FragmentState; }
    IVideoDriver* getDriver() const { return Driver; }
    bool isUnderConstruction() const { return UnderConstruction != 0; }

private:
    void buildParameters();
    void computeHash();

    u32 HashValue;
    u8 UnderConstruction;
    u32 ShaderSize;
    IVideoDriver* Driver;
    const SFixedGLShaderVertexState* VertexState;
    const SFixedGLShaderFragmentState* FragmentState;
    // Set for an empty shader, whose states are its own.
    SFixedGLShaderVertexState* OwnVertexState;
    SFixedGLShaderFragmentState* OwnFragmentState;
};

class CFixedGLShaderManager : public IShaderManager
{
public:
    struct FixedGLShaderStateComparator
    {
        bool operator()(const SFixedGLShaderVertexState& a, const SFixedGLShaderVertexState& b) const
        {
            return a.Word < b.Word;
        }
    };
    struct SHashedFragmentState
    {
        u32 Hash;
        SFixedGLShaderFragmentState State;
    };
    struct FragmentStateComparator
    {
        bool operator()(const SHashedFragmentState& a, const SHashedFragmentState& b) const;
    };

    explicit CFixedGLShaderManager(IVideoDriver* driver);
    ~CFixedGLShaderManager() override;

    // The one shader of this pair of states; a non-empty name also finds and names it.
    boost::intrusive_ptr<IShader> createShader(const char* name, const SFixedGLShaderVertexState& vertex,
                                               const SFixedGLShaderFragmentState& fragment);
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;
    // Fixed-function shaders are never read from files.
    virtual boost::intrusive_ptr<IShader> loadShaderInternal(const char* path);

    u32 getInternedVertexStateCount() const { return static_cast<u32>(VertexStates.size()); }
    u32 getInternedFragmentStateCount() const { return static_cast<u32>(FragmentStates.size()); }

private:
    // A set keeps its elements in place, so shaders may point into it.
    core::set<SFixedGLShaderVertexState, FixedGLShaderStateComparator> VertexStates;
    core::set<SHashedFragmentState, FragmentStateComparator> FragmentStates;
};
} // namespace video
} // namespace ostrel
