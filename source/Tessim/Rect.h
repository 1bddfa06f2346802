#pragma once
// Rectangles of the menus' own hit tests, strict on every side (unlike the touch areas of a layout).
#include <cstdint>

struct CRect
{
    CRect() : x(0), y(0), w(0), h(0) {}
    CRect(int px, int py, int pw, int ph) { Set(px, py, pw, ph); }
    void Set(int px, int py, int pw, int ph)
    {
        x = static_cast<uint16_t>(px);
        y = static_cast<uint16_t>(py);
        w = static_cast<uint16_t>(pw);
        h = static_cast<uint16_t>(ph);
    }
    bool IsDotWithin(int px, int py) const { return x < px && px < x + w && y < py && py < y + h; }

    uint16_t x, y, w, h;
};

inline bool IsPtInRect(int px, int py, int x, int y, int w, int h)
{
    return x < px && px < x + w && y < py && py < y + h;
}
