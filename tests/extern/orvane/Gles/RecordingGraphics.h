#pragma once
// A drawing surface that keeps every region it is asked to draw, for the layout rules of sprites and fonts
// (where each glyph lands); what the GL form makes of the regions is tested on Mesa.
#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneGraphics.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane_test
{
struct DrawnRegion
{
    int sx, sy, w, h, transform, x, y;
    uint32_t color;
    bool tinted;
};

class RecordingGraphics : public orvane::COrvaneGraphics
{
public:
    void DrawRegion(orvane::COrvaneImage*, int sx, int sy, int w, int h, int transform, int x, int y,
                    unsigned) override
    {
        drawn.push_back({sx, sy, w, h, transform, x, y, m_color, m_bUseColor});
    }
    std::vector<DrawnRegion> drawn;
};

// A sheet read from a description the bundle's sprite writer made, drawing from a null image.
inline std::unique_ptr<orvane::COrvaneASprite> SheetFrom(const std::vector<unsigned char>& bytes)
{
    std::unique_ptr<orvane::COrvaneASprite> sheet(new orvane::COrvaneASprite);
    sheet->Load(bytes.data(), static_cast<int>(bytes.size()), 0);
    sheet->SetImage(std::make_shared<orvane::CGLImage>());
    return sheet;
}
} // namespace orvane_test
