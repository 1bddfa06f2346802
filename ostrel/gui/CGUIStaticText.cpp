/*
 * Caption element that draws its text, optionally over a filled background and inside a sunken
 * border, with separate horizontal and vertical alignment. In word-wrap mode breakText splits the
 * text into BrokenText lines that fit the element width. Changes to text, size, override font or
 * wrap mode re-break it, and draw also re-breaks when the font in use differs from LastBreakFont.
 * The font in use is the override font when one is set and otherwise the skin default; the
 * override font is grabbed while held.
 */
#include "ostrel/gui/CGUIStaticText.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/video/C2DDriver.h"

namespace ostrel
{
namespace gui
{
CGUIStaticText::CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment,
                               IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool background)
    : IGUIStaticText(environment, parent, id, rectangle), Border(border), HAlign(EGUIA_UPPERLEFT),
      VAlign(EGUIA_UPPERLEFT), OverrideColorEnabled(false), WordWrap(false), Background(background),
      OverrideColor(101, 255, 255, 255), BGColor(101, 210, 210, 210), OverrideFont(nullptr),
      LastBreakFont(nullptr)
{
    // A null text becomes an empty caption.
    Text = text ? text : L"";
    // The background follows the skin's 3D face colour when a skin exists; otherwise it keeps the
    // fixed grey set above.
    if (environment && environment->getSkin()) BGColor = environment->getSkin()->getColor(EGDC_3D_FACE);
}

CGUIStaticText::~CGUIStaticText()
{
    if (OverrideFont) OverrideFont->drop();
}

IGUIFont* CGUIStaticText::activeFont() const
{
    if (OverrideFont) return OverrideFont;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

void CGUIStaticText::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;

    core::rect<s32> frame = AbsoluteRect;
    if (Background)
        video::C2DDriver::draw2DRectangle(Environment->getVideoDriver(), BGColor, frame,
                                          &AbsoluteClippingRect);
    if (Border)
    {
        // The border pane is drawn without fill, and the text is then inset from the left by the
        // skin's text distance.
        skin->draw3DSunkenPane(this, video::SColor(0, 0, 0, 0), true, false, frame, &AbsoluteClippingRect);
        frame.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
    }

    IGUIFont* font = activeFont();
    if (!Text.empty() && font)
    {
        const video::SColor colour = OverrideColorEnabled
                                         ? OverrideColor
                                         : skin->getColor(IsEnabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
        // Line height is the height of "A" plus the kerning height, the same measure getTextHeight
        // uses.
        const s32 lineHeight = font->getDimension(L"A").Height + font->getKerningHeight();
        if (!WordWrap)
        {
            // Lower-right alignment moves the upper-left corner so one line, or the text's width,
            // ends at the far edge; centring is left to the font's draw flags.
            if (VAlign == EGUIA_LOWERRIGHT) frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - lineHeight;
            if (HAlign == EGUIA_LOWERRIGHT)
                frame.UpperLeftCorner.X = frame.LowerRightCorner.X - font->getDimension(Text.c_str()).Width;
            font->draw(Text.c_str(), frame, colour, HAlign == EGUIA_CENTER, VAlign == EGUIA_CENTER,
                       &AbsoluteClippingRect);
        }
        else
        {
            // Re-breaks when the skin font has changed since the last break, since line widths
            // depend on it.
            if (font != LastBreakFont) breakText();
            const s32 lines = static_cast<s32>(BrokenText.size());
            const s32 total = lines * lineHeight + (lines - 1) * font->getTracking();
            core::rect<s32> line = frame;
            if (VAlign == EGUIA_CENTER)
                line.UpperLeftCorner.Y = (frame.UpperLeftCorner.Y + frame.LowerRightCorner.Y) / 2 - total / 2;
            else if (VAlign == EGUIA_LOWERRIGHT)
                line.UpperLeftCorner.Y = frame.LowerRightCorner.Y - total;
            for (const core::stringw& text : BrokenText)
            {
                if (HAlign == EGUIA_LOWERRIGHT)
                    line.UpperLeftCorner.X =
                        frame.LowerRightCorner.X - font->getDimension(text.c_str()).Width;
                font->draw(text.c_str(), line, colour, HAlign == EGUIA_CENTER, false, &AbsoluteClippingRect);
                // Each line moves down by its height plus the font's tracking.
                line.UpperLeftCorner.Y += lineHeight + font->getTracking();
                line.LowerRightCorner.Y += lineHeight + font->getTracking();
            }
        }
    }
    IGUIElement::draw();
}

void CGUIStaticText::setText(const wchar_t* text)
{
    IGUIElement::setText(text);
    // breakText returns at once unless word wrap is on, so this costs little for single-line
    // captions.
    breakText();
}

void CGUIStaticText::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    breakText();
}

void CGUIStaticText::setOverrideFont(IGUIFont* font)
{
    // Setting the held font again is a no-op, which also avoids dropping the font about to be
    // kept.
    if (OverrideFont == font) return;
    if (OverrideFont) OverrideFont->drop();
    OverrideFont = font;
    if (OverrideFont) OverrideFont->grab();
    breakText();
}

void CGUIStaticText::setOverrideColor(video::SColor colour)
{
    OverrideColor = colour;
    OverrideColorEnabled = true;
}

void CGUIStaticText::setBackgroundColor(video::SColor colour)
{
    BGColor = colour;
    Background = true;
}

void CGUIStaticText::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
}

void CGUIStaticText::setWordWrap(bool enable)
{
    WordWrap = enable;
    breakText();
}

s32 CGUIStaticText::getTextHeight() const
{
    if (!Environment || !Environment->getSkin()) return 0;
    IGUIFont* font = activeFont();
    if (!font) return 0;
    const s32 height = font->getDimension(L"A").Height + font->getKerningHeight();
    // Wrapped height is line height times line count, without the tracking that draw adds between
    // lines.
    return WordWrap ? height * static_cast<s32>(BrokenText.size()) : height;
}

s32 CGUIStaticText::getTextWidth() const
{
    IGUIFont* font = activeFont();
    if (!font) return 0;
    if (!WordWrap) return font->getDimension(Text.c_str()).Width;
    s32 widest = 0;
    for (const core::stringw& line : BrokenText)
    {
        const s32 w = font->getDimension(line.c_str()).Width;
        if (w > widest) widest = w;
    }
    return widest;
}

void CGUIStaticText::breakText()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // With wrapping off or no skin, BrokenText is left unchanged.
    if (!WordWrap || !skin) return;
    BrokenText.clear();
    IGUIFont* font = activeFont();
    if (!font) return;
    LastBreakFont = font;

    core::stringw line, word, separators;
    s32 length = 0;
    // Lines must stay under the width less 6, so a 100-wide element allows 94.
    const s32 limit = RelativeRect.getWidth() - 6;
    size_t size = Text.size();
    for (size_t i = 0; i < size; ++i)
    {
        wchar_t c = Text[i];
        bool lineBreak = false;
        if (c == L'\r')
        {
            lineBreak = true;
            // A CR LF pair becomes the CR alone, in the caption too.
            if (i + 1 < size && Text[i + 1] == L'\n')
            {
                Text.erase(i + 1, 1);
                --size;
            }
            c = L' ';
        }
        else if (c == L'\n')
        {
            lineBreak = true;
            c = L' ';
        }

        // last is judged against the size after any CR LF erase.
        const bool last = i == size - 1;
        const bool separator = c == L' ' || c == L'-' || c == 0;
        // Ordinary characters build up the current word.
        if (!lineBreak && !separator && !last)
        {
            word += c;
            continue;
        }

        // A finished word adds its width plus that of the separators before it to the line length.
        // With limit 94 and length 80, a 4-wide space and a 12-wide word make 96, so the line is
        // pushed and the word starts the next with length 12.
        if (!word.empty() || last)
        {
            const s32 ws = font->getDimension(separators.c_str()).Width;
            s32 ww = font->getDimension(word.c_str()).Width;
            if (last)
            {
                // The final character is not added to the word, but its width counts here; it
                // reaches the line through separators after the loop.
                const wchar_t single[2] = {c, 0};
                ww += font->getDimension(single).Width;
            }
            length += ws + ww;
            if (length < limit)
            {
                line += separators;
                line += word;
            }
            else
            {
                // A hyphen stays at the end of the line it breaks.
                if (separators == L"-") line += separators;
                BrokenText.push_back(line);
                line = word;
                length = ww;
            }
            word.clear();
            separators.clear();
        }
        // The separator, or the final character, waits here to be written in front of the next
        // word.
        separators += c;
        // An explicit break ends the line at once and resets the length.
        if (lineBreak)
        {
            line += separators;
            line += word;
            BrokenText.push_back(line);
            line.clear();
            word.clear();
            separators.clear();
            length = 0;
        }
    }
    // What remains becomes the last line, so with wrap on and a font present BrokenText holds at
    // least one line even for empty text.
    line += separators;
    line += word;
    BrokenText.push_back(line);
}

void CGUIStaticText::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Border", Border);
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addBool("WordWrap", WordWrap);
    out->addBool("Background", Background);
    out->addColor("OverrideColor", OverrideColor);
    out->addEnum("HTextAlign", HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, GUIAlignmentNames);
}

void CGUIStaticText::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Border = in->getBool("Border");
    OverrideColor = in->getColor("OverrideColor");
    // The colour is read before enabling it, so the restored state is whole when enabled.
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // Goes through setWordWrap so the text is re-broken for the restored mode.
    setWordWrap(in->getBool("WordWrap"));
    Background = in->getBool("Background");
    // An alignment name the table does not hold keeps the alignment as it was.
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames),
              v = in->getEnum("VTextAlign", GUIAlignmentNames);
    // A found alignment index replaces the current one; a negative result keeps it.
    setTextAlignment(h < 0 ? HAlign : static_cast<EGUI_ALIGNMENT>(h),
                     v < 0 ? VAlign : static_cast<EGUI_ALIGNMENT>(v));
}
} // namespace gui
} // namespace ostrel
