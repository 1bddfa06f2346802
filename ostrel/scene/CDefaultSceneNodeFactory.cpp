#include "ostrel/scene/CDefaultSceneNodeFactory.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/scene/CBillboardSceneNode.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/scene/COctTreeSceneNode.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CSkyBoxSceneNode.h"
#include "ostrel/scene/CTerrainSceneNode.h"
#include "ostrel/scene/CWaterSurfaceSceneNode.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include <cstring>

namespace ostrel
{
namespace scene
{
CDefaultSceneNodeFactory::CDefaultSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : Manager(manager), CursorControl(cursorControl), FileSystem(fileSystem)
{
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
    if (!typeName) return nullptr;
    for (const SSceneNodeTypePair& pair : SupportedSceneNodeTypes)
        if (pair.TypeName == typeName) return addSceneNode(pair.Type, parent);
    return addSceneNode(ESNT_UNKNOWN, parent);
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    ISceneNode* node = nullptr;
    switch (type)
    {
    case ESNT_EMPTY:
        node = new CEmptySceneNode(-1);
        break;
    case ESNT_MESH:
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
        node = new CBillboardSceneNode(-1, core::vector3df(0, 0, 0), core::dimension2d<f32>(0, 0));
        break;
    case ESNT_PARTICLE_SYSTEM:
        node = new CParticleSystemSceneNode(true, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
                                            core::vector3df(1, 1, 1));
        break;
    case ESNT_CAMERA:
    {
        CCameraSceneNode* camera =
            new CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
        if (Manager) Manager->setActiveCamera(camera);
        node = camera;
        break;
    }
    default:
        // The node classes of the other types (text, water, terrain,
        // sky box, octree, dummy, and the cameras driven by the Maya and FPS
        // animators) are not part of this engine yet.
        break;
    }
    if (node && parent)
    {
        parent->addChild(node);
        node->drop();
    }
    return node;
}

E_SCENE_NODE_TYPE CDefaultSceneNodeFactory::getCreateableSceneNodeType(u32 index) const
{
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].Type : ESNT_UNKNOWN;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(u32 index) const
{
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].TypeName.c_str() : nullptr;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const
{
    for (const SSceneNodeTypePair& pair : SupportedSceneNodeTypes)
        if (pair.Type == type) return pair.TypeName.c_str();
    return nullptr;
}

const char* const SceneNodeAnimatorTypeNames[] = {
    "flyCircle", "flyStraight",       "followSpline", "rotation",   "texture",
    "deletion",  "collisionResponse", "cameraFPS",    "cameraMaya", nullptr};

CDefaultSceneNodeAnimatorFactory::CDefaultSceneNodeAnimatorFactory(CSceneManager* manager,
                                                                   gui::ICursorControl* cursorControl)
    : Manager(manager), CursorControl(cursorControl)
{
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
    for (s32 i = 0; typeName && SceneNodeAnimatorTypeNames[i]; ++i)
        if (std::strcmp(typeName, SceneNodeAnimatorTypeNames[i]) == 0)
        {
            type = i;
            break;
        }
    return createSceneNodeAnimator(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(type), target);
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE,
                                                                              ISceneNode*)
{
    // No animator class of the table exists in this engine yet.
    return nullptr;
}

E_SCENE_NODE_ANIMATOR_TYPE
CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorType(u32 index) const
{
    return index < ESNAT_COUNT ? static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(index) : ESNAT_UNKNOWN;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(u32 index) const
{
    return index < ESNAT_COUNT ? SceneNodeAnimatorTypeNames[index] : nullptr;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(
    E_SCENE_NODE_ANIMATOR_TYPE type) const
{
    return getCreateableSceneNodeAnimatorTypeName(static_cast<u32>(type));
}
} // namespace scene
} // namespace ostrel
