/*
 * Drives a particle system from an emitter record and draws its billboards. initParticleSystem
 * creates the system and copies the emitter's shape, rates, sizes, motion and spin into named
 * parameters, keeping pointers to the view-matrix and bounding-box parameters. init then binds
 * colour and texture tracks found by a material renderer's name, sets the first material and a
 * colour-track evaluator, and resets the system. attach binds the force nodes named by the force
 * references. Each frame, onAnimate advances the system, onRegisterSceneNode queues the node in
 * the transparent pass when particles exist, and render sets the view matrix and draws the quads.
 */
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CAnimationTrack.h"
#include "ostrel/collada/CForceSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/SAnimation.h"
#include "ostrel/ps/PModels.h"
#include "ostrel/ps/CPSQuadMeshBuffer.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/ps/PRenderDataBillboardModel.h"
#include "ostrel/ps/PSManager.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/SViewFrustum.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>

namespace ostrel
{
namespace collada
{
namespace
{
// The first animation whose first channel drives `target` with the given channel type: type 256 matches
// any texture-transform type (bit 0x100), other types need the same type and sub-index.
res::Ref findAnimation(const res::Ref& root, const char* target, u32 type, u8 subIndex)
{
    if (!target) return res::Ref();
    // Animation records are 36 bytes each, at the root's offset 16, and each has 16-byte channel
    // records at offset 20. Only the first channel is checked: its target name at offset 4, its
    // type at 8 and its sub-index at 12.
    const u32 count = root.countAt(16, 36);
    for (u32 i = 0; i < count; ++i)
    {
        const res::Ref animation = root.arrayAt(16).element(i, 36);
        if (animation.countAt(20, 16) == 0) continue;
        const res::Ref channel = animation.arrayAt(20).element(0, 16);
        const char* name = channel.textAt(4);
        if (!name || std::strcmp(name, target) != 0) continue;
        const u32 channelType = channel.u32At(8);
        // Example: type 256 accepts a channel whose type has bit 0x100 set, whatever its
        // sub-index. Type 21 needs a channel type of exactly 21 and a sub-index equal to the given
        // one.
        if (type == 256 ? (channelType & 0x100) != 0 : channelType == type && channel.u8At(12) == subIndex)
            return animation;
    }
    return res::Ref();
}

// A colour track's value through the track family the file gave the animation when it was loaded.
bool evaluateColor(const void* source, const res::Ref& animation, s32 timeMs, s32 keyHint, video::SColor& out)
{
    const CResFile* file = static_cast<const CResFile*>(source);
    const IAnimationTrackEx* track = file ? file->getAnimationTrackEx(animation) : nullptr;
    // Only a family whose values fit the particle's colour may write it.
    if (!track || track->getValueSize() > sizeof(video::SColor)) return false;
    // The track works on a copy of the hint, and the copy is discarded afterwards.
    s32 key = keyHint;
    track->getValue(SAnimation(animation), timeMs, &out, key, true);
    return true;
}

template <class T> void setValue(ps::IParticleSystem* system, const char* name, const T& value)
{
    system->setParameter<T>(name, value);
}
} // namespace

CParticleSystemSceneNode::CParticleSystemSceneNode(const CColladaDatabase& database, const res::Ref& emitter,
                                                   const res::Ref& forceNames, CRootSceneNode* root)
    : scene::ISceneNode(-1), Database(database), ParticleSystem(nullptr), RenderMesh(nullptr),
      ViewMatrixParameter(nullptr), BoundingBoxParameter(nullptr), Emitter(emitter), ForceRefs(forceNames),
      Root(root)
{
    // Culling tests the frustum against the box from getBoundingBox. The node registers itself
    // with the root as a particle system.
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    if (Root) Root->addParticleSystem(this, this);
}

CParticleSystemSceneNode::~CParticleSystemSceneNode()
{
    // The node owns the system and the quad mesh, and deletes both here as well as on each
    // rebuild.
    delete ParticleSystem;
    delete RenderMesh;
    Materials.clear();
    BoundForces.clear();
}

void CParticleSystemSceneNode::initParticleSystem()
{
    // Calling this again replaces the system and the mesh, and the parameter pointers below are
    // fetched again from the new system.
    delete ParticleSystem;
    delete RenderMesh;
    ParticleSystem = ps::PSManager::instance().createParticleSystem();
    ps::IParticleSystem* s = ParticleSystem;
    const res::Ref e = Emitter;

    const s32 emitterType = e.s32At(8);
    setValue<s32>(s, "EmitterType", emitterType);
    const res::Ref shape = e.refAt(12);
    // Emitter type 0 reads three shape floats, type 1 a radius only, and type 2 a radius and a
    // height. Other types set no shape values.
    switch (emitterType)
    {
    case 0:
        setValue<f32>(s, "RadiusLength", shape.f32At(0));
        setValue<f32>(s, "Width", shape.f32At(4));
        setValue<f32>(s, "Height", shape.f32At(8));
        break;
    case 1:
        setValue<f32>(s, "RadiusLength", shape.f32At(0));
        break;
    case 2:
        setValue<f32>(s, "RadiusLength", shape.f32At(0));
        setValue<f32>(s, "Height", shape.f32At(4));
        break;
    default:
        break;
    }

    setValue<s32>(s, "MaxParticles", e.s32At(24));
    const struct
    {
        const char* Name;
        u32 At;
    } floats[] = {{"BirthRate", 32},
                  {"Life", 40},
                  {"LifeVariation", 44},
                  {"TargetSize", 48},
                  {"SizeVariation", 52},
                  {"SizeGrowthTime", 56},
                  {"SizeFadeTime", 60},
                  {"Speed", 64},
                  {"SpeedVariation", 68},
                  {"AnimOffset", 92},
                  {"AnimOffsetVariation", 96},
                  {"AnimLength", 104},
                  {"AnimLengthVariation", 108},
                  {"AnimScaleMultiplier", 112},
                  {"AnimScaleMultiplierVariation", 116},
                  {"SpinTime", 120},
                  {"SpinVariation", 124},
                  {"SpinPhase", 128},
                  {"SpinPhaseVariation", 132}};
    // Each name takes the emitter float at its byte offset, unchanged.
    for (const auto& f : floats)
        setValue<f32>(s, f.Name, e.f32At(f.At));

    const res::Ref direction = e.refAt(76);
    // Direction type 0 sets a zero vector, and type 1 sets a vector with its variation at offset
    // 12. Values other than 0, 1 and 2 set nothing.
    switch (e.s32At(72))
    {
    case 0:
        setValue(s, "Direction", core::vector3df(0, 0, 0));
        break;
    case 1:
        setValue(s, "Direction", core::vector3df(direction.f32At(0), direction.f32At(4), direction.f32At(8)));
        setValue<f32>(s, "DirectionVariation", direction.f32At(12));
        break;
    case 2:
        // Only the variation: particles leave in random directions.
        setValue<f32>(s, "DirectionVariation", direction.f32At(4));
        break;
    default:
        break;
    }

    setValue<s32>(s, "AnimKeyMappingType", e.s32At(100));
    const s32 spinAxisType = e.s32At(136);
    setValue<s32>(s, "SpinAxisType", spinAxisType);
    const res::Ref axis = e.refAt(140);
    // Only spin-axis type 1 reads the axis record; every other type gets a zero axis and no
    // variation.
    if (spinAxisType == 1)
    {
        setValue(s, "SpinAxis", core::vector3df(axis.f32At(0), axis.f32At(4), axis.f32At(8)));
        setValue<f32>(s, "SpinAxisVariation", axis.f32At(12));
    }
    else
    {
        setValue(s, "SpinAxis", core::vector3df(0, 0, 0));
        setValue<f32>(s, "SpinAxisVariation", 0.0f);
    }

    // The quad buffer is owned by the node and handed to the system by pointer as its render mesh.
    RenderMesh = new ps::CPSQuadMeshBuffer();
    setValue<scene::IMeshBuffer*>(s, "RenderMesh", RenderMesh);
    // Both pointers reach into the system's own parameters. render writes the view matrix through
    // the first, and getBoundingBox reads the second.
    ViewMatrixParameter = static_cast<core::matrix4*>(s->getParameter("ViewMatrix"));
    BoundingBoxParameter = static_cast<core::aabbox3df*>(s->getParameter("BBox"));
    // The system reads the node's absolute transform through this pointer, so it sees each later
    // change.
    s->setWorldMatrixPtr(&AbsoluteTransformation);
}

void CParticleSystemSceneNode::init()
{
    if (!ParticleSystem) return;
    const res::Ref root = Database.getRoot();
    // Each material would set both tracks in turn, so the last one's alone decide.
    if (!Materials.empty())
    {
        const MaterialPtr& material = Materials.back();
        const char* name = material && material->getMaterialRenderer()
                               ? material->getMaterialRenderer()->getName()
                               : nullptr;
        // The colour track is type 21 with sub-index 255, falling back to type 25. The texture
        // transform is any type with bit 0x100 set.
        res::Ref color = findAnimation(root, name, 21, 255);
        if (!color) color = findAnimation(root, name, 25, 255);
        setValue(ParticleSystem, "DiffuseColorTrack", color);
        setValue(ParticleSystem, "TextureTransformTrack", findAnimation(root, name, 256, 0));
    }
    // The drawn material is the first one, while the tracks came from the last one's renderer
    // name. With no materials, an empty material is set.
    setValue(ParticleSystem, "RenderMaterial", Materials.empty() ? MaterialPtr() : Materials[0]);
    if (ps::PColorModel* colors = dynamic_cast<ps::PColorModel*>(ParticleSystem))
        colors->setColorTrackEvaluator(evaluateColor, Database.getFile());
    // The reset comes last, so the system starts from the tracks and material set just above.
    ParticleSystem->reset();
}

void CParticleSystemSceneNode::attach(CRootSceneNode* root)
{
    if (!ParticleSystem || !root) return;
    // Force references are 4-byte text records at offset 0.
    const u32 count = ForceRefs.countAt(0, 4);
    for (u32 i = 0; i < count; ++i)
    {
        const char* reference = ForceRefs.arrayAt(0).element(i, 4).textAt(0);
        // The first character is the reference's mark; the rest is the node's UID.
        if (!reference || !*reference) continue;
        scene::ISceneNode* holder = root->getSceneNodeFromUID(reference + 1);
        if (!holder) continue;
        // Every force child of the referenced node is bound, and the node keeps a reference to
        // each one.
        for (scene::ISceneNode& child : holder->getChildren())
        {
            if (child.getType() != scene::ESNT_COLLADA_FORCE) continue;
            particle_system::CForceSceneNode* force = static_cast<particle_system::CForceSceneNode*>(&child);
            force->bind(this);
            BoundForces.push_back(boost::intrusive_ptr<scene::ISceneNode>(force));
        }
    }
}

u32 CParticleSystemSceneNode::getParticleCount() const
{
    return ParticleSystem ? static_cast<u32>(ParticleSystem->getParticles().size()) : 0;
}

void CParticleSystemSceneNode::onAnimate(u32 timeMs)
{
    scene::ISceneNode::onAnimate(timeMs);
    // The time is handed over in seconds, so 1500 ms becomes 1.5.
    if (ParticleSystem) ParticleSystem->update(static_cast<f32>(timeMs) / 1000.0f);
}

bool CParticleSystemSceneNode::onRegisterSceneNode()
{
    // Nothing is queued while the system has no particles. The node goes to the transparent pass.
    if (SceneManager && getParticleCount() > 0)
        SceneManager->registerNodeForRendering(this, getMaterial(0), nullptr, scene::ESNRP_TRANSPARENT,
                                               nullptr, 0x7fffffff);
    return true;
}

void CParticleSystemSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !ParticleSystem || !ViewMatrixParameter) return;
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    const scene::SViewFrustum* frustum = camera ? camera->getViewFrustum() : nullptr;
    // Without a camera frustum, the view matrix is the identity.
    if (frustum)
    {
        *ViewMatrixParameter = frustum->Matrices[scene::SViewFrustum::EM_VIEW];
        ViewMatrixParameter->setDefinitelyIdentityMatrix(false);
        // The camera's view matrix is adjusted for the driver's 3D orientation before the render
        // data is fetched.
        driver->Orientation3DViewTransform(ViewMatrixParameter->pointer(), driver->getOrientation3D());
    }
    else
        ViewMatrixParameter->makeIdentity();
    // The world transform is the identity, so the vertices are drawn as the system gives them.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    const video::S3DVertexComponentArrays* arrays = ParticleSystem->getRenderData(0);
    ps::PRenderDataBillboardModel* data = ps::PSManager::getRenderData(ParticleSystem);
    // A node without materials has nothing to draw with.
    if (!arrays || !data || Materials.empty()) return;
    const u32 count = data->getRenderedParticleCount();
    if (count == 0) return;
    driver->setMaterial(Materials[0]);
    // Each rendered particle is two triangles. For example, 10 particles of 4 vertices draw 40
    // vertices and 20 triangles with 16-bit indices.
    driver->drawVertexPrimitiveList(
        arrays, data->getIndexArray().data(), 0, data->getVerticesPerParticle() * count, 2 * count,
        video::EVT_COMPONENT_ARRAYS, video::EPT_TRIANGLES, video::EIT_16BIT, nullptr);
}

const core::aabbox3df& CParticleSystemSceneNode::getBoundingBox() const
{
    static const core::aabbox3df none(0, 0, 0, 0, 0, 0);
    // Without the system's box parameter, the box is a point at the origin.
    return BoundingBoxParameter ? *BoundingBoxParameter : none;
}

const char* CParticleSystemSceneNode::getUID() const
{
    // The UID is the emitter's text at offset 0, or empty text when there is none.
    const char* id = Emitter.textAt(0);
    return id ? id : "";
}

CParticleSystemSceneNode::MaterialPtr CParticleSystemSceneNode::getMaterial(u32 index) const
{
    return index < Materials.size() ? Materials[index] : MaterialPtr();
}
} // namespace collada
} // namespace ostrel
