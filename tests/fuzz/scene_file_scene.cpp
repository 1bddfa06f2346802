// Whole scenes of arbitrary scene files through the cache: the input is written as two files, "main.bdae"
// and "other.bdae", in a folder of the target's own, so that geometry instances and material bindings that
// name another file reach a real file (which a mutated name may miss or may try to leave the folder by).
// The scene is built with its materials, lights and meshes, then every material and light record is built
// through the scene root once more; afterwards both files are unloaded. Only files in that folder are read.
#include "NullDevice.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/IMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ostrel;

namespace
{
// The target's folder, made once and removed with its two files when the process ends.
struct SFolder
{
    SFolder()
    {
        char pattern[] = "/tmp/tessim_fuzz_scene_XXXXXX";
        if (const char* made = mkdtemp(pattern)) Path = made;
    }
    ~SFolder()
    {
        if (Path.empty()) return;
        std::remove((Path + "/main.bdae").c_str());
        std::remove((Path + "/other.bdae").c_str());
        std::remove(Path.c_str());
    }
    std::string Path;
};

std::string folder()
{
    static const SFolder dir;
    return dir.Path;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IDevice* device = fuzz::nullDevice();
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    const std::string dir = folder();
    if (!device || !manager || dir.empty()) return 0;
    const std::string main = dir + "/main.bdae", other = dir + "/other.bdae";
    if (!writeFile(main, data, size) || !writeFile(other, data, size)) return 0;
    manager->setAutoUnload(true);
    video::IVideoDriver* driver = device->getVideoDriver();
    if (collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
            driver, main.c_str(), &collada::CColladaDatabase::DefaultFactory))
    {
        const collada::CColladaDatabase& db = root->getDatabase();
        const res::Ref file = db.getRoot();
        const u32 materials = file.countAt(68, 64);
        for (u32 m = 0; m < materials && m < 64; ++m)
            root->getMaterial(file.arrayAt(68).element(m, 64), driver);
        const u32 lights = file.countAt(44, 24);
        for (u32 l = 0; l < lights && l < 64; ++l)
            if (scene::ISceneNode* light =
                    db.constructLight(file.arrayAt(44).element(l, 24).textAt(0), nullptr))
                light->drop();
        const u32 geometries = file.countAt(76, 16);
        for (u32 g = 0; g < geometries && g < 64; ++g)
            db.constructGeometry("other.bdae", file.arrayAt(76).element(g, 16).textAt(0));
        root->drop();
    }
    manager->unload(main.c_str(), true);
    manager->unload(other.c_str(), true);
    return 0;
}
