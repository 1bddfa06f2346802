#pragma once
// Draws the game's UTF-16 texts: single strings with anchors and colour markup, numbers, and pages of
// word-wrapped text laid out once and drawn line by line. Latin languages draw glyphs as frames of a glyph
// sheet, Japanese, Chinese and Korean through a glyph font; the registry's language decides which.
#include "ostrel/video/SColor.h"

class AnimObject2D;
class CGLFont;
class Graphics;

class CFont
{
public:
    enum
    {
        MAX_LINES = 200,
        // caMap_Char covers the codes below this; later codes show the unknown glyph.
        MAP_SIZE = 352,
        UNKNOWN_FRAME = 77,
        MINUS_FRAME = 69
    };
    // Anchor flags of DrawString, DrawNumber and DrawPage.
    enum
    {
        ANCHOR_HCENTER = 1,
        ANCHOR_VCENTER = 2,
        ANCHOR_RIGHT = 8,
        ANCHOR_BOTTOM = 0x20
    };

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    void Load(const char* spriteFile, const char* textureFile);

    int GetLineSpacing() const { return m_nLineSpacing; }
    void SetLineSpacing(int v) { m_nLineSpacing = v; }
    int GetCharSpacing() const { return m_nCharSpacing; }
    void SetCharSpacing(int v) { m_nCharSpacing = v; }
    void SetTextColor(ostrel::video::SColor c) { m_textColor = c; }
    int GetHeight() const;

    void DrawChar(unsigned short c, int x, int y);
    int UpdateStringSize(const unsigned short* text);
    int UpdateStringSize(int n);
    // Never more than MAX_LINES lines: past that the rest of the text stays on the last line.
    int InitPage(const unsigned short* text, int width);
    void DrawPage(Graphics* g, const unsigned short* text, int x, int y, int flags, int from, int to);
    void DrawString(Graphics* g, const unsigned short* text, int x, int y, int flags);
    void DrawString(Graphics* g, int textId, int x, int y, int flags);
    void DrawNumber(Graphics* g, int n, int x, int y, int flags);

    // The glyph-sheet frame of a character: caMap_Char, and the unknown glyph for codes past it.
    static int FrameOf(unsigned short c);
    static const unsigned char caMap_Char[MAP_SIZE];
    static const unsigned short m_sNonBreakCharset[10];
    static const int m_sCharsetLength = 10;

    AnimObject2D* m_pSprite;
    int m_nLineSpacing;
    int m_nCharSpacing;
    ostrel::video::SColor m_textColor;
    int m_nLineEnd[MAX_LINES];
    int m_nLineCount;
    int m_nStart;
    int m_nEnd;
    int m_nStringWidth;
    int m_nStringHeight;
    int m_nSpaceWidth;
    bool m_bBreakNonAscii;
    CGLFont* m_pGLFont;

private:
    bool usesGlyphFont() const;
    int glyphWidth(unsigned short c) const;
    int advance(unsigned short c) const;
    int measureDigits(unsigned int n) const;
    int lineHeight() const { return GetHeight() + m_nLineSpacing; }
    // Applies a colour markup at text[i]; true when text[i], text[i + 1] is one.
    bool colourMarkup(const unsigned short* text, int i, int end, bool apply);
    // The part of the text that measuring and drawing use.
    void range(const unsigned short* text, int& begin, int& end) const;
};
