#pragma once
// Scene-file meshes whose vertices are moved by joints. Skinned vertices are in world space, so while
// skinning is on (or skinned output is kept in the buffers) they draw with an identity world transform.
#include "ostrel/collada/IMesh.h"

namespace ostrel
{
namespace collada
{
class ISkinnedMesh : public IMesh
{
public:
    ISkinnedMesh(const CColladaDatabase& database, const char* uid)
        : IMesh(database, uid), SkinningEnabled(true)
    {
    }

    // The box follows the joints: a box given from outside is ignored.
    void setBoundingBox(const core::aabbox3df&) override {}
    // Returns the scratch memory the drawing step took; skinning is switched on for the duration.
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer) override;
    void setTransform(video::IVideoDriver* driver, const core::matrix4& matrix) override;

    // Deforms the vertices of mesh buffer `index` (or hands the joints to its material's shader).
    virtual void skin(u32 index) = 0;
    // Whether any buffer is skinned on the processor into a vertex output buffer.
    virtual bool needOutputBuffer() = 0;
    virtual void setIsSkinningEnabled(bool on) { SkinningEnabled = on; }
    bool isSkinningEnabled() const { return SkinningEnabled; }
    // Skinned output is kept in the buffers between draws (no preparation before each draw).
    void setBuffersPrepared(bool on) { BuffersPrepared = on; }

protected:
    bool SkinningEnabled;
};
} // namespace collada
} // namespace ostrel
