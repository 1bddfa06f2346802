#pragma once
// The animation records of a loaded scene file, read in place through res::Ref (every read checked
// against the image; a field outside it reads as 0 or null).
//
//   SAnimation (36) 0 id, 4/8 sources (16 each), 12/16 samplers (20 each), 20/24 channels (16 each),
//                   28 the track family (kept in the loaded file's side table, 0 in the image), 32 default
//                   value (floats) or null
//   source (16)     0 element type (1 unsigned byte, 6 float), 4 components per key, 8 key count, 12 data
//   sampler (20)    0 interpolation (0 hold, else linear), 4 input (key times), 8 output (key values),
//                   12 and 16 two further sources; sources are indices in a stored file and references
//                   once the file is loaded
//   SChannel (16)   4 target name, 8 channel type, 12 sub-index byte or parameter name
#include "ostrel/res/File.h"

namespace ostrel
{
namespace collada
{
struct SSource : res::Ref
{
    enum : u32
    {
        Size = 16
    };
    enum E_ELEMENT_TYPE : s32
    {
        EET_UBYTE = 1,
        EET_FLOAT = 6
    };

    SSource() = default;
    SSource(const res::Ref& r) : res::Ref(r) {}

    s32 getElementType() const { return s32At(0); }
    s32 getComponentCount() const { return s32At(4); }
    // The key count as stored (may be negative or larger than the data in a damaged file).
    s32 getCount() const { return s32At(8); }
    res::Ref getData() const { return refAt(12); }
};

struct SSampler : res::Ref
{
    enum : u32
    {
        Size = 20
    };

    SSampler() = default;
    SSampler(const res::Ref& r) : res::Ref(r) {}

    // 0: each key holds until the next one; anything else: linear between keys.
    s32 getInterpolation() const { return s32At(0); }
    SSource getInput() const { return refAt(4); }
    SSource getOutput() const { return refAt(8); }
};

struct SChannel : res::Ref
{
    enum : u32
    {
        Size = 16
    };
    // What a channel drives. Types 17 to 19, 21 to 25, 27 and 47 to 61 name nothing that is animated.
    enum Type : s32
    {
        ECT_NONE = 0,
        ECT_POSITION = 1,
        ECT_POSITION_X = 2,
        ECT_POSITION_Y = 3,
        ECT_POSITION_Z = 4,
        ECT_ROTATION = 5,
        ECT_ROTATION_X = 6,
        ECT_ROTATION_Y = 7,
        ECT_ROTATION_Z = 8,
        ECT_ROTATION_ANGLE = 9,
        ECT_SCALE = 10,
        ECT_SCALE_X = 11,
        ECT_SCALE_Y = 12,
        ECT_SCALE_Z = 13,
        ECT_MORPH_WEIGHT = 14,
        ECT_IMAGE_FILE_LIST = 15,
        ECT_LIGHT_COLOR = 16,
        ECT_VISIBILITY = 20,
        ECT_MATERIAL = 26,
        ECT_PS_BIRTH_RATE = 28,
        ECT_PS_TARGET_SIZE = 29,
        ECT_PS_SIZE_VARIATION = 30,
        ECT_PS_SPEED = 31,
        ECT_PS_SPEED_VARIATION = 32,
        ECT_PS_DIRECTION = 33,
        ECT_PS_DIRECTION_VARIATION = 34,
        ECT_PS_SPIN_TIME = 35,
        ECT_PS_SPIN_VARIATION = 36,
        ECT_PS_SPIN_PHASE = 37,
        ECT_PS_SPIN_PHASE_VARIATION = 38,
        ECT_PS_SPIN_AXIS = 39,
        ECT_PS_SPIN_AXIS_VARIATION = 40,
        ECT_PS_ANIM_OFFSET = 41,
        ECT_PS_ANIM_OFFSET_VARIATION = 42,
        ECT_PS_ANIM_LENGTH = 43,
        ECT_PS_ANIM_LENGTH_VARIATION = 44,
        ECT_PS_ANIM_SCALE_MULTIPLIER = 45,
        ECT_PS_ANIM_SCALE_MULTIPLIER_VARIATION = 46,
        ECT_MATERIAL_PARAMETER = 62,
        // Texture-transform components: the low byte names the component of the five-float record.
        ECT_TEXTURE_TRANSFORM = 256,
        ECT_TEXTURE_OFFSET_U = 257,
        ECT_TEXTURE_OFFSET_V = 258,
        ECT_TEXTURE_ROTATION = 259,
        ECT_TEXTURE_SCALE_U = 260,
        ECT_TEXTURE_SCALE_V = 261
    };

    SChannel() = default;
    SChannel(const res::Ref& r) : res::Ref(r) {}

    // The node, mesh, light, material or particle system driven; null when absent.
    const char* getTargetName() const { return textAt(4); }
    Type getType() const { return static_cast<Type>(s32At(8)); }
    // The morph target of a weight channel.
    u8 getSubIndex() const { return u8At(12); }
    // The material parameter of material-parameter and texture-transform channels.
    const char* getParameterName() const { return textAt(12); }

    // The particle-system parameter a type 28 to 46 drives, null for other types.
    static const char* getParticleParameterName(s32 type);
};

struct SAnimation : res::Ref
{
    enum : u32
    {
        Size = 36
    };

    SAnimation() = default;
    SAnimation(const res::Ref& r) : res::Ref(r) {}

    const char* getId() const { return textAt(0); }
    // Counts are those whose records lie wholly inside the image.
    u32 getSourceCount() const { return countAt(4, SSource::Size); }
    SSource getSource(u32 i) const;
    u32 getSamplerCount() const { return countAt(12, SSampler::Size); }
    SSampler getSampler(u32 i) const;
    u32 getChannelCount() const { return countAt(20, SChannel::Size); }
    SChannel getChannel(u32 i) const;
    // The default value's floats (null when absent): the base vector of per-axis tracks, the axis of
    // angle tracks, the five components of a texture transform.
    res::Ref getDefaultValue() const { return refAt(32); }
    // The type of the first channel, ECT_NONE without one.
    SChannel::Type getType() const;
};
} // namespace collada
} // namespace ostrel
