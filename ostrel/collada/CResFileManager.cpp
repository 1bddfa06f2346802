// The scene-file cache and the post-load pass over a file's records.
//
// Record offsets (root record SCollada and the records the pass touches):
//   SCollada   0 version text, 8 processed flag, 16/20 animations (36 bytes), 52/56 images (20),
//              60/64 effects (116), 68/72 materials (64), 76/80 geometries (16), 84/88 controllers (12)
//   SAnimation 4 source count, 8 sources (16 bytes), 12 sampler count, 16 samplers (20 bytes: input,
//              output, in-tangent, out-tangent source indices at 4, 8, 12, 16), 20/24 channels (16
//              bytes: type at 8), 28 the track family (kept in the file's side table)
//   SImage     0 id, 8 file name, 12 image-list flag, 16 texture slot, or the image-list record (a word,
//              then an SAnimation: source 0 the frame count, source 1 a texture slot per frame, source 2
//              the frames' file names)
//   SMaterial  16/20 parameters (24 bytes: type at 8, 12 = texture; at 20 a pointer to the value cell),
//              24 effect index, 36 and 40 image indices (-1 none)
//   SEffect    parameter lists at 16/20, 40/44, 68/72, 96/100 (24 bytes: type at 4, value cell at 20)
//   SController 0 kind (1 = morph), 8 the morph record: 16 target count, 20 target geometry indices
// An index that names no record (at or past its count) refuses the whole file.
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>
#include <unistd.h>

namespace ostrel
{
namespace collada
{
namespace
{
const char* const ExpectedVersion = "0,0,0,662";
const u32 TextureParameter = 12;
const u32 NoIndex = 0xFFFFFFFFu;

bool refuse(const char* why, const char* name)
{
    os::Printer::log((std::string("Scene file refused: ") + why).c_str(), name, ELL_ERROR);
    return false;
}

// The record `index` of the counted array at `at`, or null when the index names none.
res::Ref recordOf(const res::Ref& root, u32 at, u32 stride, u32 index)
{
    if (index >= root.countAt(at, stride)) return res::Ref();
    return root.arrayAt(at).element(index, stride);
}

// Turns the index in the 32-bit cell at `cell` into a reference to record `index` of `array` (count at
// `countAt` of `root`); -1 becomes null. False when the index names no record.
bool indexToRef(res::File& image, const res::Ref& cell, const res::Ref& root, u32 countAt, u32 stride)
{
    if (!cell.has(0, 4) || cell.file != &image) return cell.file == nullptr;
    const u32 index = cell.u32At(0);
    if (index == NoIndex) return image.writeU32(cell.offset, 0);
    const res::Ref target = recordOf(root, countAt, stride, index);
    return target && image.writeU32(cell.offset, image.encode(target));
}
} // namespace

CResFileManager* CResFileManager::Inst = nullptr;

CResFileManager::CResFileManager(IDevice* device) : Device(device), AutoUnload(true)
{
    Inst = this;
    // The driver's built-in material types come from the default-effects scene file.
    video::CMaterialRendererManager::setBuiltInTypesReader(&CColladaDatabase::readBuiltInTypes);
}

CResFileManager::~CResFileManager()
{
    std::map<std::string, CResFile*> files;
    files.swap(Files);
    for (auto& entry : files)
        entry.second->drop();
    if (Inst == this) Inst = nullptr;
}

core::stringc CResFileManager::keyOf(const char* name) const
{
    if (Device && Device->getFileSystem())
        return Device->getFileSystem()->getAbsolutePath(core::stringc(name));
    return core::stringc(name);
}

CResFile* CResFileManager::load(const char* name, bool first)
{
    return first ? nullptr : get(name, true);
}

CResFile* CResFileManager::load(io::IReadFile* file, bool first, bool inPlace)
{
    return first ? nullptr : get(file, true, inPlace);
}

CResFile* CResFileManager::get(const char* name, bool create)
{
    if (!name) return nullptr;
    const core::stringc key = keyOf(name);
    auto it = Files.find(key.c_str());
    if (it != Files.end()) return it->second;
    if (!create) return nullptr;
    io::IReadFile* file =
        Device && Device->getFileSystem() ? Device->getFileSystem()->createAndOpenFile(name) : nullptr;
    if (!file)
    {
        os::Printer::print("- Error - File not found   -");
        os::Printer::print(name);
        os::Printer::print("----------------------------");
        return nullptr;
    }
    CResFile* loaded = enter(key, file, false);
    file->drop();
    return loaded;
}

CResFile* CResFileManager::get(io::IReadFile* file, bool create, bool inPlace)
{
    if (!file) return nullptr;
    const core::stringc key = keyOf(file->getFileName());
    auto it = Files.find(key.c_str());
    if (it != Files.end()) return it->second;
    if (!create) return nullptr;
    return enter(key, file, inPlace);
}

CResFile* CResFileManager::get(CResFile* owner, const char* name, bool create)
{
    if (!owner || !Device || !Device->getFileSystem()) return get(name, create);
    io::IFileSystem* fs = Device->getFileSystem().get();
    const core::stringc saved = fs->getWorkingDirectory();
    fs->changeWorkingDirectoryTo(fs->getFileDir(owner->getName()).c_str());
    CResFile* file = get(name, create);
    fs->changeWorkingDirectoryTo(saved.c_str());
    return file;
}

CResFile* CResFileManager::enter(const core::stringc& key, io::IReadFile* file, bool inPlace)
{
    // Database handles made while a file loads must not unload it.
    const bool autoUnload = AutoUnload;
    AutoUnload = false;
    const core::stringc outerDir = LoadingDir;
    LoadingDir =
        Device && Device->getFileSystem() ? Device->getFileSystem()->getFileDir(key) : core::stringc(".");
    CResFile* loaded = new CResFile(key.c_str(), file, inPlace, this);
    LoadingDir = outerDir;
    bool ok = loaded->isLoaded();
    if (ok)
    {
        Files[key.c_str()] = loaded;
        if (!loaded->getImage().isSharedFile() && !postLoadProcess(loaded))
        {
            Files.erase(key.c_str());
            ok = false;
        }
    }
    AutoUnload = autoUnload;
    if (ok) return loaded;
    loaded->drop();
    return nullptr;
}

res::File* CResFileManager::getSharedFile(const char* name)
{
    // The name comes from the file: it may only reach below the folder of the file that names it.
    if (!io::isContainedDataPath(name))
    {
        os::Printer::log("Scene file refused: shared-file name reaches outside its folder", name, ELL_ERROR);
        return nullptr;
    }
    const core::stringc path = LoadingDir + "/" + name;
    CResFile* shared = get(path.c_str(), true);
    return shared ? &shared->getImage() : nullptr;
}

CResFile* CResFileManager::findLoaded(const res::File* image) const
{
    if (!image) return nullptr;
    for (const auto& entry : Files)
        if (&entry.second->getImage() == image) return entry.second;
    return nullptr;
}

int CResFileManager::unload(const char* name, bool force)
{
    if (!name) return 3;
    auto it = Files.find(keyOf(name).c_str());
    if (it == Files.end()) return 3;
    CResFile* file = it->second;
    const bool shared = file->getReferenceCount() > 1;
    if (shared && !force) return 2;
    Files.erase(it);
    file->drop();
    return shared ? 1 : 0;
}

bool CResFileManager::postLoadProcess(CResFile* file, io::IReadFile* resources)
{
    if (!file) return false;
    res::File& image = file->getImage();
    const res::Ref root = image.root();
    const char* name = file->getName().c_str();
    if (!root || !root.has(0, 92)) return refuse("no root record", name);
    // The families live beside the image, not in it: an image stored as processed gets them too.
    const u32 animationCount = root.countAt(16, 36);
    for (u32 a = 0; a < animationCount; ++a)
    {
        const res::Ref animation = root.arrayAt(16).element(a, 36);
        file->setAnimationTrackEx(animation, CColladaDatabase::getAnimationTrackEx(SAnimation(animation)));
    }
    if (root.u32At(8) != 0)
    {
        updateExternalResources(file, resources);
        return true;
    }
    const char* version = root.textAt(0);
    if (!version || std::strcmp(version, ExpectedVersion) != 0)
    {
        os::Printer::log("- Error - Collada binary version check failed -----", ELL_WARNING);
        os::Printer::log("- Expected versions : 0,0,0,662", ELL_WARNING);
        os::Printer::log(name, ELL_WARNING);
        os::Printer::log(version ? version : "", ELL_WARNING);
        os::Printer::log("- The file will be loaded\t\t\t\t\t\t\t -", ELL_WARNING);
        os::Printer::log("- see CColladaDatabase::setVersionCheckBehavior(...) -", ELL_WARNING);
        os::Printer::log("------------------------------------------------------", ELL_WARNING);
    }

    // Animations: sampler source indices become references to the sources.
    const u32 animations = root.countAt(16, 36);
    for (u32 a = 0; a < animations; ++a)
    {
        const res::Ref animation = root.arrayAt(16).element(a, 36);
        const u32 samplers = animation.countAt(12, 20);
        for (u32 s = 0; s < samplers; ++s)
        {
            const res::Ref sampler = animation.arrayAt(12).element(s, 20);
            for (u32 field = 4; field <= 16; field += 4)
            {
                const u32 index = sampler.u32At(field);
                // Tangents may be absent (-1); input and output may not.
                if (index == NoIndex && field >= 12)
                {
                    image.writeU32(sampler.offset + field, 0);
                    continue;
                }
                const res::Ref source = recordOf(animation, 4, 16, index);
                if (!source || sampler.file != &image) return refuse("sampler names no source", name);
                image.writeU32(sampler.offset + field, image.encode(source));
            }
        }
    }

    // Image lists: the first sampler of each list's animation refers to its sources.
    const u32 images = root.countAt(52, 20);
    for (u32 i = 0; i < images; ++i)
    {
        const res::Ref entry = root.arrayAt(52).element(i, 20);
        if (entry.u32At(12) == 0) continue;
        const res::Ref list = entry.refAt(16).at(4);
        if (!list.has(0, 36)) return refuse("image list without its animation", name);
        const res::Ref sampler = list.arrayAt(12).element(0, 20);
        if (list.countAt(12, 20) == 0 || !sampler) return refuse("image list without a sampler", name);
        for (u32 field = 4; field <= 8; field += 4)
        {
            const res::Ref source = recordOf(list, 4, 16, sampler.u32At(field));
            if (!source || sampler.file != &image) return refuse("image list sampler names no source", name);
            image.writeU32(sampler.offset + field, image.encode(source));
        }
    }
    findTextures(file, false, resources);

    // Materials: effect and image indices become references.
    const u32 effects = root.countAt(60, 116);
    const u32 materials = root.countAt(68, 64);
    for (u32 m = 0; m < materials; ++m)
    {
        const res::Ref material = root.arrayAt(68).element(m, 64);
        if (material.file != &image) continue;
        if (material.u32At(24) >= effects) return refuse("material names no effect", name);
        const u32 parameters = material.countAt(16, 24);
        for (u32 p = 0; p < parameters; ++p)
        {
            const res::Ref parameter = material.arrayAt(16).element(p, 24);
            if (parameter.u32At(8) != TextureParameter) continue;
            // The parameter's cell points at the image index; it comes to point at the image.
            const res::Ref cell = parameter.refAt(20);
            const res::Ref value = cell.refAt(0);
            if (!cell || cell.file != &image || !value)
                return refuse("texture parameter without a value", name);
            const u32 index = value.u32At(0);
            const res::Ref target = index == NoIndex ? res::Ref() : recordOf(root, 52, 20, index);
            if (index != NoIndex && !target) return refuse("texture parameter names no image", name);
            image.writeU32(cell.offset, image.encode(target));
        }
        if (!indexToRef(image, material.at(24), root, 60, 116) ||
            !indexToRef(image, material.at(36), root, 52, 20) ||
            !indexToRef(image, material.at(40), root, 52, 20))
            return refuse("material names no image", name);
    }

    // Effects: their texture parameters hold no image of their own.
    for (u32 e = 0; e < effects; ++e)
    {
        const res::Ref effect = root.arrayAt(60).element(e, 116);
        for (u32 list : {16u, 40u, 68u, 96u})
        {
            const u32 parameters = effect.countAt(list, 24);
            for (u32 p = 0; p < parameters; ++p)
            {
                const res::Ref parameter = effect.arrayAt(list).element(p, 24);
                const res::Ref cell = parameter.refAt(20);
                if (parameter.u32At(4) == TextureParameter && cell.file == &image && cell.has(0, 4))
                    image.writeU32(cell.offset, 0);
            }
        }
    }

    // Morph controllers: target geometry indices become references.
    const u32 controllers = root.countAt(84, 12);
    for (u32 c = 0; c < controllers; ++c)
    {
        const res::Ref controller = root.arrayAt(84).element(c, 12);
        if (controller.u32At(0) != 1) continue;
        const res::Ref morph = controller.refAt(8);
        const u32 targets = morph.countAt(16, 4);
        for (u32 t = 0; t < targets; ++t)
            if (!indexToRef(image, morph.arrayAt(16).element(t, 4), root, 76, 16))
                return refuse("morph target names no geometry", name);
    }
    image.writeU32(root.offset + 8, 1);
    return true;
}

void CResFileManager::updateExternalResources(CResFile* file, io::IReadFile* resources)
{
    if (file) findTextures(file, true, resources);
}

// The textures of a file's images, each looked for as the image's file name beside the scene file, then
// as stored, then in the resources file's buffers. Names come from the file, so they must stay below the
// folders they are looked up in.
void CResFileManager::findTextures(CResFile* file, bool refresh, io::IReadFile* resources)
{
    video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
    if (!driver || !Device->getFileSystem()) return;
    video::CTextureManager& textures = driver->getTextureManager();
    const core::stringc dir = Device->getFileSystem()->getFileDir(file->getName());
    auto find = [&](const char* fileName, const char* id) -> CResFile::TexturePtr
    {
        if (!fileName || !*fileName) return CResFile::TexturePtr();
        const ELOG_LEVEL level = os::Printer::getLogLevel();
        os::Printer::setLogLevel(ELL_ERROR);
        CResFile::TexturePtr found;
        if (io::isContainedDataPath(fileName))
            found = textures.getTexture((dir + "/" + fileName).c_str(), id);
        if (!found) found = textures.getDataTexture(fileName, id);
        s32 size = 0;
        const void* buffer = !found && resources ? resources->getExternalBuffer(fileName, &size) : nullptr;
        if (buffer && size > 0)
        {
            // The buffer stays the resources file's.
            io::IReadFile* memory = io::createMemoryReadFile(const_cast<void*>(buffer), size,
                                                             (dir + "/" + fileName).c_str(), false);
            found = textures.getTexture(memory, id, false);
            memory->drop();
        }
        os::Printer::setLogLevel(level);
        return found;
    };
    const res::Ref root = file->getRoot();
    const u32 images = root.countAt(52, 20);
    for (u32 i = 0; i < images; ++i)
    {
        const res::Ref entry = root.arrayAt(52).element(i, 20);
        if (entry.u32At(12) == 0)
        {
            CResFile::TexturePtr texture = find(entry.textAt(8), entry.textAt(0));
            if (texture || refresh) file->setTexture(entry.at(16), texture);
            continue;
        }
        const res::Ref list = entry.refAt(16).at(4);
        const res::Ref frames = list.arrayAt(4).element(1, 16);
        const res::Ref names = list.arrayAt(4).element(2, 16);
        const u32 count = list.arrayAt(4).element(0, 16).u32At(8);
        for (u32 j = 0; j < count; ++j)
        {
            const res::Ref slot = frames.refAt(12).element(j, 4);
            const res::Ref nameCell = names.refAt(12).element(j, 4);
            if (!slot || !nameCell) break;
            file->setTexture(slot, find(nameCell.textAt(0), nullptr));
        }
    }
}
} // namespace collada
} // namespace ostrel
