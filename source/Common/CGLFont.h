#pragma once
// Glyph fonts of the Japanese, Chinese and Korean texts: a texture holding a grid of equal cells, the
// offset and width of each glyph inside its cell (".bin") and the sorted character codes the font covers
// (".map"), whose position is the glyph's index.
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <memory>

namespace ostrel
{
namespace video
{
class CMaterial;
class ITexture;
} // namespace video
} // namespace ostrel

class CGLFont
{
public:
    enum
    {
        // Largest ".bin" or ".map" we accept; the real ones hold a few thousand glyphs.
        MAX_FILE_SIZE = 1024 * 1024
    };

    CGLFont(int originX, int originY);
    // Virtual: the registry deletes its CCustomFont objects through this class.
    virtual ~CGLFont();
    CGLFont(const CGLFont&) = delete;
    CGLFont& operator=(const CGLFont&) = delete;

    virtual void Init() = 0;
    virtual void Free() = 0;
    // Loads name + ".tga", ".bin" and ".map". A missing or malformed file is logged and leaves the font
    // empty: no glyphs, width 0.
    virtual void LoadFont(const char* name);
    virtual int GetCharWidth(unsigned short c);
    virtual int GetCharIndex(unsigned short c);
    virtual void LoadTextMap(const char* path);

    // The same two readers over bytes in memory; false (logged) when refused.
    bool LoadMetrics(const unsigned char* data, size_t size);
    bool LoadTextMap(const unsigned char* data, size_t size);

    int GetFontHeight() const { return m_nGlyphHeight; }
    int GetGlyphCount() const { return m_nGlyphCount; }
    int GetMapCount() const { return m_nMapCount; }
    void DrawChar(unsigned short c, int x, int y, ostrel::video::SColor colour);
    void DrawRegion(const boost::intrusive_ptr<ostrel::video::ITexture>& texture, int sx, int sy, int w,
                    int h, int x, int y, ostrel::video::SColor colour);

    // The material every glyph draws with; made for the registry's driver on first need.
    static const boost::intrusive_ptr<ostrel::video::CMaterial>& GetSharedMaterial();
    static void ReleaseSharedMaterial();

    boost::intrusive_ptr<ostrel::video::ITexture> m_texture;
    std::unique_ptr<signed char[]> m_pMetrics;
    short m_nCellWidth;
    short m_nCellHeight;
    short m_nGlyphHeight;
    unsigned short m_nGlyphCount;
    int m_nMapCount;
    std::unique_ptr<unsigned short[]> m_pCodes;
    int m_nHiddenChar;
    bool m_bOutline;
    int m_nOriginX;
    int m_nOriginY;
    int m_nOffsetY;

protected:
    void clearGlyphs();
};

// The kind of glyph font the registry makes: "~" can be hidden (zero width) once Init has run.
class CCustomFont : public CGLFont
{
public:
    CCustomFont(int originX, int originY) : CGLFont(originX, originY) {}
    void Init() override { m_nHiddenChar = 126; }
    void Free() override;
    int GetCharWidth(unsigned short c) override;
};
