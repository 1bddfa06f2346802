#pragma once
// The overlay's compact sprite description (".bsprite"): modules (rectangles of one image), frames (lists of
// placed modules) and animations. This is the overlay's own layout, not the game kit's sprite files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane
{
struct OrvaneFModule
{
    uint8_t moduleLow;
    int16_t x;
    int16_t y;
    uint8_t flags; // bits 0-3 transform flags, bits 6-7 module index bits 8-9
    int Module() const { return moduleLow | ((flags & 0xC0) << 2); }
};

struct OrvaneAFrame
{
    uint8_t frame;
    uint8_t time;
    int16_t x;
    int16_t y;
    uint8_t flags;
};

class CGLImage;
class COrvaneGraphics;

// The host's cache of sheet images by file name ("font.gtx"): up to 20 entries. It does not keep an image
// alive; the sheets that draw with it do, so a sheet deleted before another that shares its image leaves
// nothing dangling.
class COrvaneImageCache
{
public:
    static const int kMaxEntries = 20;
    std::shared_ptr<CGLImage> Find(const std::string& name) const;
    // False when the cache is full (the image is then simply not shared).
    bool Add(const std::string& name, const std::shared_ptr<CGLImage>& image);
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::pair<std::string, std::weak_ptr<CGLImage>>> m_entries;
};

// The host's image cache; null while no host runs (sheets then load their own images).
COrvaneImageCache* GetImageCache();
void SetImageCache(COrvaneImageCache* cache);

class COrvaneASprite
{
public:
    COrvaneASprite() {}
    // Loads name + ".bsprite" and the image (imageName or name) + ".gtx", each from the open packs first and
    // the resource folder second. The int has no effect.
    COrvaneASprite(const char* name, const char* imageName, int, bool flipRows);
    bool LoadSprite(const char* name);
    // Shares the cached image of that name, or reads it and offers it to the cache. The int has no effect.
    void LoadImage(const char* name, int, bool flipRows);
    // The image to draw with; null before LoadImage.
    CGLImage* GetImage() const { return m_image.get(); }
    // Draws with this image from now on (a sheet described in memory, or one drawing from a shared image).
    void SetImage(std::shared_ptr<CGLImage> image) { m_image = std::move(image); }

    enum : unsigned
    {
        kFlagModuleXY = 1u << 5,
        kFlagModuleWH = 1u << 4,
        kFlagSixByteFModules = 1u << 10,
        kFlagNoFrameRects = 1u << 12,
        kFlagFrameExtra = 1u << 13,
    };
    static const int kCurrentVersion = 991;

    // Parses a description from data + offset (length bytes in all). A description that is truncated or
    // names a module, frame module, frame or animation frame it does not hold leaves the sheet empty.
    bool Load(const unsigned char* data, int length, int offset);
    bool IsEmpty() const { return m_modX.empty() && m_frameCount.empty() && m_animCount.empty(); }

    int GetModuleCount() const { return static_cast<int>(m_modX.size()); }
    int GetFrameCount() const { return static_cast<int>(m_frameCount.size()); }
    int GetAnimCount() const { return static_cast<int>(m_animCount.size()); }
    int GetModuleX(int module) const { return Valid(module, m_modX) ? m_modX[module] : 0; }
    int GetModuleY(int module) const { return Valid(module, m_modY) ? m_modY[module] : 0; }
    int GetModuleWidth(int module) const { return Valid(module, m_modW) ? m_modW[module] : 0; }
    // The low 8 bits of the height, as the drawing code has always read it.
    int GetModuleHeight(int module) const { return Valid(module, m_modH) ? m_modH[module] & 0xFF : 0; }
    int GetFrameWidth(int frame) const
    {
        return Valid(frame, m_frameRect) ? m_frameRect[frame][2] & 0xFF : 0;
    }
    int GetFrameHeight(int frame) const
    {
        return Valid(frame, m_frameRect) ? m_frameRect[frame][3] & 0xFF : 0;
    }
    int GetFrameModuleCount(int frame) const { return Valid(frame, m_frameCount) ? m_frameCount[frame] : 0; }
    // The frame module i of frame, or null.
    const OrvaneFModule* GetFrameModule(int frame, int i) const;
    // Of the module named by the record's low index byte.
    int GetFrameModuleWidth(int frame, int i) const;
    int GetFrameModuleHeight(int frame, int i) const;
    // Painting, with sprite flags 1 mirror horizontally, 2 mirror vertically, 4 quarter turn; clipped by
    // the graphics. A module of zero width or height paints nothing.
    void PaintModule(COrvaneGraphics* g, int module, int x, int y, int flags) const;
    // Frame module i of frame at (x, y): mirrors move its offset to the other side of the frame's origin.
    void PaintFModule(COrvaneGraphics* g, int frame, int i, int x, int y, int flags) const;
    void PaintFrame(COrvaneGraphics* g, int frame, int x, int y, int flags) const;
    // The transform of the graphics that a sprite flag set draws with.
    static int FlagsToTransform(int flags);

    int GetAFrameCount(int anim) const { return Valid(anim, m_animCount) ? m_animCount[anim] : 0; }
    const OrvaneAFrame* GetAFrame(int anim, int i) const;

private:
    template <class T> static bool Valid(int i, const std::vector<T>& v)
    {
        return i >= 0 && static_cast<size_t>(i) < v.size();
    }
    void Clear();

    std::vector<uint16_t> m_modX;
    std::vector<int16_t> m_modY;
    std::vector<uint16_t> m_modW;
    std::vector<int16_t> m_modH;
    std::vector<OrvaneFModule> m_fmodules;
    std::vector<uint8_t> m_frameCount;
    std::vector<int16_t> m_frameFirst;
    std::vector<std::vector<int16_t>> m_frameRect;
    std::vector<uint8_t> m_frameExtra;
    std::vector<OrvaneAFrame> m_aframes;
    std::vector<uint8_t> m_animCount;
    std::vector<int16_t> m_animFirst;
    std::shared_ptr<CGLImage> m_image;
};
} // namespace orvane
