#pragma once
// A skin controller's data, read once from its record, and the state that one skinned mesh shares
// between its skin techniques.
//
// Skin record (108 bytes, offsets in bytes; counted arrays are a count and a pointer):
//   0 source url ("#" then a geometry or controller id), 4 bind-shape matrix (16 floats, translation
//   in 12 to 14), 68 bind-shape identity flag (32 bits), 72/76 joints (scope-id texts, 4 bytes each),
//   80/84 inverse bind matrices (64 bytes each, one per joint), 88/92 influences (one record per
//   vertex: four bytes of joint indices, then one float weight per bone), 96 bones per vertex (1 to 4),
//   100/104 per-joint boxes in joint space (six floats each: minimum corner, maximum corner).
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/res/File.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace scene
{
class IMeshBuffer;
class CMeshBufferProxy;
} // namespace scene
namespace collada
{
struct SSkin
{
    enum : u32
    {
        RecordSize = 108,
        // Joint indices are bytes.
        MaxJoints = 256,
        MaxBonesPerVertex = 4
    };

    const char* SourceUrl = nullptr;
    core::matrix4 BindShape;
    // Joint scope ids; null where the record holds no text.
    std::vector<const char*> Joints;
    std::vector<core::matrix4> InverseBind;
    // In the loaded image; InfluenceCount records of InfluenceStride bytes.
    const u8* Influences = nullptr;
    u32 InfluenceCount = 0;
    u32 InfluenceStride = 0;
    u8 BonesPerVertex = 0;
    std::vector<core::aabbox3df> JointBoxes;

    // Reads and checks a skin record: false, with the reason logged under `name`, for a record that
    // lies outside the image, more joints than a byte can index, inverse bind matrices or joint boxes
    // that do not match the joints, bones per vertex outside 1 to 4, or an influence naming a joint the
    // skin lacks.
    bool read(const res::Ref& record, const char* name);

    // Influence of vertex v (v below InfluenceCount): joint index and weight of bone k.
    u8 joint(u32 v, u32 k) const { return Influences[static_cast<size_t>(v) * InfluenceStride + k]; }
    f32 weight(u32 v, u32 k) const;
};

namespace detail
{
class IColladaSkinTechnique;
}

// One mesh buffer of a skinned mesh.
struct SBuffer
{
    // The proxy that is drawn, made by the technique's init.
    boost::intrusive_ptr<scene::CMeshBufferProxy> OutputBuffer;
    boost::intrusive_ptr<video::CMaterial> Material;
    detail::IColladaSkinTechnique* Technique = nullptr;
    // The material technique the technique was picked for; 255 forces a new pick.
    u8 CheckedTechnique = 255;
};

// Palettes of one skinned mesh, computed at most once after the joints moved.
struct SSkinCache
{
    enum E_STALE : u32
    {
        ES_MATRICES = 1,
        ES_QUATERNIONS = 2,
        ES_TEXTURE = 4,
        ES_PALETTES = 0xFFFF,
        ES_JOINT_POINTERS = 0x10000,
        ES_ALL = 0xFFFFFFFFu
    };
    struct SDualQuaternion
    {
        f32 Real[4];
        f32 Dual[4];
    };

    u32 Stale = 0;
    std::vector<core::matrix4> Matrices;
    // Null for a joint that names no node.
    std::vector<const core::matrix4*> JointMatrices;
    std::vector<SDualQuaternion> Quaternions;
    boost::intrusive_ptr<video::ITexture> BoneTexture;
};
} // namespace collada
} // namespace ostrel
