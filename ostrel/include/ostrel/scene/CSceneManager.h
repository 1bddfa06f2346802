#pragma once
#include "ostrel/IObject.h"
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/scene/ESceneNodeTypes.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
struct SEvent;
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
} // namespace io
namespace video
{
class CMaterial;
class IVideoDriver;
} // namespace video
namespace scene
{
class CEmptySceneNode;
class IAnimatedMesh;
class ICameraSceneNode;
class ISceneCollisionManager;
class ISceneUserDataSerializer;
class IMeshCache;
class IMeshLoader;
class ISceneNodeAnimatorFactory;
class ISceneNodeFactory;

// The scene graph's manager: the root node, the active camera, the services the scene draws and
// loads with, and the frame: animation from the root, registration of the visible unculled nodes
// into render passes, sorting and drawing, and the deletion queue.
class CSceneManager : public io::IAttributeExchangingObject, public IObject
{
public:
    struct SUnsortedNodeEntry
    {
        ISceneNode* Node;
        void* UserData;
    };
    struct SDistanceNodeEntry
    {
        ISceneNode* Node;
        void* UserData;
        f64 Distance;
        bool operator<(const SDistanceNodeEntry& o) const { return Distance < o.Distance; }
    };
    struct SDefaultNodeEntry
    {
        ISceneNode* Node;
        void* UserData;
        boost::intrusive_ptr<video::CMaterial> Material;
        s32 SortKey;
        bool operator<(const SDefaultNodeEntry& o) const;
    };
    struct STransparentNodeEntry
    {
        ISceneNode* Node;
        void* UserData;
        boost::intrusive_ptr<video::CMaterial> Material;
        s32 SortKey;
        f32 Distance;
        bool operator<(const STransparentNodeEntry& o) const;
    };

    // Registrations asked for since the last drawAll ended, and the refused ones, of all managers.
    struct SStats
    {
        u32 Calls;
        u32 Culled;
    };
    static SStats Stats;

    CSceneManager(video::IVideoDriver* driver, const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                  gui::ICursorControl* cursorControl, IMeshCache* meshCache, gui::IGUIEnvironment* gui);
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    ~CSceneManager() override;
    virtual ISceneNode* getSceneNodeFromId(s32 id, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromUID(const char* uid, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromName(const char* name, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromType(E_SCENE_NODE_TYPE type, ISceneNode* start = nullptr);
    virtual void getSceneNodesFromType(E_SCENE_NODE_TYPE type, core::vector<ISceneNode*>& out,
                                       ISceneNode* start = nullptr);
    // Puts a node into a pass list. A null position means the node's absolute position; the sort
    // key 0x7fffffff stands for the node's rendering layer.
    virtual bool registerNodeForRendering(ISceneNode* node,
                                          const boost::intrusive_ptr<video::CMaterial>& material,
                                          void* userData, E_SCENE_NODE_RENDER_PASS pass,
                                          const core::vector3df* position = nullptr,
                                          s32 sortKey = 0x7fffffff);
    virtual void registerSceneNodes(ISceneNode* start = nullptr);
    virtual void drawAll(ISceneNode* start = nullptr);
    // -123456 takes the engine's virtual time; any other value is added to the scene time.
    virtual void update(f32 timeMs = -123456.f, bool timeOnly = false);
    virtual bool postEventFromUser(const SEvent& event);
    virtual void clear();
    // Asks the node factories, the last added first; null when none creates the type.
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent = nullptr);
    // A new manager on the same services, with one reference for the caller; with cloneContent its
    // root is a clone of this one's.
    virtual CSceneManager* createNewSceneManager(bool cloneContent = false);
    // Scene description files: the whole graph as XML, read back by adding to the current graph.
    virtual bool saveScene(const char* fileName, ISceneUserDataSerializer* userDataSerializer = nullptr);
    virtual bool saveScene(io::IWriteFile* file, ISceneUserDataSerializer* userDataSerializer = nullptr);
    virtual bool loadScene(const char* fileName, ISceneUserDataSerializer* userDataSerializer = nullptr);
    virtual bool loadScene(io::IReadFile* file, ISceneUserDataSerializer* userDataSerializer = nullptr);

    // A mesh from the cache, or loaded by the first loader (last added first) that takes the
    // lower-cased name and succeeds, then cached under the name.
    boost::intrusive_ptr<IAnimatedMesh> getMesh(const char* fileName);
    void addExternalMeshLoader(IMeshLoader* loader);
    void addExternalSceneNodeFactory(ISceneNodeFactory* factory);
    void addExternalSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory);
    u32 getRegisteredSceneNodeFactoryCount() const { return static_cast<u32>(SceneNodeFactoryList.size()); }
    ISceneNodeFactory* getSceneNodeFactory(u32 index) const;
    u32 getRegisteredSceneNodeAnimatorFactoryCount() const
    {
        return static_cast<u32>(SceneNodeAnimatorFactoryList.size());
    }
    ISceneNodeAnimatorFactory* getSceneNodeAnimatorFactory(u32 index) const;

    bool isCulled(const ISceneNode* node) const;
    bool isCulled(const core::aabbox3df& box, u32 culling) const;

    // The node being drawn during drawAll, null outside a render call; also its user data and sort key.
    ISceneNode* getCurrentRenderedNode(void** userData = nullptr, int* sortKey = nullptr) const;
    ISceneNode* getNextRenderedNode(void** userData = nullptr, int* sortKey = nullptr) const;
    E_SCENE_NODE_RENDER_PASS getCurrentRenderPass() const { return CurrentRenderPass; }
    f32 getSceneTime() const { return SceneTime; }
    const core::vector3df& getCameraWorldPosition() const { return CameraWorldPosition; }

    void addToDeletionQueue(ISceneNode* node);
    void clearDeletionList();
    void renderList(E_SCENE_NODE_RENDER_PASS pass, core::vector<SUnsortedNodeEntry>& list);

    ISceneNode* getRootNode() const;
    ICameraSceneNode* getActiveCamera() const { return ActiveCamera; }
    void setActiveCamera(ICameraSceneNode* camera);
    const video::SColorf& getAmbientLight() const { return AmbientLight; }
    void setAmbientLight(const video::SColorf& color) { AmbientLight = color; }
    io::IAttributes* getParameters() { return &Parameters; }
    video::IVideoDriver* getVideoDriver() const { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    gui::ICursorControl* getCursorControl() const { return CursorControl; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return GUIEnvironment; }
    IMeshCache* getMeshCache() const { return MeshCache; }
    ISceneCollisionManager* getSceneCollisionManager() const { return CollisionManager; }

protected:
    void writeSceneNode(io::IXMLWriter* writer, const ISceneNode* node, ISceneUserDataSerializer* serializer);
    void readSceneNode(io::IXMLReader* reader, ISceneNode* parent, ISceneUserDataSerializer* serializer);
    void readMaterials(io::IXMLReader* reader, ISceneNode* node);
    void readAnimators(io::IXMLReader* reader, ISceneNode* node);
    void readUserData(io::IXMLReader* reader, ISceneNode* node, ISceneUserDataSerializer* serializer);

    template <class Entry> void drawEntries(E_SCENE_NODE_RENDER_PASS pass, core::vector<Entry>& list);

    // Frame state.
    core::vector<SUnsortedNodeEntry> CameraList;
    core::vector<SDistanceNodeEntry> LightList;
    core::vector<SUnsortedNodeEntry> ShadowList;
    core::vector<SUnsortedNodeEntry> SkyBoxList;
    core::vector<SDefaultNodeEntry> SolidNodeList;
    core::vector<STransparentNodeEntry> TransparentNodeList;
    SUnsortedNodeEntry CurrentEntry;
    s32 CurrentEntrySortKey;
    SUnsortedNodeEntry NextEntry;
    s32 NextEntrySortKey;
    core::vector<ISceneNode*> DeletionList;
    core::vector3df CameraWorldPosition;
    E_SCENE_NODE_RENDER_PASS CurrentRenderPass;
    f32 SceneTime;

    // Collaborators.
    CEmptySceneNode* Root;
    ISceneNode::SSceneNodeList RootList;
    video::IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    gui::IGUIEnvironment* GUIEnvironment;
    gui::ICursorControl* CursorControl;
    ICameraSceneNode* ActiveCamera;
    video::SColorf AmbientLight;
    io::CAttributes Parameters;
    IMeshCache* MeshCache;
    ISceneCollisionManager* CollisionManager;
    // How many scene file elements readSceneNode is inside of.
    u32 SceneFileDepth;
    core::vector<IMeshLoader*> MeshLoaderList;
    core::vector<ISceneNodeFactory*> SceneNodeFactoryList;
    core::vector<ISceneNodeAnimatorFactory*> SceneNodeAnimatorFactoryList;
};
} // namespace scene
} // namespace ostrel
