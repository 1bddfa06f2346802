#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace scene
{
class IAnimatedMeshSceneNode;
class IBoneSceneNode;
class CShadowVolumeSceneNode;

// How the joints of a skinned mesh and the node's joint nodes follow each other while drawing.
enum E_JOINT_UPDATE_ON_RENDER
{
    EJUOR_NONE = 0,
    EJUOR_READ,
    EJUOR_CONTROL
};

// Told when a node's non-looping animation has reached its end.
class IAnimationEndCallBack : public IReferenceCounted
{
public:
    virtual void animationEnded(IAnimatedMeshSceneNode* node) = 0;
};

// A scene node that shows an animated mesh, turning the clock into a frame inside a frame loop.
class IAnimatedMeshSceneNode : public ISceneNode
{
public:
    IAnimatedMeshSceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0, 0, 0),
                           const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                           const core::vector3df& scale = core::vector3df(1, 1, 1))
        : ISceneNode(id, position, rotation, scale)
    {
    }

    virtual void setCurrentFrame(f32 frame) = 0;
    virtual bool setFrameLoop(s32 begin, s32 end) = 0;
    virtual void setAnimationSpeed(f32 framesPerSecond) = 0;
    virtual CShadowVolumeSceneNode*
    addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh, s32 id, bool zfailMethod,
                             f32 infinity) = 0;
    virtual IBoneSceneNode* getJointNode(const char* jointName) = 0;
    virtual IBoneSceneNode* getJointNode(u32 jointID) = 0;
    virtual u32 getJointCount() const = 0;
    virtual f32 getFrameNr() const = 0;
    virtual s32 getStartFrame() const = 0;
    virtual s32 getEndFrame() const = 0;
    virtual void setLoopMode(bool playAnimationLooped) = 0;
    virtual void setAnimationEndCallback(IAnimationEndCallBack* callback) = 0;
    virtual void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMesh() = 0;
    virtual void setJointMode(E_JOINT_UPDATE_ON_RENDER mode) = 0;
    virtual void setTransitionTime(f32 seconds) = 0;
    virtual void animateJoints(bool calculateAbsolutePositions) = 0;
    virtual void setRenderFromIdentity(bool on) = 0;
};
} // namespace scene
} // namespace ostrel
