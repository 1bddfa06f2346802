/*
 * Loads a scene image and keeps per-file side tables of textures and animation tracks. The image
 * is taken in place from a file that is wholly in memory, or read through CResFileReader from a
 * zip archive's scene entry or from the file itself. CResFileReader forwards position, read, seek
 * and size calls to its IReadFile, and gives 0 or false when it has none. Both side tables are
 * keyed by a reference's file and offset. On destruction the textures are released, and when
 * auto-unload is on, textures that only the file and the texture manager still hold leave the
 * manager too.
 */
#include "ostrel/collada/CResFile.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/io/CZipReader.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace collada
{
s32 CResFileReader::tell()
{
    return File ? File->getPos() : 0;
}

s32 CResFileReader::read(void* buffer, u32 bytes)
{
    return File ? File->read(buffer, bytes) : 0;
}

bool CResFileReader::seek(long position, bool relative)
{
    // The long position is narrowed to s32 before it reaches the file.
    return File && File->seek(static_cast<s32>(position), relative);
}

s32 CResFileReader::getSize()
{
    return File ? File->getSize() : 0;
}

CResFile::CResFile(const char* name, io::IReadFile* file, bool inPlace, res::ISharedFileSource* shared)
    : Name(name ? name : "")
{
    // A null file leaves Image uninitialised.
    if (!file) return;
    // The in-place path is used only when the whole file is in memory; otherwise the code falls
    // through to the reading paths.
    if (inPlace && file->isAllInMemory())
    {
        s32 position = 0;
        const u8* bytes = static_cast<const u8*>(file->getBuffer(&position));
        if (bytes) Image.InitInPlace(bytes, static_cast<u32>(file->getSize()), Name.c_str());
        return;
    }
    // Rewinds so the archive check reads from the start.
    file->seek(0);
    if (io::CZipReader::isValid(file))
    {
        // Rewinds again, since the check may have moved the position.
        file->seek(0);
        io::CZipReader* archive = new io::CZipReader(file, true, true);
        // The quantized image is preferred, and the unquantized one is the fallback.
        io::IReadFile* entry = archive->openFile("little_endian_quantized.bdae");
        if (!entry) entry = archive->openFile("little_endian_not_quantized.bdae");
        if (entry)
        {
            CResFileReader reader(entry);
            Image.Init(&reader, Name.c_str(), shared);
            // The reader is used only during Init, so the entry can be dropped straight after.
            entry->drop();
        }
        else
            os::Printer::log("Scene file refused: the archive holds no scene image", Name.c_str(), ELL_ERROR);
        archive->drop();
        return;
    }
    file->seek(0);
    CResFileReader reader(file);
    Image.Init(&reader, Name.c_str(), shared);
}

CResFile::~CResFile()
{
    // Textures leave the texture manager only when a manager exists and has auto-unload on.
    releaseObjects(CResFileManager::Inst && CResFileManager::Inst->getAutoUnload());
}

namespace
{
u64 keyOf(const res::File& own, const res::Ref& field)
{
    // A field at offset 0x40 of this image gives key 0x40; the same offset in another file gives
    // 0x100000040.
    return (u64(field.file == &own ? 0 : 1) << 32) | field.offset;
}
} // namespace

video::ITexture* CResFile::getTexture(const res::Ref& field) const
{
    auto it = Textures.find(keyOf(Image, field));
    return it == Textures.end() ? nullptr : it->second.get();
}

void CResFile::setTexture(const res::Ref& field, const TexturePtr& texture)
{
    // A null reference is ignored, and a null texture erases the entry.
    if (!field) return;
    if (texture)
        Textures[keyOf(Image, field)] = texture;
    else
        Textures.erase(keyOf(Image, field));
}

IAnimationTrackEx* CResFile::getAnimationTrackEx(const res::Ref& animation) const
{
    auto it = AnimationTracks.find(keyOf(Image, animation));
    return it == AnimationTracks.end() ? nullptr : it->second;
}

void CResFile::setAnimationTrackEx(const res::Ref& animation, IAnimationTrackEx* track)
{
    if (!animation) return;
    if (track)
        AnimationTracks[keyOf(Image, animation)] = track;
    else
        AnimationTracks.erase(keyOf(Image, animation));
}

void CResFile::releaseObjects(bool removeUnused)
{
    video::IVideoDriver* driver = nullptr;
    if (CResFileManager::Inst && CResFileManager::Inst->getDevice())
        driver = CResFileManager::Inst->getDevice()->getVideoDriver();
    std::map<u64, TexturePtr> textures;
    // Textures is emptied up front; the local map holds the references while each one is released.
    textures.swap(Textures);
    for (auto& entry : textures)
    {
        video::ITexture* texture = entry.second.get();
        if (!texture) continue;
        // Decided while the texture lives: the file's reference may be its last (the manager let it go
        // already), and then nothing may touch it after the release. Held by the file and the manager
        // only, it leaves the manager too.
        u16 managed = 0xffff;
        if (removeUnused && driver && texture->getReferenceCount() == 2)
        {
            video::CTextureManager& manager = driver->getTextureManager();
            const u16 id = manager.getId(texture->getName().c_str());
            // The manager entry is removed only if it is this very texture; another texture of the
            // same name stays.
            if (id != 0xffff && manager.getRaw(id) == texture) managed = id;
        }
        entry.second.reset();
        if (managed != 0xffff) driver->getTextureManager().remove(managed, false);
    }
}
} // namespace collada
} // namespace ostrel
