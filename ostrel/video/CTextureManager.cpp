/*
 * Keeps textures in a collection keyed by name, or by the absolute path of the file they came
 * from, so the same key always gives back the one loaded texture. Files are opened through the
 * device's file system. A file that starts with the zip signature is opened as an archive holding
 * an entry of the same path. Files tagged "BTEX" go to the driver's native loader, and anything
 * else is decoded by the list of image loaders and then turned into a driver texture. init must be
 * called before any loading, because Driver and FileSystem stay null until then and every loading
 * path then returns empty.
 */
#include "ostrel/video/CTextureManager.h"
#include "ostrel/IDevice.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/io/CZipReader.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageLoader.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// These bytes are compared against the first four bytes of an opened file to detect a zip archive.
const u8 ZipSignature[4] = {0x50, 0x4B, 0x03, 0x04};
// The collection key of the placeholder texture.
const char PlaceHolderName[] = "ostrel:texture-not-found";

// Keeps the log quiet for the lifetime of the guard.
struct SLogSilence
{
    // Because the destructor restores the saved level, an early return also brings back the old
    // log level.
    SLogSilence() : Saved(os::Printer::getLogLevel()) { os::Printer::setLogLevel(ELL_NONE); }
    ~SLogSilence() { os::Printer::setLogLevel(Saved); }
    ELOG_LEVEL Saved;
};
} // namespace

CTextureManager::CTextureManager()
    : Driver(nullptr), PlaceHolderImage(nullptr), PlaceHolderTexture(nullptr), KeyByAbsolutePath(true)
{
    // createImageFromFile asks the loaders in this order, so when more than one accepts a file,
    // the earlier loader wins.
    Loaders.push_back(createImageLoaderJPG());
    Loaders.push_back(createImageLoaderTGA());
    Loaders.push_back(createImageLoaderPNG());
    Loaders.push_back(createImageLoaderDDS());
    Writers.push_back(createImageWriterJPG());
    Writers.push_back(createImageWriterTGA());
    Writers.push_back(createImageWriterPNG());
}

CTextureManager::~CTextureManager()
{
    if (PlaceHolderImage) PlaceHolderImage->drop();
    PlaceHolderImage = nullptr;
    // PlaceHolderTexture is a raw pointer into the collection, so it is only cleared here, not
    // dropped.
    PlaceHolderTexture = nullptr;

    // Textures held elsewhere survive this; the collection's own references go last.
    core::vector<u16> ids;
    // The ids are gathered first so that no removal takes place while the loop walks the
    // collection.
    for (const_iterator it = begin(); it != end(); ++it)
        ids.push_back(it->second.Id);
    for (u16 id : ids)
        remove(id, false);

    for (IImageLoader* loader : Loaders)
        loader->drop();
    for (IImageWriter* writer : Writers)
        writer->drop();
    Loaders.clear();
    Writers.clear();
    FileSystem.reset();
    clear();
}

void CTextureManager::init(IVideoDriver* driver, IDevice* device)
{
    Driver = driver;
    FileSystem = device ? device->getFileSystem() : boost::intrusive_ptr<io::IFileSystem>();
    // Attribute sets reach textures through these links; a driver's attribute set must be able to load
    // a texture by path before any texture exists.
    installTextureAttributeLinks();
}

core::stringc CTextureManager::makeKey(const char* path, const char* name) const
{
    if (name) return core::stringc(name);
    if (!path) return core::stringc();
    // Without a name, a path is turned into an absolute path when KeyByAbsolutePath is set and a
    // file system exists. Different relative spellings of one file then share one key.
    if (KeyByAbsolutePath && FileSystem) return FileSystem->getAbsolutePath(core::stringc(path));
    return core::stringc(path);
}

void CTextureManager::registerLoaded(const TexturePtr& texture, const char* path)
{
    // Inserts under the texture's own name and records the path only when the insert succeeds.
    const u16 id = insert(texture->getName().c_str(), texture, false);
    if (id != InvalidID) getProperties(id)->Path = path ? path : "";
}

CTextureManager::TexturePtr CTextureManager::getTexture(const char* path, const char* name)
{
    return getTexture(path, name, false);
}

CTextureManager::TexturePtr CTextureManager::getDataTexture(const char* path, const char* name)
{
    return getTexture(path, name, true);
}

// The collection is checked by key before any file is opened, so repeated calls for the same
// texture return the one already loaded.
CTextureManager::TexturePtr CTextureManager::getTexture(const char* path, const char* name, bool fromData)
{
    if (!path) return TexturePtr();
    const core::stringc key = makeKey(path, name);
    const u16 existing = getId(key.c_str());
    if (existing != InvalidID) return get(existing);

    io::IReadFile* file = !FileSystem ? nullptr
                          : fromData  ? FileSystem->createAndOpenDataFile(path)
                                      : FileSystem->createAndOpenFile(path);
    if (!file)
    {
        os::Printer::log("Could not find texture file", path, ELL_ERROR);
        return TexturePtr();
    }

    TexturePtr texture;
    u8 head[4] = {0, 0, 0, 0};
    // A file shorter than four bytes counts as not zipped. The seek below rewinds the file for
    // either path.
    const bool zipped = file->read(head, 4) == 4 && std::memcmp(head, ZipSignature, 4) == 0;
    file->seek(0);
    if (zipped)
    {
        io::CZipReader* archive = new io::CZipReader(file, true, true);
        io::IReadFile* entry = archive->openFile(path);
        if (entry)
        {
            // The texture is loaded from the archive entry, and the entry is dropped right after.
            texture = loadTextureFromFile(entry, key.c_str(), false);
            entry->drop();
        }
        archive->drop();
    }
    else
        texture = loadTextureFromFile(file, key.c_str(), false);
    // Releases this function's reference to the opened file; the archive took its own reference.
    file->drop();

    if (texture)
        registerLoaded(texture, path);
    else
        os::Printer::log("Could not load texture", path, ELL_ERROR);
    return texture;
}

// Works like the path overload but uses a file that is already open. The key is built from its
// file name, and flag is passed on to the native loader.
CTextureManager::TexturePtr CTextureManager::getTexture(io::IReadFile* file, const char* name, bool flag)
{
    if (!file) return TexturePtr();
    const core::stringc key = makeKey(file->getFileName(), name);
    const u16 existing = getId(key.c_str());
    if (existing != InvalidID) return get(existing);

    TexturePtr texture = loadTextureFromFile(file, key.c_str(), flag);
    if (texture)
        registerLoaded(texture, file->getFileName());
    else
        os::Printer::log("Could not load texture", file->getFileName(), ELL_ERROR);
    return texture;
}

CTextureManager::TexturePtr CTextureManager::loadTextureFromFile(io::IReadFile* file, const char* name,
                                                                 bool flag)
{
    if (!file || !Driver) return TexturePtr();
    // The start position is remembered so that reading the tag consumes nothing. A native file is
    // handed to the driver rewound to start, and if rewinding fails after a tag mismatch, the
    // result is empty.
    const s32 start = file->getPos();
    char tag[4] = {0, 0, 0, 0};
    if (file->read(tag, 4) == 4 && std::memcmp(tag, "BTEX", 4) == 0 && file->seek(start))
        return Driver->createDeviceDependentNativeTextureFromFile(file, name, flag);
    if (!file->seek(start)) return TexturePtr();

    // The loaders only release this function's reference to the image once the driver has created
    // the texture from it.
    IImage* image = createImageFromFile(file);
    if (!image) return TexturePtr();
    TexturePtr texture = Driver->createTexture(image, name);
    os::Printer::log("Loaded texture", file->getFileName(), ELL_INFORMATION);
    image->drop();
    return texture;
}

IImage* CTextureManager::createImageFromFile(const char* path)
{
    // Opens the file by path, decodes it, and drops the file again. A null path or a file that
    // cannot be opened gives null.
    if (!path) return nullptr;
    io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(path) : nullptr;
    if (!file)
    {
        os::Printer::log("Could not open file of image", path, ELL_WARNING);
        return nullptr;
    }
    IImage* image = createImageFromFile(file);
    file->drop();
    return image;
}

IImage* CTextureManager::createImageFromFile(io::IReadFile* file)
{
    if (!file || Loaders.empty()) return nullptr;
    // The content decides first; the name only for files whose content does not say (TGA
    // files without their footer).
    for (IImageLoader* loader : Loaders)
    {
        // Every probe is preceded by a rewind, because probing reads from the file. A loader that
        // accepts a file but fails to decode it lets the remaining loaders try.
        file->seek(0);
        if (loader->isALoadableFileFormat(file))
        {
            file->seek(0);
            if (IImage* image = loader->loadImage(file)) return image;
        }
    }
    for (IImageLoader* loader : Loaders)
    {
        if (loader->isALoadableFileExtension(file->getFileName()))
        {
            file->seek(0);
            if (IImage* image = loader->loadImage(file)) return image;
        }
    }
    return nullptr;
}

// On a name clash, returnExisting hands back the existing texture. Otherwise a unique name is
// generated by testing candidates against the collection, and the existing texture is returned if
// generation fails. The generated buffer is released after the texture takes its name.
CTextureManager::TexturePtr CTextureManager::addTexture(const core::dimension2d<s32>& size, const char* name,
                                                        ECOLOR_FORMAT format, bool returnExisting)
{
    if (!name || !Driver) return TexturePtr();
    char* unique = nullptr;
    const u16 existing = getId(name);
    if (existing != InvalidID)
    {
        if (returnExisting)
        {
            os::Printer::log("Texture name exists already", name, ELL_INFORMATION);
            return get(existing);
        }
        unique = core::detail::createUniqueName(name, MaxUniqueNameLength,
                                                [this](const char* n) { return getId(n) != InvalidID; });
        if (!unique)
        {
            os::Printer::log("Could not generate a unique name", ELL_ERROR);
            return get(existing);
        }
        name = unique;
    }
    // A blank image of the requested size and format serves as the texture's source. This
    // function's reference to it is dropped once the texture exists.
    CImage* image = new CImage(format, size);
    TexturePtr texture = Driver->createTexture(image, name);
    image->drop();
    if (texture) insert(texture->getName().c_str(), texture, false);
    if (unique) core::releaseProcessBuffer(unique);
    return texture;
}

// Follows the same naming rules as the size overload, but builds the texture from the caller's
// image, which keeps its own reference.
CTextureManager::TexturePtr CTextureManager::addTexture(const char* name, IImage* image, bool returnExisting)
{
    if (!name || !image || !Driver) return TexturePtr();
    char* unique = nullptr;
    const u16 existing = getId(name);
    if (existing != InvalidID)
    {
        if (returnExisting)
        {
            os::Printer::log("Texture name exists already", name, ELL_INFORMATION);
            return get(existing);
        }
        unique = core::detail::createUniqueName(name, MaxUniqueNameLength,
                                                [this](const char* n) { return getId(n) != InvalidID; });
        if (!unique)
        {
            os::Printer::log("Could not generate a unique name", ELL_ERROR);
            return get(existing);
        }
        name = unique;
    }
    TexturePtr texture = Driver->createTexture(image, name);
    if (texture) insert(texture->getName().c_str(), texture, false);
    if (unique) core::releaseProcessBuffer(unique);
    return texture;
}

// Reads the texel at position as the key, then forces the alpha bits on in every texel and sets
// each texel that equals the key to 0. For 16-bit texels, a key of 0x7C00 becomes 0xFC00, so both
// 0x7C00 and 0xFC00 end up as 0. Alpha is therefore ignored when matching, and every unmatched
// texel becomes opaque.
void CTextureManager::makeColorKeyTexture(ITexture* texture, const core::position2d<s32>& position)
{
    if (!texture) return;
    // The locked pixels of a texture are 16-bit words with alpha in bit 15, or 32-bit texels
    // with alpha in the top byte of the little-endian word (both byte orders of 8-bit RGBA).
    const ECOLOR_FORMAT format = texture->getColorFormat();
    const bool sixteen = format == ECF_A1R5G5B5;
    if (!sixteen && format != ECF_A8R8G8B8 && format != ECF_R8G8B8A8)
    {
        os::Printer::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
        return;
    }
    const core::dimension2d<s32>& size = texture->getSize();
    // The position is checked before locking, so a bad position never leaves the texture locked.
    if (position.X < 0 || position.Y < 0 || position.X >= size.Width || position.Y >= size.Height)
    {
        os::Printer::log("Colour key position lies outside the texture.", ELL_ERROR);
        return;
    }
    void* data = texture->lock(false);
    if (!data)
    {
        os::Printer::log("Could not lock texture for making color key channel.", ELL_ERROR);
        return;
    }
    const u32 bytes = sixteen ? 2 : 4;
    const u32 pitch = texture->getPitch();
    // Rows of locked pixels lie packed; any other pitch means the pixels are not in the reported layout.
    if (pitch != bytes * static_cast<u32>(size.Width))
    {
        os::Printer::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
        texture->unlock();
        return;
    }
    u8* base = static_cast<u8*>(data);
    // After the pitch check, this value equals size.Width.
    const u32 rowTexels = pitch / bytes;
    if (sixteen)
    {
        u16* texels = reinterpret_cast<u16*>(base);
        const u16 key = static_cast<u16>(texels[position.Y * rowTexels + position.X] | 0x8000);
        for (s32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < rowTexels; ++x)
            {
                u16& t = texels[y * rowTexels + x];
                t = static_cast<u16>(t | 0x8000);
                if (t == key) t = 0;
            }
    }
    else
    {
        u32* texels = reinterpret_cast<u32*>(base);
        const u32 key = texels[position.Y * rowTexels + position.X] | 0xFF000000u;
        for (s32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < rowTexels; ++x)
            {
                u32& t = texels[y * rowTexels + x];
                t |= 0xFF000000u;
                if (t == key) t = 0;
            }
    }
    texture->unlock();
}

ITexture* CTextureManager::getMissingTexturePlaceHolder()
{
    // Logging is silenced for the whole call, covering image and texture creation. The 1x1 image
    // is built only once. Passing true to addTexture means a texture that already exists under
    // PlaceHolderName is reused instead of being renamed.
    SLogSilence quiet;
    if (!PlaceHolderTexture)
    {
        if (!PlaceHolderImage)
        {
            PlaceHolderImage = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(1, 1));
            PlaceHolderImage->setPixel(0, 0, SColor(255, 255, 0, 128));
        }
        PlaceHolderTexture = addTexture(PlaceHolderName, PlaceHolderImage, true).get();
    }
    return PlaceHolderTexture;
}

// Each texture releases its driver-side resources but stays in the collection.
void CTextureManager::clearDriverSpecificResources()
{
    for (const_iterator it = begin(); it != end(); ++it)
        if (const boost::intrusive_ptr<ITexture>& texture = get(it->second.Id))
            texture->releaseDriverSpecificResources();
}
} // namespace video
} // namespace ostrel
