#pragma once
// The scene-file side of a mesh: its UID, its hold on the loaded file, and the steps through which
// the scene-file mesh node prepares, draws and animates it.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/scene/IMesh.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace collada
{
enum E_PREPARE_BUFFER_STEP
{
    EPBS_REGISTRATION = 0,
    EPBS_RENDERING = 1
};

// Answers of onPrepareBufferForRendering.
enum E_PREPARE_BUFFER_ANSWER : u32
{
    // Register the buffer (4 and 16); at the drawing step bit 4 asks for releaseProcessBuffer after it.
    EPBA_REGISTER = 16,
    EPBA_REGISTER_AND_RELEASE = 4,
    // Nothing to draw this frame, but the box may have changed.
    EPBA_BOX_ONLY = 5
};

class IMesh : public scene::IMesh
{
public:
    enum E_TYPE
    {
        ET_STATIC = 0,
        ET_MORPHING = 1,
        ET_SKINNED = 2,
        ET_MODULAR_SKINNED = 3
    };

    IMesh(const CColladaDatabase& database, const char* uid)
        : UID(uid ? uid : ""), Database(database), BuffersPrepared(false)
    {
    }
    ~IMesh() override {}

    virtual E_TYPE getType() const = 0;
    virtual void onAnimate(u32 /*timeMs*/) {}
    virtual u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP /*step*/, video::IVideoDriver* /*driver*/,
                                            u32 /*buffer*/)
    {
        return EPBA_REGISTER;
    }
    virtual void releaseProcessBuffer(video::IVideoDriver* /*driver*/, u32 /*buffer*/) {}
    virtual void init(video::IVideoDriver* /*driver*/, bool /*flag*/) {}
    virtual void setTransform(video::IVideoDriver* driver, const core::matrix4& matrix);

    const char* getUID() const { return UID; }
    const CColladaDatabase& getDatabase() const { return Database; }
    // Set when the buffers need no preparation call before each draw.
    bool areBuffersPrepared() const { return BuffersPrepared; }

protected:
    // Points into the loaded image (or at a literal), which the database handle keeps alive.
    const char* UID;
    CColladaDatabase Database;
    bool BuffersPrepared;
};
} // namespace collada
} // namespace ostrel
