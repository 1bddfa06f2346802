// Texts from the online service laid out by the overlay's fonts: UTF-8 decoding, measuring, anchors, word
// wrap, cutting with dots, the marquee, link positions and numbers over arbitrary bytes. Line ends stay in
// order inside the text, a cut text is never wider than asked unless it is one dot, and every glyph drawn is
// one the font holds.
#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "System/StringManager.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Counting : orvane::COrvaneGraphics
{
    void DrawRegion(orvane::COrvaneImage*, int sx, int, int w, int h, int, int, int, unsigned) override
    {
        if (sx % 8 != 0 || sx / 8 >= 219 || w <= 0 || h <= 0) __builtin_trap();
        ++drawn;
    }
    long drawn = 0;
};

void Put16(std::vector<unsigned char>& out, int v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Glyph g is module g at x = 8 g: widths 1 to 7, 9 pixels tall.
std::vector<unsigned char> FontDescription()
{
    std::vector<unsigned char> d;
    Put16(d, 991);
    const uint32_t flags = (1u << 4) | (1u << 5) | (1u << 10);
    for (int i = 0; i < 4; ++i)
        d.push_back(static_cast<unsigned char>(flags >> (8 * i)));
    Put16(d, 219);
    for (int g = 0; g < 219; ++g)
    {
        Put16(d, 8 * g);
        Put16(d, 0);
        Put16(d, 1 + g % 7);
        Put16(d, 9);
    }
    Put16(d, 219);
    for (int g = 0; g < 219; ++g)
    {
        d.push_back(static_cast<unsigned char>(g));
        Put16(d, 0);
        Put16(d, 0);
        d.push_back(static_cast<unsigned char>((g >> 8) << 6));
    }
    Put16(d, 1);
    d.push_back(219 & 0xFF); // 219 frame modules in frame 0
    d.push_back(0);
    Put16(d, 0);
    for (int i = 0; i < 4; ++i)
        d.push_back(0);
    Put16(d, 0);
    Put16(d, 0);
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > 4096) return 0;
    static const std::vector<unsigned char> description = FontDescription();
    orvane::COrvaneFont font;
    orvane::COrvaneASprite* sheet = new orvane::COrvaneASprite;
    if (!sheet->Load(description.data(), static_cast<int>(description.size()), 0)) __builtin_trap();
    sheet->SetImage(std::make_shared<orvane::CGLImage>());
    font.Adopt(sheet);
    font.SetCharSpacing(static_cast<int8_t>(data[4]) % 5);
    font.SetLineSpacing(data[5] % 6);
    const int maxWidth = data[0];
    const int linkStart = data[1];
    const int linkEnd = data[2];
    orvane::SetStringSource(nullptr, data[3] % 6);
    const std::string text(reinterpret_cast<const char*>(data) + 6, size - 6);
    const char* s = text.c_str(); // stops at the first NUL, as the overlay's texts do
    const int length = static_cast<int>(std::strlen(s));

    Counting g;
    for (int anchor : {0, 1, 2, 8, 32, 20, 1 | 32})
        font.DrawString(&g, s, 10, 10, anchor);

    const int lines = font.InitPage(s, maxWidth);
    if (lines < 1 || lines > orvane::COrvaneFont::kMaxLines) __builtin_trap();
    int previous = -1;
    for (int i = 0; i < lines; ++i)
    {
        const int end = font.GetLineEnd(i);
        if (end < previous || end > length) __builtin_trap();
        previous = end;
    }
    if (font.GetLineEnd(lines - 1) != length) __builtin_trap();
    g.SetClip(0, data[1] % 64, 480, data[2] % 200);
    font.DrawPage(&g, s, 0, 0, data[3] & 34, data[5] % 8);
    g.ResetClip();

    int link[4] = {0, 0, 0, 0};
    font.InitLinkPosition(s, 0, 0, maxWidth, linkStart, linkEnd, link);

    std::unique_ptr<char[]> cut = font.CutToWidth(s, maxWidth);
    if (std::strlen(cut.get()) > static_cast<size_t>(length) + 1) __builtin_trap();
    font.UpdateStringSizeEN(cut.get());
    if (font.m_width > maxWidth && std::strcmp(cut.get(), ".") != 0 && std::strlen(cut.get()) > 1)
        __builtin_trap();

    font.UpdateStringSizeEN(s);
    for (int step = 0; step < 3; ++step)
        font.DrawScrollString(&g, s, 5, 5, maxWidth);

    int32_t number = 0;
    std::memcpy(&number, data, 4);
    font.DrawNumber(&g, number, 400, 10, 8);
    orvane::SetStringSource(nullptr, 0);
    return g.drawn == -1;
}
