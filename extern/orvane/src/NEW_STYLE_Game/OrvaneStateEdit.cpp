/*
 * Implements the text field and the text-entry screen that owns it. The field keeps its own UTF-8
 * copy of the caller's buffer in a std::string: key input from the platform keyboard goes through
 * keyInput into Insert and DeleteBack, and only ClickOK writes the text back into the buffer. A
 * file-wide pointer names the field that has the keyboard; constructing a field takes it, and
 * EndInput or destruction gives it up. The screen pairs one field with a Back (id 0) and OK (id 1)
 * menu, pops itself after either, and also pops one frame after a one-line field's return key.
 */
#include "NEW_STYLE_Game/OrvaneStateEdit.h"

#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"

#include <cstring>

namespace
{
// The field built most recently that has not ended its input; a newer field simply replaces it,
// and only the field it points at clears it.
OrvaneTextField* g_activeField = nullptr;

// The byte count of a UTF-8 sequence read from its lead byte: 0xC3 gives 2, 0xE2 gives 3, and a
// continuation byte (0x80 to 0xBF) or an invalid lead gives 0.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Encodes one code point; U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. Values
// of 0x110000 and above append nothing.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether s[0, n) is whole, valid UTF-8.
bool ValidUtf8(const char* s, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        int len = SequenceLength(static_cast<unsigned char>(s[i]));
        // A zero length means a stray or invalid byte; a sequence reaching past n means the cut
        // falls inside a character.
        if (!len || i + len > n) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}
} // namespace

// Clamps to the limit and then shrinks one byte at a time until the prefix checks as valid. For
// "é" (two bytes) with limit 1, n starts at 1, fails because the sequence needs 2, and ends at 0.
// An invalid byte at offset p makes every longer prefix fail, so the result never passes p.
size_t OrvaneTextField::CutToCharacter(const char* s, size_t limit)
{
    size_t n = std::strlen(s);
    if (n > limit) n = limit;
    while (n > 0 && !ValidUtf8(s, n))
        --n;
    return n;
}

// A negative limit becomes 0. A null buffer leaves the text empty and makes ClickOK write nothing.
// Building the field takes the keyboard.
OrvaneTextField::OrvaneTextField(char* buffer, int maxlen, bool multiLine, bool password)
    : m_buffer(buffer), m_maxlen(maxlen < 0 ? 0 : maxlen), m_isView(multiLine), m_isPwd(password)
{
    if (m_buffer) m_text.assign(m_buffer, CutToCharacter(m_buffer, static_cast<size_t>(m_maxlen)));
    g_activeField = this;
}

OrvaneTextField::~OrvaneTextField()
{
    // Clears the pointer only if this field still holds it, so a newer field's claim survives.
    if (g_activeField == this) g_activeField = nullptr;
}

OrvaneTextField* OrvaneTextField::Active()
{
    return g_activeField;
}

bool OrvaneTextField::Insert(const std::string& utf8)
{
    // An ended field takes nothing. The limit is in bytes: with a limit of 15 and 14 bytes used, a
    // two-byte character is refused whole.
    if (!m_active || utf8.empty()) return false;
    if (m_text.size() + utf8.size() > static_cast<size_t>(m_maxlen)) return false;
    // A one-line field refuses any text that holds a newline.
    if (!m_isView && utf8.find('\n') != std::string::npos) return false;
    m_text += utf8;
    return true;
}

void OrvaneTextField::DeleteBack()
{
    if (!m_active || m_text.empty()) return;
    // Steps back over continuation bytes to the last lead byte and erases from there, removing one
    // whole character; if it reaches index 0, everything is erased.
    size_t i = m_text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80)
        --i;
    m_text.erase(i);
}

void OrvaneTextField::keyInput(const platform::KeyInput& input)
{
    if (!m_active || !input.pressedDown) return;
    // A typed character comes with no key; control characters below 0x20 and DEL are dropped
    // rather than inserted.
    if (input.key == platform::KeyNone && input.character)
    {
        if (input.character < 0x20 || input.character == 0x7F) return;
        std::string one;
        AppendUtf8(one, input.character);
        Insert(one);
        return;
    }
    if (input.key == platform::KeyBack)
        DeleteBack();
    else if (input.key == platform::KeyReturn)
    {
        // In a multi-line field, return adds a newline. In a one-line field it stores the text and
        // sets the flag that OrvaneStateEdit::UpdateAnimation reads on the next frame to close the
        // screen.
        if (m_isView)
            Insert("\n");
        else
        {
            ClickOK();
            m_returnPressed = true;
        }
    }
}

void OrvaneTextField::ClickOK()
{
    if (m_buffer)
    {
        // The buffer must hold limit + 1 bytes; zeroing all of them leaves a terminator after the
        // copy, whatever its length.
        std::memset(m_buffer, 0, static_cast<size_t>(m_maxlen) + 1);
        // The text is cut again at a whole character within the limit, so the copy never writes
        // more than limit bytes.
        size_t n = CutToCharacter(m_text.c_str(), static_cast<size_t>(m_maxlen));
        std::memcpy(m_buffer, m_text.data(), n);
    }
    EndInput();
}

void OrvaneTextField::ClickBack()
{
    EndInput();
}

void OrvaneTextField::EndInput()
{
    m_active = false;
    if (g_activeField == this) g_activeField = nullptr;
}

std::string OrvaneTextField::GetShownText() const
{
    // A password shows one star per lead byte, that is per character: "é1" (three bytes) shows
    // "**".
    if (!m_isPwd) return m_text;
    size_t chars = 0;
    for (unsigned char c : m_text)
        if ((c & 0xC0) != 0x80) ++chars;
    return std::string(chars, '*');
}

OrvaneStateEdit::OrvaneStateEdit(OrvaneStateHandler* handler, const char* title, char* buffer, bool password,
                                 int limit, bool multiLine)
    : OrvaneState(handler, false), m_field(new OrvaneTextField(buffer, limit, multiLine, password)),
      m_title(title), m_isPwd(password), m_lastOrientation(orvane::ovn_isLandscapeRight)
{
    BuildMenu();
}

// The chat form has a fixed title, a 127-byte limit and several lines, and paints the given screen
// beneath it.
OrvaneStateEdit::OrvaneStateEdit(OrvaneStateHandler* handler, char* buffer, OrvaneState* below)
    : OrvaneState(handler, false), m_field(new OrvaneTextField(buffer, 127, true, false)), m_title("Message"),
      m_isPwd(false), m_lastOrientation(orvane::ovn_isLandscapeRight), m_below(below)
{
    BuildMenu();
}

OrvaneStateEdit::~OrvaneStateEdit()
{
    // Ending input before deleting the field clears the keyboard pointer, so it never names a
    // freed field.
    delete m_pEditMenu;
    m_field->EndInput();
    delete m_field;
}

void OrvaneStateEdit::BuildMenu()
{
    m_pEditMenu = new OrvaneMenu(0, 0);
    // Ids 0 and 1 are the ones OnMenuItemClicked maps to Back and OK.
    OrvaneMenuItem* back = m_pEditMenu->AddMenuItem(this, 0, nullptr, {15, 85, 60, 60});
    back->SetFont(3, -1);
    back->SetPic(0, 8, 15, 85);
    back->SetSelPic(0, 9, 15, 85);
    OrvaneMenuItem* ok = m_pEditMenu->AddMenuItem(this, 1, nullptr, {410, 85, 60, 60});
    ok->SetFont(3, -1);
    ok->SetPic(0, 10, 410, 85);
    ok->SetSelPic(0, 11, 410, 85);
}

void OrvaneStateEdit::OnMenuItemClicked(int id)
{
    if (id == 0)
        m_field->ClickBack();
    else if (id == 1)
        m_field->ClickOK();
    else
        return;
    m_pHandler->PopOrvaneState(true);
}

bool OrvaneStateEdit::HandleEvent(orvane::_event event)
{
    return m_pEditMenu->HandleEvent(event);
}

void OrvaneStateEdit::UpdateAnimation()
{
    // The field is laid out in the layout's own coordinates, so turning the device needs nothing more than
    // noting it: the graphics and the touch pad turn with it.
    if (m_lastOrientation != orvane::ovn_isLandscapeRight) m_lastOrientation = orvane::ovn_isLandscapeRight;
    // The return flag is handled before the menu update, and the screen returns right after
    // popping itself.
    if (m_field->m_returnPressed)
    {
        m_field->m_returnPressed = false;
        m_pHandler->PopOrvaneState(true);
        return;
    }
    m_pEditMenu->Update();
    OrvaneState::UpdateAnimation();
}

void OrvaneStateEdit::Paint()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    orvane::COrvaneASprite* menu = m_pHandler->GetASprite(0);
    // With a screen below, that screen is painted under a half-black tint, in place of the
    // backdrop and title.
    if (m_below)
    {
        m_below->Paint();
        g->m_bUseColor = true;
        g->m_color = 0x80000000;
        if (menu) menu->PaintFrame(g, 0, 0, 0, 0);
        g->m_bUseColor = false;
    }
    else
    {
        if (menu)
        {
            // Frame 0 is a white block: tinted to the pages' dark backdrop, under which the title (drawn in
            // the font's white) shows.
            g->m_bUseColor = true;
            g->m_color = 0xff2a3550;
            menu->PaintFrame(g, 0, 0, 0, 0);
            g->m_bUseColor = false;
            g->BeginScale(0.6f, 0.6f, 480, 0);
            menu->PaintFrame(g, 31, 50, -10, 0);
            g->EndScale();
        }
        if (orvane::COrvaneFont* font = m_pHandler->GetFont(6))
            if (m_title) font->DrawString(g, m_title, 95, 60, 20);
    }
    // The field: a white box with the text in black, its end kept in view, and a caret.
    const int x = 100, w = 280;
    // A multi-line field is 80 high from y 90; a one-line field is 30 high from y 100.
    const int y = m_field->IsMultiLine() ? 90 : 100;
    const int h = m_field->IsMultiLine() ? 80 : 30;
    g->m_color = 0xff5a5a5a;
    g->FillRect(x - 2, y - 2, w + 4, h + 4);
    g->m_color = 0xffffffff;
    g->FillRect(x, y, w, h);
    orvane::COrvaneFont* font = m_pHandler->GetFont(3);
    if (font)
    {
        std::string shown = m_field->GetShownText();
        // The font comes from the handler and is shared with other screens, so its colour is saved
        // here and restored after drawing.
        uint32_t colour = font->GetFontColor();
        font->SetFontColor(static_cast<int>(0xff000000));
        g->SaveClip();
        g->SetClip(x + 4, y, w - 8, h);
        if (m_field->IsMultiLine())
        {
            font->InitPage(shown.c_str(), w - 12);
            font->DrawPage(g, shown.c_str(), x + 6, y + 4, 20, 0);
        }
        else
        {
            font->UpdateStringSizeEN(shown.c_str());
            int textW = font->m_width;
            // Text wider than w - 16 (264) is right-aligned so that it ends at x + w - 10 = 370.
            // Text 300 wide then starts at 70, left of the box, and the clip hides the start.
            int start = textW > w - 16 ? x + w - 10 - textW : x + 6;
            // Drawn in the font's colour (black here): the glyphs themselves are white.
            font->DrawString(g, shown.c_str(), start, y + h / 2, 2 | 4);
            // The caret is on for 15 frames and off for 15, placed just past the end of the text.
            if ((m_frameCount / 15) % 2 == 0)
            {
                g->m_color = 0xff000000;
                g->FillRect(start + textW + 1, y + 5, 2, h - 10);
            }
        }
        g->LoadClip();
        font->SetFontColor(static_cast<int>(colour));
    }
    m_pEditMenu->Repaint(m_pHandler);
}
