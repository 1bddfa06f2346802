/*
 * Implements touch buttons that paint a sprite frame and a wrapped title, a menu of up to nine
 * such buttons, and a message panel with a yes/no confirm menu. The menu turns press and release
 * events into delayed clicks, and each click goes to the button's observer. HandleEvent marks the
 * pressed item, Update counts frames after the press, and ClickPressed clears the press before it
 * calls the observer. Titles and texts are heap copies that their owner frees with delete[]. All
 * drawing uses the handler's graphics, fonts and sprite sheets, which are looked up by index at
 * paint time.
 */
#include "NEW_STYLE_Game/OrvaneMenu.h"

#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"

#include <cstring>

namespace
{
// A null text stays null. Otherwise the copy includes the terminator, and the caller frees it with
// delete[].
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The rectangle is half-open, so for x 12 and w 50 the hit columns are 12 to 61 and 62 is outside.
bool Inside(const orvane::_TouchRect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Draws a text wrapped to width with the font's own line spacing unless the caller gives one.
void DrawWrapped(OrvaneStateHandler* handler, int fontIndex, int lineSpacing, const char* text, int width,
                 int x, int y, int anchor)
{
    orvane::COrvaneFont* font = handler->GetFont(fontIndex);
    if (!font) return;
    // The font's own spacing is restored after drawing, because the font object is shared by index
    // with every other caller.
    int own = font->GetLineSpacing();
    if (lineSpacing >= 0) font->SetLineSpacing(lineSpacing);
    font->InitPage(text, width);
    font->DrawPage(handler->GetGraphics(), text, x, y, anchor, 0);
    font->SetLineSpacing(own);
}

void PaintMenuFrame(OrvaneStateHandler* handler, int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (sheet) sheet->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}
} // namespace

// By default the title is centred in the rectangle, relative to its origin, and wraps at the
// rectangle width plus 2.
OrvaneMenuItem::OrvaneMenuItem(orvane::TolvexObserver* observer, int id, const orvane::_TouchRect& rect,
                               const char* title)
    : m_rect(rect), m_observer(observer), m_title(CopyText(title)), m_titleX(rect.w / 2),
      m_titleY(rect.h / 2), m_titleWidth(rect.w + 2), m_id(id)
{
}

OrvaneMenuItem::~OrvaneMenuItem()
{
    delete[] m_title;
}

void OrvaneMenuItem::OnClicked()
{
    if (m_observer) m_observer->OnMenuItemClicked(m_id);
}

void OrvaneMenuItem::SetEnable(bool enable)
{
    // A hidden item stays disabled until SetVisible turns it back on.
    if (m_visible) m_enabled = enable;
}

void OrvaneMenuItem::SetVisible(bool visible)
{
    m_visible = visible;
    // Hiding also disables, so HandleEvent never hits a hidden item.
    m_enabled = visible;
}

void OrvaneMenuItem::SetFont(int font, int lineSpacing)
{
    // A negative font index is ignored, and so is the line spacing passed with it.
    if (font < 0) return;
    m_font = font;
    m_lineSpacing = lineSpacing;
}

void OrvaneMenuItem::SetTitlePos(int x, int y, int anchor, int width)
{
    m_titleX = x;
    m_titleY = y;
    m_titleAnchor = anchor;
    // A width of zero or less keeps the current wrap width.
    if (width > 0) m_titleWidth = width;
}

void OrvaneMenuItem::SetPic(int sheet, int frame, int x, int y)
{
    if (!m_pic) m_pic.reset(new Pic);
    *m_pic = {sheet, frame, x, y};
}

void OrvaneMenuItem::SetSelPic(int sheet, int frame, int x, int y)
{
    if (!m_selPic) m_selPic.reset(new Pic);
    *m_selPic = {sheet, frame, x, y};
}

void OrvaneMenuItem::SetTitle(const char* title)
{
    if (!title) return;
    delete[] m_title;
    m_title = CopyText(title);
}

// Picture coordinates are used as screen positions, while the title is placed relative to the
// rectangle origin. A pressed item that has no selected picture falls back to its normal picture.
void OrvaneMenuItem::Repaint(OrvaneStateHandler* handler)
{
    if (!m_visible) return;
    const Pic* pic = nullptr;
    if (m_pressed && m_selPic && m_selPic->IsSet())
        pic = m_selPic.get();
    else if (m_pic && m_pic->IsSet())
        pic = m_pic.get();
    if (pic)
    {
        orvane::COrvaneASprite* sheet = handler->GetASprite(pic->sheet);
        if (sheet) sheet->PaintFrame(handler->GetGraphics(), pic->frame, pic->x, pic->y, 0);
    }
    if (m_title)
        DrawWrapped(handler, m_font, m_lineSpacing, m_title, m_titleWidth, m_rect.x + m_titleX,
                    m_rect.y + m_titleY, m_titleAnchor);
}

OrvaneMenu::OrvaneMenu(int offsetX, int offsetY) : m_offsetX(offsetX), m_offsetY(offsetY) {}

OrvaneMenu::~OrvaneMenu()
{
    for (OrvaneMenuItem* item : m_items)
        delete item;
}

OrvaneMenuItem* OrvaneMenu::AddMenuItem(orvane::TolvexObserver* observer, int id, const char* title,
                                        const orvane::_TouchRect& rect)
{
    // At nine items the menu is full. The tenth slot is never filled.
    if (m_count >= kMaxItems) return nullptr;
    orvane::_TouchRect moved = rect;
    // The menu offset is added here and the result is truncated to int16_t, the type of the
    // rectangle fields.
    moved.x = static_cast<int16_t>(rect.x + m_offsetX);
    moved.y = static_cast<int16_t>(rect.y + m_offsetY);
    m_items[m_count] = new OrvaneMenuItem(observer, id, moved, title);
    return m_items[m_count++];
}

OrvaneMenuItem* OrvaneMenu::GetItem(int index)
{
    // The bound is the slot count, not the item count. Unfilled slots hold null, so index 9 or any
    // unused index yields null.
    return index >= 0 && index < kSlots ? m_items[index] : nullptr;
}

OrvaneMenuItem* OrvaneMenu::GetItemById(int id)
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i]->GetId() == id) return m_items[i];
    return nullptr;
}

void OrvaneMenu::Repaint(OrvaneStateHandler* handler)
{
    for (int i = 0; i < m_count; ++i)
        m_items[i]->Repaint(handler);
}

// Requires m_pressed >= 0, which Update and HandleEvent check first. The press state is cleared
// before the observer runs.
void OrvaneMenu::ClickPressed()
{
    OrvaneMenuItem* item = m_items[m_pressed];
    item->m_pressed = false;
    m_pressed = -1;
    m_pressCounter = -1;
    // The click may delete this menu (a screen popping itself); nothing of it is touched afterwards.
    item->OnClicked();
}

bool OrvaneMenu::Update()
{
    if (m_pressed < 0) return false;
    // The counter keeps rising while the finger is still held. A long hold therefore clicks at
    // once on release.
    ++m_pressCounter;
    if (!m_held && m_pressCounter > kClickDelay)
    {
        ClickPressed();
        return true;
    }
    return false;
}

bool OrvaneMenu::HandleEvent(orvane::_event event)
{
    // Kinds 1 and 3 start a press, and any earlier press is dropped first. When rectangles
    // overlap, the last enabled item in order that contains the point wins.
    if (event.kind == 1 || event.kind == 3)
    {
        m_pressed = -1;
        for (int i = 0; i < m_count; ++i)
            m_items[i]->m_pressed = false;
        bool hit = false;
        for (int i = 0; i < m_count; ++i)
        {
            OrvaneMenuItem* item = m_items[i];
            if (Inside(item->m_rect, event.x, event.y) && item->m_enabled)
            {
                if (m_pressed >= 0) m_items[m_pressed]->m_pressed = false;
                m_held = true;
                m_pressed = i;
                item->m_pressed = true;
                hit = true;
            }
        }
        return hit;
    }
    if (event.kind == 2)
    {
        m_held = false;
        if (m_pressed >= 0 && Inside(m_items[m_pressed]->m_rect, event.x, event.y))
        {
            // An early release does not click yet. Because m_held is now false, Update clicks once
            // the counter passes kClickDelay. For example, a release at counter 2 clicks on the
            // Update that raises it to 6.
            if (m_pressCounter <= kClickDelay) return true;
            ClickPressed();
            return true;
        }
        return false;
    }
    return false;
}

COrvaneMessageBox::COrvaneMessageBox(const char* title, const char* text)
    : m_text(CopyText(text)), m_title(CopyText(title))
{
}

COrvaneMessageBox::~COrvaneMessageBox()
{
    delete[] m_text;
    delete[] m_title;
}

void COrvaneMessageBox::SetTitle(const char* title)
{
    delete[] m_title;
    m_title = CopyText(title);
}

void COrvaneMessageBox::SetText(const char* text)
{
    if (text)
    {
        delete[] m_text;
        m_text = CopyText(text);
    }
    SetButtonType(0);
}

void COrvaneMessageBox::SetButtonType(int type)
{
    // Any nonzero type becomes kind 1.
    m_kind = type ? 1 : 0;
    m_x = 99;
    m_w = 280;
    // Kind 1 uses a taller panel that starts higher: y 75 and height 165, against y 85 and height
    // 150 for kind 0.
    m_y = m_kind ? 75 : 85;
    m_h = m_kind ? 165 : 150;
}

// For kind 0 the title is drawn at (139, 99), and the text is wrapped to 248 pixels, centred on x
// 240 and starting at y 175.
void COrvaneMessageBox::Repaint(OrvaneStateHandler* handler)
{
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!g) return;
    // 2D drawing is restarted at 320 by 480 before the tinted full-screen frame is painted.
    g->EndDraw2D();
    g->BeginDraw2D(320, 480);
    g->m_bUseColor = true;
    g->m_color = 0x80000000;
    PaintMenuFrame(handler, 0, 0, 0);
    g->m_bUseColor = false;
    int offset = m_kind ? 75 : 90;
    PaintMenuFrame(handler, m_kind ? 132 : 20, 0, 0);
    orvane::COrvaneFont* titleFont = handler->GetFont(1);
    if (m_title && titleFont) titleFont->DrawString(g, m_title, m_x + 40, m_y + 14, 20);
    if (m_text) DrawWrapped(handler, 3, -1, m_text, m_w - 32, 240, m_y + offset, 3);
}

// The caller owns the returned menu. Its two untitled items report kConfirmNo and kConfirmYes, and
// with a zero offset their pictures sit exactly on their rectangles.
OrvaneMenu* COrvaneMessageBox::GenerateConfirmMenu(orvane::TolvexObserver* observer)
{
    OrvaneMenu* menu = new OrvaneMenu(0, 0);
    OrvaneMenuItem* no = menu->AddMenuItem(observer, kConfirmNo, nullptr, {141, 182, 63, 45});
    no->SetPic(0, 135, 141, 182);
    no->SetSelPic(0, 136, 141, 182);
    OrvaneMenuItem* yes = menu->AddMenuItem(observer, kConfirmYes, nullptr, {276, 182, 63, 45});
    yes->SetPic(0, 133, 276, 182);
    yes->SetSelPic(0, 134, 276, 182);
    return menu;
}
