/*
 * Plays an animated mesh as a scene node. Each onAnimate turns the time since BeginFrameTime into
 * a frame number inside StartFrame..EndFrame, and render draws that frame's buffers: solid ones in
 * the solid pass, transparent ones in the transparent pass. setFrameLoop and setCurrentFrame move
 * BeginFrameTime back so the timed frame continues from the chosen one. For a skinned mesh,
 * checkJoints creates joint nodes once, on first need; in read mode they receive the animated
 * pose, and in control mode their transforms drive the mesh. A transition time makes animateJoints
 * blend the joints from the pose saved by beginTransition toward the new pose over that many
 * milliseconds.
 */
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CShadowVolumeSceneNode.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/scene/IMeshSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ostrel
{
namespace scene
{
// A null mesh leaves the node empty with a zero frame range. Otherwise the loop covers every
// frame, since setFrameLoop clamps the end to the last frame.
CAnimatedMeshSceneNode::CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, s32 id,
                                               const core::vector3df& position,
                                               const core::quaternion& rotation, const core::vector3df& scale)
    : IAnimatedMeshSceneNode(id, position, rotation, scale), Mesh(nullptr),
      BeginFrameTime(os::Timer::getTime()), StartFrame(0), EndFrame(0), Speed(0.025f), CurrentFrame(0),
      JointMode(EJUOR_NONE), JointsUsed(false), TransitionTime(0), Transiting(0), TransitingBlend(0),
      Looping(true), LoopCallBack(nullptr), RenderCount(0), Shadow(nullptr), RenderFromIdentity(false),
      EmptyBox(0, 0, 0, 0, 0, 0)
{
    if (mesh)
    {
        Mesh = mesh;
        setFrameLoop(0, static_cast<s32>(Mesh->getFrameCount()));
    }
}

CAnimatedMeshSceneNode::~CAnimatedMeshSceneNode()
{
    // Shadow holds the reference taken when addShadowVolumeSceneNode made it with new, and
    // LoopCallBack holds the one taken in setAnimationEndCallback; both are released here.
    if (Shadow) Shadow->drop();
    if (LoopCallBack) LoopCallBack->drop();
}

ISkinnedAnimatedMesh* CAnimatedMeshSceneNode::skin() const
{
    // The mesh counts as skinned only when its type reports 2; otherwise this gives null, and the
    // joint methods that call it do nothing.
    return Mesh && Mesh->getMeshType() == 2 ? static_cast<ISkinnedAnimatedMesh*>(Mesh.get()) : nullptr;
}

f32 CAnimatedMeshSceneNode::buildFrameNr(u32 timeMs)
{
    // The subtraction is unsigned, so a timer that wrapped past zero since BeginFrameTime still
    // gives the true elapsed milliseconds.
    const f32 elapsed = static_cast<f32>(static_cast<u32>(timeMs - BeginFrameTime));
    if (Transiting != 0.f)
    {
        // The blend climbs linearly with time. With TransitionTime 200, Transiting is 0.005, so at
        // 100 ms the blend is 0.5; past 200 ms the transition ends and both values return to zero.
        TransitingBlend = elapsed * Transiting;
        if (TransitingBlend > 1.f)
        {
            Transiting = 0.f;
            TransitingBlend = 0.f;
        }
    }
    // A single-frame range or a zero speed holds the start frame.
    if (StartFrame == EndFrame || Speed == 0.f) return static_cast<f32>(StartFrame);
    if (Looping)
    {
        // A speed faster than one frame a millisecond gives a loop shorter than a millisecond: the
        // remainder would divide by zero, so such a loop stays on its first frame.
        const u32 loopLength =
            static_cast<u32>(std::abs(static_cast<s32>(static_cast<f32>(EndFrame - StartFrame) / Speed)));
        const f32 base = static_cast<f32>(Speed > 0 ? StartFrame : EndFrame);
        if (loopLength == 0) return base;
        return base + Speed * static_cast<f32>(static_cast<u32>(timeMs - BeginFrameTime) % loopLength);
    }
    // Without looping, the frame runs from one end and is clamped at the other. The end callback
    // fires on every call made after the end is passed, not only the first.
    f32 frame;
    if (Speed > 0)
    {
        frame = static_cast<f32>(StartFrame) + Speed * elapsed;
        if (frame > static_cast<f32>(EndFrame))
        {
            frame = static_cast<f32>(EndFrame);
            if (LoopCallBack) LoopCallBack->animationEnded(this);
        }
    }
    else
    {
        frame = static_cast<f32>(EndFrame) + Speed * elapsed;
        if (frame < static_cast<f32>(StartFrame))
        {
            frame = static_cast<f32>(StartFrame);
            if (LoopCallBack) LoopCallBack->animationEnded(this);
        }
    }
    return frame;
}

void CAnimatedMeshSceneNode::onAnimate(u32 timeMs)
{
    CurrentFrame = buildFrameNr(timeMs);
    ISceneNode::onAnimate(timeMs);
}

bool CAnimatedMeshSceneNode::setFrameLoop(s32 begin, s32 end)
{
    const s32 maxFrame = Mesh ? static_cast<s32>(Mesh->getFrameCount()) - 1 : 0;
    // A reversed range is swapped and both ends are clamped to 0..frameCount-1. With 40 frames,
    // (50, 10) gives 10..39 and (0, 40) gives 0..39; with no mesh both ends are 0. It always
    // returns true and restarts playback at the start frame.
    if (end < begin) std::swap(begin, end);
    const s32 top = std::max(maxFrame, 0);
    StartFrame = std::min(std::max(begin, 0), top);
    EndFrame = std::min(std::max(end, StartFrame), top);
    setCurrentFrame(static_cast<f32>(StartFrame));
    return true;
}

void CAnimatedMeshSceneNode::setCurrentFrame(f32 frame)
{
    CurrentFrame = frame;
    if (CurrentFrame < static_cast<f32>(StartFrame)) CurrentFrame = static_cast<f32>(StartFrame);
    if (CurrentFrame > static_cast<f32>(EndFrame)) CurrentFrame = static_cast<f32>(EndFrame);
    // With speed 0 the frame never moves: the begin time then only marks now.
    const s32 offset =
        Speed != 0.f ? static_cast<s32>((CurrentFrame - static_cast<f32>(StartFrame)) / Speed) : 0;
    // BeginFrameTime is set back so the elapsed time in buildFrameNr reproduces this frame. With
    // start 0, speed 0.025 and frame 10, the offset is 400 ms, and the next step computes 0 +
    // 0.025 × 400 = 10.
    BeginFrameTime = os::Timer::getTime() - static_cast<u32>(offset);
    // Every frame change also starts a joint transition from the pose held now.
    beginTransition();
}

void CAnimatedMeshSceneNode::beginTransition()
{
    if (!JointsUsed) return;
    // A zero TransitionTime leaves Transiting as it was and only resets the blend.
    if (TransitionTime != 0)
    {
        // The save only grows and keeps one slot per joint index; slots of removed joints keep
        // their old values.
        if (PretransitingSave.size() < JointChildSceneNodes.size())
            PretransitingSave.resize(JointChildSceneNodes.size());
        for (size_t i = 0; i < JointChildSceneNodes.size(); ++i)
            if (JointChildSceneNodes[i])
                PretransitingSave[i] = JointChildSceneNodes[i]->getRelativeTransformation();
        Transiting = 1.f / static_cast<f32>(TransitionTime);
    }
    TransitingBlend = 0.f;
}

bool CAnimatedMeshSceneNode::onRegisterSceneNode()
{
    // RenderCount restarts here so render can tell its first call after registration from a second
    // pass's call.
    RenderCount = 0;
    if (!SceneManager) return true;
    bool solid = false;
    bool transparent = false;
    const u32 count = getMaterialCount();
    // The scan stops once both kinds are found. Each kind present registers the node for its own
    // pass, so a mixed mesh has render called twice.
    for (u32 i = 0; i < count && !(solid && transparent); ++i)
    {
        if (isTransparentMaterial(Mesh->getMaterial(i).get()))
            transparent = true;
        else
            solid = true;
    }
    if (solid)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SOLID, nullptr, 0x7fffffff);
    if (transparent)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr,
                                               0x7fffffff);
    return true;
}

void CAnimatedMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!Mesh || !driver) return;
    const bool transparentPass = SceneManager->getCurrentRenderPass() == ESNRP_TRANSPARENT;
    ++RenderCount;
    const f32 frame = getFrameNr();
    boost::intrusive_ptr<IMesh> frameMesh;
    ISkinnedAnimatedMesh* skinned = skin();
    if (skinned)
    {
        // Control mode pushes the joint nodes' transforms into the mesh; the other modes pose the
        // mesh from the frame number.
        if (JointMode == EJUOR_CONTROL)
            skinned->writeJointTransforms(JointChildSceneNodes);
        else
            skinned->animateToFrame(frame, 1.f);
        skinned->applySkinning();
        // Read mode copies the posed joints back into the nodes and refreshes those whose parent
        // is this node.
        if (JointMode == EJUOR_READ)
        {
            skinned->readJointTransforms(JointChildSceneNodes);
            for (IBoneSceneNode* joint : JointChildSceneNodes)
                if (joint && joint->getParent() == this) joint->refreshJointHierarchy();
        }
        frameMesh = Mesh;
    }
    else
        frameMesh = Mesh->getMesh(static_cast<s32>(frame), 255, StartFrame, EndFrame);
    // A mesh that cannot give this frame leaves nothing to draw.
    if (!frameMesh) return;

    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    // Shadow volumes are rebuilt only in the first call after registration, not again in the
    // transparent pass.
    if (Shadow && RenderCount == 1) Shadow->updateShadowVolumes();

    const u32 count = frameMesh->getMeshBufferCount();
    for (u32 i = 0; i < count; ++i)
    {
        boost::intrusive_ptr<video::CMaterial> material = Mesh->getMaterial(i);
        // Buffers whose material kind does not match the current pass are left for the other
        // pass's call.
        if (isTransparentMaterial(material.get()) != transparentPass) continue;
        boost::intrusive_ptr<IMeshBuffer> buffer = frameMesh->getMeshBuffer(i);
        if (!buffer) continue;
        // RenderFromIdentity draws in identity space. A skinned buffer's own transform is combined
        // with the node's, skipping the product when either is identity. Any other buffer keeps
        // the world transform set before the loop.
        if (RenderFromIdentity)
            driver->setTransform(video::ETS_WORLD, core::matrix4());
        else if (skinned)
        {
            const core::matrix4& own = skinned->getBufferTransformation(i);
            if (own.isIdentity())
                driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
            else if (AbsoluteTransformation.isIdentity())
                driver->setTransform(video::ETS_WORLD, own);
            else
                driver->setTransform(video::ETS_WORLD, AbsoluteTransformation * own);
        }
        driver->setMaterial(material);
        driver->drawMeshBuffer(buffer);
    }
}

const core::aabbox3df& CAnimatedMeshSceneNode::getBoundingBox() const
{
    // EmptyBox is a member because a reference is returned.
    return Mesh ? Mesh->getBoundingBox() : EmptyBox;
}

boost::intrusive_ptr<video::CMaterial> CAnimatedMeshSceneNode::getMaterial(u32 index) const
{
    // An out-of-range index gives null rather than reaching the mesh.
    if (!Mesh || index >= Mesh->getMeshBufferCount()) return nullptr;
    return Mesh->getMaterial(index);
}

CShadowVolumeSceneNode*
CAnimatedMeshSceneNode::addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh, s32 id,
                                                 bool zfailMethod, f32 infinity)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // Without a driver or stencil buffer support, no shadow is made.
    if (!driver || !driver->queryFeature(video::EVDF_STENCIL_BUFFER)) return nullptr;
    // A node keeps one shadow; removeChild clears it so that another can be added.
    if (Shadow)
    {
        os::Printer::log("This node already has a shadow.", ELL_WARNING);
        return nullptr;
    }
    boost::intrusive_ptr<const IMesh> mesh = shadowMesh;
    // A null shadow mesh falls back to the node's own mesh.
    if (!mesh) mesh = Mesh;
    Shadow = new CShadowVolumeSceneNode(mesh, id, zfailMethod, infinity);
    addChild(Shadow);
    return Shadow;
}

void CAnimatedMeshSceneNode::checkJoints()
{
    ISkinnedAnimatedMesh* skinned = skin();
    // Joint nodes are made once per node; later calls return at once.
    if (!skinned || JointsUsed) return;
    skinned->createJointNodes(JointChildSceneNodes, this, SceneManager);
    skinned->readJointTransforms(JointChildSceneNodes);
    JointsUsed = true;
    // New joints start in read mode, so render copies the animated pose into them.
    JointMode = EJUOR_READ;
}

IBoneSceneNode* CAnimatedMeshSceneNode::getJointNode(const char* jointName)
{
    ISkinnedAnimatedMesh* skinned = skin();
    if (!skinned) return nullptr;
    checkJoints();
    const s32 number = skinned->findJoint(jointName);
    if (number == -1)
    {
        os::Printer::log("Joint with specified name not found in skinned mesh.", jointName, ELL_WARNING);
        return nullptr;
    }
    // A joint the mesh knows, but whose index is past the created nodes, is refused.
    if (static_cast<size_t>(number) >= JointChildSceneNodes.size())
    {
        os::Printer::log("Joint was found in mesh, but is not loaded into node", jointName, ELL_WARNING);
        return nullptr;
    }
    return getJointNode(static_cast<u32>(number));
}

IBoneSceneNode* CAnimatedMeshSceneNode::getJointNode(u32 jointID)
{
    // No joints are created here. Until a name lookup, setJointMode, setTransitionTime or
    // animateJoints has made them, every index is refused.
    if (jointID >= JointChildSceneNodes.size())
    {
        os::Printer::log("Joint not loaded into node", ELL_WARNING);
        return nullptr;
    }
    return JointChildSceneNodes[jointID];
}

u32 CAnimatedMeshSceneNode::getJointCount() const
{
    ISkinnedAnimatedMesh* skinned = skin();
    return skinned ? skinned->getJointCount() : 0;
}

void CAnimatedMeshSceneNode::setAnimationEndCallback(IAnimationEndCallBack* callback)
{
    // Grabbing before dropping keeps a callback alive when the current one is set again; null
    // clears it.
    if (callback) callback->grab();
    if (LoopCallBack) LoopCallBack->drop();
    LoopCallBack = callback;
}

void CAnimatedMeshSceneNode::setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    // A null mesh is ignored. A new one resets the loop to all its frames and restarts at frame 0;
    // existing joint nodes are kept as they are.
    if (!mesh) return;
    Mesh = mesh;
    setFrameLoop(0, static_cast<s32>(Mesh->getFrameCount()));
}

void CAnimatedMeshSceneNode::setJointMode(E_JOINT_UPDATE_ON_RENDER mode)
{
    checkJoints();
    // The mode is stored even for a mesh without joints, where render does not read it.
    JointMode = mode;
}

void CAnimatedMeshSceneNode::setTransitionTime(f32 seconds)
{
    // Zero leaves the current time and mode unchanged.
    if (seconds == 0.f) return;
    checkJoints();
    // Control mode makes render take its pose from the joint nodes, which animateJoints blends.
    setJointMode(EJUOR_CONTROL);
    // Seconds become whole milliseconds: 0.25 gives 250.
    TransitionTime = static_cast<u32>(std::floor(seconds * 1000.f));
}

void CAnimatedMeshSceneNode::animateJoints(bool calculateAbsolutePositions)
{
    checkJoints();
    ISkinnedAnimatedMesh* skinned = skin();
    if (!skinned || !JointsUsed) return;
    const f32 frame = getFrameNr();
    skinned->writeJointAnimationHints(JointChildSceneNodes);
    skinned->animateToFrame(frame, 1.f);
    skinned->readJointTransforms(JointChildSceneNodes);
    // During a transition each joint moves from its saved pose toward the fresh one, weighted by
    // TransitingBlend: position along a straight line, rotation along the sphere.
    if (Transiting != 0.f)
    {
        if (PretransitingSave.size() < JointChildSceneNodes.size())
            PretransitingSave.resize(JointChildSceneNodes.size());
        for (size_t i = 0; i < JointChildSceneNodes.size(); ++i)
        {
            IBoneSceneNode* joint = JointChildSceneNodes[i];
            if (!joint) continue;
            const core::vector3df from = PretransitingSave[i].getTranslation();
            joint->setPosition(from + (joint->getPosition() - from) * TransitingBlend);
            core::quaternion start(PretransitingSave[i].getRotationDegrees() * core::DEGTORAD);
            core::quaternion end = joint->getRotation();
            f32 dot = start.dotProduct(end);
            // Negating one quaternion when the dot product is negative keeps the same rotation but
            // takes the shorter arc.
            if (dot < 0.f)
            {
                start *= -1.f;
                dot = -dot;
            }
            core::quaternion blended;
            const f32 t = TransitingBlend;
            // For close rotations the sine of the angle is tiny, so a plain weighted sum is used.
            // The normalize restores the unit length the sum loses.
            if (1.f - dot < 0.05f)
                blended = start * (1.f - t) + end * t;
            else
            {
                const f32 angle = std::acos(dot);
                const f32 s = std::sin(angle);
                blended = start * (std::sin((1.f - t) * angle) / s) + end * (std::sin(t * angle) / s);
            }
            blended.normalize();
            joint->setRotation(blended);
        }
    }
    if (calculateAbsolutePositions)
        for (IBoneSceneNode* joint : JointChildSceneNodes)
            if (joint && joint->getParent() == this) joint->refreshJointHierarchy();
}

bool CAnimatedMeshSceneNode::removeChild(ISceneNode* child)
{
    // A shadow only releases the reference in Shadow and clears it, returning true without the
    // base removal, which lets addShadowVolumeSceneNode make another.
    if (child && child == Shadow)
    {
        Shadow->drop();
        Shadow = nullptr;
        return true;
    }
    if (!ISceneNode::removeChild(child)) return false;
    // A removed joint's slot becomes null instead of being erased, so indices keep matching the
    // mesh's joints. The joint loops skip null slots.
    if (JointsUsed)
        for (IBoneSceneNode*& joint : JointChildSceneNodes)
            if (joint == child)
            {
                joint = nullptr;
                break;
            }
    return true;
}

ISceneNode* CAnimatedMeshSceneNode::clone()
{
    CAnimatedMeshSceneNode* copy =
        new CAnimatedMeshSceneNode(Mesh, ID, RelativeTranslation, RelativeRotation, RelativeScale);
    copy->cloneMembers(this);
    copy->BeginFrameTime = BeginFrameTime;
    copy->StartFrame = StartFrame;
    copy->EndFrame = EndFrame;
    copy->Speed = Speed;
    copy->CurrentFrame = CurrentFrame;
    // JointsUsed stays false in the copy, so its first checkJoints creates fresh nodes and
    // switches the copied mode to read.
    copy->JointMode = JointMode;
    copy->TransitionTime = TransitionTime;
    copy->Transiting = Transiting;
    copy->TransitingBlend = TransitingBlend;
    copy->Looping = Looping;
    // The setter grabs the callback, so each node holds its own reference.
    copy->setAnimationEndCallback(LoopCallBack);
    copy->RenderCount = RenderCount;
    copy->RenderFromIdentity = RenderFromIdentity;
    // The shadow and joint nodes stay children of this node: a copy holding bare links to them would
    // point at nodes it does not own, so the copy starts without them and makes its own on demand.
    return copy;
}

void CAnimatedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    IMeshCache* cache = SceneManager ? SceneManager->getMeshCache() : nullptr;
    // The mesh is stored by the file name the mesh cache knows it by, or an empty string when
    // there is none.
    const char* name = cache && Mesh ? cache->getMeshFilename(Mesh) : nullptr;
    out->addString("Mesh", name ? name : "");
    out->addBool("Looping", Looping);
    out->addFloat("FramesPerSecond", Speed);
}

void CAnimatedMeshSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    // Looping and Speed take effect at once; timing is not restarted.
    Looping = in->getBool("Looping");
    Speed = in->getFloat("FramesPerSecond");
    IMeshCache* cache = SceneManager ? SceneManager->getMeshCache() : nullptr;
    const char* current = cache && Mesh ? cache->getMeshFilename(Mesh) : nullptr;
    const core::stringc wanted = in->getString("Mesh");
    // The mesh is reloaded only when a name is given and differs from the current one. setMesh
    // then resets the frame loop; a failed load keeps the old mesh.
    if (!wanted.empty() && wanted != (current ? current : "") && SceneManager)
    {
        boost::intrusive_ptr<IAnimatedMesh> loaded = SceneManager->getMesh(wanted.c_str());
        if (loaded) setMesh(loaded);
    }
}
} // namespace scene
} // namespace ostrel
