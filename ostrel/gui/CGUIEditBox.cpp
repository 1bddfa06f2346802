/*
 * Implements a single- or multi-line text field with a cursor, mouse and Shift-key selection,
 * clipboard copy, cut and paste, optional word wrap, password masking and auto-scrolling. Text is
 * the only stored content. When wrap or multi-line is on, breakText derives BrokenText, the
 * display lines, and BrokenTextPositions, each line's start index in Text; line lookup, cursor
 * placement and drawing all index through those two vectors, so edits to Text are followed by
 * breakText. setTextRect turns a line index into CurrentTextRect from FrameRect, the alignment and
 * the scroll offsets, and calculateScrollPos moves HScrollPos and VScrollPos to keep the cursor
 * inside the frame. CursorPos, MarkBegin and MarkEnd are character indexes into Text, clamped
 * before use.
 */
#include "ostrel/gui/CGUIEditBox.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/SEvent.h"
#include "ostrel/core/utf8.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include <algorithm>
#include <string>

namespace ostrel
{
namespace gui
{
namespace
{
// Key codes compared with the event's key; the range KEY_F1 to KEY_F24 is passed on untyped.
enum
{
    KEY_BACK = 0x08,
    KEY_TAB = 0x09,
    KEY_RETURN = 0x0D,
    KEY_SHIFT = 0x10,
    KEY_ESCAPE = 0x1B,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_DELETE = 0x2E,
    KEY_A = 0x41,
    KEY_C = 0x43,
    KEY_V = 0x56,
    KEY_X = 0x58,
    KEY_F1 = 0x70,
    KEY_F24 = 0x87,
};

s32 length(const core::stringw& s)
{
    // Gives the size as signed, so it mixes with the signed cursor and mark positions.
    return static_cast<s32>(s.size());
}

// Width of the first n characters, n held within the text.
s32 prefixWidth(IGUIFont* font, const core::stringw& s, s32 n)
{
    // Clamping lets callers pass a raw cursor-minus-line-start offset: -2 measures an empty
    // prefix, and 10 on a 4-character string measures all four.
    n = std::clamp(n, 0, length(s));
    return font->getDimension(s.substr(0, static_cast<size_t>(n)).c_str()).Width;
}

} // namespace

CGUIEditBox::CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                         s32 id, const core::rect<s32>& rectangle)
    : IGUIEditBox(environment, parent, id, rectangle), MouseMarking(false), Border(border),
      OverrideColorEnabled(false), MarkBegin(0), MarkEnd(0), OverrideColor(101, 255, 255, 255),
      OverrideFont(nullptr), LastBreakFont(nullptr), Operator(nullptr), BlinkStartTime(os::Timer::getTime()),
      CursorPos(0), HScrollPos(0), VScrollPos(0), Max(0), WordWrap(false), MultiLine(false), AutoScroll(true),
      PasswordBox(false), PasswordChar(L'*'), HAlign(EGUIA_UPPERLEFT), VAlign(EGUIA_CENTER),
      CurrentTextRect(0, 0, 1, 1), FrameRect(rectangle)
{
    // Text is set before the layout calls below, which all measure it; the frame comes first
    // because breaking and scrolling are measured against it.
    Text = text ? text : L"";
    if (Environment) Operator = Environment->getOSOperator();
    // The OS operator is grabbed for clipboard access and dropped in the destructor.
    if (Operator) Operator->grab();
    setTabStop(true);
    setTabOrder(-1);
    computeFrame();
    breakText();
    calculateScrollPos();
}

CGUIEditBox::~CGUIEditBox()
{
    if (OverrideFont) OverrideFont->drop();
    if (Operator) Operator->drop();
}

void CGUIEditBox::computeFrame()
{
    // With a border, the frame is inset by the skin's text distance plus one on each side.
    // Example: distance X of 2 on a box spanning x 100..300 gives 103..297.
    FrameRect = AbsoluteRect;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (Border && skin)
    {
        const s32 dx = skin->getSize(EGDS_TEXT_DISTANCE_X) + 1;
        const s32 dy = skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1;
        FrameRect.UpperLeftCorner.X += dx;
        FrameRect.LowerRightCorner.X -= dx;
        FrameRect.UpperLeftCorner.Y += dy;
        FrameRect.LowerRightCorner.Y -= dy;
    }
}

IGUIFont* CGUIEditBox::activeFont() const
{
    // The override font wins over the skin's default font; with neither, null, which callers treat
    // as nothing to measure.
    if (OverrideFont) return OverrideFont;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

void CGUIEditBox::setText(const wchar_t* text)
{
    Text = text ? text : L"";
    // Cursor, horizontal scroll and mark are reset; the vertical scroll is recalculated only on
    // the next key or mouse event.
    CursorPos = 0;
    HScrollPos = 0;
    MarkBegin = MarkEnd = 0;
    breakText();
}

void CGUIEditBox::setOverrideFont(IGUIFont* font)
{
    if (OverrideFont == font) return;
    if (OverrideFont) OverrideFont->drop();
    OverrideFont = font;
    // A reference is held on the override font; line breaks are redone because character widths
    // change.
    if (OverrideFont) OverrideFont->grab();
    breakText();
}

void CGUIEditBox::setOverrideColor(video::SColor colour)
{
    OverrideColor = colour;
    // Setting a colour also turns the override on.
    OverrideColorEnabled = true;
}

void CGUIEditBox::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    // Only stored; setTextRect applies it at the next layout.
    HAlign = horizontal;
    VAlign = vertical;
}

void CGUIEditBox::setWordWrap(bool enable)
{
    WordWrap = enable;
    breakText();
}

void CGUIEditBox::setPasswordBox(bool passwordBox, wchar_t passwordChar)
{
    PasswordBox = passwordBox;
    // Turning masking on forces single line and no wrap and empties the lines, which draw then
    // rebuilds as one masked line. Turning it off leaves multi-line and wrap as they are.
    if (PasswordBox)
    {
        PasswordChar = passwordChar;
        setMultiLine(false);
        setWordWrap(false);
        BrokenText.clear();
        BrokenTextPositions.clear();
    }
}

void CGUIEditBox::setMax(u32 max)
{
    Max = max;
    // 0 means no limit. A shorter limit cuts Text, and clampPositions pulls any cursor or mark
    // past the new end back before it is next used.
    if (Max != 0 && Text.size() > Max) Text.resize(Max);
}

void CGUIEditBox::clampPositions()
{
    const s32 n = length(Text);
    CursorPos = std::clamp(CursorPos, 0, n);
    MarkBegin = std::clamp(MarkBegin, 0, n);
    MarkEnd = std::clamp(MarkEnd, 0, n);
}

void CGUIEditBox::updateAbsolutePosition()
{
    // Frame and line breaks depend on the element's size, so both follow every position change.
    IGUIElement::updateAbsolutePosition();
    computeFrame();
    breakText();
}

s32 CGUIEditBox::getLineFromPos(s32 pos) const
{
    if (!WordWrap && !MultiLine) return 0;
    if (BrokenTextPositions.empty()) return 0;
    s32 line = -1;
    // Returns the last line whose start is at or before pos, so a line's start belongs to that
    // line. Example: starts {0, 12, 20}: pos 15 gives 1 and pos 20 gives 2.
    for (size_t i = 0; i < BrokenTextPositions.size() && BrokenTextPositions[i] <= pos; ++i)
        line = static_cast<s32>(i);
    return line;
}

void CGUIEditBox::setTextRect(s32 line)
{
    IGUIFont* font = activeFont();
    if (!font) return;
    core::dimension2d<s32> d;
    s32 lineCount = 1;
    // A line's own measured size is used in multi-line mode; single-line mode uses the whole text
    // width and the element's full height. The kerning height is then added to either.
    if ((WordWrap || MultiLine) && !BrokenText.empty())
    {
        line = std::clamp(line, 0, static_cast<s32>(BrokenText.size()) - 1);
        d = font->getDimension(BrokenText[static_cast<size_t>(line)].c_str());
        lineCount = static_cast<s32>(BrokenText.size());
    }
    else
    {
        d = font->getDimension(Text.c_str());
        d.Height = AbsoluteRect.getHeight();
    }
    d.Height += font->getKerningHeight();

    const s32 W = FrameRect.getWidth(), H = FrameRect.getHeight();
    switch (HAlign)
    {
    case EGUIA_LOWERRIGHT:
        CurrentTextRect.UpperLeftCorner.X = W - d.Width;
        CurrentTextRect.LowerRightCorner.X = W;
        break;
    case EGUIA_CENTER:
        CurrentTextRect.UpperLeftCorner.X = W / 2 - d.Width / 2;
        CurrentTextRect.LowerRightCorner.X = W / 2 + d.Width / 2;
        break;
    default:
        CurrentTextRect.UpperLeftCorner.X = 0;
        CurrentTextRect.LowerRightCorner.X = d.Width;
    }
    switch (VAlign)
    {
    case EGUIA_LOWERRIGHT:
        CurrentTextRect.UpperLeftCorner.Y = H - lineCount * d.Height + line * d.Height;
        break;
    case EGUIA_CENTER:
        CurrentTextRect.UpperLeftCorner.Y = line * d.Height + H / 2 - lineCount * d.Height / 2;
        break;
    default:
        CurrentTextRect.UpperLeftCorner.Y = line * d.Height;
    }
    CurrentTextRect.LowerRightCorner.Y = CurrentTextRect.UpperLeftCorner.Y + d.Height;
    // Shifts into screen space at the frame origin, minus the scroll offsets.
    CurrentTextRect.UpperLeftCorner.X += FrameRect.UpperLeftCorner.X - HScrollPos;
    CurrentTextRect.LowerRightCorner.X += FrameRect.UpperLeftCorner.X - HScrollPos;
    CurrentTextRect.UpperLeftCorner.Y += FrameRect.UpperLeftCorner.Y - VScrollPos;
    CurrentTextRect.LowerRightCorner.Y += FrameRect.UpperLeftCorner.Y - VScrollPos;
}

core::dimension2d<s32> CGUIEditBox::getTextDimension()
{
    // Union of every line's rectangle; CurrentTextRect is left holding the last line's.
    setTextRect(0);
    core::rect<s32> all = CurrentTextRect;
    for (size_t i = 1; i < BrokenText.size(); ++i)
    {
        setTextRect(static_cast<s32>(i));
        all.UpperLeftCorner.X = std::min(all.UpperLeftCorner.X, CurrentTextRect.UpperLeftCorner.X);
        all.UpperLeftCorner.Y = std::min(all.UpperLeftCorner.Y, CurrentTextRect.UpperLeftCorner.Y);
        all.LowerRightCorner.X = std::max(all.LowerRightCorner.X, CurrentTextRect.LowerRightCorner.X);
        all.LowerRightCorner.Y = std::max(all.LowerRightCorner.Y, CurrentTextRect.LowerRightCorner.Y);
    }
    return all.getSize();
}

void CGUIEditBox::breakText()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = activeFont();
    // With neither wrap nor multi-line, or without a skin or font, the lines are left as they
    // were.
    if ((!WordWrap && !MultiLine) || !skin || !font) return;

    BrokenText.clear();
    BrokenTextPositions.clear();
    LastBreakFont = font;

    // Lines may be up to the element width less 6 pixels.
    const s32 limit = RelativeRect.getWidth() - 6;
    core::stringw line, word, whitespace;
    s32 lineStart = 0;
    s32 lineLength = 0;
    s32 size = length(Text);
    for (s32 i = 0; i < size; ++i)
    {
        wchar_t c = Text[static_cast<size_t>(i)];
        bool lineBreak = false;
        if (c == L'\r')
        {
            lineBreak = true;
            c = L' ';
            // A CR LF pair is reduced to a lone CR in Text itself, so later positions count one
            // break character; both CR and LF are then treated as a space on the line.
            if (i + 1 < size && Text[static_cast<size_t>(i + 1)] == L'\n')
            {
                Text.erase(static_cast<size_t>(i + 1), 1);
                --size;
            }
        }
        else if (c == L'\n')
        {
            lineBreak = true;
            c = L' ';
        }
        // Without multi-line, newlines only separate words and never end a line.
        if (!MultiLine) lineBreak = false;

        // A space, a zero or the last character closes the pending word. The last character itself
        // lands in whitespace and reaches the final line after the loop.
        if (c == L' ' || c == 0 || i == size - 1)
        {
            if (!word.empty())
            {
                const s32 whiteWidth = font->getDimension(whitespace.c_str()).Width;
                const s32 wordWidth = font->getDimension(word.c_str()).Width;
                // When the word would pass the limit, the current line is pushed and the word
                // starts the next one; the whitespace before it belongs to neither line. The new
                // start is the word's first index, since the word ended at i.
                if (WordWrap && lineLength + wordWidth + whiteWidth > limit)
                {
                    BrokenText.push_back(line);
                    BrokenTextPositions.push_back(lineStart);
                    lineStart = i - length(word);
                    line = word;
                    lineLength = wordWidth;
                }
                else
                {
                    line += whitespace;
                    line += word;
                    lineLength += whiteWidth + wordWidth;
                }
                word.clear();
                whitespace.clear();
            }
            whitespace += c;
            // A kept break ends the line with its space included, so the line's length covers the
            // break character, and the next line starts just after it.
            if (lineBreak)
            {
                line += whitespace;
                line += word;
                BrokenText.push_back(line);
                BrokenTextPositions.push_back(lineStart);
                lineStart = i + 1;
                line.clear();
                word.clear();
                whitespace.clear();
                lineLength = 0;
            }
        }
        else
            word += c;
    }
    // The final line is always pushed, so a run leaves at least one line, an empty one at 0 for
    // empty Text.
    line += whitespace;
    line += word;
    BrokenText.push_back(line);
    BrokenTextPositions.push_back(lineStart);
}

void CGUIEditBox::calculateScrollPos()
{
    // With auto-scroll off, the offsets stay where they are.
    if (!AutoScroll) return;
    IGUIFont* font = activeFont();
    if (!font) return;
    const s32 cursorLine = std::max(getLineFromPos(CursorPos), 0);
    setTextRect(cursorLine);

    // Horizontal scrolling applies only without wrap. The cursor's x is taken without scroll,
    // adding HScrollPos back, and spans the width of "_ ". Example: frame right edge 300, cursor
    // at unscrolled x 320 and "_ " 12 wide give end 332 and HScrollPos 32.
    if (!WordWrap)
    {
        const bool fromLines = MultiLine && static_cast<size_t>(cursorLine) < BrokenText.size();
        const core::stringw& lineText = fromLines ? BrokenText[static_cast<size_t>(cursorLine)] : Text;
        const s32 offset =
            fromLines ? CursorPos - BrokenTextPositions[static_cast<size_t>(cursorLine)] : CursorPos;
        const s32 start =
            CurrentTextRect.UpperLeftCorner.X + HScrollPos + prefixWidth(font, lineText, offset);
        const s32 end = start + font->getDimension(L"_ ").Width;
        if (end > FrameRect.LowerRightCorner.X)
            HScrollPos = end - FrameRect.LowerRightCorner.X;
        else if (start < FrameRect.UpperLeftCorner.X)
            HScrollPos = start - FrameRect.UpperLeftCorner.X;
        else
            HScrollPos = 0;
    }

    // The same rule on the cursor line's rectangle sets the vertical offset.
    if (CurrentTextRect.LowerRightCorner.Y + VScrollPos > FrameRect.LowerRightCorner.Y)
        VScrollPos = CurrentTextRect.LowerRightCorner.Y + VScrollPos - FrameRect.LowerRightCorner.Y;
    else if (CurrentTextRect.UpperLeftCorner.Y + VScrollPos < FrameRect.UpperLeftCorner.Y)
        VScrollPos = CurrentTextRect.UpperLeftCorner.Y + VScrollPos - FrameRect.UpperLeftCorner.Y;
    else
        VScrollPos = 0;
}

s32 CGUIEditBox::getCursorPos(s32 x, s32 y)
{
    IGUIFont* font = activeFont();
    if (!font) return 0;
    const bool lines = (WordWrap || MultiLine) && !BrokenText.empty();
    const s32 lineCount = lines ? static_cast<s32>(BrokenText.size()) : 1;
    // Clicks are nudged 3 pixels right before the character lookup.
    x += 3;

    const core::stringw* lineText = &Text;
    s32 start = 0;
    for (s32 i = 0; i < lineCount; ++i)
    {
        setTextRect(i);
        // Points above the first line or below the last are moved onto those lines, so a click
        // outside the text still picks a line.
        if (i == 0 && y < CurrentTextRect.UpperLeftCorner.Y) y = CurrentTextRect.UpperLeftCorner.Y;
        if (i == lineCount - 1 && y > CurrentTextRect.LowerRightCorner.Y)
            y = CurrentTextRect.LowerRightCorner.Y;
        if (y >= CurrentTextRect.UpperLeftCorner.Y && y <= CurrentTextRect.LowerRightCorner.Y)
        {
            if (lines)
            {
                lineText = &BrokenText[static_cast<size_t>(i)];
                start = BrokenTextPositions[static_cast<size_t>(i)];
            }
            break;
        }
    }
    const s32 idx =
        font->getCharacterFromPos(lineText->c_str(), std::max(x - CurrentTextRect.UpperLeftCorner.X, 0));
    // A point past the line's end, where the font returns -1, puts the cursor at the line's end.
    // The index is relative to the line, so its start is added to give a Text index.
    return idx != -1 ? idx + start : length(*lineText) + start;
}

void CGUIEditBox::inputChar(wchar_t c)
{
    if (!IsEnabled) return;
    // A zero character is ignored, and so is any character once Max is reached, even one that
    // would replace a selection.
    if (c != 0 && (Max == 0 || Text.size() < Max))
    {
        clampPositions();
        // A selection is replaced by the character. Example: "hello" with a mark from 1 to 4 and
        // 'a' gives "hao" with the cursor at 2.
        if (MarkBegin != MarkEnd)
        {
            const s32 low = std::min(MarkBegin, MarkEnd), high = std::max(MarkBegin, MarkEnd);
            Text.replace(static_cast<size_t>(low), static_cast<size_t>(high - low), 1, c);
            CursorPos = low + 1;
        }
        else
        {
            Text.insert(static_cast<size_t>(CursorPos), 1, c);
            ++CursorPos;
        }
        BlinkStartTime = os::Timer::getTime();
        MarkBegin = MarkEnd = 0;
    }
    // Lines are rebroken even when nothing was inserted.
    breakText();
}

void CGUIEditBox::sendEnter()
{
    if (!Parent) return;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    // Element is left null; without a parent nothing is sent.
    e.GUIEvent.Element = nullptr;
    e.GUIEvent.EventType = EGET_EDITBOX_ENTER;
    Parent->onEvent(e);
}

bool CGUIEditBox::onEvent(const SEvent& event)
{
    if (IsEnabled)
    {
        switch (event.EventType)
        {
        case EET_GUI_EVENT:
            // Losing focus ends any drag and drops the selection.
            if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            {
                MouseMarking = false;
                MarkBegin = MarkEnd = 0;
            }
            break;
        case EET_KEY_INPUT_EVENT:
            if (processKey(event)) return true;
            break;
        case EET_MOUSE_INPUT_EVENT:
            if (processMouse(event)) return true;
            break;
        default:
            break;
        }
    }
    // Disabled boxes and unconsumed events go to the parent.
    return Parent ? Parent->onEvent(event) : false;
}

bool CGUIEditBox::processMouse(const SEvent& event)
{
    const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event)
    {
    case EMIE_LMOUSE_PRESSED_DOWN:
        // A press on an unfocused box places the cursor and collapses the mark there, starting a
        // drag.
        if (!Environment || !Environment->hasFocus(this))
        {
            BlinkStartTime = os::Timer::getTime();
            MouseMarking = true;
            CursorPos = getCursorPos(p.X, p.Y);
            MarkBegin = MarkEnd = CursorPos;
        }
        else
        {
            // A focused box ignores presses outside its clipping rectangle; inside, it continues
            // an existing drag or anchors a new mark at the cursor.
            if (!AbsoluteClippingRect.isPointInside(p)) return false;
            CursorPos = getCursorPos(p.X, p.Y);
            if (!MouseMarking) MarkBegin = CursorPos;
            MouseMarking = true;
            MarkEnd = CursorPos;
        }
        break;
    case EMIE_LMOUSE_LEFT_UP:
        if (!Environment || !Environment->hasFocus(this)) return false;
        CursorPos = getCursorPos(p.X, p.Y);
        // A release while dragging fixes the mark's end.
        if (MouseMarking) MarkEnd = CursorPos;
        MouseMarking = false;
        break;
    case EMIE_MOUSE_MOVED:
        if (!MouseMarking) return false;
        CursorPos = getCursorPos(p.X, p.Y);
        MarkEnd = CursorPos;
        break;
    default:
        return false;
    }
    // Every handled mouse event re-scrolls to keep the cursor visible.
    calculateScrollPos();
    return true;
}

bool CGUIEditBox::processKey(const SEvent& event)
{
    const SEvent::SKeyInput& k = event.KeyInput;
    // Key releases are never handled here.
    if (!k.PressedDown) return false;
    // Text may have shrunk since positions were last set, so they are clamped before any indexing.
    // low, high and marked describe the selection as it was before this key.
    clampPositions();

    bool textChanged = false;
    const s32 size = length(Text);
    const s32 low = std::min(MarkBegin, MarkEnd), high = std::max(MarkBegin, MarkEnd);
    const bool marked = MarkBegin != MarkEnd;

    if (k.Control)
    {
        switch (k.Key)
        {
        case KEY_A:
            // Selects all without moving the cursor.
            MarkBegin = 0;
            MarkEnd = size;
            break;
        case KEY_C:
        case KEY_X:
            // Copies the marked text as UTF-8, never from a password box; Cut then removes it.
            if (!PasswordBox && Operator && marked)
            {
                Operator->copyToClipboard(
                    core::toUtf8(Text.c_str() + low, static_cast<size_t>(high - low)).c_str());
                if (k.Key == KEY_X && IsEnabled)
                {
                    Text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
                    CursorPos = low;
                    MarkBegin = MarkEnd = 0;
                    textChanged = true;
                }
            }
            break;
        case KEY_V:
            if (IsEnabled && Operator)
            {
                // The pasted text replaces the selection, or is inserted at the cursor. Example:
                // with Max 10, pasting "xyz" into 8 characters gives 11 and is refused. The mark
                // is cleared even when the paste is refused or the clipboard is empty.
                if (const c8* clip = Operator->getTextFromClipboard())
                {
                    const core::stringw t = core::fromUtf8(clip);
                    const s32 from = marked ? low : CursorPos, to = marked ? high : CursorPos;
                    core::stringw candidate = Text.substr(0, static_cast<size_t>(from));
                    candidate += t;
                    candidate += Text.substr(static_cast<size_t>(to));
                    // A paste that does not fit is refused whole rather than cut.
                    if (Max == 0 || candidate.size() <= Max)
                    {
                        Text = candidate;
                        CursorPos = from + length(t);
                    }
                }
                MarkBegin = MarkEnd = 0;
                textChanged = true;
            }
            break;
        case KEY_HOME:
            // Ctrl+Home and Ctrl+End move to the whole text's start and end; with Shift the mark
            // runs from the current cursor.
            if (k.Shift)
            {
                MarkEnd = CursorPos;
                MarkBegin = 0;
                CursorPos = 0;
            }
            else
            {
                CursorPos = 0;
                MarkBegin = MarkEnd = 0;
            }
            break;
        case KEY_END:
            if (k.Shift)
            {
                MarkBegin = CursorPos;
                MarkEnd = size;
                CursorPos = size;
            }
            else
            {
                CursorPos = size;
                MarkBegin = MarkEnd = 0;
            }
            break;
        default:
            // Other Control combinations go to the parent.
            return false;
        }
    }
    else
    {
        const bool lines = WordWrap || MultiLine;
        switch (k.Key)
        {
        case KEY_BACK:
        case KEY_DELETE:
            // Consumed even when disabled or empty. A selection is deleted whole; otherwise Back
            // removes the character before the cursor and Delete the one after it.
            if (IsEnabled && !Text.empty())
            {
                if (marked)
                {
                    Text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
                    CursorPos = low;
                }
                else if (k.Key == KEY_BACK)
                {
                    if (CursorPos > 0)
                    {
                        Text.erase(static_cast<size_t>(CursorPos - 1), 1);
                        --CursorPos;
                    }
                }
                else if (CursorPos < size)
                    Text.erase(static_cast<size_t>(CursorPos), 1);
                CursorPos = std::min(CursorPos, length(Text));
                BlinkStartTime = os::Timer::getTime();
                MarkBegin = MarkEnd = 0;
                breakText();
                calculateScrollPos();
            }
            return true;
        case KEY_TAB:
        case KEY_SHIFT:
        case KEY_ESCAPE:
            // These keys go to the parent so focus changes and dialogs still see them.
            return false;
        case KEY_RETURN:
            if (MultiLine)
                inputChar(L'\n');
            else
                sendEnter();
            break;
        case KEY_END:
        case KEY_HOME:
        {
            s32 target = 0;
            // Home and End without Control work on the cursor's display line.
            const s32 line = lines ? getLineFromPos(CursorPos) : 0;
            const bool hasLine = lines && line >= 0 && static_cast<size_t>(line) < BrokenText.size();
            if (k.Key == KEY_END)
            {
                target = size;
                if (hasLine)
                {
                    target = BrokenTextPositions[static_cast<size_t>(line)] +
                             length(BrokenText[static_cast<size_t>(line)]);
                    target = std::min(target, size);
                    if (target > 0 && (Text[static_cast<size_t>(target - 1)] == L'\r' ||
                                       Text[static_cast<size_t>(target - 1)] == L'\n'))
                        --target;
                }
            }
            else if (hasLine)
                target = BrokenTextPositions[static_cast<size_t>(line)];
            if (k.Shift)
            {
                // With Shift, an existing mark keeps its anchor and only its end moves.
                if (!marked) MarkBegin = CursorPos;
                MarkEnd = target;
            }
            else
                MarkBegin = MarkEnd = 0;
            CursorPos = target;
            BlinkStartTime = os::Timer::getTime();
            break;
        }
        case KEY_LEFT:
            // Shift extends the mark by one character from an anchor at the cursor; without Shift
            // the mark collapses.
            if (k.Shift)
            {
                if (CursorPos > 0)
                {
                    if (!marked) MarkBegin = CursorPos;
                    MarkEnd = CursorPos - 1;
                }
            }
            else
                MarkBegin = MarkEnd = 0;
            if (CursorPos > 0) --CursorPos;
            BlinkStartTime = os::Timer::getTime();
            break;
        case KEY_RIGHT:
            if (k.Shift)
            {
                if (CursorPos < size)
                {
                    if (!marked) MarkBegin = CursorPos;
                    MarkEnd = CursorPos + 1;
                }
            }
            else
                MarkBegin = MarkEnd = 0;
            if (CursorPos < size) ++CursorPos;
            BlinkStartTime = os::Timer::getTime();
            break;
        case KEY_UP:
        case KEY_DOWN:
        {
            // Needs more than one line; otherwise the key goes to the parent.
            if (!(MultiLine || (WordWrap && BrokenText.size() > 1)) || BrokenText.empty()) return false;
            const bool up = k.Key == KEY_UP;
            // An existing mark is anchored at its far end: high going up, low going down.
            const s32 anchor = !marked ? CursorPos : (up ? high : low);
            const s32 l = getLineFromPos(CursorPos);
            const s32 last = static_cast<s32>(BrokenText.size()) - 1;
            if (l >= 0 && (up ? l > 0 : l < last))
            {
                const size_t p = static_cast<size_t>(up ? l - 1 : l + 1);
                const s32 column = CursorPos - BrokenTextPositions[static_cast<size_t>(l)];
                // The column is kept; on a shorter line the cursor goes to its last character.
                // Example: "hello world " at 0 and "hi" at 12 with the cursor at 8; Down gives 12
                // + 1 = 13. At the first or last line the cursor stays put, but the key is still
                // consumed.
                if (length(BrokenText[p]) < column)
                    CursorPos = BrokenTextPositions[p] + std::max(length(BrokenText[p]) - 1, 0);
                else
                    CursorPos = BrokenTextPositions[p] + column;
                CursorPos = std::min(CursorPos, size);
            }
            if (k.Shift)
            {
                MarkBegin = anchor;
                MarkEnd = CursorPos;
            }
            else
                MarkBegin = MarkEnd = 0;
            break;
        }
        default:
            // Function keys go to the parent; any other key is typed as its character, where
            // inputChar ignores a zero.
            if (k.Key >= KEY_F1 && k.Key <= KEY_F24) return false;
            inputChar(k.Char);
            break;
        }
    }

    // Clipboard edits rebreak the lines here; every handled key re-scrolls.
    if (textChanged) breakText();
    calculateScrollPos();
    return true;
}

void CGUIEditBox::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;

    // A skin comes only from an environment, so Environment is set here.
    const bool focus = Environment->hasFocus(this);
    // Unbordered boxes use the whole rectangle as frame; bordered ones draw the pane first and
    // then recompute the inset frame.
    FrameRect = AbsoluteRect;
    if (Border)
    {
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, FrameRect,
                               &AbsoluteClippingRect);
        computeFrame();
    }
    core::rect<s32> localClip = FrameRect;
    localClip.clipAgainst(AbsoluteClippingRect);

    IGUIFont* font = activeFont();
    if (!font)
    {
        IGUIElement::draw();
        return;
    }
    // breakText records the font it measured with, so a font change forces a rebreak before
    // drawing.
    if (font != LastBreakFont) breakText();
    clampPositions();

    const bool ml = !PasswordBox && (WordWrap || MultiLine) && !BrokenText.empty();
    const s32 low = std::min(MarkBegin, MarkEnd), high = std::max(MarkBegin, MarkEnd);
    // The selection spans markedCount lines starting at firstMarked; single-line text counts as
    // one.
    const s32 firstMarked = ml ? getLineFromPos(low) : 0;
    const s32 markedCount = ml ? getLineFromPos(high) - firstMarked + 1 : 1;
    const s32 lineCount = ml ? static_cast<s32>(BrokenText.size()) : 1;

    // The mask line is rebuilt whenever its length no longer matches Text. Example: "abc" is drawn
    // as "***".
    if (PasswordBox && (BrokenText.size() != 1 || BrokenText[0].size() != Text.size()))
    {
        BrokenText.assign(1, core::stringw(Text.size(), PasswordChar));
        BrokenTextPositions.assign(1, 0);
    }

    const bool savedEnabled = OverrideColorEnabled;
    const video::SColor savedColour = OverrideColor;
    if (!Text.empty())
    {
        // Disabled text is greyed through the override colour, which is restored after drawing, so
        // draw leaves the override settings unchanged.
        if (!IsEnabled && !OverrideColorEnabled)
        {
            OverrideColorEnabled = true;
            OverrideColor = skin->getColor(EGDC_GRAY_TEXT);
        }
        for (s32 i = 0; i < lineCount; ++i)
        {
            setTextRect(i);
            const core::stringw& lineText =
                PasswordBox ? BrokenText[0] : (ml ? BrokenText[static_cast<size_t>(i)] : Text);
            const s32 start = ml ? BrokenTextPositions[static_cast<size_t>(i)] : 0;
            font->draw(lineText.c_str(), CurrentTextRect,
                       OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT), false, true,
                       &localClip);

            if (focus && MarkBegin != MarkEnd && i >= firstMarked && i < firstMarked + markedCount)
            {
                // The first marked line starts at low and the last ends at high, each made
                // relative to the line's start; lines in between are marked whole. Example: line
                // start 10, "hello world", mark 12..15 gives characters 2 to 5, "llo".
                const s32 from = i == firstMarked ? std::clamp(low - start, 0, length(lineText)) : 0;
                const s32 to = i == firstMarked + markedCount - 1
                                   ? std::clamp(high - start, 0, length(lineText))
                                   : length(lineText);
                const s32 markBegin = prefixWidth(font, lineText, from);
                const s32 markEnd = prefixWidth(font, lineText, to);
                CurrentTextRect.UpperLeftCorner.X += markBegin;
                CurrentTextRect.LowerRightCorner.X = CurrentTextRect.UpperLeftCorner.X + markEnd - markBegin;
                // The highlight box is filled, and the marked characters are drawn again over it
                // in the highlight text colour.
                skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), CurrentTextRect, &localClip);
                const core::stringw marked =
                    lineText.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(to - from, 0)));
                if (!marked.empty())
                    font->draw(marked.c_str(), CurrentTextRect,
                               OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT),
                               false, true, &localClip);
            }
        }
        OverrideColorEnabled = savedEnabled;
        OverrideColor = savedColour;
    }

    // The cursor, measured on what is drawn (the mask in a password box).
    s32 cursorLine = 0;
    core::stringw lineText = PasswordBox ? core::stringw(Text.size(), PasswordChar) : Text;
    s32 start = 0;
    if ((WordWrap || MultiLine) && !BrokenText.empty())
    {
        cursorLine = std::max(getLineFromPos(CursorPos), 0);
        lineText = BrokenText[static_cast<size_t>(cursorLine)];
        start = BrokenTextPositions[static_cast<size_t>(cursorLine)];
    }
    // The cursor's x is the width of the line's text before it.
    const s32 offset = prefixWidth(font, lineText, CursorPos - start);
    // The cursor blinks with a 700 ms period, shown for the first 350 ms. Edits and moves reset
    // BlinkStartTime, so it shows at once after them.
    if (focus && (os::Timer::getTime() - BlinkStartTime) % 700 < 350)
    {
        setTextRect(cursorLine);
        CurrentTextRect.UpperLeftCorner.X += offset;
        font->draw(L"_", CurrentTextRect,
                   OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT), false, true,
                   &localClip);
    }
    IGUIElement::draw();
}

void CGUIEditBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addColor("OverrideColor", OverrideColor);
    out->addInt("MaxChars", static_cast<s32>(Max));
    out->addBool("WordWrap", WordWrap);
    out->addBool("MultiLine", MultiLine);
    out->addBool("AutoScroll", AutoScroll);
    out->addBool("PasswordBox", PasswordBox);
    // The password character is written as a one-character string.
    const wchar_t ch[2] = {PasswordChar, 0};
    out->addString("PasswordChar", ch);
    out->addEnum("HTextAlign", HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, GUIAlignmentNames);
    IGUIElement::serializeAttributes(out, options);
}

void CGUIEditBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // The colour is set first and the flag after it, because setOverrideColor also turns the
    // override on.
    setOverrideColor(in->getColor("OverrideColor"));
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // A negative MaxChars becomes 0, no limit; a positive one cuts text already loaded by the base
    // class.
    setMax(static_cast<u32>(std::max(in->getInt("MaxChars"), 0)));
    setWordWrap(in->getBool("WordWrap"));
    setMultiLine(in->getBool("MultiLine"));
    setAutoScroll(in->getBool("AutoScroll"));
    const core::stringw ch = in->getStringW("PasswordChar");
    // Masking is applied after wrap and multi-line because it turns both off. An empty character
    // falls back to '*'.
    setPasswordBox(in->getBool("PasswordBox"), ch.empty() ? L'*' : ch[0]);
    // An alignment name the table does not hold keeps the alignment as it was.
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames),
              v = in->getEnum("VTextAlign", GUIAlignmentNames);
    setTextAlignment(h < 0 ? HAlign : static_cast<EGUI_ALIGNMENT>(h),
                     v < 0 ? VAlign : static_cast<EGUI_ALIGNMENT>(v));
}
} // namespace gui
} // namespace ostrel
