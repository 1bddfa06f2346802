// The track objects and track families of a file's animations, chosen by the type of the first channel.
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "ostrel/collada/CColladaDatabase.h"
#include <cstring>

namespace ostrel
{
namespace collada
{
using namespace animation_track;

namespace
{
// The material-parameter track of an animation, by its value source (source 1).
CAnimationTrack* materialParameterTrack(const SAnimation& animation)
{
    // Source 1 holds the values: unsigned bytes with 3 or 4 components become colour tracks,
    // floats with 1 to 4 components become float tracks, and any other element type or count gives
    // no track.
    const SSource values = animation.getSource(1);
    const s32 components = values.getComponentCount();
    switch (values.getElementType())
    {
    case SSource::EET_UBYTE:
        if (components == 3) return new CMaterialColor3(animation);
        if (components == 4) return new CMaterialColor4(animation);
        return nullptr;
    case SSource::EET_FLOAT:
        switch (components)
        {
        case 1:
            return new CMaterialFloat(animation);
        case 2:
            return new CMaterialFloat2(animation);
        case 3:
            return new CMaterialFloat3(animation);
        case 4:
            return new CMaterialFloat4(animation);
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}
} // namespace

CAnimationTrack* CColladaDatabase::constructAnimation(const SAnimation& animation) const
{
    // An empty animation, or one whose first sampler has no keys, gives no track.
    if (!animation || SKeyTimes(animation.getSampler(0)).Count <= 0) return nullptr;
    const s32 type = animation.getType();
    switch (type)
    {
    case SChannel::ECT_POSITION:
        return new CSceneNodePosition(animation);
    case SChannel::ECT_POSITION_X:
        return new CSceneNodePositionX(animation);
    case SChannel::ECT_POSITION_Y:
        return new CSceneNodePositionY(animation);
    case SChannel::ECT_POSITION_Z:
        return new CSceneNodePositionZ(animation);
    case SChannel::ECT_ROTATION:
        return new CSceneNodeQuaternion(animation);
    case SChannel::ECT_ROTATION_ANGLE:
        return new CSceneNodeQuaternionAngle(animation);
    case SChannel::ECT_SCALE:
        return new CSceneNodeScale(animation);
    case SChannel::ECT_SCALE_X:
        return new CSceneNodeScaleX(animation);
    case SChannel::ECT_SCALE_Y:
        return new CSceneNodeScaleY(animation);
    case SChannel::ECT_SCALE_Z:
        return new CSceneNodeScaleZ(animation);
    case SChannel::ECT_MORPH_WEIGHT:
        return new CWeight(animation);
    case SChannel::ECT_IMAGE_FILE_LIST:
        // The image list takes the file so it can resolve its frames to textures.
        return new CImageFileList(animation, File);
    case SChannel::ECT_VISIBILITY:
        return new CVisibility(animation);
    case SChannel::ECT_MATERIAL_PARAMETER:
        return materialParameterTrack(animation);
    default:
        break;
    }
    // Types outside the switch are tested in order: particle direction and spin axis, then any
    // type with a particle parameter name, then the texture-transform range; a type caught by an
    // earlier test never reaches a later one.
    if (type == SChannel::ECT_PS_DIRECTION || type == SChannel::ECT_PS_SPIN_AXIS)
        return new CVector3d(animation);
    if (SChannel::getParticleParameterName(type)) return new CFloat(animation);
    if (type >= SChannel::ECT_TEXTURE_OFFSET_U && type <= SChannel::ECT_TEXTURE_SCALE_V)
        return new CTextureTransform(animation);
    return nullptr;
}

IAnimationTrackEx* CColladaDatabase::getAnimationTrackEx(const SChannel& channel)
{
    // Returns shared instances that the caller does not own; one instance serves every channel of
    // its type.
    if (!channel) return nullptr;
    const s32 type = channel.getType();
    switch (type)
    {
    case SChannel::ECT_POSITION:
        return &CSceneNodePositionEx::getInstance();
    case SChannel::ECT_POSITION_X:
        return &CSceneNodePositionXEx::getInstance();
    case SChannel::ECT_POSITION_Y:
        return &CSceneNodePositionYEx::getInstance();
    case SChannel::ECT_POSITION_Z:
        return &CSceneNodePositionZEx::getInstance();
    case SChannel::ECT_ROTATION:
        return &CSceneNodeQuaternionEx::getInstance();
    // Single-axis rotations share the angle family.
    case SChannel::ECT_ROTATION_X:
    case SChannel::ECT_ROTATION_Y:
    case SChannel::ECT_ROTATION_Z:
    case SChannel::ECT_ROTATION_ANGLE:
        return &CSceneNodeQuaternionAngleEx::getInstance();
    case SChannel::ECT_SCALE:
        return &CSceneNodeScaleEx::getInstance();
    case SChannel::ECT_SCALE_X:
        return &CSceneNodeScaleXEx::getInstance();
    case SChannel::ECT_SCALE_Y:
        return &CSceneNodeScaleYEx::getInstance();
    case SChannel::ECT_SCALE_Z:
        return &CSceneNodeScaleZEx::getInstance();
    case SChannel::ECT_MORPH_WEIGHT:
        return &CWeightEx::s_Instance;
    case SChannel::ECT_LIGHT_COLOR:
        return &CLightColorEx::s_Instance;
    case SChannel::ECT_VISIBILITY:
        return &CVisibilityEx::s_Instance;
    case SChannel::ECT_MATERIAL_PARAMETER:
        return &CMaterialColor3Ex::getInstance();
    default:
        break;
    }
    if (type == SChannel::ECT_PS_DIRECTION || type == SChannel::ECT_PS_SPIN_AXIS)
        return &CVector3dEx::s_Instance;
    if (SChannel::getParticleParameterName(type)) return &CFloatEx::s_Instance;
    if (type >= SChannel::ECT_TEXTURE_OFFSET_U && type <= SChannel::ECT_TEXTURE_SCALE_V)
        return &CTextureTransformEx::s_Instance;
    return nullptr;
}

IAnimationTrackEx* CColladaDatabase::getAnimationTrackEx(const SAnimation& animation)
{
    // Only the first channel decides the family.
    return animation ? getAnimationTrackEx(animation.getChannel(0)) : nullptr;
}

// Returns the first animation whose first channel targets the named node and matches type; a null
// target or no match gives an empty record.
res::Ref CColladaDatabase::getAnimation(const char* target, SChannel::Type type, u8 subIndex) const
{
    if (!target) return res::Ref();
    const res::Ref root = getRoot();
    const u32 count = root.countAt(16, SAnimation::Size);
    for (u32 i = 0; i < count; ++i)
    {
        const SAnimation animation(root.arrayAt(16).element(i, SAnimation::Size));
        const SChannel channel = animation.getChannel(0);
        const char* name = channel.getTargetName();
        if (!channel || !name || std::strcmp(name, target) != 0) continue;
        const s32 t = channel.getType();
        bool match;
        // Rotation and rotation angle match each other, and any position type matches any other,
        // with the sub-index ignored in both; asking for ECT_POSITION_X returns the target's first
        // position, X, Y or Z animation. ECT_TEXTURE_TRANSFORM matches any type sharing a bit with
        // it, and other types need the same type and sub-index.
        if (type == SChannel::ECT_ROTATION || type == SChannel::ECT_ROTATION_ANGLE)
            match = t == SChannel::ECT_ROTATION || t == SChannel::ECT_ROTATION_ANGLE;
        else if (type >= SChannel::ECT_POSITION && type <= SChannel::ECT_POSITION_Z)
            match = t >= SChannel::ECT_POSITION && t <= SChannel::ECT_POSITION_Z;
        else if (type == SChannel::ECT_TEXTURE_TRANSFORM)
            match = (t & SChannel::ECT_TEXTURE_TRANSFORM) != 0;
        else
            match = t == type && channel.getSubIndex() == subIndex;
        if (match) return animation;
    }
    return res::Ref();
}
} // namespace collada
} // namespace ostrel
