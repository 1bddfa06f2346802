/*
 * Holds one GL ES 2D texture's object names, upload formats and an optional CPU copy of its
 * pixels, counted by grab and drop. The pixel copy is converted on construction, handed out by
 * lock and sent back through the driver's copyTexture on unlock after a writing lock. GL objects
 * are made and deleted only by the driver, which the destructor calls unless
 * releaseDriverSpecificResources has already marked every name deleted.
 */
#include "ostrel/video/CGLTexture.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CGLTextureSupport.h"
#include "ostrel/video/CImage.h"
#include <GLES/gl.h>

namespace ostrel
{
namespace video
{
CGLTexture::CGLTexture(const char* name, IImage* image, u32 glPixelFormat, CGLTextureSupport* driver)
    : ITexture(name), Driver(driver), CreationSize(0, 0), Image(nullptr), TextureName(0),
      SecondTextureName(0), InternalFormat(GL_RGBA), PixelFormat(glPixelFormat), PixelType(GL_UNSIGNED_BYTE),
      FrameBufferName(0), DepthName(0), StencilName(0), MipMapsByGL(false), LockedReadOnly(false),
      Locked(false)
{
    if (image) getImageData(image);
}

CGLTexture::~CGLTexture()
{
    if (Image) Image->drop();
    Image = nullptr;
    // After releaseDriverSpecificResources every name equals DeletedName, so nothing is deleted
    // twice.
    if (Driver &&
        (TextureName != DeletedName || SecondTextureName != DeletedName || FrameBufferName != DeletedName))
        Driver->deleteTextureObject(this);
}

void CGLTexture::getImageData(IImage* image)
{
    if (!image)
    {
        os::Printer::log("No image for OpenGL texture.", ELL_ERROR);
        return;
    }
    CreationSize = image->getDimension();
    // On failure any earlier Image stays; for a new texture it stays null, and createTexture then
    // makes no GL name.
    if (CreationSize.Width == 0 || CreationSize.Height == 0)
    {
        os::Printer::log("Invalid size of image for OpenGL Texture.", ELL_ERROR);
        return;
    }
    const ECOLOR_FORMAT source = image->getColorFormat();
    // Example: an R5G6B5 image gets a new R8G8B8A8 copy; an R8G8B8A8 one is shared with an extra
    // grab.
    const ECOLOR_FORMAT kept = (source == ECF_64BIT || source == ECF_128BIT) ? source : ECF_R8G8B8A8;
    if (Image) Image->drop();
    if (source == kept)
    {
        image->grab();
        Image = image;
    }
    else
        Image = new CImage(kept, image);
}

void CGLTexture::ClearImage()
{
    if (Image) Image->drop();
    Image = nullptr;
}

void* CGLTexture::lock(bool readOnly)
{
    // A write lock anywhere in the session decides: the pixels may have changed.
    LockedReadOnly = Locked ? (LockedReadOnly && readOnly) : readOnly;
    Locked = true;
    // Textures built without an image get a blank one of CreationSize, A8 for alpha ones.
    if (!Image) Image = new CImage(PixelFormat == GL_ALPHA ? ECF_A8 : ECF_R8G8B8A8, CreationSize);
    return Image->lock();
}

void CGLTexture::unlock()
{
    // Example: lock(true), lock(false), unlock() uploads; lock(true), unlock() does not.
    const bool upload = Locked && !LockedReadOnly;
    Locked = false;
    LockedReadOnly = false;
    if (!Image) return;
    Image->unlock();
    if (upload && Driver) Driver->copyTexture(this, false);
}

const core::dimension2d<s32>& CGLTexture::getSize() const
{
    return Image ? Image->getDimension() : CreationSize;
}

ECOLOR_FORMAT CGLTexture::getColorFormat() const
{
    if (InternalFormat == GL_RGB && PixelType == GL_UNSIGNED_SHORT_5_6_5) return ECF_R5G6B5;
    if (InternalFormat == GL_RGB && PixelType == GL_UNSIGNED_BYTE) return ECF_R8G8B8;
    if (InternalFormat == GL_RGBA && PixelType == GL_UNSIGNED_SHORT_5_5_5_1) return ECF_A1R5G5B5;
    if (InternalFormat == GL_RGBA && PixelType == GL_UNSIGNED_BYTE) return ECF_R8G8B8A8;
    if (InternalFormat == GL_ALPHA) return ECF_A8;
    return ECF_UNDEFINED;
}

u32 CGLTexture::getPitch() const
{
    return Image ? static_cast<u32>(Image->getPitch()) : 0;
}

void CGLTexture::releaseDriverSpecificResources()
{
    if (Driver) Driver->deleteTextureObject(this);
    TextureName = SecondTextureName = FrameBufferName = DepthName = StencilName = DeletedName;
}
} // namespace video
} // namespace ostrel
