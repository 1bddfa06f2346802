// The skin's panes and the generated GUI font drawn by the GL ES driver on Mesa.
#include "../gl/GLDriverFixture.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/IImage.h"
#include <cstdlib>
#include <fstream>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
// Adds to the GL driver fixture the environment and helpers that draw one 2D frame and read it
// back.
class GLGUI : public tessim_test::GLDriverFixture
{
protected:
    IGUIEnvironment* env() { return device->getGUIEnvironment(); }
    void begin()
    {
        // Every frame starts from opaque black, so lit() counts only what was drawn.
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }
    // The 2D mode and then the scene are closed, in the reverse order of begin(), before the frame
    // is read back.
    video::IImage* end()
    {
        driver->endScene2D();
        driver->endScene();
        return driver->createScreenShot();
    }
    // Pixels of the rectangle that are not black.
    static int lit(video::IImage* shot, const core::rect<s32>& r)
    {
        int n = 0;
        for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
            {
                const SColor c = shot->getPixel(x, y);
                n += (c.getRed() | c.getGreen() | c.getBlue()) != 0;
            }
        return n;
    }
    // Writes a Python script that works in fontDir and writes two fonts there: the marker image
    // guifont.png, and guifont.xml with its texture guifont_xml.png.
    bool writeFont()
    {
        const std::string script = fontDir.file("make.py");
        std::ofstream(script)
            << "import sys\nsys.path.insert(0, '" << TESSIM_SOURCE_DIR << "/tools')\n"
            << "from tessim_data import guifont\nimport os\nos.chdir('" << fontDir.path()
            << "')\nopen('guifont.png', 'wb').write(guifont.marker_image())\n"
               "x, t = guifont.xml_font('guifont_xml.png')\n"
               "open('guifont.xml', 'wb').write(x)\nopen('guifont_xml.png', 'wb').write(t)\n";
        // Returns true only when the interpreter exits with 0.
        return std::system((tessim_test::pythonCommand() + " '" + script + "'").c_str()) == 0;
    }
    tessim_test::TempDir fontDir;
};
} // namespace

TEST_F(GLGUI, RaisedAndSunkenPanesOnTheScreen)
{
    // Each skin role gets its own colour, so every pixel checked below shows which role painted
    // it.
    IGUISkin* skin = env()->createSkin(EGST_WINDOWS_CLASSIC);
    skin->setColor(EGDC_3D_DARK_SHADOW, SColor(255, 255, 0, 0));
    skin->setColor(EGDC_3D_HIGH_LIGHT, SColor(255, 0, 255, 0));
    skin->setColor(EGDC_3D_SHADOW, SColor(255, 0, 0, 255));
    skin->setColor(EGDC_3D_FACE, SColor(255, 255, 255, 255));
    skin->setColor(EGDC_3D_LIGHT, SColor(255, 255, 255, 0));
    begin();
    skin->draw3DButtonPaneStandard(nullptr, core::rect<s32>(20, 20, 120, 60));
    skin->draw3DSunkenPane(nullptr, SColor(255, 0, 255, 255), false, true,
                           core::rect<s32>(20, 100, 120, 140));
    video::IImage* shot = end();
    ASSERT_NE(shot, nullptr);
    // Raised: light on the top left, the dark shadow outside on the bottom right, the shadow inside it.
    EXPECT_EQ(shot->getPixel(20, 20), SColor(255, 0, 255, 0));
    // The rectangle's right and bottom edges are exclusive, so x = 119 and y = 59 are its last
    // column and row.
    EXPECT_EQ(shot->getPixel(119, 40), SColor(255, 255, 0, 0));
    EXPECT_EQ(shot->getPixel(40, 59), SColor(255, 255, 0, 0));
    // One pixel inside the dark shadow's column.
    EXPECT_EQ(shot->getPixel(118, 40), SColor(255, 0, 0, 255));
    EXPECT_EQ(shot->getPixel(70, 40), SColor(255, 255, 255, 255));
    // Sunken: the other way round, the background inside.
    EXPECT_EQ(shot->getPixel(20, 100), SColor(255, 0, 0, 255));
    // The sunken pane's outer top-left is the shadow (blue), with the dark shadow (red) one pixel
    // in; its bottom-right corner is the highlight (green).
    EXPECT_EQ(shot->getPixel(21, 101), SColor(255, 255, 0, 0));
    EXPECT_EQ(shot->getPixel(119, 139), SColor(255, 0, 255, 0));
    // The cyan passed to draw3DSunkenPane fills the inside.
    EXPECT_EQ(shot->getPixel(70, 120), SColor(255, 0, 255, 255));
    // A pixel beyond both panes stays at the clear colour.
    EXPECT_EQ(shot->getPixel(200, 200), SColor(255, 0, 0, 0));
    shot->drop();
    // The test never installs the created skin in the environment and drops its own reference at
    // the end.
    skin->drop();
}

TEST_F(GLGUI, GeneratedFontDrawsItsGlyphsInBothForms)
{
    ASSERT_TRUE(writeFont());
    // Both fonts are loaded from files that writeFont() has just written.
    IGUIFont* markers = env()->getFont(fontDir.file("guifont.png").c_str());
    IGUIFont* xml = env()->getFont(fontDir.file("guifont.xml").c_str());
    ASSERT_NE(markers, nullptr);
    ASSERT_NE(xml, nullptr);
    begin();
    markers->draw(L"HHHH", core::rect<s32>(10, 10, 200, 40), SColor(255, 255, 255, 255));
    xml->draw(L"HHHH", core::rect<s32>(10, 60, 200, 90), SColor(255, 255, 0, 0));
    // A space draws nothing visible.
    xml->draw(L"    ", core::rect<s32>(10, 110, 200, 140), SColor(255, 255, 255, 255));
    video::IImage* shot = end();
    ASSERT_NE(shot, nullptr);
    // The marker font's size for "HHHH" bounds both boxes, so the XML form is counted in the same
    // area.
    const core::dimension2d<s32> size = markers->getDimension(L"HHHH");
    const int a = lit(shot, core::rect<s32>(10, 10, 10 + size.Width, 10 + size.Height));
    const int b = lit(shot, core::rect<s32>(10, 60, 10 + size.Width, 60 + size.Height));
    // Four H glyphs are two stems each: a fair share of the box is ink, the same in both forms.
    EXPECT_GT(a, 4 * 2 * 6);
    // The two forms must light within a tenth of each other's pixel counts.
    EXPECT_NEAR(a, b, a / 10);
    // Nothing is lit to the right of the string's measured width on the first line.
    EXPECT_EQ(lit(shot, core::rect<s32>(10 + size.Width, 10, 320, 40)), 0);
    // The whole row of spaces stays black, margins included.
    EXPECT_EQ(lit(shot, core::rect<s32>(0, 110, 320, 140)), 0);
    // Tinted: red only where the XML font drew.
    SColor reddest;
    // Finds the pixel with the most red in the XML text's box.
    for (s32 x = 10; x < 10 + size.Width; ++x)
        for (s32 y = 60; y < 60 + size.Height; ++y)
            if (shot->getPixel(x, y).getRed() > reddest.getRed()) reddest = shot->getPixel(x, y);
    EXPECT_GT(reddest.getRed(), 200u);
    // Red above 200 with no green shows the glyphs took the red draw colour.
    EXPECT_EQ(reddest.getGreen(), 0u);
    shot->drop();
}
