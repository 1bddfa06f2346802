/*
 * Draws characters from a glyph atlas texture. LoadFont reads three files named from one base: a
 * .tga texture, .bin metrics with a glyph count, the cell size and an x offset and width per
 * glyph, and a .map with the character code of each glyph. A character becomes a glyph index by
 * binary search of the map, which needs the codes in ascending order. The index then picks a cell
 * of the atlas grid, and DrawRegion draws that cell as a textured rectangle with a material all
 * instances share through static state. The metrics must be loaded before the map, since a map
 * listing more codes than there are glyphs is refused.
 */
#include "CGLFont.h"
#include "Graphics.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <string>
#include <vector>

using namespace ostrel;

namespace
{
boost::intrusive_ptr<video::CMaterial> s_pMaterial;
// 0xffff marks that no texture parameter id has been looked up.
u16 s_textureParameter = 0xffff;

// The outline: red, green, blue, alpha 100, 100, 100, 200 on every corner.
const video::SColor sGreyColor(200, 100, 100, 100);
const video::SColor sGreyGlow[4] = {sGreyColor, sGreyColor, sGreyColor, sGreyColor};

// The whole file through the registry's file system; false when it is missing, unreadable or too large.
bool readFile(const std::string& name, std::vector<unsigned char>& out)
{
    Root* root = Root::msSingleton;
    if (!root || !root->m_pDevice || !root->m_pDevice->getFileSystem()) return false;
    io::IReadFile* file = root->m_pDevice->getFileSystem()->createAndOpenFile(name.c_str());
    if (!file) return false;
    const s32 size = file->getSize();
    // Sizes above MAX_FILE_SIZE are refused before any memory is reserved, and a short read fails
    // the whole file.
    bool ok = size >= 0 && size <= CGLFont::MAX_FILE_SIZE;
    if (ok)
    {
        out.resize(static_cast<size_t>(size));
        ok = size == 0 || file->read(out.data(), static_cast<u32>(size)) == size;
    }
    file->drop();
    return ok;
}
} // namespace

CGLFont::CGLFont(int originX, int originY)
    : m_nCellWidth(0), m_nCellHeight(0), m_nGlyphHeight(0), m_nGlyphCount(0), m_nMapCount(0),
      m_nHiddenChar(-1), m_bOutline(false), m_nOriginX(originX), m_nOriginY(originY), m_nOffsetY(0)
{
    // Creating a font also creates the shared material if a video driver exists by then.
    GetSharedMaterial();
}

CGLFont::~CGLFont()
{
    clearGlyphs();
    if (m_texture)
    {
        // Unbinds the texture so the shared material no longer holds it after this font is gone.
        if (s_pMaterial && s_textureParameter != 0xffff)
            s_pMaterial->setParameter(s_textureParameter, 0, boost::intrusive_ptr<video::ITexture>());
        // The name is copied before the texture is released, then used to remove the texture from
        // the manager.
        const std::string name = m_texture->getName().c_str();
        m_texture.reset();
        Root* root = Root::msSingleton;
        if (root && root->m_pTextureManager)
            root->m_pTextureManager->remove(root->m_pTextureManager->getId(name.c_str()), false);
    }
}

const boost::intrusive_ptr<video::CMaterial>& CGLFont::GetSharedMaterial()
{
    Root* root = Root::msSingleton;
    // Created once, on the first call that finds a video driver. Until then every caller gets null
    // and DrawRegion draws nothing.
    if (!s_pMaterial && root && root->m_pVideoDriver)
    {
        s_pMaterial = root->m_pVideoDriver->getMaterialRendererManager().createMaterialInstance(
            video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING);
        s_textureParameter =
            s_pMaterial ? s_pMaterial->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0) : 0xffff;
    }
    return s_pMaterial;
}

void CGLFont::ReleaseSharedMaterial()
{
    // The next GetSharedMaterial makes a new material.
    s_pMaterial.reset();
    s_textureParameter = 0xffff;
}

void CGLFont::clearGlyphs()
{
    m_pMetrics.reset();
    m_pCodes.reset();
    m_nCellWidth = m_nCellHeight = m_nGlyphHeight = 0;
    m_nGlyphCount = 0;
    m_nMapCount = 0;
}

void CGLFont::LoadFont(const char* name)
{
    const std::string base = name ? name : "";
    Root* root = Root::msSingleton;
    if (root && root->m_pTextureManager)
        m_texture = root->m_pTextureManager->getTexture((base + ".tga").c_str());
    // A missing texture is only logged. Metrics and map still load, so widths work while DrawChar
    // paints nothing.
    if (m_texture)
    {
        m_texture->ClearImage();
        m_texture->setMagFilter(0);
    }
    else
        os::Printer::log("Glyph font texture missing", (base + ".tga").c_str(), ELL_ERROR);

    std::vector<unsigned char> bytes;
    if (!readFile(base + ".bin", bytes))
    {
        os::Printer::log("Glyph font metrics missing", (base + ".bin").c_str(), ELL_ERROR);
        clearGlyphs();
        return;
    }
    // The map is read only when the metrics were accepted. A missing or refused map sends every
    // character to glyph 0.
    if (!LoadMetrics(bytes.data(), bytes.size())) return;
    LoadTextMap((base + ".map").c_str());
}

bool CGLFont::LoadMetrics(const unsigned char* data, size_t size)
{
    clearGlyphs();
    if (!data || size < 4)
    {
        os::Printer::log("Glyph font metrics refused: shorter than their header", ELL_ERROR);
        return false;
    }
    // The header is a little-endian 16-bit glyph count, then one byte each for cell width and
    // height. After it come an x offset and a width per glyph, as signed bytes.
    const unsigned count = data[0] | (data[1] << 8);
    if (size < 4 + 2 * static_cast<size_t>(count))
    {
        os::Printer::log("Glyph font metrics refused: fewer glyphs than counted", ELL_ERROR);
        return false;
    }
    m_nCellWidth = data[2];
    m_nCellHeight = data[3];
    // Glyphs are as tall as their cells.
    m_nGlyphHeight = m_nCellHeight;
    m_nGlyphCount = static_cast<unsigned short>(count);
    m_pMetrics.reset(new signed char[2 * static_cast<size_t>(count) + 1]);
    for (size_t i = 0; i < 2 * static_cast<size_t>(count); ++i)
        m_pMetrics[i] = static_cast<signed char>(data[4 + i]);
    return true;
}

void CGLFont::LoadTextMap(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!readFile(path ? path : "", bytes))
    {
        os::Printer::log("Glyph font map missing", path ? path : "(null)", ELL_ERROR);
        m_pCodes.reset();
        m_nMapCount = 0;
        return;
    }
    LoadTextMap(bytes.data(), bytes.size());
}

bool CGLFont::LoadTextMap(const unsigned char* data, size_t size)
{
    m_pCodes.reset();
    m_nMapCount = 0;
    if (!data || size < 4)
    {
        os::Printer::log("Glyph font map refused: shorter than its count", ELL_ERROR);
        return false;
    }
    // A little-endian 32-bit count, then that many little-endian 16-bit codes. A count with the
    // top bit set reads as negative and is refused.
    const s32 count = static_cast<s32>(static_cast<u32>(data[0]) | (static_cast<u32>(data[1]) << 8) |
                                       (static_cast<u32>(data[2]) << 16) | (static_cast<u32>(data[3]) << 24));
    // Every code names a glyph of the metrics, so the map can never be longer than them.
    if (count < 0 || static_cast<size_t>(count) > (size - 4) / 2 || count > m_nGlyphCount)
    {
        os::Printer::log("Glyph font map refused: its count does not fit the file or the glyphs", ELL_ERROR);
        return false;
    }
    m_pCodes.reset(new unsigned short[static_cast<size_t>(count) + 1]);
    for (s32 i = 0; i < count; ++i)
        m_pCodes[i] = static_cast<unsigned short>(data[4 + 2 * i] | (data[5 + 2 * i] << 8));
    m_nMapCount = count;
    return true;
}

int CGLFont::GetCharIndex(unsigned short c)
{
    const int M = m_nMapCount;
    // A map of fewer than two codes gives glyph 0 for everything, as does a code not found. With
    // codes 10, 20, 30, 40, the code 30 is found at mid 2, while 25 narrows to lo 1 and limit 1
    // and gives 0.
    if (M - 1 <= 0 || !m_pCodes) return 0;
    int lo = 0, hi = M, limit = M - 1, mid = M / 2;
    for (;;)
    {
        const unsigned short code = m_pCodes[mid];
        if (code < c) lo = mid;
        if (code == c) return mid;
        if (code > c)
        {
            hi = mid;
            limit = mid - 1;
        }
        if (lo >= limit) return 0;
        mid = (hi + lo) / 2;
    }
}

int CGLFont::GetCharWidth(unsigned short c)
{
    // Space and bar are 20 wide and never drawn, whatever the metrics say.
    if (c == ' ' || c == '|') return 20;
    const int i = GetCharIndex(c);
    if (!m_pMetrics || i >= m_nGlyphCount) return 0;
    // The second signed byte of the glyph's pair is its width.
    return m_pMetrics[2 * i + 1];
}

void CGLFont::DrawChar(unsigned short c, int x, int y, video::SColor colour)
{
    if (c == ' ' || c == '|') return;
    if (!m_texture || !m_pMetrics || m_nCellWidth <= 0) return;
    // Cells per atlas row. A texture 513 wide with cells 16 wide gives 32, so glyph 40 sits in
    // column 8 of row 1, at x originX + 128 plus its offset and y originY plus one cell height.
    const int P = (m_texture->getSize().Width - 1) / m_nCellWidth;
    const int i = GetCharIndex(c);
    if (P <= 0 || i >= m_nGlyphCount) return;
    const int sx = m_nOriginX + (i % P) * m_nCellWidth + m_pMetrics[2 * i];
    const int sy = m_nOriginY + (i / P) * m_nCellHeight;
    // Only the glyph's own width is taken from its cell, and m_nOffsetY moves it down on screen.
    DrawRegion(m_texture, sx, sy, m_pMetrics[2 * i + 1], m_nGlyphHeight, x, y + m_nOffsetY, colour);
}

void CGLFont::DrawRegion(const boost::intrusive_ptr<video::ITexture>& texture, int sx, int sy, int w, int h,
                         int x, int y, video::SColor colour)
{
    Root* root = Root::msSingleton;
    video::IVideoDriver* driver = root ? root->m_pVideoDriver : nullptr;
    const boost::intrusive_ptr<video::CMaterial>& material = GetSharedMaterial();
    if (!driver || !material) return;
    // The texture is bound to the shared material for each region, so the last texture drawn stays
    // bound.
    material->setParameter(s_textureParameter, 0, texture);
    driver->setMaterial(material);
    const core::rect<s32> source(sx, sy, sx + w, sy + h);
    // Regions are clipped to the graphics clip rectangle, or to the full screen when there are no
    // graphics.
    const core::rect<s32> clip = root->m_pGraphics
                                     ? root->m_pGraphics->GetClip()
                                     : core::rect<s32>(0, 0, Graphics::SCREEN_WIDTH, Graphics::SCREEN_HEIGHT);
    // The outline is four grey copies, one pixel up, left, right and down, drawn beneath the
    // glyph.
    if (m_bOutline)
    {
        static const int offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        for (const int* o : offsets)
            driver->draw2DRectangle(core::rect<s32>(x + o[0], y + o[1], x + o[0] + w, y + o[1] + h), source,
                                    sGreyGlow, &clip);
    }
    const video::SColor colours[4] = {colour, colour, colour, colour};
    driver->draw2DRectangle(core::rect<s32>(x, y, x + w, y + h), source, colours, &clip);
}

void CCustomFont::Free()
{
    // With m_texture dropped here, the destructor no longer removes the texture from the texture
    // manager.
    clearGlyphs();
    m_texture.reset();
}

int CCustomFont::GetCharWidth(unsigned short c)
{
    // The hidden character measures zero; -1 hides none.
    if (m_nHiddenChar >= 0 && c == m_nHiddenChar) return 0;
    return CGLFont::GetCharWidth(c);
}
