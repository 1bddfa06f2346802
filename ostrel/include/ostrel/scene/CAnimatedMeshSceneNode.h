/*
 * A scene node that plays an IAnimatedMesh. The time given to onAnimate (milliseconds) goes
 * through buildFrameNr, which uses BeginFrameTime, StartFrame, EndFrame, Speed and Looping to
 * produce CurrentFrame. A mesh with joints is reached through the ISkinnedAnimatedMesh interface,
 * whose methods move joint transforms between the mesh and the IBoneSceneNode children kept in
 * JointChildSceneNodes. Transition fields and PretransitingSave hold the state used while blending
 * from one pose to the next. The node also registers, renders, clones and serialises like any
 * other scene node.
 */
#pragma once
#include "ostrel/scene/IAnimatedMeshSceneNode.h"
#include <vector>

namespace ostrel
{
namespace scene
{
// A joint of a skinned mesh shown as a child node of the node that shows the mesh.
class IBoneSceneNode : public ISceneNode
{
public:
    virtual void refreshJointHierarchy() = 0;
};

// What the animated mesh node needs of a mesh of type 2 (a skin with joints). The engine has no
// skinned mesh of its own; loaders that bring one implement this.
class ISkinnedAnimatedMesh : public IAnimatedMesh
{
public:
    virtual u32 getJointCount() const = 0;
    virtual s32 findJoint(const char* name) const = 0;
    virtual void animateToFrame(f32 frame, f32 blend) = 0;
    virtual void applySkinning() = 0;
    virtual const core::matrix4& getBufferTransformation(u32 buffer) const = 0;
    // These methods take the node list by non-const reference, so the mesh can read or update the
    // joint nodes in place. The list has the same type as the node's JointChildSceneNodes.
    virtual void readJointTransforms(std::vector<IBoneSceneNode*>& joints) = 0;
    virtual void writeJointTransforms(std::vector<IBoneSceneNode*>& joints) = 0;
    virtual void writeJointAnimationHints(std::vector<IBoneSceneNode*>& joints) = 0;
    virtual void createJointNodes(std::vector<IBoneSceneNode*>& joints, ISceneNode* parent,
                                  CSceneManager* manager) = 0;
};

class CAnimatedMeshSceneNode : public IAnimatedMeshSceneNode
{
public:
    // The default arguments give id -1, the identity rotation (quaternion 0, 0, 0, 1) and unit
    // scale.
    CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, s32 id = -1,
                           const core::vector3df& position = core::vector3df(0, 0, 0),
                           const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                           const core::vector3df& scale = core::vector3df(1, 1, 1));
    ~CAnimatedMeshSceneNode() override;

    void setCurrentFrame(f32 frame) override;
    bool setFrameLoop(s32 begin, s32 end) override;
    // Speed is stored in frames per millisecond, to match the millisecond time of onAnimate. For
    // example, 25 frames per second is stored as 0.025.
    void setAnimationSpeed(f32 framesPerSecond) override { Speed = framesPerSecond * 0.001f; }
    CShadowVolumeSceneNode* addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh,
                                                     s32 id, bool zfailMethod, f32 infinity) override;
    IBoneSceneNode* getJointNode(const char* jointName) override;
    IBoneSceneNode* getJointNode(u32 jointID) override;
    u32 getJointCount() const override;
    f32 getFrameNr() const override { return CurrentFrame; }
    s32 getStartFrame() const override { return StartFrame; }
    s32 getEndFrame() const override { return EndFrame; }
    void setLoopMode(bool looped) override { Looping = looped; }
    void setAnimationEndCallback(IAnimationEndCallBack* callback) override;
    void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    boost::intrusive_ptr<IAnimatedMesh> getMesh() override { return Mesh; }
    void setJointMode(E_JOINT_UPDATE_ON_RENDER mode) override;
    void setTransitionTime(f32 seconds) override;
    void animateJoints(bool calculateAbsolutePositions) override;
    void setRenderFromIdentity(bool on) override { RenderFromIdentity = on; }

    // Both format-named lookups forward to getJointNode(name), whatever format the mesh came from.
    virtual IBoneSceneNode* getMS3DJointNode(const char* name) { return getJointNode(name); }
    virtual IBoneSceneNode* getXJointNode(const char* name) { return getJointNode(name); }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    bool onRegisterSceneNode() override;
    void onAnimate(u32 timeMs) override;
    void render(void* userData) override;
    // A node without a mesh answers an empty box at its origin.
    const core::aabbox3df& getBoundingBox() const override;
    bool removeChild(ISceneNode* child) override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    // There is one material per mesh buffer, and 0 when no mesh is set.
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_ANIMATED_MESH; }
    ISceneNode* clone() override;

    f32 getAnimationSpeed() const { return Speed; }
    bool getLoopMode() const { return Looping; }
    CShadowVolumeSceneNode* getShadow() const { return Shadow; }
    u32 getRenderCount() const { return RenderCount; }

private:
    // Takes milliseconds, like onAnimate.
    f32 buildFrameNr(u32 timeMs);
    void beginTransition();
    void checkJoints();
    ISkinnedAnimatedMesh* skin() const;

    // Held by intrusive_ptr, so the node shares ownership of the mesh, and getMesh hands out
    // another shared reference.
    boost::intrusive_ptr<IAnimatedMesh> Mesh;
    u32 BeginFrameTime;
    s32 StartFrame;
    s32 EndFrame;
    f32 Speed;
    f32 CurrentFrame;
    E_JOINT_UPDATE_ON_RENDER JointMode;
    bool JointsUsed;
    u32 TransitionTime;
    f32 Transiting;
    f32 TransitingBlend;
    bool Looping;
    IAnimationEndCallBack* LoopCallBack;
    u32 RenderCount;
    CShadowVolumeSceneNode* Shadow;
    std::vector<IBoneSceneNode*> JointChildSceneNodes;
    std::vector<core::matrix4> PretransitingSave;
    bool RenderFromIdentity;
    // Kept as a member because getBoundingBox returns a reference, which must outlive the call.
    core::aabbox3df EmptyBox;
};
} // namespace scene
} // namespace ostrel
