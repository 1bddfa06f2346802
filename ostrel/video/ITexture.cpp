#include "ostrel/video/ITexture.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace video
{
namespace
{
void grabTexture(const ITexture* texture)
{
    texture->grab();
}
void dropTexture(const ITexture* texture)
{
    texture->drop();
}
const char* textureName(const ITexture* texture)
{
    return texture->getName().c_str();
}
void grabDriver(IVideoDriver* driver)
{
    driver->grab();
}
void dropDriver(IVideoDriver* driver)
{
    driver->drop();
}

// The texture the driver's manager answers for the path: the one registered under it, or the one it
// loads through the file system (which decides what a path may reach); null when neither works.
ITexture* textureOfDriver(IVideoDriver* driver, const char* path)
{
    if (!driver || !path) return nullptr;
    CTextureManager::TexturePtr texture = driver->getTextureManager().getDataTexture(path);
    ITexture* raw = texture.get();
    if (raw) raw->grab(); // the caller's reference, beyond the one the local pointer gives back
    return raw;
}
} // namespace

void installTextureAttributeLinks()
{
    // Links put in by someone else (a test's stand-ins) stay until they are taken out again.
    if (io::getAttributeVideoLinks()) return;
    io::SAttributeVideoLinks links = {grabTexture, dropTexture, textureName,
                                      grabDriver,  dropDriver,  textureOfDriver};
    io::setAttributeVideoLinks(&links);
}
} // namespace video
} // namespace ostrel
