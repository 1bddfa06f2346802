#include "ostrel/video/CTextureManager.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace video
{
CTextureManager::CTextureManager() : Driver(nullptr), KeyByAbsolutePath(true) {}

CTextureManager::~CTextureManager() {}

void CTextureManager::init(IVideoDriver* driver, IDevice* device)
{
    Driver = driver;
    FileSystem = device ? device->getFileSystem() : boost::intrusive_ptr<io::IFileSystem>();
}

void CTextureManager::clearDriverSpecificResources()
{
    for (const_iterator it = begin(); it != end(); ++it)
        if (const boost::intrusive_ptr<ITexture>& texture = get(it->second.Id))
            texture->releaseDriverSpecificResources();
}
} // namespace video
} // namespace ostrel
