#pragma once
// The overlay's texts: a sprite sheet whose frame 0 holds one frame module per glyph. Texts are 8-bit
// strings read as UTF-8 where they form valid sequences; single strings with anchors, strings cut to a width
// with "..", word-wrapped pages, a marquee, where a link lies in wrapped text, and grouped numbers.
#include <cstdint>
#include <memory>

namespace orvane
{
class COrvaneASprite;
class COrvaneGraphics;

// One decoded character of a text.
struct OrvaneChar
{
    enum Kind
    {
        Glyph,
        Space,
        LineBreak,
        Skipped
    };
    Kind kind;
    int glyph; // the frame module of frame 0 (0 for the space)
    int next;  // byte offset of the following character
};

// Decodes the character at byte `at` of s, looking no further than byte `end` (exclusive).
OrvaneChar OrvaneDecodeChar(const char* s, int at, int end);
// The glyph of a character code (codes below 0x20 other than the space give -1).
int OrvaneGlyphOfCode(int code);

class COrvaneFont
{
public:
    static const int kMaxLines = 1000;

    COrvaneFont() {}
    ~COrvaneFont();
    COrvaneFont(const COrvaneFont&) = delete;
    COrvaneFont& operator=(const COrvaneFont&) = delete;

    void Load(const char* name, const char* imageName);
    // Takes a sheet already made (tests and tools); the font owns it from then on.
    void Adopt(COrvaneASprite* sheet);
    COrvaneASprite* GetSprite() const { return m_sprite.get(); }

    int GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int v) { m_lineSpacing = v; }
    int GetCharSpacing() const { return m_charSpacing; }
    void SetCharSpacing(int v) { m_charSpacing = v; }
    void SetFontColor(int argb) { m_color = static_cast<uint32_t>(argb); }
    uint32_t GetFontColor() const { return m_color; }
    // Line spacing + the height of module 0.
    int GetLineHeight() const;

    void UpdateStringSizeEN(const char* s);
    void UpdateStringSize(const char* s, bool) { UpdateStringSizeEN(s); }
    void UpdateStringSize(int n);

    void DrawStringEN(COrvaneGraphics* g, const char* s, int x, int y, int anchor, bool = false);
    void DrawString(COrvaneGraphics* g, const char* s, int x, int y, int anchor);
    void DrawString(COrvaneGraphics* g, const char* s, int x, int y, int anchor, int maxWidth);
    // The string cut to maxWidth as DrawString(..., maxWidth) draws it.
    std::unique_ptr<char[]> CutToWidth(const char* s, int maxWidth);
    void DrawScrollString(COrvaneGraphics* g, const char* s, int x, int y, int width);

    int InitPage(const char* s, int maxWidth);
    void DrawPage(COrvaneGraphics* g, const char* s, int x, int y, int anchor, int maxLines);
    int InitLinkPosition(const char* s, int x, int y, int maxWidth, int linkStart, int linkEnd, int* out);
    void DrawNumber(COrvaneGraphics* g, int value, int x, int y, int anchor);

    int GetLineCount() const { return m_lineCount; }
    int GetLineEnd(int line) const { return line >= 0 && line < m_lineCount ? m_lineEnds[line] : -1; }
    int GetMarqueeOffset() const { return m_marquee; }
    bool IsNoGrouping() const { return m_noGrouping; }

    // Public as the screens read them after measuring.
    int m_width = 0;
    int m_height = 0;

private:
    int GlyphWidth(int glyph) const;
    int SpaceWidth() const;
    int Module0Height() const;
    // Wraps s into m_lineEnds; with a link it also tracks where its ends fall.
    int Wrap(const char* s, int maxWidth, int x, int y, int linkStart, int linkEnd, int* out);
    // The group separator of the host language and whether numbers of that many digits are grouped.
    char Separator() const;

    std::unique_ptr<COrvaneASprite> m_sprite;
    bool m_loaded = false;
    int m_lineSpacing = 4;
    int m_charSpacing = 1;
    int m_lineEnds[kMaxLines] = {};
    int m_lineCount = 0;
    int m_rangeFirst = -1; // first byte to draw, -1 the whole string
    int m_rangeEnd = -1;   // one past the last byte to draw
    uint32_t m_color = 0xffffffff;
    int m_marquee = 0;
    bool m_noGrouping = false;
};
} // namespace orvane
