#include "ostrel/scene/CColladaBinaryFileLoader.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstring>

namespace ostrel
{
namespace scene
{
namespace
{
// Bound to the scene a file built; told when the scene node goes.
class CSceneWatch : public ISceneNodeAnimator
{
public:
    void animateNode(ISceneNode* /*node*/, u32 /*timeMs*/) override {}
    ISceneNodeAnimator* createClone() override { return nullptr; }
    void onUnbind(ISceneNode* /*node*/) override { Gone = true; }

    bool Gone = false;
};

// What getMesh caches for a scene file: no buffers, the scene's box, and whether the scene still exists,
// so that asking again does not hang the scene a second time while it lives, and builds it anew once it
// is gone.
class CSceneStandIn : public SAnimatedMesh
{
public:
    CSceneStandIn(ISceneNode* scene) : SAnimatedMesh(new CMesh), Watch(new CSceneWatch, false)
    {
        setBoundingBox(scene->getBoundingBox());
        scene->addBindedAnimator(Watch.get());
    }
    bool isExpired() const override { return Watch->Gone; }

private:
    boost::intrusive_ptr<CSceneWatch> Watch;
};
} // namespace

CColladaBinaryFileLoader::CColladaBinaryFileLoader(CSceneManager* manager,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : Manager(manager), FileSystem(fileSystem)
{
}

bool CColladaBinaryFileLoader::isALoadableFileExtension(const char* fileName) const
{
    return fileName && std::strstr(fileName, ".bdae") != nullptr;
}

boost::intrusive_ptr<IAnimatedMesh> CColladaBinaryFileLoader::createMesh(io::IReadFile* file)
{
    collada::CResFileManager* files = collada::CResFileManager::Inst;
    collada::CResFile* loaded = files && file ? files->load(file, false, false) : nullptr;
    if (!loaded || !Manager) return nullptr;
    collada::CRootSceneNode* scene = nullptr;
    {
        collada::CColladaDatabase database(loaded, &collada::CColladaDatabase::DefaultFactory);
        scene = database.constructScene(Manager->getVideoDriver());
        if (!scene) return nullptr;
        if (collada::CSceneNodeAnimator* animator = database.constructAnimator())
        {
            scene->addAnimator(animator);
            animator->drop();
        }
    }
    Manager->getRootNode()->addChild(scene);
    boost::intrusive_ptr<SAnimatedMesh> standIn(new CSceneStandIn(scene));
    scene->drop();
    return standIn;
}
} // namespace scene
} // namespace ostrel
