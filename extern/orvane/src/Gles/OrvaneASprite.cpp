/*
 * Parses and draws compact sprite sheets and shares their images. Load reads a little-endian
 * description through Reader, whose failures are sticky, and checks every run and index before
 * committing. The drawing methods then need only their own range checks. LoadImage takes the image
 * from the process-wide cache under its file name, or reads it and offers it there; the cache
 * holds only weak references. Painting goes from frames, to their frame modules, to module
 * rectangles of the image.
 */
#include "Gles/OrvaneASprite.h"

#include "Gles/OrvaneGraphics.h"
#include "Gles/GLImage.h"
#include "System/OrvaneStream.h"

#include <utility>

namespace orvane
{
namespace
{
// Little-endian reads that fail, rather than run past the end, once the data is used up.
class Reader
{
public:
    Reader(const unsigned char* data, int length, int offset) : m_data(data), m_length(length), m_pos(offset)
    {
        // An offset past the data fails the reader at once, so every later read returns 0.
        m_ok = data && offset >= 0 && offset <= length;
    }
    bool ok() const { return m_ok; }
    // n is 64 bits, so callers can pass count times record size without it wrapping.
    bool has(int64_t n) const { return m_ok && n >= 0 && n <= m_length - m_pos; }
    int u8()
    {
        if (!has(1)) return Fail();
        return m_data[m_pos++];
    }
    int s8() { return static_cast<signed char>(u8()); }
    int u16()
    {
        if (!has(2)) return Fail();
        const int v = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    int s16() { return static_cast<int16_t>(u16()); }
    unsigned u32()
    {
        const unsigned lo = u16();
        return lo | (static_cast<unsigned>(u16()) << 16);
    }
    // Returns -1 at the end or after a failure, which no byte value matches.
    int peek() const { return has(1) ? m_data[m_pos] : -1; }
    void skip(int64_t n)
    {
        if (!has(n))
            Fail();
        else
            m_pos += static_cast<int>(n);
    }

private:
    int Fail()
    {
        m_ok = false;
        return 0;
    }
    const unsigned char* m_data;
    int m_length;
    int m_pos;
    bool m_ok;
};

// A run [first, first + count) inside total; an empty run may name anything.
bool RunFits(int first, int count, size_t total)
{
    // For first 3 and count 2, a total of 5 fits and 4 does not. A negative first fails unless the
    // run is empty.
    return count == 0 || (first >= 0 && static_cast<size_t>(first) + count <= total);
}
} // namespace

namespace
{
COrvaneImageCache* s_cache = nullptr;
}

COrvaneImageCache* GetImageCache()
{
    return s_cache;
}
void SetImageCache(COrvaneImageCache* cache)
{
    s_cache = cache;
}

std::shared_ptr<CGLImage> COrvaneImageCache::Find(const std::string& name) const
{
    for (const auto& e : m_entries)
        if (e.first == name) return e.second.lock();
    return nullptr;
}

bool COrvaneImageCache::Add(const std::string& name, const std::shared_ptr<CGLImage>& image)
{
    for (auto& e : m_entries)
        if (e.first == name)
        {
            e.second = image;
            return true;
        }
    if (GetCount() >= kMaxEntries) return false;
    m_entries.emplace_back(name, image);
    return true;
}

COrvaneASprite::COrvaneASprite(const char* name, const char* imageName, int, bool flipRows)
{
    LoadSprite(name);
    // The image is loaded even when the description fails, and LoadSprite's result is not kept.
    LoadImage(imageName ? imageName : name, 0, flipRows);
}

bool COrvaneASprite::LoadSprite(const char* name)
{
    COrvaneMemoryStream stream((std::string(name) + ".bsprite").c_str());
    return Load(stream.GetBuffer(), stream.GetLength(), 0);
}

void COrvaneASprite::LoadImage(const char* name, int, bool flipRows)
{
    const std::string file = std::string(name) + ".gtx";
    COrvaneImageCache* cache = GetImageCache();
    if (cache)
        if (std::shared_ptr<CGLImage> shared = cache->Find(file))
        {
            m_image = shared;
            return;
        }
    COrvaneMemoryStream stream(file.c_str());
    // A picture that fails to read still gives a non-null pointer, to a null image.
    m_image = std::make_shared<CGLImage>(stream, flipRows);
    // A picture that did not read is not shared, so a later sheet tries again.
    if (cache && !m_image->IsNull()) cache->Add(file, m_image);
}

void COrvaneASprite::Clear()
{
    // The description goes; the image stays with the sheet.
    std::shared_ptr<CGLImage> image = std::move(m_image);
    *this = COrvaneASprite();
    m_image = std::move(image);
}

bool COrvaneASprite::Load(const unsigned char* data, int length, int offset)
{
    // Clearing first means any failure below leaves an empty sheet. The parse builds a separate
    // sheet s, which replaces this one only at the end.
    Clear();
    Reader r(data, length, offset);
    const int version = r.u16();
    const unsigned flags = r.u32();
    const int modules = r.u16();
    if (!r.ok()) return false;
    COrvaneASprite s;
    // Every record takes at least a byte or is empty: a count beyond the bytes left is refused up front, so a
    // short file cannot make the sheet reserve much.
    for (int i = 0; i < modules && r.ok(); ++i)
    {
        // In any version other than kCurrentVersion, a zero byte in front of a module record is
        // passed over.
        if (version != kCurrentVersion && r.peek() == 0) r.skip(1);
        int x = 0, y = 0, w = 0, h = 0;
        if (flags & kFlagModuleXY)
        {
            x = r.u16();
            y = r.s16();
        }
        if (flags & kFlagModuleWH)
        {
            w = r.u16();
            h = r.s16();
        }
        // Absent fields stay 0. After a failed read the remaining records hold zeros too, and the
        // final ok test discards them.
        s.m_modX.push_back(static_cast<uint16_t>(x));
        s.m_modY.push_back(static_cast<int16_t>(y));
        s.m_modW.push_back(static_cast<uint16_t>(w));
        s.m_modH.push_back(static_cast<int16_t>(h));
    }
    const int fmodules = r.u16();
    if (flags & kFlagSixByteFModules)
    {
        if (!r.has(6 * static_cast<int64_t>(fmodules))) return false;
        s.m_fmodules.resize(fmodules);
        for (OrvaneFModule& fm : s.m_fmodules)
        {
            fm.moduleLow = static_cast<uint8_t>(r.u8());
            fm.x = static_cast<int16_t>(r.s16());
            fm.y = static_cast<int16_t>(r.s16());
            fm.flags = static_cast<uint8_t>(r.u8());
            // Module() adds flags bits 6-7 as index bits 8-9: low byte 5 with flags 0x40 names
            // module 261, which must exist.
            if (fm.Module() >= modules) return false;
        }
    }
    else
    {
        // The drawing code knows only six-byte records; four-byte ones are passed over and their frames
        // must then be empty.
        r.skip(4 * static_cast<int64_t>(fmodules));
    }
    const int frames = r.u16();
    if (!r.has(4 * static_cast<int64_t>(frames))) return false;
    for (int i = 0; i < frames; ++i)
    {
        const int count = r.u8();
        r.skip(1);
        const int first = r.s16();
        // Frame records are four bytes: a count, a skipped byte and the first frame module. When
        // four-byte frame modules were skipped none exist, so only empty frames pass.
        if (!RunFits(first, count, s.m_fmodules.size())) return false;
        s.m_frameCount.push_back(static_cast<uint8_t>(count));
        s.m_frameFirst.push_back(static_cast<int16_t>(first));
    }
    s.m_frameRect.assign(frames, std::vector<int16_t>(4, 0));
    if (!(flags & kFlagNoFrameRects))
        for (auto& rect : s.m_frameRect)
            for (int16_t& v : rect)
                v = static_cast<int16_t>(version == kCurrentVersion ? r.s8() : r.s16());
    if (flags & kFlagFrameExtra)
    {
        if (!r.has(4 * static_cast<int64_t>(frames))) return false;
        for (int i = 0; i < 4 * frames; ++i)
            s.m_frameExtra.push_back(static_cast<uint8_t>(r.u8()));
    }
    const int aframes = r.u16();
    if (!r.has(7 * static_cast<int64_t>(aframes))) return false;
    s.m_aframes.resize(aframes);
    for (OrvaneAFrame& af : s.m_aframes)
    {
        af.frame = static_cast<uint8_t>(r.u8());
        af.time = static_cast<uint8_t>(r.u8());
        af.x = static_cast<int16_t>(r.s16());
        af.y = static_cast<int16_t>(r.s16());
        af.flags = static_cast<uint8_t>(r.u8());
        if (af.frame >= frames) return false;
    }
    const int anims = r.u16();
    if (!r.has(4 * static_cast<int64_t>(anims))) return false;
    for (int i = 0; i < anims; ++i)
    {
        const int count = r.u8();
        r.skip(1);
        const int first = r.s16();
        if (!RunFits(first, count, s.m_aframes.size())) return false;
        s.m_animCount.push_back(static_cast<uint8_t>(count));
        s.m_animFirst.push_back(static_cast<int16_t>(first));
    }
    // Catches reads that ran out without a size test of their own: module records, skipped frame
    // modules and frame rectangles.
    if (!r.ok()) return false;
    // The image moves into s first, because the whole-object assignment would replace it.
    s.m_image = std::move(m_image);
    *this = std::move(s);
    return true;
}

const OrvaneFModule* COrvaneASprite::GetFrameModule(int frame, int i) const
{
    if (!Valid(frame, m_frameCount) || i < 0 || i >= m_frameCount[frame]) return nullptr;
    // Load's RunFits check keeps first + i inside m_fmodules.
    return &m_fmodules[m_frameFirst[frame] + i];
}

int COrvaneASprite::GetFrameModuleWidth(int frame, int i) const
{
    const OrvaneFModule* fm = GetFrameModule(frame, i);
    return fm ? GetModuleWidth(fm->moduleLow) : 0;
}

int COrvaneASprite::GetFrameModuleHeight(int frame, int i) const
{
    const OrvaneFModule* fm = GetFrameModule(frame, i);
    return fm ? GetModuleHeight(fm->moduleLow) : 0;
}

const OrvaneAFrame* COrvaneASprite::GetAFrame(int anim, int i) const
{
    if (!Valid(anim, m_animCount) || i < 0 || i >= m_animCount[anim]) return nullptr;
    return &m_aframes[m_animFirst[anim] + i];
}

int COrvaneASprite::FlagsToTransform(int flags)
{
    static const int table[8] = {0, 2, 1, 3, 5, 7, 4, 6};
    // Only the low three bits count: flags 1 gives 2, flags 2 gives 1, and flags 3 gives 3.
    return table[flags & 7];
}

void COrvaneASprite::PaintModule(COrvaneGraphics* g, int module, int x, int y, int flags) const
{
    if (!g || !m_image) return;
    const int w = GetModuleWidth(module);
    const int h = GetModuleHeight(module);
    if (w == 0 || h == 0) return;
    g->DrawRegion(m_image.get(), GetModuleX(module), GetModuleY(module), w, h, FlagsToTransform(flags), x, y,
                  0);
}

void COrvaneASprite::PaintFModule(COrvaneGraphics* g, int frame, int i, int x, int y, int flags) const
{
    const OrvaneFModule* fm = GetFrameModule(frame, i);
    if (!fm) return;
    const int module = fm->Module();
    // When mirrored, the offset and the module's width move to the other side of x. With x 100,
    // offset 10 and width 20, the module covers 70-90 instead of 110-130.
    x = (flags & 1) ? x - fm->x - GetModuleWidth(module) : x + fm->x;
    y = (flags & 2) ? y - fm->y - GetModuleHeight(module) : y + fm->y;
    // The record's transform bits are XORed in, so a mirrored record inside a mirrored frame draws
    // unmirrored.
    PaintModule(g, module, x, y, flags ^ (fm->flags & 0x0F));
}

void COrvaneASprite::PaintFrame(COrvaneGraphics* g, int frame, int x, int y, int flags) const
{
    const int count = GetFrameModuleCount(frame);
    for (int i = 0; i < count; ++i)
        PaintFModule(g, frame, i, x, y, flags);
}
} // namespace orvane
