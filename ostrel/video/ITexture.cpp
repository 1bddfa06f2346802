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

// The texture registered under the path; loading files is the texture manager's loaders' work.
ITexture* textureOfDriver(IVideoDriver* driver, const char* path)
{
    if (!driver || !path) return nullptr;
    CTextureManager& textures = driver->getTextureManager();
    ITexture* texture = textures.getRaw(textures.getId(path));
    if (texture) texture->grab();
    return texture;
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
