#pragma once
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IXMLReader.h"
#include <map>
#include <vector>

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace video
{
class IImage;
class IVideoDriver;
} // namespace video
namespace gui
{
class IGUIEnvironment;

// The engine's bitmap font: glyph rectangles on textures in a sprite bank of its own, loaded from an
// XML description or from one image whose marker pixels frame the glyphs of the characters 32 up.
class CGUIFont : public IGUIFont
{
public:
    // The sprite bank is made in the environment under the file name; none when one exists already.
    CGUIFont(IGUIEnvironment* environment, const c8* filename);
    ~CGUIFont() override;

    bool load(const c8* filename);
    bool load(io::IReadFile* file);
    bool load(io::IXMLReader* xml);

    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor colour,
              bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    // Narrow text, drawing into textures, borders and tracking are not supported by this font.
    void draw(const c8*, const core::rect<s32>&, video::SColor, bool = false, bool = false,
              const core::rect<s32>* = nullptr) override
    {
    }
    void drawInTexture(const wchar_t*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool = false, bool = false) override
    {
    }
    void drawInTexture(const c8*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool = false, bool = false) override
    {
    }
    core::dimension2d<s32> getDimension(const wchar_t* text) const override;
    core::dimension2d<s32> getDimension(const c8*) const override { return core::dimension2d<s32>(0, 0); }
    s32 getCharacterFromPos(const wchar_t* text, s32 pixelX) const override;
    EGUI_FONT_TYPE getType() const override { return EGFT_BITMAP; }
    void setKerningWidth(s32 kerning) override { GlobalKerningWidth = kerning; }
    void setKerningHeight(s32 kerning) override { GlobalKerningHeight = kerning; }
    void setBorder(bool) override {}
    s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                        const wchar_t* previousLetter = nullptr) const override;
    s32 getKerningHeight() const override { return GlobalKerningHeight; }
    void setTracking(s32) override {}
    s32 getTracking() const override { return 0; }
    IGUISpriteBank* getSpriteBank() const override { return SpriteBank; }
    u32 getSpriteNoFromChar(const wchar_t* c) const override;

    // Reads the glyphs of a marker image; takes the image over. True when glyphs were found and the
    // texture was made.
    bool loadTexture(video::IImage* image, const c8* name);

    // The height of one line: the tallest glyph rectangle.
    s32 getMaxHeight() const { return MaxHeight; }
    u32 getAreaCount() const { return static_cast<u32>(Areas.size()); }

private:
    struct SFontArea
    {
        s32 underhang = 0;
        s32 overhang = 0;
        s32 width = 0;
        u32 spriteno = 0;
    };

    void readPositions32bit(video::IImage* image, s32& lowerRightPositions);
    void readPositions16bit(video::IImage* image, s32& lowerRightPositions);
    template <class Pixel>
    void readPositions(video::IImage* image, Pixel opaqueBit, s32& lowerRightPositions);
    void setMaxHeight();
    u32 getAreaFromCharacter(wchar_t c) const;

    std::vector<SFontArea> Areas;
    std::map<wchar_t, u32> CharacterMap;
    video::IVideoDriver* Driver;
    IGUISpriteBank* SpriteBank;
    IGUIEnvironment* Environment;
    u32 WrongCharacter;
    s32 MaxHeight;
    s32 GlobalKerningWidth;
    s32 GlobalKerningHeight;
};
} // namespace gui
} // namespace ostrel
