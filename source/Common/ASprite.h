#pragma once
// One sprite sheet (".bsprite"): texture rectangles (modules), pictures made of modules (frames) and
// timed sequences of frames (animations), read in place from the whole file held in memory, and
// painted module by module through one shared material.
#include "RenderFX.h"
#include "ostrel/IReferenceCounted.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace ostrel
{
namespace video
{
class CMaterial;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace ostrel

typedef boost::intrusive_ptr<ostrel::video::ITexture> TexturePtr;

class ASprite : public virtual ostrel::IReferenceCounted
{
public:
    // Sizes of the file's header and records, in bytes.
    enum
    {
        HEADER_SIZE = 56,
        MODULE_SIZE = 10,
        FRAME_SIZE = 30,
        FMODULE_SIZE = 8,
        ANIM_SIZE = 12,
        AFRAME_SIZE = 9,
        // Sheets are a few kilobytes; anything beyond this is not a sheet of ours.
        MAX_FILE_SIZE = 16 * 1024 * 1024
    };

    // The fields of a frame record that anything reads.
    struct SFrame
    {
        int moduleCount;
        int left, top, right, bottom;
        int firstModule;
    };
    struct SRect
    {
        int left, top, right, bottom;
    };

    ASprite();
    ~ASprite() override;

    // Reads the whole sheet through the registry's file system. A missing or malformed file is logged
    // and leaves the sheet empty: its queries answer 0 and its paints draw nothing.
    void Load(const char* fileName);
    // The same from bytes already in memory; false (logged) when they are not a sheet whose tables and
    // the records its animations reach fit inside them.
    bool LoadFromMemory(const unsigned char* data, size_t size, const char* fileName);
    bool IsLoaded() const { return !m_data.empty(); }

    int GetNumberOfAnims() const;
    int GetNumberOfAFrames(int anim) const;
    int GetAFrameTime(int anim, int aframe) const;
    int GetFrameFromAFrame(int anim, int aframe) const;
    int GetAnimDuration(int anim) const;
    SFrame GetFrame(int frame) const;
    SRect GetFrameBoundingRect(int frame) const;
    int GetModuleWidth(int module) const;
    int GetModuleHeight(int module) const;

    void SetTexture(const char* fileName);
    const TexturePtr& GetTexture() const { return m_texture; }
    const std::string& GetName() const { return m_name; }

    void PaintModule(int module, float x, float y, int flags, const TexturePtr& texture, void* user1,
                     void* user2, const RenderFX* fx, ostrel::video::SColor colour) const;
    void PaintFrame(int frame, float x, float y, int flags, const TexturePtr& texture, void* user1,
                    void* user2, const RenderFX* fx, ostrel::video::SColor colour) const;
    void PaintAFrame(int anim, int aframe, float x, float y, int flags, const TexturePtr& texture,
                     void* user1, void* user2, const RenderFX* fx) const;

    // Frame rectangles hold any signed 32-bit values: their sizes and moved edges are worked out in 64 bits
    // (or in double once scaled) and brought back into the int range here.
    static int ClampToInt(long long value)
    {
        return value < -2147483647LL - 1 ? -2147483647 - 1
               : value > 2147483647LL    ? 2147483647
                                         : static_cast<int>(value);
    }
    static int ClampToInt(double value)
    {
        return !(value > -2147483648.0) ? (value != value ? 0 : -2147483647 - 1)
               : value >= 2147483647.0  ? 2147483647
                                        : static_cast<int>(value);
    }

    // Empties the shared material's texture so that it never keeps a released texture alive; 0 when
    // there is no shared material.
    static int clearCurTexture();
    // The material every sprite draws with, built for the registry's driver on first need.
    static const boost::intrusive_ptr<ostrel::video::CMaterial>& GetSharedMaterial();
    // Drops `texture` and lets the texture manager forget it unless somebody else still holds it. Our own
    // reference goes first: the manager removes only a texture that nobody but itself holds.
    static void ReleaseTexture(TexturePtr& texture);
    // Lets go of the shared material; the owner of the driver calls it before the driver goes away.
    static void ReleaseSharedMaterial();

private:
    // Header words: the number of animations and the byte offsets of the tables.
    enum
    {
        WORD_ANIM_COUNT = 5,
        WORD_MODULES = 8,
        WORD_FRAMES = 10,
        WORD_FMODULES = 11,
        WORD_ANIMS = 12,
        WORD_AFRAMES = 13
    };
    struct SModule
    {
        int x, y, w, h;
    };

    // Address of record `index` of the table whose offset is header word `offsetWord`; null when the
    // record does not lie wholly inside the file.
    const unsigned char* record(int offsetWord, int size, long long index) const;
    const unsigned char* aframeRecord(int anim, int aframe) const;
    // How many whole records of `size` bytes the table at header word `offsetWord` has room for.
    long long recordCapacity(int offsetWord, int size) const;
    bool module(int index, SModule& out) const;
    unsigned int word(int index) const;
    // Every table offset inside the file, and every record that an animation reaches too.
    bool validate(std::string& why) const;
    void paintRectangle(const SModule& m, float x, float y, int flags, const TexturePtr& texture,
                        const RenderFX& fx, ostrel::video::SColor colour) const;
    void paintQuad(const SModule& m, float x, float y, int flags, const TexturePtr& texture,
                   const RenderFX& fx) const;
    void paintFrameModules(int frame, float x, float y, int flags, int extraFlags, const TexturePtr& texture,
                           void* user1, void* user2, const RenderFX* fx, ostrel::video::SColor colour) const;
    // Logs an index that the sheet does not hold, once per sheet.
    void reportBadIndex(const char* what, int index) const;

    std::vector<unsigned char> m_data;
    size_t m_fileSize;
    std::string m_name;
    TexturePtr m_texture;
    mutable bool m_badIndexReported;
};
