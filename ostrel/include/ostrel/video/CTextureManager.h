#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/SIDedCollection.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IDevice;
namespace io
{
class IFileSystem;
}
namespace video
{
class ITexture;
class IVideoDriver;

// What the collection keeps with each texture name: the file the texture came from.
struct STextureProperties
{
    core::stringc Path;
};

// Every texture of one driver under a unique name and a 16-bit id. Loading from files and
// images lives with the image loaders; this holds the registry the driver relies on.
class CTextureManager : public core::detail::SIDedCollection<ITexture, u16, STextureProperties>
{
public:
    CTextureManager();
    ~CTextureManager();

    // Stores the driver and takes a reference on the device's file system.
    void init(IVideoDriver* driver, IDevice* device);
    // Lets every registered texture, in name order, give up its driver objects.
    void clearDriverSpecificResources();

    IVideoDriver* getDriver() const { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }

private:
    IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    bool KeyByAbsolutePath;
};
} // namespace video
} // namespace ostrel
