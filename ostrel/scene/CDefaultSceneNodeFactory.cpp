/*
 * Creates scene nodes and scene node animators from a type value or a type name. The node factory
 * keeps a list of name and type pairs that drives both name lookup and lookup by index. The
 * animator factory uses a null-terminated name array whose positions are the animator type values.
 * New objects get fixed default parameters. When a parent or target is given, the object is
 * attached to it, and in that case the node factory also gives up its own reference.
 */
#include "ostrel/scene/CDefaultSceneNodeFactory.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/scene/CBillboardSceneNode.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CDummyTransformationSceneNode.h"
#include "ostrel/scene/CSceneNodeAnimators.h"
#include "ostrel/scene/CTextSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/scene/COctTreeSceneNode.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CSkyBoxSceneNode.h"
#include "ostrel/scene/CTerrainSceneNode.h"
#include "ostrel/scene/CWaterSurfaceSceneNode.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/os/Timer.h"
#include <cmath>
#include <cstring>

namespace ostrel
{
namespace scene
{
CDefaultSceneNodeFactory::CDefaultSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : Manager(manager), CursorControl(cursorControl), FileSystem(fileSystem)
{
    // The table's order is the index order that getCreateableSceneNodeType and
    // getCreateableSceneNodeTypeName report.
    static const struct
    {
        E_SCENE_NODE_TYPE type;
        const char* name;
    } table[] = {{ESNT_CUBE, "cube"},
                 {ESNT_SPHERE, "sphere"},
                 {ESNT_TEXT, "text"},
                 {ESNT_WATER_SURFACE, "waterSurface"},
                 {ESNT_TERRAIN, "terrain"},
                 {ESNT_SKY_BOX, "skyBox"},
                 {ESNT_SHADOW_VOLUME, "shadowVolume"},
                 {ESNT_OCT_TREE, "octTree"},
                 {ESNT_MESH, "mesh"},
                 {ESNT_LIGHT, "light"},
                 {ESNT_EMPTY, "empty"},
                 {ESNT_DUMMY_TRANSFORMATION, "dummyTransformation"},
                 {ESNT_CAMERA, "camera"},
                 {ESNT_BILLBOARD, "billBoard"},
                 {ESNT_ANIMATED_MESH, "animatedMesh"},
                 {ESNT_PARTICLE_SYSTEM, "particleSystem"},
                 {ESNT_CAMERA_MAYA, "cameraMaya"},
                 {ESNT_CAMERA_FPS, "cameraFPS"}};
    for (const auto& entry : table)
        SupportedSceneNodeTypes.push_back({entry.type, entry.name});
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(const char* typeName, ISceneNode* parent)
{
    // Names must match exactly. A null name gives null, and an unknown name goes through
    // ESNT_UNKNOWN, which creates nothing.
    if (!typeName) return nullptr;
    for (const SSceneNodeTypePair& pair : SupportedSceneNodeTypes)
        if (pair.TypeName == typeName) return addSceneNode(pair.Type, parent);
    return addSceneNode(ESNT_UNKNOWN, parent);
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    ISceneNode* node = nullptr;
    // Not every listed type has a case here: shadowVolume is in the table but reaches default and
    // yields null.
    switch (type)
    {
    case ESNT_EMPTY:
        node = new CEmptySceneNode(-1);
        break;
    case ESNT_CUBE:
        node = new CMeshSceneNode(createCubeMesh(1.f));
        break;
    case ESNT_SPHERE:
        node = new CMeshSceneNode(createSphereMesh(5.f, 16, 16));
        break;
    case ESNT_MESH:
        // Mesh and animated-mesh nodes start with a null mesh.
        node = new CMeshSceneNode(nullptr);
        break;
    case ESNT_ANIMATED_MESH:
        node = new CAnimatedMeshSceneNode(nullptr);
        break;
    case ESNT_OCT_TREE:
        node = new COctTreeSceneNode(-1, 128);
        break;
    case ESNT_SKY_BOX:
        node = new CSkyBoxSceneNode(Manager ? Manager->getVideoDriver() : nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, -1);
        break;
    case ESNT_TERRAIN:
        node = new CTerrainSceneNode(FileSystem, -1, 4, ETPS_17);
        break;
    case ESNT_WATER_SURFACE:
        node = new CWaterSurfaceSceneNode(nullptr, 2.f, 300.f, 10.f, nullptr, nullptr, Manager);
        break;
    case ESNT_LIGHT:
        node = new CLightSceneNode(false);
        break;
    case ESNT_BILLBOARD:
        // The billboard constructor turns this 0 by 0 size into 1 by 1.
        node = new CBillboardSceneNode(-1, core::vector3df(0, 0, 0), core::dimension2d<f32>(0, 0));
        break;
    case ESNT_PARTICLE_SYSTEM:
        node = new CParticleSystemSceneNode(true, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
                                            core::vector3df(1, 1, 1));
        break;
    case ESNT_TEXT:
        node = new CTextSceneNode(-1, nullptr, Manager ? Manager->getSceneCollisionManager() : nullptr,
                                  core::vector3df(0, 0, 0), L"example", video::SColor(100, 255, 255, 255));
        break;
    case ESNT_DUMMY_TRANSFORMATION:
        node = new CDummyTransformationSceneNode(-1);
        break;
    case ESNT_CAMERA:
    case ESNT_CAMERA_MAYA:
    case ESNT_CAMERA_FPS:
    {
        // Every camera type starts at the origin looking along +Z toward (0, 0, 100); the Maya and
        // FPS kinds differ only in the animator added.
        CCameraSceneNode* camera =
            new CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
        ISceneNodeAnimator* animator = nullptr;
        if (type == ESNT_CAMERA_MAYA)
            animator = new CSceneNodeAnimatorCameraMaya(CursorControl, -1500.f, 200.f, 1500.f);
        if (type == ESNT_CAMERA_FPS)
            animator = new CSceneNodeAnimatorCameraFPS(CursorControl, 100.f, 500.f, 0.f);
        if (animator)
        {
            camera->addAnimator(animator);
            animator->drop();
        }
        // The new camera becomes the active one even when no parent is given.
        if (Manager) Manager->setActiveCamera(camera);
        node = camera;
        break;
    }
    default:
        // Types whose node classes this engine does not have create nothing.
        break;
    }
    // With a parent, the parent's reference keeps the node alive and the returned pointer is
    // borrowed. Without a parent, the caller owns the creation reference and must drop it.
    if (node && parent)
    {
        parent->addChild(node);
        node->drop();
    }
    return node;
}

E_SCENE_NODE_TYPE CDefaultSceneNodeFactory::getCreateableSceneNodeType(u32 index) const
{
    // An out-of-range index gives ESNT_UNKNOWN rather than failing.
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].Type : ESNT_UNKNOWN;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(u32 index) const
{
    // The pointer refers to the stored name and stays valid only while the list is unchanged.
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].TypeName.c_str() : nullptr;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const
{
    // A linear search where the first pair with the type wins; a type not in the table gives null.
    for (const SSceneNodeTypePair& pair : SupportedSceneNodeTypes)
        if (pair.Type == type) return pair.TypeName.c_str();
    return nullptr;
}

// A name's position is cast to E_SCENE_NODE_ANIMATOR_TYPE, so entry i must name enum value i. The
// trailing null ends the name search.
const char* const SceneNodeAnimatorTypeNames[] = {
    "flyCircle", "flyStraight",       "followSpline", "rotation",   "texture",
    "deletion",  "collisionResponse", "cameraFPS",    "cameraMaya", nullptr};

CDefaultSceneNodeAnimatorFactory::CDefaultSceneNodeAnimatorFactory(CSceneManager* manager,
                                                                   gui::ICursorControl* cursorControl)
    : Manager(manager), CursorControl(cursorControl)
{
    // The cursor control is grabbed for the factory's lifetime and dropped in the destructor; the
    // camera animators this factory creates are given it.
    if (CursorControl) CursorControl->grab();
}

CDefaultSceneNodeAnimatorFactory::~CDefaultSceneNodeAnimatorFactory()
{
    if (CursorControl) CursorControl->drop();
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(const char* typeName,
                                                                              ISceneNode* target)
{
    s32 type = ESNAT_UNKNOWN;
    // A null name or no match leaves ESNAT_UNKNOWN, which creates nothing.
    for (s32 i = 0; typeName && SceneNodeAnimatorTypeNames[i]; ++i)
        if (std::strcmp(typeName, SceneNodeAnimatorTypeNames[i]) == 0)
        {
            type = i;
            break;
        }
    return createSceneNodeAnimator(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(type), target);
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                                              ISceneNode* target)
{
    // Time-based animators take the current time as their start, so they run from the moment of
    // creation.
    const u32 now = os::Timer::getTime();
    ISceneNodeAnimator* animator = nullptr;
    switch (type)
    {
    case ESNAT_FLY_CIRCLE:
        animator = new CSceneNodeAnimatorFlyCircle(now, core::vector3df(0, 0, 0), 10.f, 0.001f,
                                                   core::vector3df(0, 1, 0));
        break;
    case ESNAT_FLY_STRAIGHT:
        animator = new CSceneNodeAnimatorFlyStraight(core::vector3df(0, 0, 0), core::vector3df(100, 100, 100),
                                                     10000, true, now);
        break;
    case ESNAT_FOLLOW_SPLINE:
    {
        // The default spline has two points, from the origin to (10, 5, 10).
        core::vector<core::vector3df> points;
        points.push_back(core::vector3df(0, 0, 0));
        points.push_back(core::vector3df(10, 5, 10));
        animator = new CSceneNodeAnimatorFollowSpline(0, points, 1.f, 0.5f);
        break;
    }
    case ESNAT_ROTATION:
    {
        // A rotation of 0.3 radians about X (half-angle 0.15); dividing by the length keeps the
        // quaternion unit despite float rounding.
        core::quaternion rotation(std::sin(0.15f), 0.f, 0.f, std::cos(0.15f));
        const f32 length = std::sqrt(rotation.X * rotation.X + rotation.W * rotation.W);
        animator = new CSceneNodeAnimatorRotation(now, rotation * (1.f / length));
        break;
    }
    case ESNAT_TEXTURE:
        animator = new CSceneNodeAnimatorTexture(core::vector<boost::intrusive_ptr<video::ITexture>>(), 250,
                                                 true, now);
        break;
    case ESNAT_DELETION:
        // Deletion is set for 5000 after the current time.
        animator = new CSceneNodeAnimatorDelete(Manager, now + 5000);
        break;
    case ESNAT_COLLISION_RESPONSE:
        // The target is passed into this animator's constructor as well as being the node it is
        // added to below.
        animator = new CSceneNodeAnimatorCollisionResponse(
            Manager, nullptr, target, core::vector3df(30, 60, 30), core::vector3df(0, -100, 0),
            core::vector3df(0, 0, 0), 0.0005f);
        break;
    case ESNAT_CAMERA_FPS:
        animator = new CSceneNodeAnimatorCameraFPS(CursorControl, 100.f, 500.f, 0.f);
        break;
    case ESNAT_CAMERA_MAYA:
        animator = new CSceneNodeAnimatorCameraMaya(CursorControl, -1500.f, 200.f, 1500.f);
        break;
    default:
        break;
    }
    // Unlike addSceneNode, no reference is dropped here: the caller keeps the creation reference
    // even after the animator is added to the target.
    if (animator && target) target->addAnimator(animator);
    return animator;
}

E_SCENE_NODE_ANIMATOR_TYPE
CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorType(u32 index) const
{
    // Indices below ESNAT_COUNT map straight to enum values.
    return index < ESNAT_COUNT ? static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(index) : ESNAT_UNKNOWN;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(u32 index) const
{
    return index < ESNAT_COUNT ? SceneNodeAnimatorTypeNames[index] : nullptr;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(
    E_SCENE_NODE_ANIMATOR_TYPE type) const
{
    // Goes through the index overload, which relies on enum values equaling array positions.
    return getCreateableSceneNodeAnimatorTypeName(static_cast<u32>(type));
}
} // namespace scene
} // namespace ostrel
