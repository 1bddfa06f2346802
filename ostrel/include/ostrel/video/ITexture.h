#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/io/SAttributeVideoLinks.h"
#include "ostrel/video/EColorFormat.h"

namespace ostrel
{
namespace video
{
// Gives attribute sets their access to textures and drivers; done before the first texture exists.
void installTextureAttributeLinks();

// A texture: a name and the sampler state the driver applies when it binds it; held through
// intrusive pointers only. The driver family that made it supplies the pixels and GL objects.
class ITexture : public IReferenceCounted
{
public:
    // Dirty bits of the sampler state (low byte of the flags) and the two texture flags.
    enum E_STATE_FLAG
    {
        ESF_MIN_FILTER = 0x01,
        ESF_MAG_FILTER = 0x02,
        ESF_WRAP_S = 0x04,
        ESF_WRAP_T = 0x08,
        ESF_ANISOTROPY = 0x10,
        ESF_LOD_BIAS = 0x20,
        ESF_MAX_MIP_LEVEL = 0x40,
        ESF_DIRTY_MASK = 0xFF,
        ESF_WANTS_MIPMAPS = 0x100,
        ESF_BOTTOM_UP = 0x200
    };

    explicit ITexture(const char* name)
        : IReferenceCounted(0), Name(name ? name : ""), MinFilter(1), MagFilter(1), WrapS(0), WrapT(0),
          MaxAnisotropy(1.f), LODBias(0.f), MaxMipLevel(0.f), Flags(0xFF)
    {
        installTextureAttributeLinks();
    }

    virtual void ClearImage() {}
    virtual void* lock(bool readOnly = false) = 0;
    virtual void unlock() = 0;
    virtual const core::dimension2d<s32>& getOriginalSize() const = 0;
    virtual const core::dimension2d<s32>& getSize() const = 0;
    virtual u32 getDriverType() const = 0;
    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    virtual u32 getPitch() const = 0;
    virtual void regenerateMipMapLevels() = 0;
    virtual void copyPixelsFromColorBuffer(const core::rect<s32>& /*area*/) {}
    virtual void releaseDriverSpecificResources() = 0;

    const core::stringc& getName() const { return Name; }

    u8 getMinFilter() const { return MinFilter; }
    void setMinFilter(u8 v) { setState(MinFilter, v, ESF_MIN_FILTER); }
    u8 getMagFilter() const { return MagFilter; }
    void setMagFilter(u8 v) { setState(MagFilter, v, ESF_MAG_FILTER); }
    u8 getWrapS() const { return WrapS; }
    void setWrapS(u8 v) { setState(WrapS, v, ESF_WRAP_S); }
    u8 getWrapT() const { return WrapT; }
    void setWrapT(u8 v) { setState(WrapT, v, ESF_WRAP_T); }
    f32 getMaxAnisotropy() const { return MaxAnisotropy; }
    void setMaxAnisotropy(f32 v) { setState(MaxAnisotropy, v, ESF_ANISOTROPY); }
    f32 getLODBias() const { return LODBias; }
    void setLODBias(f32 v) { setState(LODBias, v, ESF_LOD_BIAS); }
    f32 getMaxMipLevel() const { return MaxMipLevel; }
    void setMaxMipLevel(f32 v) { setState(MaxMipLevel, v, ESF_MAX_MIP_LEVEL); }

    u32 getFlags() const { return Flags; }
    void setFlags(u32 flags) { Flags = flags; }

protected:
    template <class T> void setState(T& field, T value, u32 bit)
    {
        field = value;
        Flags |= bit;
    }

    core::stringc Name;
    u8 MinFilter;
    u8 MagFilter;
    u8 WrapS;
    u8 WrapT;
    f32 MaxAnisotropy;
    f32 LODBias;
    f32 MaxMipLevel;
    u32 Flags;
};
} // namespace video
} // namespace ostrel
