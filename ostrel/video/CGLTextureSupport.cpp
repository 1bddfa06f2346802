/*
 * Drives GL ES 1.x texturing for a video driver: it probes extensions, tracks which texture each
 * unit holds, uploads images and mip levels, builds render-target textures on OES frame-buffer
 * objects, and loads native texture files. initTextureSupport must run on a current context before
 * anything else, since it sets the unit count, the capability flags and the frame-buffer entry
 * points. BoundTextures records each unit's texture so repeated binds are skipped; code that binds
 * GL_TEXTURE_2D directly clears or restores that record. Uploads and render-target setup work on
 * the last unit.
 */
#include "ostrel/video/CGLTextureSupport.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CNativeTextureFile.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/GLContext.h"
#include "ostrel/video/GLCalls.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// Indexed by the texture's filter setting: 0 nearest, 1 linear, 3 linear-mipmap-nearest, the
// values set by regenerateTextureMipMapLevelsFlags and createNativeTexture.
const GLint TextureFilterMap[6] = {GL_NEAREST,
                                   GL_LINEAR,
                                   GL_NEAREST_MIPMAP_NEAREST,
                                   GL_LINEAR_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR,
                                   GL_LINEAR_MIPMAP_LINEAR};
// Indexed by the wrap setting; indices 1 to 3 all map to clamp-to-edge.
const GLint TextureWrapModeMap[5] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                     GL_MIRRORED_REPEAT_OES};

GLint filterOf(u8 index)
{
    // Out-of-range indices fall back to GL_LINEAR, e.g. 9 reads index 1.
    return TextureFilterMap[index < 6 ? index : 1];
}
GLint wrapOf(u8 index)
{
    // Out-of-range indices fall back to GL_REPEAT.
    return TextureWrapModeMap[index < 5 ? index : 0];
}

// The OES frame-buffer entry points, looked up once per context.
struct SFrameBufferCalls
{
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;

    // Looks up all ten entry points and reports success only when none is null; a partial set
    // leaves FrameBufferObjects false in initTextureSupport.
    bool load()
    {
        genFramebuffers =
            reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(platform::glProcAddress("glGenFramebuffersOES"));
        bindFramebuffer =
            reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(platform::glProcAddress("glBindFramebufferOES"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(
            platform::glProcAddress("glDeleteFramebuffersOES"));
        framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(
            platform::glProcAddress("glFramebufferTexture2DOES"));
        framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(
            platform::glProcAddress("glFramebufferRenderbufferOES"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
            platform::glProcAddress("glCheckFramebufferStatusOES"));
        genRenderbuffers =
            reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(platform::glProcAddress("glGenRenderbuffersOES"));
        bindRenderbuffer =
            reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(platform::glProcAddress("glBindRenderbufferOES"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(
            platform::glProcAddress("glDeleteRenderbuffersOES"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(
            platform::glProcAddress("glRenderbufferStorageOES"));
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && framebufferTexture2D &&
               framebufferRenderbuffer && checkFramebufferStatus && genRenderbuffers && bindRenderbuffer &&
               deleteRenderbuffers && renderbufferStorage;
    }
};
// Shared by every CGLTextureSupport; each initTextureSupport that finds the extension reloads it.
SFrameBufferCalls FBO;

// The frame-buffer entry points come from the extension loader; they are tallied with the rest.
SFrameBufferCalls& fbo(const char* name)
{
    // The table is not checked here, so callers must run only where FrameBufferObjects is true or
    // a frame buffer name exists.
    gl::detail::note(name);
    return FBO;
}

bool hasExtension(const char* extensions, const char* name)
{
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    // Matches whole space-separated tokens only: searching "GL_EXT_foo" in "GL_EXT_foo_bar
    // GL_EXT_foo" rejects the first hit because '_' follows it and accepts the second.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name))
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == 0)) return true;
    return false;
}

// GL (internal format, format, type) of an image colour format; false without one.
bool uploadFormatOf(ECOLOR_FORMAT format, GLint& internal, GLenum& pixelFormat, GLenum& type)
{
    switch (format)
    {
    case ECF_R5G5B5A1:
        internal = GL_RGBA;
        pixelFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    case ECF_R5G6B5:
        internal = GL_RGB;
        pixelFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case ECF_R4G4B4A4:
        internal = GL_RGBA;
        pixelFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case ECF_A8R8G8B8:
        internal = GL_RGBA;
        pixelFormat = GL_BGRA_EXT;
        type = GL_UNSIGNED_BYTE;
        return true;
    case ECF_R8G8B8A8:
        internal = GL_RGBA;
        pixelFormat = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        return true;
    case ECF_A8:
        internal = GL_ALPHA;
        pixelFormat = GL_ALPHA;
        type = GL_UNSIGNED_BYTE;
        return true;
    // Byte RGB rows are tightly packed; uploads use an alignment of 1.
    case ECF_R8G8B8:
        internal = GL_RGB;
        pixelFormat = GL_RGB;
        type = GL_UNSIGNED_BYTE;
        return true;
    // This includes the 64- and 128-bit formats that getImageData keeps, so their uploads stop
    // with "Unsupported texture format".
    default:
        return false;
    }
}
} // namespace

CGLTextureSupport::CGLTextureSupport(IVideoDriver* driver)
    : VideoDriver(driver), UnitCount(1), ActiveUnit(0xFFFFFFFFu), MaxAnisotropy(1.f), Anisotropy(false),
      FrameBufferObjects(false), PackedDepthStencil(false), CompressedPVRTC(false), LODBiasControl(false),
      ScreenFrameBuffer(0), RenderTargetSize(0, 0)
{
    for (u32 i = 0; i < MaxTextureUnits; ++i)
    {
        BoundTextures[i] = nullptr;
        UnitLODBias[i] = 0.f;
    }
}

CGLTextureSupport::~CGLTextureSupport() {}

void CGLTextureSupport::initTextureSupport()
{
    GLint units = 1;
    gl::GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Clamps the reported count to 1..MaxTextureUnits; e.g. 8 reported units with a
    // MaxTextureUnits of 4 gives 4, and 0 gives 1.
    UnitCount = units < 1
                    ? 1
                    : (units > MaxTextureUnits ? static_cast<u32>(MaxTextureUnits) : static_cast<u32>(units));
    const char* extensions = reinterpret_cast<const char*>(gl::GetString(GL_EXTENSIONS));
    Anisotropy = hasExtension(extensions, "GL_EXT_texture_filter_anisotropic");
    // Without the extension MaxAnisotropy stays at 1.
    if (Anisotropy) gl::GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAnisotropy);
    LODBiasControl = hasExtension(extensions, "GL_EXT_texture_lod_bias");
    PackedDepthStencil = hasExtension(extensions, "GL_EXT_packed_depth_stencil") ||
                         hasExtension(extensions, "GL_OES_packed_depth_stencil");
    CompressedPVRTC = hasExtension(extensions, "GL_IMG_texture_compression_pvrtc");
    // Short-circuit: the entry points are loaded only when the extension is listed.
    FrameBufferObjects = hasExtension(extensions, "GL_OES_framebuffer_object") && FBO.load();
    // An impossible unit number makes the next activateUnit always issue glActiveTexture, whatever
    // unit it asks for.
    ActiveUnit = 0xFFFFFFFFu;
}

void CGLTextureSupport::activateUnit(u32 unit)
{
    // The cache holds only while nothing else calls glActiveTexture.
    if (unit == ActiveUnit) return;
    gl::ActiveTexture(GL_TEXTURE0 + unit);
    ActiveUnit = unit;
}

bool CGLTextureSupport::setTexture(u32 unit, ITexture* texture)
{
    // Units beyond the probed count are refused without touching the record.
    if (unit >= UnitCount) return false;
    if (BoundTextures[unit] == texture)
    {
        // Same texture already recorded: the bind is skipped but parameter changes made since,
        // such as a new filter, are still sent.
        if (texture && (texture->getFlags() & ITexture::ESF_DIRTY_MASK))
        {
            activateUnit(unit);
            updateTextureParameters(static_cast<CGLTexture*>(texture));
        }
        return true;
    }
    // Recorded before the ownership check, so a null texture just clears the unit's record; GL
    // keeps its old binding in that case.
    BoundTextures[unit] = texture;
    if (!texture) return true;
    // Driver types are bit masks; no shared bit means another driver made the texture, and the
    // unit's record is cleared again.
    if ((texture->getDriverType() & VideoDriver->getDriverType()) == 0)
    {
        BoundTextures[unit] = nullptr;
        os::Printer::log("Fatal Error: Tried to set a texture not owned by this driver.", ELL_ERROR);
        return false;
    }
    CGLTexture* gl = static_cast<CGLTexture*>(texture);
    countTextureBind();
    activateUnit(unit);
    gl::BindTexture(GL_TEXTURE_2D, gl->TextureName);
    if (gl->getFlags() & ITexture::ESF_DIRTY_MASK) updateTextureParameters(gl);
    // The bias is texture-environment state of the active unit, cached in UnitLODBias so equal
    // values skip TexEnvf.
    if (LODBiasControl && gl->getLODBias() != UnitLODBias[unit])
    {
        gl::TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, gl->getLODBias());
        UnitLODBias[unit] = gl->getLODBias();
    }
    return true;
}

void CGLTextureSupport::updateTextureParameters(CGLTexture* texture)
{
    // Sends only the parameters whose dirty bits are set, to the texture bound on the active unit,
    // which callers must bind first; clearing the mask at the end lets the next setTexture of the
    // same texture skip this.
    const u32 flags = texture->getFlags();
    if (flags & ITexture::ESF_MIN_FILTER)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterOf(texture->getMinFilter()));
    if (flags & ITexture::ESF_MAG_FILTER)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterOf(texture->getMagFilter()));
    if (flags & ITexture::ESF_WRAP_S)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapOf(texture->getWrapS()));
    if (flags & ITexture::ESF_WRAP_T)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapOf(texture->getWrapT()));
    // Clamped to the device maximum, e.g. a request of 16 on a device reporting 8 sets 8.
    if ((flags & ITexture::ESF_ANISOTROPY) && Anisotropy)
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                          texture->getMaxAnisotropy() < MaxAnisotropy ? texture->getMaxAnisotropy()
                                                                      : MaxAnisotropy);
    if ((flags & ITexture::ESF_LOD_BIAS) && LODBiasControl)
        gl::TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, texture->getLODBias());
    texture->setFlags(flags & ~static_cast<u32>(ITexture::ESF_DIRTY_MASK));
}

CGLTexture* CGLTextureSupport::createTexture(const char* name, IImage* image)
{
    // A texture comes back even when the image was missing or empty; it then has TextureName 0.
    CGLTexture* texture = new CGLTexture(name, image, GL_RGBA, this);
    texture->grab();
    // getImage is null when getImageData rejected the image, so no GL name is made.
    if (image && texture->getImage())
    {
        if (VideoDriver->getOption(EDO_MIPMAPS))
            texture->setFlags(texture->getFlags() | ITexture::ESF_WANTS_MIPMAPS);
        GLuint name = 0;
        gl::GenTextures(1, &name);
        texture->TextureName = name;
        // newTexture true: full TexImage2D plus mip setup instead of a sub-image update.
        copyTexture(texture, true);
    }
    return texture;
}

void CGLTextureSupport::copyTexture(CGLTexture* texture, bool newTexture)
{
    // Uploads go through the last unit; setTexture binds the texture there and sends its dirty
    // parameters first.
    const u32 last = UnitCount - 1;
    setTexture(last, texture);
    IImage* image = texture->getImage();
    if (!image)
    {
        os::Printer::log("No image for OpenGL texture to upload", ELL_ERROR);
        return;
    }
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    if (!uploadFormatOf(image->getColorFormat(), internal, format, type))
    {
        os::Printer::log("Unsupported texture format", ELL_ERROR);
        return;
    }
    // Stored so getColorFormat can report what was uploaded.
    texture->InternalFormat = static_cast<u32>(internal);
    texture->PixelFormat = format;
    texture->PixelType = type;
    activateUnit(last);
    // Rows of 8-bit and 24-bit images need not start on 4 bytes.
    GLint alignment = 4;
    // Example: a 3-pixel R8G8B8 row is 9 bytes, which alignment 4 would read as 12; the old value
    // is restored at the end so the caller's unpack setting is unchanged.
    gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment != 1) gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const core::dimension2d<s32>& size = image->getDimension();
    void* pixels = image->lock();
    if (!newTexture)
    {
        // The existing storage is reused, so the image must still have the size it was first
        // uploaded with.
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.Width, size.Height, format, type, pixels);
        image->unlock();
    }
    else
    {
        // Must precede TexImage2D: GL_GENERATE_MIPMAP set here makes that upload build the whole
        // chain.
        regenerateTextureMipMapLevelsFlags(texture);
        gl::TexImage2D(GL_TEXTURE_2D, 0, internal, size.Width, size.Height, 0, format, type, pixels);
        image->unlock();
        // Reached only when GL is not generating levels, i.e. the image carries custom mipmaps or
        // mipmaps are not wanted.
        if (!texture->MipMapsByGL) regenerateTextureMipMapLevels(texture);
    }
    if (alignment != 1) gl::PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void CGLTextureSupport::regenerateTextureMipMapLevelsFlags(CGLTexture* texture)
{
    // Records on the texture the filters later sent by setTexture (1 linear, 3
    // linear-mipmap-nearest) and decides whether GL or this class builds the levels.
    if (!(texture->getFlags() & ITexture::ESF_WANTS_MIPMAPS))
        texture->setMinFilter(1);
    else
    {
        IImage* image = texture->getImage();
        // GL ES 1.1 always generates levels itself when asked.
        if (image && !image->hasCustomMipmaps())
        {
            gl::TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
            texture->MipMapsByGL = true;
            const core::dimension2d<s32>& size = image->getDimension();
            const s32 larger = size.Width > size.Height ? size.Width : size.Height;
            // Example: 300x200 gives floor(log2 300) = 8, the halvings from 300 down to 1.
            texture->setMaxMipLevel(std::floor(std::log2(static_cast<f32>(larger > 0 ? larger : 1))));
        }
        else
            texture->MipMapsByGL = false;
        texture->setMinFilter(3);
    }
    texture->setMagFilter(1);
}

void CGLTextureSupport::regenerateTextureMipMapLevels(CGLTexture* texture)
{
    IImage* image = texture->getImage();
    // Nothing to do when GL builds the levels, mipmaps are not wanted, or there is no image.
    if (texture->MipMapsByGL || !(texture->getFlags() & ITexture::ESF_WANTS_MIPMAPS) || !image) return;
    core::dimension2d<s32> size = image->getDimension();
    // A 1x1 image has no further levels.
    if (size.Width <= 1 && size.Height <= 1) return;
    const ECOLOR_FORMAT format = image->getColorFormat();
    GLint internal = 0;
    GLenum pixelFormat = 0;
    GLenum type = 0;
    if (!uploadFormatOf(format, internal, pixelFormat, type)) return;
    // Sized for the base level, which covers every smaller level.
    u8* buffer = new u8[image->getImageDataSizeInBytes()];
    u32 levels = 0;
    // Counts halvings until both sides reach 1; e.g. 64x16 steps 32x8, 16x4, 8x2, 4x1, 2x1, 1x1,
    // giving 6.
    for (s32 w = size.Width, h = size.Height; w > 1 || h > 1;)
    {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    texture->setMaxMipLevel(static_cast<f32>(levels));

    // With custom levels, level n is copied from entry n-1 as bytesPerPixel x width x height
    // bytes; otherwise each level is scaled from the base image.
    void** custom = image->hasCustomMipmaps() ? image->lockCustomLod() : nullptr;
    const s32 bytesPerPixel = image->getBytesPerPixel();
    image->lock();
    for (u32 level = 1; level <= levels; ++level)
    {
        size.Width = size.Width > 1 ? size.Width / 2 : 1;
        size.Height = size.Height > 1 ? size.Height / 2 : 1;
        if (!custom)
            image->copyToScaling(buffer, size.Width, size.Height, format);
        else if (static_cast<s32>(level - 1) < image->getCustomMipMapCount() && custom[level - 1])
            std::memcpy(buffer, custom[level - 1],
                        static_cast<size_t>(bytesPerPixel) * size.Width * size.Height);
        gl::TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internal, size.Width, size.Height, 0,
                       pixelFormat, type, buffer);
    }
    if (custom) image->unlockCustomLod();
    delete[] buffer;
    image->unlock();
}

void CGLTextureSupport::deleteTextureObject(CGLTexture* texture)
{
    // Zero and DeletedName both mean no object, so a texture may pass through here more than once.
    const u32 none = CGLTexture::DeletedName;
    GLuint name = texture->TextureName;
    if (name && name != none) gl::DeleteTextures(1, &name);
    name = texture->SecondTextureName;
    if (name && name != none) gl::DeleteTextures(1, &name);
    if (FrameBufferObjects)
    {
        name = texture->FrameBufferName;
        if (name && name != none) fbo("glDeleteFramebuffersOES").deleteFramebuffers(1, &name);
        // A depth texture is the second texture name (and the stencil one shares it); the
        // depth name is always a renderbuffer.
        name = texture->DepthName;
        if (name && name != none) fbo("glDeleteRenderbuffersOES").deleteRenderbuffers(1, &name);
    }
    // Clears every unit record still pointing at the texture, so a later texture at the same
    // address is not taken as already bound.
    for (u32 i = 0; i < MaxTextureUnits; ++i)
        if (BoundTextures[i] == texture) BoundTextures[i] = nullptr;
    // Names end at 0; releaseDriverSpecificResources then overwrites them with DeletedName.
    texture->TextureName = texture->SecondTextureName = texture->FrameBufferName = 0;
    texture->DepthName = texture->StencilName = 0;
}

CGLTextureSupport::TexturePtr CGLTextureSupport::addRenderTargetTexture(const core::dimension2d<s32>& size,
                                                                        const char* name, bool depthTexture,
                                                                        bool second)
{
    // Render targets get no mip levels.
    const bool mipMaps = VideoDriver->getOption(EDO_MIPMAPS);
    VideoDriver->setOption(EDO_MIPMAPS, false);
    TexturePtr texture;
    // Without frame-buffer objects the target is a plain A8R8G8B8 texture that unbindRTTexture
    // fills by copying the screen; with them a frame-buffer object is built. The mipmap option is
    // restored on every path.
    if (!FrameBufferObjects)
    {
        texture = VideoDriver->getTextureManager().addTexture(size, name, ECF_A8R8G8B8, false);
        // Rows copied from the GL frame buffer come bottom row first, hence the flag.
        if (texture) texture->setFlags(texture->getFlags() | ITexture::ESF_BOTTOM_UP);
    }
    else if (CGLTexture* made = createDeviceDependentRTTexture(size, name, depthTexture, second))
    {
        texture = made;
        // Once texture holds it, the reference taken in createDeviceDependentRTTexture is
        // released.
        made->drop();
        VideoDriver->addTexture(texture);
    }
    VideoDriver->setOption(EDO_MIPMAPS, mipMaps);
    return texture;
}

CGLTexture* CGLTextureSupport::createDeviceDependentRTTexture(const core::dimension2d<s32>& size,
                                                              const char* name, bool depthTexture,
                                                              bool second)
{
    CGLTexture* texture = new CGLTexture(name, nullptr, GL_RGBA, this);
    texture->grab();
    texture->setFlags(texture->getFlags() | ITexture::ESF_BOTTOM_UP);
    texture->CreationSize = size;
    createRTTextureImpl(texture, depthTexture, second, false);
    // Null only when no colour texture name was obtained; a failed frame buffer still yields a
    // texture, which then uses the screen-copy path.
    if (!texture->TextureName)
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

// The two trailing flags are ignored.
void CGLTextureSupport::createRTTextureImpl(CGLTexture* texture, bool depthTexture, bool, bool)
{
    const core::dimension2d<s32>& size = texture->getOriginalSize();
    const GLsizei w = size.Width;
    const GLsizei h = size.Height;
    activateUnit(UnitCount - 1);
    GLuint name = 0;
    // Plain targets get a 16-bit depth renderbuffer in DepthName; depth targets get a depth or
    // packed depth-stencil texture in SecondTextureName, with StencilName sharing it when packed.
    if (!depthTexture)
    {
        fbo("glGenRenderbuffersOES").genRenderbuffers(1, &name);
        fbo("glBindRenderbufferOES").bindRenderbuffer(GL_RENDERBUFFER_OES, name);
        fbo("glRenderbufferStorageOES")
            .renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
        texture->DepthName = name;
    }
    else
    {
        gl::GenTextures(1, &name);
        gl::BindTexture(GL_TEXTURE_2D, name);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (PackedDepthStencil)
        {
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_OES, w, h, 0, GL_DEPTH_STENCIL_OES,
                           GL_UNSIGNED_INT_24_8_OES, nullptr);
            texture->StencilName = name;
        }
        else
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24_OES, w, h, 0, GL_DEPTH_COMPONENT16_OES,
                           GL_UNSIGNED_BYTE, nullptr);
        texture->SecondTextureName = name;
    }

    GLint screen = 0;
    // The current frame buffer is saved and rebound at the end, so building a target never changes
    // what is being drawn to.
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &screen);
    GLuint frameBuffer = 0;
    fbo("glGenFramebuffersOES").genFramebuffers(1, &frameBuffer);
    texture->FrameBufferName = frameBuffer;
    fbo("glBindFramebufferOES").bindFramebuffer(GL_FRAMEBUFFER_OES, frameBuffer);
    // Wrap index 1 is clamp-to-edge in TextureWrapModeMap.
    texture->setWrapS(1);
    texture->setWrapT(1);

    GLuint colour = 0;
    gl::GenTextures(1, &colour);
    texture->TextureName = colour;
    gl::BindTexture(GL_TEXTURE_2D, colour);
    // Colour storage uses the constructor defaults GL_RGBA and GL_UNSIGNED_BYTE, with no pixels.
    gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture->InternalFormat), w, h, 0,
                   texture->PixelFormat, texture->PixelType, nullptr);
    fbo("glFramebufferTexture2DOES")
        .framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, colour, 0);
    if (!depthTexture)
        fbo("glFramebufferRenderbufferOES")
            .framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     texture->DepthName);
    else
    {
        if (texture->StencilName)
            fbo("glFramebufferTexture2DOES")
                .framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_TEXTURE_2D,
                                      texture->StencilName, 0);
        fbo("glFramebufferTexture2DOES")
            .framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                                  texture->SecondTextureName, 0);
    }

    // Clears a pending GL error so it is not mixed up with this check.
    gl::GetError();
    const GLenum status = fbo("glCheckFramebufferStatusOES").checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    // On an incomplete frame buffer only the colour texture survives; the other names are deleted
    // and zeroed, so FrameBufferName 0 selects the copy path in setRenderTarget and
    // unbindRTTexture.
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        switch (status)
        {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES:
            os::Printer::log("FBO has one or several incomplete image attachments", ELL_ERROR);
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_OES:
            os::Printer::log("FBO missing an image attachment", ELL_ERROR);
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_OES:
            os::Printer::log("FBO has one or several image attachments with different dimensions", ELL_ERROR);
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_OES:
            os::Printer::log("FBO has one or several image attachments with different internal formats",
                             ELL_ERROR);
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED_OES:
            os::Printer::log("FBO format unsupported", ELL_ERROR);
            break;
        default:
            break;
        }
        os::Printer::log("FBO error", ELL_ERROR);
        std::printf(
            "FBO=%u, Color=%u, Depth=%u, Stencil=%u\n", texture->FrameBufferName, texture->TextureName,
            texture->DepthName ? texture->DepthName : texture->SecondTextureName, texture->StencilName);
        // Drawing then falls back to copying the screen into the colour texture.
        GLuint dead = texture->FrameBufferName;
        fbo("glDeleteFramebuffersOES").deleteFramebuffers(1, &dead);
        if (texture->DepthName)
        {
            dead = texture->DepthName;
            fbo("glDeleteRenderbuffersOES").deleteRenderbuffers(1, &dead);
        }
        if (texture->SecondTextureName)
        {
            dead = texture->SecondTextureName;
            gl::DeleteTextures(1, &dead);
        }
        texture->FrameBufferName = texture->DepthName = texture->StencilName = texture->SecondTextureName = 0;
    }
    fbo("glBindFramebufferOES").bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(screen));
    // The unit's binding changed behind the record.
    BoundTextures[UnitCount - 1] = nullptr;
}

bool CGLTextureSupport::setRenderTarget(const TexturePtr& texture, int clearFlags)
{
    if (texture && (texture->getDriverType() & VideoDriver->getDriverType()) == 0)
    {
        os::Printer::log("Fatal Error: Tried to set a texture not owned by this driver.", ELL_ERROR);
        return false;
    }
    // Order matters: pending drawing is flushed and the previous target is left (its frame buffer
    // unbound or the screen copied into it) before the new one is bound.
    flushBeforeRenderTargetChange();
    setTexture(0, nullptr);
    if (CurrentRenderTarget) unbindRTTexture(static_cast<CGLTexture*>(CurrentRenderTarget.get()));

    if (!texture)
    {
        CurrentRenderTarget.reset();
        RenderTargetSize = core::dimension2d<s32>(0, 0);
        // Re-applies the driver's stored viewport, undoing the target-sized one.
        VideoDriver->setViewport(VideoDriver->getViewPort());
    }
    else
    {
        CGLTexture* gl = static_cast<CGLTexture*>(texture.get());
        CurrentRenderTarget = texture;
        const core::dimension2d<s32>& size = gl->getSize();
        // Example: a 256x128 target draws into 256x128 pixels from the origin.
        gl::Viewport(0, 0, size.Width, size.Height);
        if (gl->FrameBufferName && gl->FrameBufferName != CGLTexture::DeletedName)
        {
            // The screen may itself be a frame-buffer object (the engine's GL view makes one):
            // remember it so that leaving the target returns there rather than to 0.
            GLint screen = 0;
            gl::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &screen);
            ScreenFrameBuffer = static_cast<u32>(screen);
            fbo("glBindFramebufferOES").bindFramebuffer(GL_FRAMEBUFFER_OES, gl->FrameBufferName);
        }
        gl->setFlags(gl->getFlags() | ITexture::ESF_BOTTOM_UP);
        RenderTargetSize = size;
    }
    // Clearing comes after binding, so it hits the new target or the screen.
    if (clearFlags) VideoDriver->clearBuffers(clearFlags);
    return true;
}

void CGLTextureSupport::unbindRTTexture(CGLTexture* texture)
{
    // With a frame buffer, drawing went straight into the texture and only the saved screen frame
    // buffer is rebound; without one, the screen area from the origin is copied into the texture
    // as RGB.
    if (texture->FrameBufferName && texture->FrameBufferName != CGLTexture::DeletedName)
        fbo("glBindFramebufferOES").bindFramebuffer(GL_FRAMEBUFFER_OES, ScreenFrameBuffer);
    else
    {
        const core::dimension2d<s32>& size = texture->getSize();
        // Binding behind the unit record: forget what the active unit holds.
        if (ActiveUnit < MaxTextureUnits) BoundTextures[ActiveUnit] = nullptr;
        gl::BindTexture(GL_TEXTURE_2D, texture->TextureName);
        gl::CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, size.Width, size.Height, 0);
    }
}

CGLTexture* CGLTextureSupport::createNativeTexture(io::IReadFile* file, const char* name)
{
    // A texture is always returned; on any failure it has TextureName 0 and PixelFormat 0.
    CGLTexture* texture = new CGLTexture(name, nullptr, GL_RGBA, this);
    texture->grab();
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    texture->setMaxAnisotropy(1.f);
    texture->setWrapS(0);
    texture->setWrapT(0);
    if (VideoDriver->getOption(EDO_MIPMAPS))
        texture->setFlags(texture->getFlags() | ITexture::ESF_WANTS_MIPMAPS);
    if (!file) return texture;

    // Reads from the current position to the end; an empty remainder leaves error at ENTE_HEADER.
    const s32 fileSize = file->getSize() - file->getPos();
    u8* bytes = fileSize > 0 ? new u8[fileSize] : nullptr;
    SNativeTextureFile parsed;
    E_NATIVE_TEXTURE_ERROR error = ENTE_HEADER;
    // A short read also leaves ENTE_HEADER.
    if (bytes && file->read(bytes, static_cast<u32>(fileSize)) == fileSize)
        error = parseNativeTextureFile(bytes, static_cast<u32>(fileSize), parsed);
    if (error == ENTE_NONE && parsed.Format.Compressed && !CompressedPVRTC)
    {
        // No decoder of ours: such a file shows as a texture without GL object, and says why.
        os::Printer::log("PVRTC textures are not supported by this GL; texture left empty", name,
                         ELL_WARNING);
        error = ENTE_FORMAT;
    }
    else if (error != ENTE_NONE && error != ENTE_NOT_NATIVE)
        os::Printer::log("Damaged native texture file", name, ELL_ERROR);

    if (error == ENTE_NONE)
    {
        const u32 last = UnitCount - 1;
        activateUnit(last);
        GLuint glName = 0;
        gl::GenTextures(1, &glName);
        if (glName)
        {
            gl::BindTexture(GL_TEXTURE_2D, glName);
            GLint alignment = 4;
            gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            if (alignment != 1) gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Level offsets count from DataOffset into the file bytes.
            const u8* data = bytes + SNativeTextureFile::DataOffset;
            for (u32 i = 0; i < parsed.LevelCount; ++i)
            {
                const SNativeTextureLevel& l = parsed.Levels[i];
                if (parsed.Format.Compressed)
                    gl::CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i),
                                             parsed.Format.InternalFormat, static_cast<GLsizei>(l.Width),
                                             static_cast<GLsizei>(l.Height), 0, static_cast<GLsizei>(l.Size),
                                             data + l.Offset);
                else
                    gl::TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i),
                                   static_cast<GLint>(parsed.Format.InternalFormat),
                                   static_cast<GLsizei>(l.Width), static_cast<GLsizei>(l.Height), 0,
                                   parsed.Format.Format, parsed.Format.Type, data + l.Offset);
            }
            if (alignment != 1) gl::PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
            texture->TextureName = glName;
            texture->CreationSize =
                core::dimension2d<s32>(static_cast<s32>(parsed.Width), static_cast<s32>(parsed.Height));
            texture->InternalFormat = parsed.Format.InternalFormat;
            texture->PixelFormat = parsed.Format.Format;
            texture->PixelType = parsed.Format.Type;
            // Files without stored mip levels turn mipmapping off, so the min filter below stays
            // plain linear.
            if (parsed.MipMapCount == 0)
                texture->setFlags(texture->getFlags() & ~static_cast<u32>(ITexture::ESF_WANTS_MIPMAPS));
        }
        // The unit now holds this texture's name behind the record; restore the recorded one.
        ITexture* bound = BoundTextures[last];
        // When nothing is recorded on the unit, 0 is bound.
        gl::BindTexture(GL_TEXTURE_2D, bound ? static_cast<CGLTexture*>(bound)->TextureName : 0);
    }
    else
    {
        texture->PixelType = GL_UNSIGNED_BYTE;
        texture->PixelFormat = 0;
        texture->setFlags(texture->getFlags() & ~static_cast<u32>(ITexture::ESF_WANTS_MIPMAPS));
    }
    delete[] bytes;

    // Only a loaded texture moves from the nearest filters set above to linear, and to mipmap
    // filtering when levels are wanted.
    if (texture->TextureName)
    {
        texture->setMagFilter(1);
        texture->setMinFilter((texture->getFlags() & ITexture::ESF_WANTS_MIPMAPS) ? 3 : 1);
    }
    return texture;
}
} // namespace video
} // namespace ostrel
