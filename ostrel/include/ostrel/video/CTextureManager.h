#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/SIDedCollection.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/video/EColorFormat.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IDevice;
namespace io
{
class IFileSystem;
class IReadFile;
} // namespace io
namespace video
{
class CImage;
class IImage;
class IImageLoader;
class IImageWriter;
class ITexture;
class IVideoDriver;

// What the collection keeps with each texture name: the file the texture came from.
struct STextureProperties
{
    core::stringc Path;
};

// Every texture of one driver under a unique name and a 16-bit id. Loads image files (plain or
// wrapped in a ZIP archive) and the driver's native texture files; creates no GL objects itself.
class CTextureManager : public core::detail::SIDedCollection<ITexture, u16, STextureProperties>
{
public:
    typedef boost::intrusive_ptr<ITexture> TexturePtr;

    // Longest name the unique-name search may produce.
    enum
    {
        MaxUniqueNameLength = 1015
    };

    CTextureManager();
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // Stores the driver and takes a reference on the device's file system.
    void init(IVideoDriver* driver, IDevice* device);

    // The texture registered under the key (the name, else the file's absolute path), else
    // the file loaded and registered. Null when the file cannot be found or decoded.
    TexturePtr getTexture(const char* path, const char* name = nullptr);
    TexturePtr getTexture(io::IReadFile* file, const char* name, bool flag);
    // For a path read from a data file: the texture registered under it, else one loaded
    // through IFileSystem::createAndOpenDataFile, which keeps data inside the mounted folders.
    TexturePtr getDataTexture(const char* path, const char* name = nullptr);
    // A new texture over an empty image of that size and format.
    TexturePtr addTexture(const core::dimension2d<s32>& size, const char* name, ECOLOR_FORMAT format,
                          bool returnExisting);
    TexturePtr addTexture(const char* name, IImage* image, bool returnExisting);

    // A new image (the caller's reference) decoded by the first loader that takes the file.
    IImage* createImageFromFile(const char* path);
    IImage* createImageFromFile(io::IReadFile* file);
    // An unregistered texture from an open file: a native texture file or an image.
    TexturePtr loadTextureFromFile(io::IReadFile* file, const char* name, bool flag);

    // Every texel of the colour at `position` becomes fully transparent, every other opaque.
    void makeColorKeyTexture(ITexture* texture, const core::position2d<s32>& position);
    // The registered "ostrel:texture-not-found" texture, made on the first call.
    ITexture* getMissingTexturePlaceHolder();
    // Lets every registered texture, in name order, give up its driver objects.
    void clearDriverSpecificResources();

    IVideoDriver* getDriver() const { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    bool getKeyByAbsolutePath() const { return KeyByAbsolutePath; }
    void setKeyByAbsolutePath(bool on) { KeyByAbsolutePath = on; }

private:
    TexturePtr getTexture(const char* path, const char* name, bool fromData);
    core::stringc makeKey(const char* path, const char* name) const;
    // Registers a freshly loaded texture and records where it came from.
    void registerLoaded(const TexturePtr& texture, const char* path);

    IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    core::vector<IImageLoader*> Loaders;
    core::vector<IImageWriter*> Writers;
    CImage* PlaceHolderImage;
    ITexture* PlaceHolderTexture;
    bool KeyByAbsolutePath;
};
} // namespace video
} // namespace ostrel
