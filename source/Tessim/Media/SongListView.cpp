/*
 * Keeps the texts drawn over the game frame: the song list's rows and title and the music box
 * bar's mini label. The setters turn wide or 16-bit text into UTF-16 and store it. Draw paints the
 * rows inside the list window and the mini label inside its own window, putting the caller's clip
 * back after each window. Row positions are relative to the list window, so UpdateOffY can scroll
 * them without touching the window.
 */
#include "Media/SongListView.h"

#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"

CSongListView* g_songListView = nullptr;

CSongListView::CSongListView(int rows, int centreX, int centreY, int width, int height, int spacing,
                             int fontSize, int firstRowY)
    : m_spacing(spacing), m_fontSize(fontSize), m_firstRowY(firstRowY)
{
    // The list window is centred on centreX and centreY; for example, a width of 200 at centreX
    // 160 gives x = 60.
    m_clip = {centreX - width / 2, centreY - height / 2, width, height};
    for (int i = 0; i < rows; ++i)
        m_labels.push_back(Label{{2, firstRowY + i * spacing, width - 4, fontSize}, std::u16string()});
    m_miniClip = {-24, 102, 194, 16};
    m_mini = Label{{0, 0, 300, 14}, std::u16string()};
    m_title = Label{{35, 170, 250, 16}, std::u16string()};
}

CSongListView::~CSongListView()
{
    m_bVisible = false;
    m_bMiniVisible = false;
}

std::u16string CSongListView::FromWide(const wchar_t* text)
{
    std::u16string out;
    // A null text gives an empty string. Units below 0x10000 are copied as they are. Values up to
    // 0x10FFFF become a surrogate pair, and larger values are dropped. For example, 0x1F600 leaves
    // c = 0xF600, which gives 0xD83D then 0xDE00.
    for (int i = 0; text && text[i]; ++i)
    {
        unsigned int c = static_cast<unsigned int>(text[i]);
        if (c < 0x10000)
            out.push_back(static_cast<char16_t>(c));
        else if (c < 0x110000)
        {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

void CSongListView::SetVisible(bool visible)
{
    m_bVisible = visible;
}

void CSongListView::SetMiniLabelVisible(bool visible)
{
    m_bMiniVisible = visible;
}

void CSongListView::SetText(int row, const wchar_t* text)
{
    // A row outside 0 to GetRowCount() - 1 is ignored.
    if (row >= 0 && row < GetRowCount()) m_labels[row].text = FromWide(text);
}

void CSongListView::SetTitleText(const wchar_t* text)
{
    m_title.text = FromWide(text);
}

void CSongListView::SetTitleText(const unsigned short* text)
{
    m_title.text.clear();
    // 16-bit units are copied one for one, with no conversion.
    for (int i = 0; text && text[i]; ++i)
        m_title.text.push_back(static_cast<char16_t>(text[i]));
}

void CSongListView::SetMiniLabelText(const wchar_t* text)
{
    m_mini.text = FromWide(text);
}

void CSongListView::SetMiniLabelWindowPos(int x, int y)
{
    // The window is centred on the given point; for example, x = 97 with the width of 194 puts the
    // window's left edge at 0.
    m_miniClip.x = x - m_miniClip.w / 2;
    m_miniClip.y = y - m_miniClip.h / 2;
}

void CSongListView::SetMiniLabelTextOffX(int x)
{
    m_mini.box.x = x;
}

void CSongListView::UpdateOffY(int y)
{
    for (int i = 0; i < GetRowCount(); ++i)
    {
        // Example: y 0, firstRowY 10, row 2, spacing 20 and font size 16 give a centre of 58. With
        // the row height of 16 set in the constructor, the top is 50.
        int centre = y + m_firstRowY + i * m_spacing + m_fontSize / 2;
        m_labels[i].box.y = centre - m_labels[i].box.h / 2;
    }
}

void CSongListView::DrawLabel(Graphics* g, const Label& label, int originX, int originY)
{
    Root* root = Root::Get();
    // Nothing is drawn for an empty text, or when Root or font 0 is missing.
    if (label.text.empty() || !root || !root->m_pFonts[0]) return;
    // The font takes a zero-terminated 16-bit buffer, so the text is copied and terminated.
    std::vector<unsigned short> text(label.text.begin(), label.text.end());
    text.push_back(0);
    root->m_pFonts[0]->DrawString(g, text.data(), originX + label.box.x, originY + label.box.y, 0);
}

void CSongListView::Draw(Graphics* g)
{
    if (!g) return;
    // The clip in force before drawing is put back after each window, so anything drawn later is
    // not cut by these windows.
    const auto saved = g->GetClip();
    if (m_bVisible)
    {
        g->SetClip(m_clip.x, m_clip.y, m_clip.w, m_clip.h);
        for (const Label& l : m_labels)
            DrawLabel(g, l, m_clip.x, m_clip.y);
        g->SetClip(saved.UpperLeftCorner.X, saved.UpperLeftCorner.Y, saved.getWidth(), saved.getHeight());
        // The title is drawn in screen coordinates, outside the list window's clip.
        DrawLabel(g, m_title, 0, 0);
    }
    if (m_bMiniVisible)
    {
        g->SetClip(m_miniClip.x, m_miniClip.y, m_miniClip.w, m_miniClip.h);
        // A glyph's left edge may reach a pixel before its origin: the text starts just inside the window.
        DrawLabel(g, m_mini, m_miniClip.x + 2, m_miniClip.y);
        g->SetClip(saved.UpperLeftCorner.X, saved.UpperLeftCorner.Y, saved.getWidth(), saved.getHeight());
    }
}
