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
    boost::intrusive_ptr<SAnimatedMesh> standIn(new SAnimatedMesh(new CMesh));
    standIn->setBoundingBox(scene->getBoundingBox());
    scene->drop();
    return standIn;
}
} // namespace scene
} // namespace ostrel
