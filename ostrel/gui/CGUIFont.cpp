/*
 * Builds a bitmap font from either one image whose marker pixels outline each glyph, or an XML
 * description that names textures and glyph rectangles, then measures and draws wide-character
 * text with it. Both loaders append rectangles and one-frame sprites to the shared sprite bank,
 * push one SFontArea per glyph into Areas, and map characters to Areas indices through
 * CharacterMap. WrongCharacter is the Areas index used for any unmapped character. setMaxHeight
 * runs after each load because MaxHeight is the line height that getDimension and centred drawing
 * use. The constructor grabs the driver and the environment's sprite bank, and the destructor
 * drops both.
 */
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/core/utf8.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>
#include <cwchar>

namespace ostrel
{
namespace gui
{
namespace
{
// Textures get their mip-maps by this driver option; glyphs are sampled one to one.
const u32 MipMapOption = 16;
const u8 NearestFilter = 0;
// A font description asks for texture slots by number; more than this is a broken file, not a font.
const s32 MaxFontTextures = 256;
// Glyph rectangles are texture pixels; no texture of this engine is larger.
const u32 MaxGlyphCoordinate = 16384;

// Converts a NUL-terminated wide string to UTF-8 through core::toUtf8 and gives an empty string
// for null. The byte count is passed on, so the result keeps its exact length.
core::stringc narrow(const wchar_t* text)
{
    if (!text) return core::stringc();
    const std::string bytes = core::toUtf8(text, std::wcslen(text));
    return core::stringc(bytes.c_str(), bytes.size());
}

// Four unsigned decimal numbers separated by commas or blanks; false for anything else.
bool parseGlyphRect(const wchar_t* text, core::rect<s32>& out)
{
    if (!text) return false;
    u32 values[4];
    for (u32& v : values)
    {
        // Commas, blanks and tabs may lead each number in any amount, so "0, 0,8 12" and
        // "0,0,8,12" parse alike.
        while (*text == L',' || *text == L' ' || *text == L'\t')
            ++text;
        if (*text < L'0' || *text > L'9') return false;
        u32 n = 0;
        while (*text >= L'0' && *text <= L'9')
        {
            n = n * 10 + static_cast<u32>(*text - L'0');
            // Checked after every digit, so a long run of digits is refused before n can overflow:
            // n is at most 16384 before a digit is added, so it is at most 163849 after.
            if (n > MaxGlyphCoordinate) return false;
            ++text;
        }
        v = n;
    }
    // Trailing separators are allowed, but a fifth number or any other character refuses the
    // rectangle. Three numbers fail earlier, because the NUL is not a digit.
    while (*text == L',' || *text == L' ' || *text == L'\t')
        ++text;
    if (*text) return false;
    out = core::rect<s32>(s32(values[0]), s32(values[1]), s32(values[2]), s32(values[3]));
    return true;
}
} // namespace

// With no environment the font has neither driver nor bank, and every load overload then returns
// false.
CGUIFont::CGUIFont(IGUIEnvironment* environment, const c8* filename)
    : Driver(nullptr), SpriteBank(nullptr), Environment(environment), WrongCharacter(0), MaxHeight(0),
      GlobalKerningWidth(0), GlobalKerningHeight(0)
{
    if (!Environment) return;
    Driver = Environment->getVideoDriver();
    if (Driver) Driver->grab();
    SpriteBank = Environment->addEmptySpriteBank(filename);
    if (SpriteBank) SpriteBank->grab();
}

CGUIFont::~CGUIFont()
{
    if (Driver) Driver->drop();
    if (SpriteBank) SpriteBank->drop();
}

// loadTexture takes over the created image, including a null one, and drops it on every path.
bool CGUIFont::load(const c8* filename)
{
    if (!Driver) return false;
    return loadTexture(Driver->getTextureManager().createImageFromFile(filename), filename);
}

// The file's name becomes the name of the uploaded texture in the texture manager.
bool CGUIFont::load(io::IReadFile* file)
{
    if (!Driver || !file) return false;
    const core::stringc name = file->getFileName();
    return loadTexture(Driver->getTextureManager().createImageFromFile(file), name.c_str());
}

// Reads elements in document order: each Texture element fills one slot of the bank, each c
// element adds one glyph, and all other nodes are skipped. Loading stops at the first bad element,
// and whatever earlier elements added stays in the bank, Areas and CharacterMap.
bool CGUIFont::load(io::IXMLReader* xml)
{
    if (!SpriteBank || !xml) return false;
    bool glyphs = false;
    while (xml->read())
    {
        if (xml->getNodeType() != io::EXN_ELEMENT) continue;
        const wchar_t* node = xml->getNodeName();
        if (std::wcscmp(node, L"Texture") == 0)
        {
            const core::stringc filename = narrow(xml->getAttributeValue(L"filename"));
            const s32 index = xml->getAttributeValueAsInt(L"index");
            const wchar_t* hasAlpha = xml->getAttributeValue(L"hasAlpha");
            if (index < 0 || index >= MaxFontTextures)
            {
                os::Printer::log("Font refused, bad texture index", filename.c_str(), ELL_ERROR);
                return false;
            }
            // Empty slots are appended up to the index so setTexture can address it. For example,
            // index 3 on an empty bank adds the four slots 0 to 3.
            while (SpriteBank->getTextureCount() < u32(index) + 1)
                SpriteBank->addTexture(nullptr);

            // The driver's current setting of the option is saved, switched off while the texture
            // is fetched, and restored afterwards.
            const bool mipMaps = Driver && Driver->getOption(MipMapOption);
            IGUISpriteBank::TexturePtr texture;
            if (Driver)
            {
                Driver->setOption(MipMapOption, false);
                // The name comes out of a data file: it may reach only the data folders.
                texture = Driver->getTextureManager().getDataTexture(filename.c_str());
                if (texture)
                {
                    // Each filter is set only when it differs from nearest filtering.
                    if (texture->getMinFilter() != NearestFilter) texture->setMinFilter(NearestFilter);
                    if (texture->getMagFilter() != NearestFilter) texture->setMagFilter(NearestFilter);
                }
                SpriteBank->setTexture(u32(index), texture);
                Driver->setOption(MipMapOption, mipMaps);
            }
            // This also refuses the font when there is no driver, because the slot then stays
            // null.
            if (!SpriteBank->getTexture(u32(index)))
            {
                os::Printer::log("Unable to load all textures in the font, aborting", ELL_ERROR);
                return false;
            }
            // Only the exact value "false" turns on colour keying. A missing attribute or any
            // other value leaves the texture as loaded.
            if (hasAlpha && std::wcscmp(hasAlpha, L"false") == 0)
                Driver->getTextureManager().makeColorKeyTexture(texture.get(), core::position2d<s32>(0, 0));
        }
        else if (std::wcscmp(node, L"c") == 0)
        {
            // Only the first character of the c attribute is mapped; the rest of the string is
            // ignored.
            const wchar_t* c = xml->getAttributeValue(L"c");
            core::rect<s32> rectangle;
            const s32 texture = xml->getAttributeValueAsInt(L"i");
            // Refused: a missing or empty character, a malformed rectangle, reversed corners, or a
            // texture index outside 0 to 255. Equal corners pass and give a glyph of width 0.
            if (!c || !*c || !parseGlyphRect(xml->getAttributeValue(L"r"), rectangle) ||
                rectangle.LowerRightCorner.X < rectangle.UpperLeftCorner.X ||
                rectangle.LowerRightCorner.Y < rectangle.UpperLeftCorner.Y || texture < 0 ||
                texture >= MaxFontTextures)
            {
                os::Printer::log("Font refused, bad glyph", narrow(c).c_str(), ELL_ERROR);
                return false;
            }
            SFontArea area;
            // The two hang values shift the glyph left and right of its rectangle's width when
            // text is laid out.
            area.underhang = xml->getAttributeValueAsInt(L"u");
            area.overhang = xml->getAttributeValueAsInt(L"o");
            // Spacing beyond any texture's size can only overflow the measures of a line.
            const s32 limit = s32(MaxGlyphCoordinate);
            if (area.underhang < -limit || area.underhang > limit || area.overhang < -limit ||
                area.overhang > limit)
            {
                os::Printer::log("Font refused, bad glyph spacing", narrow(c).c_str(), ELL_ERROR);
                return false;
            }
            area.width = rectangle.getWidth();
            // The first mapping of a character wins; later glyphs of it stay in the bank unused.
            CharacterMap.emplace(c[0], static_cast<u32>(Areas.size()));

            // The rectangle, the sprite and the area are appended together. The sprite's frame
            // therefore points at the new rectangle and area.spriteno at the new sprite, and the
            // CharacterMap entry above took Areas.size() before the push, which is the index this
            // area receives.
            std::vector<core::rect<s32>>& positions = SpriteBank->getPositions();
            positions.push_back(rectangle);
            SGUISprite sprite;
            SGUISpriteFrame frame;
            frame.textureNumber = u32(texture);
            frame.rectNumber = static_cast<u32>(positions.size() - 1);
            sprite.Frames.push_back(frame);
            sprite.frameTime = 0;
            SpriteBank->getSprites().push_back(sprite);
            area.spriteno = static_cast<u32>(SpriteBank->getSprites().size() - 1);
            Areas.push_back(area);
            glyphs = true;
        }
    }
    // A description with textures but no glyph elements is refused.
    if (!glyphs)
    {
        os::Printer::log("Font refused, it has no glyphs", ELL_ERROR);
        return false;
    }
    // The space glyph becomes the fallback for unmapped characters. Without one, WrongCharacter
    // keeps its value, which is 0 (the first glyph) for a fresh font.
    auto space = CharacterMap.find(L' ');
    if (space != CharacterMap.end()) WrongCharacter = space->second;
    setMaxHeight();
    return true;
}

// Line height is the tallest rectangle in the bank: rectangles 10 and 14 pixels tall give 14. It
// is 0 when there is no bank.
void CGUIFont::setMaxHeight()
{
    MaxHeight = 0;
    if (!SpriteBank) return;
    for (const core::rect<s32>& r : SpriteBank->getPositions())
        if (r.getHeight() > MaxHeight) MaxHeight = r.getHeight();
}

// Only 16-bit A1R5G5B5 and 32-bit images are scanned, so R5G6B5 and R8G8B8 images are first copied
// into the matching format with alpha, and that copy is both scanned and uploaded. Any other
// format finds no corners, and the font is refused.
bool CGUIFont::loadTexture(video::IImage* image, const c8* name)
{
    if (!image || !SpriteBank)
    {
        if (image) image->drop();
        return false;
    }

    s32 lowerRightPositions = 0;
    video::IImage* converted = nullptr;
    switch (image->getColorFormat())
    {
    case video::ECF_R5G6B5:
        converted = new video::CImage(video::ECF_A1R5G5B5, image);
        readPositions16bit(converted, lowerRightPositions);
        break;
    case video::ECF_A1R5G5B5:
        readPositions16bit(image, lowerRightPositions);
        break;
    case video::ECF_R8G8B8:
        converted = new video::CImage(video::ECF_A8R8G8B8, image);
        readPositions32bit(converted, lowerRightPositions);
        break;
    case video::ECF_A8R8G8B8:
    // Our image loaders give 8-bit RGBA in memory order; its alpha is the top byte of the word too.
    case video::ECF_R8G8B8A8:
        readPositions32bit(image, lowerRightPositions);
        break;
    default:
        break;
    }

    // In an image font glyph 0 is character 32, so the space maps to the first glyph whenever one
    // was closed.
    auto space = CharacterMap.find(L' ');
    if (space != CharacterMap.end()) WrongCharacter = space->second;

    // Success needs at least one closed glyph. A mismatch between the corner counts is only
    // logged, and the texture is still added.
    const bool glyphs = lowerRightPositions && !SpriteBank->getSprites().empty();
    if (glyphs)
    {
        if (size_t(lowerRightPositions) != SpriteBank->getPositions().size())
            os::Printer::log(
                "The amount of upper corner pixels and the lower corner pixels is not equal, font "
                "file may be corrupted.",
                ELL_ERROR);
    }
    else
        os::Printer::log(
            "Either no upper or lower corner pixels in the font file. If this font was made using "
            "the new font tool, please load the XML file instead. If not, the font may be corrupted.",
            ELL_ERROR);

    bool ret = false;
    if (glyphs && Driver)
    {
        // The uploaded image is the scanned one, with markers and background already cleared to 0.
        // A null name becomes an empty one.
        IGUISpriteBank::TexturePtr texture =
            Driver->getTextureManager().addTexture(name ? name : "", converted ? converted : image, false);
        if (texture)
        {
            texture->setMinFilter(NearestFilter);
            texture->setMagFilter(NearestFilter);
            // Frames built by readPositions use texture number 0, so they address this texture
            // only when the bank held no texture before.
            SpriteBank->addTexture(texture);
            ret = true;
        }
    }
    if (converted) converted->drop();
    image->drop();
    // MaxHeight is recomputed on failure too, from whatever rectangles the scan left in the bank.
    setMaxHeight();
    return ret;
}

void CGUIFont::readPositions32bit(video::IImage* image, s32& lowerRightPositions)
{
    readPositions<u32>(image, 0xFF000000u, lowerRightPositions);
}

void CGUIFont::readPositions16bit(video::IImage* image, s32& lowerRightPositions)
{
    readPositions<u16>(image, static_cast<u16>(0x8000), lowerRightPositions);
}

// The first pixel's colour, made opaque, marks upper-left corners, the second pixel's colour marks
// lower-right corners, and the third is the background. Every marker and background pixel is set
// to 0, so only glyph pixels remain. Corners pair in scan order: each lower-right pixel closes the
// oldest rectangle still open, and closed glyph n gets rectangle n, sprite n and character code n
// + 32.
template <class Pixel>
void CGUIFont::readPositions(video::IImage* image, Pixel opaqueBit, s32& lowerRightPositions)
{
    const core::dimension2d<s32>& size = image->getDimension();
    Pixel* p = static_cast<Pixel*>(image->lock());
    // An image narrower than 3 pixels cannot hold the three marker pixels.
    if (!p || size.Width < 3 || size.Height < 1)
    {
        if (p)
            image->unlock();
        else
            os::Printer::log("Could not lock texture while preparing texture for a font.", ELL_ERROR);
        return;
    }
    // The rows are packed; the pitch is the width in pixels.
    const s32 pitch = image->getPitch() / static_cast<s32>(sizeof(Pixel));

    // Writing the opaque value back makes pixel 0 match itself, so the scan opens the first
    // rectangle at (0,0).
    const Pixel upperLeft = static_cast<Pixel>(p[0] | opaqueBit);
    p[0] = upperLeft;
    const Pixel lowerRight = p[1];
    const Pixel background = p[2];
    // Pixel 1 is repainted as background, so the scan clears it instead of taking it as a lower
    // corner.
    p[1] = background;

    std::vector<core::rect<s32>>& positions = SpriteBank->getPositions();
    std::vector<SGUISprite>& sprites = SpriteBank->getSprites();
    for (s32 y = 0; y < size.Height; ++y)
    {
        Pixel* row = p + size_t(y) * size_t(pitch);
        for (s32 x = 0; x < size.Width; ++x)
        {
            Pixel& pixel = row[x];
            if (pixel == upperLeft)
            {
                pixel = 0;
                positions.push_back(core::rect<s32>(x, y, x, y));
            }
            else if (pixel == lowerRight)
            {
                // positions.size() counts opened rectangles and lowerRightPositions counts closed
                // ones, so no rectangle is open unless the first is larger.
                if (positions.size() <= size_t(lowerRightPositions))
                {
                    // A lower corner with no upper one open: the image is not a font.
                    image->unlock();
                    // A count of 0 makes loadTexture refuse the font. Sprites and areas pushed so
                    // far stay in the bank.
                    lowerRightPositions = 0;
                    return;
                }
                pixel = 0;
                const s32 n = lowerRightPositions;
                positions[size_t(n)].LowerRightCorner = core::position2d<s32>(x, y);
                SGUISprite sprite;
                SGUISpriteFrame frame;
                frame.rectNumber = u32(n);
                frame.textureNumber = 0;
                sprite.Frames.push_back(frame);
                sprite.frameTime = 0;
                sprites.push_back(sprite);
                SFontArea area;
                area.width = positions[size_t(n)].getWidth();
                area.spriteno = u32(n);
                Areas.push_back(area);
                // Glyph n maps to code n + 32, so n = 0 gives 32 and n = 2 gives 34. Assignment
                // overwrites an earlier entry, whereas the XML loader keeps the first.
                CharacterMap[static_cast<wchar_t>(n + 32)] = u32(n);
                ++lowerRightPositions;
            }
            else if (pixel == background)
                pixel = 0;
        }
    }
    image->unlock();
}

// Any character without an entry falls back to WrongCharacter.
u32 CGUIFont::getAreaFromCharacter(wchar_t c) const
{
    auto it = CharacterMap.find(c);
    return it != CharacterMap.end() ? it->second : WrongCharacter;
}

// Lays glyphs out on a single line, so a newline is drawn as a glyph like any other character,
// while centring uses getDimension, which does count line breaks. Each step adds the underhang
// before drawing and width, overhang and kerning after. For example, underhang -1, width 8,
// overhang 1 and kerning 0 draw at x - 1 and move the next glyph to x + 8.
void CGUIFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor colour, bool hcenter,
                    bool vcenter, const core::rect<s32>* clip)
{
    if (!Driver || !text || !SpriteBank || Areas.empty()) return;
    core::position2d<s32> offset = position.UpperLeftCorner;
    if (hcenter || vcenter)
    {
        const core::dimension2d<s32> size = getDimension(text);
        // Shifts round toward minus infinity, so a text wider than its box starts left of it.
        if (hcenter) offset.X += (position.getWidth() - size.Width) >> 1;
        if (vcenter) offset.Y += (position.getHeight() - size.Height) >> 1;
    }
    for (; *text; ++text)
    {
        const SFontArea& area = Areas[getAreaFromCharacter(*text)];
        offset.X += area.underhang;
        SpriteBank->draw2DSprite(area.spriteno, offset, clip, colour, 0, 0, true, false);
        offset.X += area.width + area.overhang + GlobalKerningWidth;
    }
}

// Width is that of the widest line, and height is MaxHeight for each line. "\r\n" counts as one
// break, and a lone "\r" or "\n" counts as one each, so "ab\ncd" with MaxHeight 14 is 28 tall.
// Null or empty text gives width 0 and one line's height.
core::dimension2d<s32> CGUIFont::getDimension(const wchar_t* text) const
{
    core::dimension2d<s32> dim(0, MaxHeight);
    if (!text || Areas.empty()) return dim;
    s32 lineWidth = 0;
    for (const wchar_t* p = text; *p; ++p)
    {
        bool lineBreak = false;
        if (*p == L'\r')
        {
            lineBreak = true;
            if (p[1] == L'\n') ++p;
        }
        else if (*p == L'\n')
            lineBreak = true;
        if (lineBreak)
        {
            dim.Height += MaxHeight;
            if (dim.Width < lineWidth) dim.Width = lineWidth;
            lineWidth = 0;
            continue;
        }
        const SFontArea& area = Areas[getAreaFromCharacter(*p)];
        lineWidth += area.underhang + area.width + area.overhang + GlobalKerningWidth;
    }
    if (dim.Width < lineWidth) dim.Width = lineWidth;
    return dim;
}

// Returns the index of the first character whose running right edge reaches pixelX, or -1 when the
// text ends first. The running edge adds width and both hangs, but not GlobalKerningWidth. With
// widths of 8 and no hangs, pixelX 10 gives index 1.
s32 CGUIFont::getCharacterFromPos(const wchar_t* text, s32 pixelX) const
{
    if (!text || Areas.empty()) return -1;
    s32 x = 0;
    for (s32 idx = 0; text[idx]; ++idx)
    {
        const SFontArea& area = Areas[getAreaFromCharacter(text[idx])];
        x += area.width + area.overhang + area.underhang;
        if (x >= pixelX) return idx;
    }
    return -1;
}

// The sum is the global kerning, this letter's overhang and the previous letter's underhang, each
// looked up through the fallback rule.
s32 CGUIFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    s32 ret = GlobalKerningWidth;
    if (thisLetter && !Areas.empty())
    {
        ret += Areas[getAreaFromCharacter(*thisLetter)].overhang;
        if (previousLetter) ret += Areas[getAreaFromCharacter(*previousLetter)].underhang;
    }
    return ret;
}

// Returns 0 for a font without glyphs; otherwise the sprite of the character or of the fallback
// glyph.
u32 CGUIFont::getSpriteNoFromChar(const wchar_t* c) const
{
    if (!c || Areas.empty()) return 0;
    return Areas[getAreaFromCharacter(*c)].spriteno;
}
} // namespace gui
} // namespace ostrel
