#pragma once
// The labels laid over the GL view for texts of any script: the song list's rows and title and the music
// box bar's scrolling song title. They are drawn after the game's frame with the game's font (font 0);
// a character the font has no glyph for is left out by the font.
#include <string>
#include <vector>

class Graphics;

class CSongListView
{
public:
    struct Box
    {
        int x, y, w, h;
    };

    CSongListView(int rows, int centreX, int centreY, int width, int height, int spacing, int fontSize,
                  int firstRowY);
    ~CSongListView();

    void SetVisible(bool visible);
    void SetMiniLabelVisible(bool visible);
    void SetText(int row, const wchar_t* text);
    void SetTitleText(const wchar_t* text);
    void SetTitleText(const unsigned short* text);
    void SetMiniLabelText(const wchar_t* text);
    // Centre of the mini view.
    void SetMiniLabelWindowPos(int x, int y);
    // Left edge of the mini label inside the mini view.
    void SetMiniLabelTextOffX(int x);
    // Centre of label i at y + first row y + i x spacing + font size / 2, its horizontal centre kept.
    void UpdateOffY(int y);
    // Draws what is visible over the frame (after the game's drawing).
    void Draw(Graphics* g);

    bool IsVisible() const { return m_bVisible; }
    bool IsMiniLabelVisible() const { return m_bMiniVisible; }
    const std::u16string& GetText(int row) const { return m_labels[row].text; }
    const std::u16string& GetTitleText() const { return m_title.text; }
    const std::u16string& GetMiniLabelText() const { return m_mini.text; }
    int GetRowCount() const { return static_cast<int>(m_labels.size()); }
    Box GetClipView() const { return m_clip; }
    Box GetMiniView() const { return m_miniClip; }
    Box GetLabel(int row) const { return m_labels[row].box; }
    Box GetMiniLabel() const { return m_mini.box; }

private:
    struct Label
    {
        Box box;
        std::u16string text;
    };
    static std::u16string FromWide(const wchar_t* text);
    static void DrawLabel(Graphics* g, const Label& label, int originX, int originY);

    Box m_clip;
    Box m_miniClip;
    std::vector<Label> m_labels;
    Label m_mini;
    Label m_title;
    bool m_bVisible = false;
    bool m_bMiniVisible = false;
    int m_spacing, m_fontSize, m_firstRowY;
};

extern CSongListView* g_songListView;
