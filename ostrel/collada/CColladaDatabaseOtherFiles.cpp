// Geometry and materials that a scene file takes from other scene files, its lights, and material
// construction with the file's folder as the working folder.
//
// Names of other files come from the file itself: like the shared-file name, they may only reach below
// the folder of the file that names them.
#include "ColladaRecords.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/IMesh.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/IVideoDriver.h"
#include <string>

namespace ostrel
{
namespace collada
{
using detail::findId;
using detail::findUrl;
using detail::SAutoUnloadOff;

namespace
{
// Root record: 44 lights (24 bytes), 68 materials (64), 76 geometries (16).
enum : u32
{
    LightsAt = 44,
    LightSize = 24,
    MaterialsAt = 68,
    MaterialSize = 64,
    GeometriesAt = 76,
    GeometrySize = 16
};

// The other file a record of this file names, through the cache, relative to this file's folder.
CResFile* otherFile(CResFile* owner, const char* fileName)
{
    CResFileManager* manager = CResFileManager::Inst;
    if (!manager || !owner || !fileName) return nullptr;
    if (!io::isContainedDataPath(fileName))
    {
        os::Printer::log("Scene file refused: a file name reaches outside its folder", fileName, ELL_ERROR);
        return nullptr;
    }
    return manager->get(owner, fileName, true);
}
} // namespace

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(const res::Ref& geometry) const
{
    if (!geometry || geometry.u32At(8) != 0) return nullptr;
    return factory().createGeometry(*this, geometry);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(const char* id) const
{
    return constructGeometry(findId(getRoot(), GeometriesAt, GeometrySize, id));
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(const char* fileName, const char* id) const
{
    CResFile* file = otherFile(File, fileName);
    if (!file)
    {
        os::Printer::log("File not found", ELL_ERROR);
        os::Printer::log(fileName ? fileName : "", ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<IMesh> mesh;
    {
        // The temporary handle must not unload the file it was opened for: the mesh keeps it instead.
        SAutoUnloadOff keep;
        const CColladaDatabase other(file, &DefaultFactory);
        const res::Ref geometry = findId(other.getRoot(), GeometriesAt, GeometrySize, id);
        if (geometry && geometry.u32At(8) == 0) mesh = DefaultFactory.createGeometry(other, geometry);
    }
    if (!mesh)
    {
        os::Printer::log("Geometry not found", ELL_ERROR);
        os::Printer::log(fileName, ELL_ERROR);
        os::Printer::log(id ? id : "", ELL_ERROR);
    }
    return mesh;
}

res::Ref CColladaDatabase::findExternalMaterial(const char* fileName, const char* url,
                                                CColladaDatabase& holder) const
{
    CResFile* file = otherFile(File, fileName);
    if (!file) return res::Ref();
    {
        SAutoUnloadOff keep;
        holder = CColladaDatabase(file, &DefaultFactory);
    }
    return findUrl(holder.getRoot(), MaterialsAt, MaterialSize, url);
}

scene::ISceneNode* CColladaDatabase::constructLight(const char* id, CRootSceneNode* root) const
{
    const res::Ref light = findId(getRoot(), LightsAt, LightSize, id);
    if (!light) return nullptr;
    scene::ISceneNode* node = factory().createLight(*this, light);
    if (node && root) root->addLight(node);
    return node;
}

CColladaFactory::MaterialPtr CColladaDatabase::constructMaterial(video::IVideoDriver* driver,
                                                                 const res::Ref& material,
                                                                 CRootSceneNode* root) const
{
    if (!material) return nullptr;
    io::IFileSystem* fs =
        driver && driver->getDevice() ? driver->getDevice()->getFileSystem().get() : nullptr;
    if (!fs || !File) return factory().createMaterial(*this, driver, material, root);
    const std::string saved = fs->getWorkingDirectory();
    fs->changeWorkingDirectoryTo(fs->getFileDir(File->getName()).c_str());
    CColladaFactory::MaterialPtr built = factory().createMaterial(*this, driver, material, root);
    fs->changeWorkingDirectoryTo(saved.c_str());
    return built;
}
} // namespace collada
} // namespace ostrel
