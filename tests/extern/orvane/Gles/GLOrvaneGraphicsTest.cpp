#include "../System/PackFixture.h"
#include "Gles/GLImage.h"
#include "Gles/OrvaneGraphics.h"
#include "System/OrvanePlatform.h"
#include "platform/Platform.h"

#include <GLES/gl.h>

#include <memory>

using namespace orvane;

namespace
{
using Rgb = std::vector<int>;
const Rgb kBlack = {0, 0, 0};
const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kWhite = {255, 255, 255};

// The overlay's graphics over a 320 x 480 portrait view on Mesa, with a 64 x 64 picture in four quadrants
// (red top-left, green top-right, blue bottom-left, white bottom-right) written by the bundle's own tools.
class GLOrvaneGraphics : public orvane_test::ResourceFolder
{
protected:
    void SetUp() override
    {
        ResourceFolder::SetUp();
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
        runWriter("from PIL import Image, ImageDraw\n"
                  "from tessim_data import ovnart\n"
                  "im = Image.new('RGBA', (64, 64))\n"
                  "d = ImageDraw.Draw(im)\n"
                  "for box, c in (((0, 0, 31, 31), 'red'), ((32, 0, 63, 31), 'lime'),\n"
                  "               ((0, 32, 31, 63), 'blue'), ((32, 32, 63, 63), 'white')):\n"
                  "    d.rectangle(box, fill=c)\n"
                  "open(out('q.gtx'), 'wb').write(ovnart.paletted_gtx(im))\n");
        COrvaneFileStream s;
        ASSERT_TRUE(s.Open("q.gtx", 1));
        image.reset(new CGLImage(s, false));
        ASSERT_FALSE(image->IsNull());
        g.reset(new COrvaneGraphicsGL);
        ovn_isLandscapeRight = false;
    }
    void TearDown() override
    {
        ovn_isLandscapeRight = false;
        g.reset();
        image.reset();
        context.reset();
        screen.reset();
        ResourceFolder::TearDown();
    }
    void begin()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g->BeginDraw2D(320, 480);
    }
    // The colour at layout pixel (x, y) after the pass ended.
    Rgb at(int x, int y)
    {
        unsigned char rgba[4] = {};
        // Layout (X, Y) lands at view (320 - Y, X), or at (Y, 480 - X) turned; GL reads rows bottom up.
        if (ovn_isLandscapeRight)
            glReadPixels(y, x, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        else
            glReadPixels(320 - 1 - y, 480 - 1 - x, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
    std::unique_ptr<CGLImage> image;
    std::unique_ptr<COrvaneGraphicsGL> g;
};
} // namespace

TEST_F(GLOrvaneGraphics, TurnsTheLandscapeLayoutOntoThePortraitView)
{
    for (bool turned : {false, true})
    {
        SCOPED_TRACE(turned);
        ovn_isLandscapeRight = turned;
        begin();
        g->m_color = 0xffff0000;
        g->FillRect(0, 0, 10, 20);
        g->EndDraw2D();
        EXPECT_EQ(at(0, 0), kRed);
        EXPECT_EQ(at(9, 19), kRed);
        EXPECT_EQ(at(10, 5), kBlack);
        EXPECT_EQ(at(5, 20), kBlack);
        // The layout's top-left corner is the view's top-right corner, or its bottom-left corner turned.
        unsigned char rgba[4] = {};
        if (turned)
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        else
            glReadPixels(319, 479, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(rgba[0], 255);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLOrvaneGraphics, DrawsRegionsUnderTheEightTransforms)
{
    // Which source quadrant shows in the destination's top-left, bottom-left, bottom-right and top-right.
    const Rgb corners[8][4] = {
        {kRed, kBlue, kWhite, kGreen}, {kBlue, kRed, kGreen, kWhite}, {kGreen, kWhite, kBlue, kRed},
        {kWhite, kGreen, kRed, kBlue}, {kWhite, kBlue, kRed, kGreen}, {kGreen, kRed, kBlue, kWhite},
        {kBlue, kWhite, kGreen, kRed}, {kRed, kGreen, kWhite, kBlue},
    };
    for (int t = 0; t < 8; ++t)
    {
        SCOPED_TRACE(t);
        begin();
        g->DrawRegion(image.get(), 0, 0, 64, 64, t, 100, 100, 0);
        g->EndDraw2D();
        EXPECT_EQ(at(105, 105), corners[t][0]);
        EXPECT_EQ(at(105, 158), corners[t][1]);
        EXPECT_EQ(at(158, 158), corners[t][2]);
        EXPECT_EQ(at(158, 105), corners[t][3]);
    }
    begin();
    g->DrawRegion(image.get(), 0, 0, 64, 64, 8, 100, 100, 0); // no such transform
    g->DrawRegion(image.get(), 32, 0, 32, 32, 0, 0, 0, 0);    // a part of the picture: its green quadrant
    g->EndDraw2D();
    EXPECT_EQ(at(130, 130), kBlack);
    EXPECT_EQ(at(16, 16), kGreen);
    EXPECT_EQ(at(33, 16), kBlack);
}

TEST_F(GLOrvaneGraphics, ClipsRegionsKeepingWhatTheMirrorShows)
{
    struct Case
    {
        const char* what;
        int transform, x, y;
        Rgb inside; // at layout (110, 105)
        int end;    // the first column right of the drawing
    };
    // Clip from x 100 on; the picture stands at x = 68, so only its right half is visible.
    const Case cases[] = {
        {"plain: the right half shows the source's right half", 0, 68, 100, kGreen, 132},
        {"mirrored: the right half shows the source's left half", 2, 68, 100, kRed, 132},
        // Turned, the clip takes the overhang off the height, and the clipped quad stands w wide.
        {"turned a quarter, clipped on the left", 5, 68, 100, kGreen, 164},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        begin();
        g->SetClip(100, 0, 380, 320);
        g->DrawRegion(image.get(), 0, 0, 64, 64, c.transform, c.x, c.y, 0);
        g->EndDraw2D();
        g->ResetClip();
        EXPECT_EQ(at(110, 105), c.inside);
        EXPECT_EQ(at(99, 105), kBlack);
        EXPECT_NE(at(c.end - 1, 105), kBlack);
        EXPECT_EQ(at(c.end, 105), kBlack);
    }
    // Clipped away entirely, and a rectangle cut to the clip.
    begin();
    g->SetClip(200, 200, 10, 10);
    g->DrawRegion(image.get(), 0, 0, 64, 64, 0, 0, 0, 0);
    g->m_color = 0xff0000ff;
    g->FillRect(190, 190, 100, 100);
    g->EndDraw2D();
    g->ResetClip();
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(205, 205), kBlue);
    EXPECT_EQ(at(199, 205), kBlack);
    EXPECT_EQ(at(210, 205), kBlack);
}

TEST_F(GLOrvaneGraphics, AnchorsImagesAndLeavesTheColourWhite)
{
    begin();
    g->m_color = 0xff0000ff;
    g->DrawImage(image.get(), 240, 200, kOvnAnchorHCenter | kOvnAnchorBottom); // bottom centre on the point
    EXPECT_EQ(g->m_color, 0xffffffffu);                                        // untinted image: white
    g->FillRect(0, 0, 10, 10);
    g->EndDraw2D();
    EXPECT_EQ(at(209, 137), kRed);
    EXPECT_EQ(at(270, 198), kWhite);
    EXPECT_EQ(at(207, 137), kBlack);
    EXPECT_EQ(at(240, 201), kBlack);
    EXPECT_EQ(at(5, 5), kWhite);

    // Tinted: the picture's white takes the colour.
    begin();
    g->m_bUseColor = true;
    g->m_color = 0xff00ff00;
    g->DrawImage(image.get(), 0, 0, 0);
    g->m_bUseColor = false;
    g->EndDraw2D();
    EXPECT_EQ(at(50, 50), kGreen);
    EXPECT_EQ(at(10, 10), kBlack); // red times green
}

TEST_F(GLOrvaneGraphics, DrawsAFaintMirroredReflectionBelow)
{
    begin();
    g->m_bDrawReflection = true;
    g->DrawRegion(image.get(), 0, 32, 64, 32, 0, 100, 50, 0); // the blue and white bottom half, 32 tall
    g->m_bDrawReflection = false;
    g->EndDraw2D();
    EXPECT_EQ(at(110, 60), kBlue);
    // Below: 16 rows, a quarter as opaque.
    const Rgb faint = at(110, 84);
    EXPECT_NEAR(faint[2], 64, 4);
    EXPECT_EQ(faint[0], 0);
    EXPECT_EQ(at(110, 98), kBlack);
}

TEST_F(GLOrvaneGraphics, DrawsLinesAndTrianglesInTheCurrentColour)
{
    begin();
    g->m_color = 0xffffffff;
    g->SetClip(0, 0, 200, 320);
    g->DrawLine(-50, 100, 400, 100); // clipped to x 0..199
    g->ResetClip();
    g->m_color = 0xff00ff00;
    g->FillTriangle(300, 10, 300, 110, 400, 10);
    g->EndDraw2D();
    EXPECT_EQ(at(0, 100), kWhite);
    EXPECT_EQ(at(198, 100), kWhite);
    EXPECT_EQ(at(201, 100), kBlack);
    EXPECT_EQ(at(100, 101), kBlack);
    EXPECT_EQ(at(310, 20), kGreen);
    EXPECT_EQ(at(390, 100), kBlack);

    struct Case
    {
        int x1, y1, x2, y2;
        bool kept;
        int cx1, cy1, cx2, cy2;
    };
    for (const Case& c :
         {Case{-10, 5, 500, 5, true, 0, 5, 479, 5}, Case{10, -20, 10, 400, true, 10, 0, 10, 319},
          Case{-10, -10, -5, 300, false, 0, 0, 0, 0}, Case{0, 0, 479, 319, true, 0, 0, 479, 319},
          Case{-100, 160, 240, -180, true, 0, 0, 0, 0}})
    {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(ClipLine(x1, y1, x2, y2, 0, 0, 480, 320), c.kept);
        if (c.kept && (c.cx1 || c.cy1 || c.cx2 || c.cy2))
        {
            EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2}));
        }
        else if (c.kept)
        {
            // Both ends moved inside the rectangle.
            EXPECT_TRUE(x1 >= 0 && x1 < 480 && y1 >= 0 && y1 < 320 && x2 >= 0 && x2 < 480 && y2 >= 0 &&
                        y2 < 320);
        }
    }
}

TEST_F(GLOrvaneGraphics, ScalesAndRotatesAboutAPoint)
{
    // Half size about the centre, with the left half of the screen clipped before: the same screen area
    // stays clipped.
    begin();
    g->SetClip(0, 0, 240, 320);
    g->BeginScale(0.5f, 0.5f, 240, 160);
    EXPECT_EQ((std::vector<int>{g->m_clipLeft, g->m_clipTop, g->m_clipRight, g->m_clipBottom}),
              (std::vector<int>{-240, -160, 240, 480}));
    g->m_color = 0xffff0000;
    g->FillRect(0, 0, 480, 320);
    g->EndScale();
    EXPECT_EQ((std::vector<int>{g->m_clipLeft, g->m_clipRight}), (std::vector<int>{0, 240}));
    g->EndDraw2D();
    g->ResetClip();
    EXPECT_EQ(at(125, 85), kRed);
    EXPECT_EQ(at(235, 235), kRed);
    EXPECT_EQ(at(115, 85), kBlack);
    EXPECT_EQ(at(245, 100), kBlack);
    EXPECT_EQ(at(125, 245), kBlack);

    // A half turn about the centre puts the top-left corner at the bottom-right.
    begin();
    g->BeginRotate(180, 240, 160);
    g->m_color = 0xff0000ff;
    g->FillRect(0, 0, 10, 10);
    g->EndRotate();
    g->EndDraw2D();
    EXPECT_EQ(at(475, 315), kBlue);
    EXPECT_EQ(at(5, 5), kBlack);
}

TEST_F(GLOrvaneGraphics, BatchesQuadsByTextureAndColourKeepingTheirOrder)
{
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    g->EnableBatch(true);
    begin();
    g->DrawImage(image.get(), 0, 0, 0);
    g->DrawImage(image.get(), 100, 0, 0);
    g->m_bUseColor = true;
    g->m_color = 0xff00ff00;
    g->DrawImage(image.get(), 0, 0, 0); // over the first one, in another group
    g->m_bUseColor = false;
    EXPECT_EQ(g->GetGroupCount(), 2);
    EXPECT_EQ(g->GetGroupQuadCount(0), 2);
    EXPECT_EQ(g->GetGroupQuadCount(1), 1);
    EXPECT_EQ(g->GetDepth(), 3 * 256);
    g->DrawImage(image.get(), 200, 0, 0); // the first group again
    g->EndDraw2D();
    EXPECT_EQ(at(110, 10), kRed);
    EXPECT_EQ(at(210, 10), kRed);
    // Drawn later, in front although its group goes out second: white tinted green, red tinted black.
    ASSERT_GT(depthBits, 0);
    EXPECT_EQ(at(40, 40), kGreen);
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Far more quads than one group holds still all arrive.
    begin();
    for (int i = 0; i < COrvaneGraphicsGL::kQuadsPerGroup + 10; ++i)
        g->DrawRegion(image.get(), 0, 0, 1, 1, 0, i % 480, 300 + (i / 480), 0);
    g->EndDraw2D();
    EXPECT_EQ(at(479, 300), kRed);
    EXPECT_EQ(at(20, 301), kRed);

    // The 3D pass ends the batch and leaves both matrix stacks where they were.
    GLint modelview = 0, projection = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    begin();
    g->BeginDraw3D();
    EXPECT_FALSE(g->IsBatching());
    g->EndDraw3D();
    g->EndDraw2D();
    GLint modelviewAfter = 0, projectionAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewAfter);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionAfter);
    EXPECT_EQ(modelviewAfter, modelview);
    EXPECT_EQ(projectionAfter, projection);

    // The renderer's reset leaves the model-view stack at its bottom entry, whatever was pushed before.
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 5; ++i)
        glPushMatrix();
    COrvaneGlRenderer renderer;
    renderer.Init(nullptr, nullptr);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewAfter);
    EXPECT_EQ(modelviewAfter, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
