#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include <cstring>

namespace ostrel
{
namespace collada
{
namespace
{
// Per category: the root's counted array, the record size and where the record's id is.
struct SCategory
{
    u32 Bit, ArrayAt, Stride, IdAt;
};
const SCategory Categories[] = {{1, 16, 36, 0},  {2, 28, 12, 0},  {4, 52, 20, 0},  {8, 60, 116, 0},
                                {16, 68, 64, 0}, {32, 76, 16, 0}, {64, 84, 12, 4}, {128, 108, 16, 0}};
} // namespace

CColladaDatabase::CColladaDatabase(const char* fileName, CColladaFactory* factory)
    : File(nullptr), Factory(factory)
{
    if (CResFileManager::Inst) File = CResFileManager::Inst->load(fileName, false);
    if (File) File->grab();
}

CColladaDatabase::CColladaDatabase(CResFile* file, CColladaFactory* factory) : File(file), Factory(factory)
{
    if (File) File->grab();
}

CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : File(other.File), Factory(other.Factory)
{
    if (File) File->grab();
}

CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other)
{
    if (this == &other) return *this;
    if (other.File) other.File->grab();
    release();
    File = other.File;
    Factory = other.Factory;
    return *this;
}

CColladaDatabase::~CColladaDatabase()
{
    release();
}

void CColladaDatabase::release()
{
    if (!File) return;
    CResFile* file = File;
    File = nullptr;
    const core::stringc name = file->getName();
    file->drop();
    CResFileManager* manager = CResFileManager::Inst;
    // Only the cache holds it now: a file nothing uses goes.
    if (manager && manager->getAutoUnload() && manager->get(name.c_str(), false) == file &&
        file->getReferenceCount() == 1)
        manager->unload(name.c_str(), false);
}

res::Ref CColladaDatabase::getRoot() const
{
    return File ? File->getRoot() : res::Ref();
}

res::Ref CColladaDatabase::getAnimation(u32 i) const
{
    const res::Ref root = getRoot();
    return i < root.countAt(16, 36) ? root.arrayAt(16).element(i, 36) : res::Ref();
}

res::Ref CColladaDatabase::getGeometry(u32 i) const
{
    const res::Ref root = getRoot();
    return i < root.countAt(76, 16) ? root.arrayAt(76).element(i, 16) : res::Ref();
}

res::Ref CColladaDatabase::getController(u32 i) const
{
    const res::Ref root = getRoot();
    return i < root.countAt(84, 12) ? root.arrayAt(84).element(i, 12) : res::Ref();
}

const char* CColladaDatabase::getVersion() const
{
    return getRoot().textAt(0);
}

res::Ref CColladaDatabase::find(const char* id, u32& categories) const
{
    const res::Ref root = getRoot();
    if (!id || !root) return res::Ref();
    for (const SCategory& c : Categories)
    {
        if (!(categories & c.Bit)) continue;
        const u32 count = root.countAt(c.ArrayAt, c.Stride);
        for (u32 i = 0; i < count; ++i)
        {
            const res::Ref record = root.arrayAt(c.ArrayAt).element(i, c.Stride);
            const char* recordId = record.textAt(c.IdAt);
            if (recordId && std::strcmp(recordId, id) == 0)
            {
                categories = c.Bit;
                return record;
            }
        }
    }
    return res::Ref();
}
CColladaFactory CColladaDatabase::DefaultFactory;

CColladaFactory::RendererPtr CColladaDatabase::constructEffect(video::IVideoDriver* driver, const char* name,
                                                               CRootSceneNode* root) const
{
    u32 categories = EC_EFFECT;
    const res::Ref effect = find(name, categories);
    if (!effect) return CColladaFactory::RendererPtr();
    CColladaFactory* factory = Factory ? Factory : &DefaultFactory;
    return factory->createMaterialRenderer(*this, driver, effect, root);
}

namespace
{
// What the material system asks of a database while building its built-in types: they are built
// without a scene root.
struct SBuiltInEffects
{
    const CColladaDatabase& Database;
    CColladaFactory::RendererPtr constructEffect(video::IVideoDriver* driver, const char* name,
                                                 scene::CRootSceneNode*) const
    {
        return Database.constructEffect(driver, name, nullptr);
    }
};
} // namespace

bool CColladaDatabase::readBuiltInTypes(video::CMaterialRendererManager& manager, const char* fileName)
{
    CColladaDatabase database(fileName, &DefaultFactory);
    if (!database.getFile()) return false;
    manager.buildBuiltInTypesFrom(SBuiltInEffects{database});
    return true;
}
} // namespace collada
} // namespace ostrel
