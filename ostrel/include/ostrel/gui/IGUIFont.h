#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace gui
{
class IGUISpriteBank;

enum EGUI_FONT_TYPE
{
    EGFT_BITMAP = 0,
    EGFT_VECTOR = 1,
    EGFT_OS = 2,
    EGFT_CUSTOM = 3
};

// A font that draws and measures wide text in screen pixels.
class IGUIFont : public IReferenceCounted
{
public:
    // The text goes on one line starting at the rectangle's upper-left corner, or centred in the
    // directions asked for; no clipping when clip is null.
    virtual void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor colour,
                      bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw(const c8* text, const core::rect<s32>& position, video::SColor colour,
                      bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
    virtual void drawInTexture(const wchar_t* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor colour, bool hcenter = false,
                               bool vcenter = false) = 0;
    virtual void drawInTexture(const c8* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor colour, bool hcenter = false,
                               bool vcenter = false) = 0;
    // Width of the widest line and the height of all lines; line breaks start new lines.
    virtual core::dimension2d<s32> getDimension(const wchar_t* text) const = 0;
    virtual core::dimension2d<s32> getDimension(const c8* text) const = 0;
    // Index of the character at pixel x from the text's start, -1 past the end.
    virtual s32 getCharacterFromPos(const wchar_t* text, s32 pixelX) const = 0;
    virtual EGUI_FONT_TYPE getType() const { return EGFT_CUSTOM; }
    virtual void setKerningWidth(s32 kerning) = 0;
    virtual void setKerningHeight(s32 kerning) = 0;
    virtual void setBorder(bool border) = 0;
    // The space after a letter, with that letter's overhang and the previous letter's underhang.
    virtual s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                                const wchar_t* previousLetter = nullptr) const = 0;
    virtual s32 getKerningHeight() const = 0;
    virtual void setTracking(s32 tracking) = 0;
    virtual s32 getTracking() const = 0;
    virtual IGUISpriteBank* getSpriteBank() const = 0;
    virtual u32 getSpriteNoFromChar(const wchar_t* c) const = 0;
};
} // namespace gui
} // namespace ostrel
