// Each element drawn by the GL ES driver on Mesa through the environment, compared with its reference
// picture tests/golden/gui_<element>.png (every channel of every pixel within 2). The GL renderer the
// references were made with is recorded in gui_elements.txt. Set TESSIM_UPDATE_GOLDEN=1 to write new
// references after checking them by eye.
#include "GLGUIGoldenFixture.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/CGUIMessageBox.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUICheckBox.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIInOutFader.h"
#include "ostrel/gui/IGUIMeshViewer.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUIWindow.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImage.h"
#include <algorithm>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
class GLGUIElements : public gui_golden::GLGUIGolden
{
protected:
    GLGUIElements() : GLGUIGolden("gui_elements.txt") {}
    // Builds an 8 by 8 texture of 2 by 2 pixel squares in two colours: a pixel is yellow when x/2
    // + y/2 is odd, so (0,0) gives 0 + 0 and is green, and (2,0) gives 1 + 0 and is yellow.
    boost::intrusive_ptr<video::ITexture> checker()
    {
        video::CImage* img = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(8, 8));
        for (s32 y = 0; y < 8; ++y)
            for (s32 x = 0; x < 8; ++x)
                img->setPixel(x, y,
                              ((x / 2 + y / 2) & 1) ? SColor(255, 250, 230, 30) : SColor(255, 30, 160, 90));
        boost::intrusive_ptr<video::ITexture> t =
            driver->getTextureManager().addTexture("checker", img, false);
        // The image's own reference from new is released once the texture has been made from it;
        // the returned pointer keeps the texture.
        img->drop();
        // Both filters are set to 0 before the texture is handed out; the Image test expects exact
        // texel colours, even in its stretched copy.
        t->setMinFilter(0);
        t->setMagFilter(0);
        return t;
    }
};
} // namespace

TEST_F(GLGUIElements, Button)
{
    env()->addButton(core::rect<s32>(20, 20, 140, 50), nullptr, -1, L"Play");
    IGUIButton* held = env()->addButton(core::rect<s32>(20, 70, 140, 100), nullptr, -1, L"Held");
    held->setPressed(true);
    IGUIButton* pictured = env()->addButton(core::rect<s32>(160, 20, 200, 60));
    pictured->setImage(checker());
    check("button");
    // (80,35) is the middle of the "Play" button; SColor(255, 20, 20, 40) is the colour the mesh
    // viewer test treats as undrawn screen, so the button must have painted there.
    EXPECT_NE(at(80, 35), SColor(255, 20, 20, 40));
}

TEST_F(GLGUIElements, CheckBox)
{
    env()->addCheckBox(true, core::rect<s32>(20, 20, 200, 50), nullptr, -1, L"Sound");
    env()->addCheckBox(false, core::rect<s32>(20, 60, 200, 90), nullptr, -1, L"Music");
    check("checkBox");
}

TEST_F(GLGUIElements, StaticText)
{
    // A bordered, word-wrapped text that is too long for one line of the 160-pixel box, centred
    // both ways.
    IGUIStaticText* t =
        env()->addStaticText(L"Four colours, one board: place a tile next to its match.",
                             core::rect<s32>(20, 20, 180, 120), true, true, nullptr, -1, true);
    t->setTextAlignment(EGUIA_CENTER, EGUIA_CENTER);
    // The second text has no border and no wrap; it is pushed to the right horizontally and kept
    // at the top vertically.
    env()
        ->addStaticText(L"right", core::rect<s32>(20, 140, 180, 160), false, false)
        ->setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT);
    check("staticText");
}

TEST_F(GLGUIElements, Image)
{
    boost::intrusive_ptr<video::ITexture> t = checker();
    // Three images: the checker at its own size, the checker stretched to 64 by 64, and one with
    // no texture at all.
    env()->addImage(t, core::position2d<s32>(20, 20));
    IGUIImage* stretched = env()->addImage(core::rect<s32>(60, 20, 124, 84));
    stretched->setImage(t);
    stretched->setScaleImage(true);
    env()->addImage(core::rect<s32>(140, 20, 180, 60));
    check("image");
    EXPECT_EQ(at(20, 20), SColor(255, 30, 160, 90));
    // (123,83) is the last pixel of the stretched rectangle (60..124, 20..84) and maps to texel
    // (7,7): 7/2 + 7/2 = 6 is even, so green, like the unscaled copy's texel (0,0) at (20,20).
    EXPECT_EQ(at(123, 83), SColor(255, 30, 160, 90));
}

TEST_F(GLGUIElements, InOutFader)
{
    env()->addButton(core::rect<s32>(20, 20, 140, 50), nullptr, -1, L"Under");
    const core::rect<s32> area(0, 0, 160, 120);
    IGUIInOutFader* f = env()->addInOutFader(&area);
    f->setColor(SColor(255, 200, 0, 0));
    f->fadeOut(1000);
    // 500 ms into the 1000 ms fade-out.
    os::Timer::setTime(10500);
    check("inOutFader");
    // Half-way: the red covers half.
    EXPECT_NEAR(static_cast<int>(at(150, 110).getRed()), (200 + 20) / 2, 3);
}

TEST_F(GLGUIElements, Window)
{
    env()->addWindow(core::rect<s32>(20, 20, 220, 170), false, L"Options");
    check("window");
}

TEST_F(GLGUIElements, ModalScreenBlinking)
{
    env()->addButton(core::rect<s32>(20, 300, 140, 330), nullptr, -1, L"Behind");
    // The second argument makes this window modal, unlike the one in the Window test.
    env()->addWindow(core::rect<s32>(20, 20, 220, 170), true, L"Modal");
    // A press beside the window, in an odd 70 ms slot: the highlight frame is up.
    os::Timer::setTime(70 * 151 + 10);
    SEvent press;
    press.EventType = EET_MOUSE_INPUT_EVENT;
    press.MouseInput.X = 280;
    press.MouseInput.Y = 400;
    press.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    // (280,400) is outside both the window (20..220, 20..170) and the button, yet the press is
    // reported as handled.
    EXPECT_TRUE(env()->postEventFromUser(press));
    check("modalScreen");
}

TEST_F(GLGUIElements, MessageBox)
{
    // A modal box with Yes and No buttons.
    env()->addMessageBox(L"Leave", L"Leave the game? The board is saved and you can go on later.", true,
                         EMBF_YES | EMBF_NO);
    check("messageBox");
}

TEST_F(GLGUIElements, MeshViewerDrawsAGeneratedCone)
{
    // The two colours are given to the generated cone's vertices, so its faces show colour on the
    // screen's background.
    boost::intrusive_ptr<scene::IMesh> cone =
        scene::createConeMesh(100.f, 300.f, 16, SColor(255, 255, 200, 0), SColor(255, 0, 120, 255));
    ASSERT_TRUE(cone);
    // The viewer draws in the 2D mode's pixel space squeezed into its viewport: the cone is laid
    // flat, apex up, in the middle of the screen, so that it fills the middle of the viewer.
    for (u32 b = 0; b < cone->getMeshBufferCount(); ++b)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> buffer = cone->getMeshBuffer(b);
        for (u32 i = 0; i < buffer->getVertexCount(); ++i)
        {
            core::vector3d<f32>& p = buffer->getPosition(i);
            // A vertex at the origin goes to (160,390) and one 300 high goes to (160,90); with X
            // within ±100, the cone spans x 60..260 and y 90..390 before the viewer squeezes it.
            p = core::vector3d<f32>(160.f + p.X, 390.f - p.Y, 0.f);
        }
    }
    boost::intrusive_ptr<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh(cone));
    IGUIMeshViewer* v = env()->addMeshViewer(core::rect<s32>(20, 20, 180, 180));
    v->setMesh(mesh);
    // The cone is drawn with the 2D driver's rectangle material.
    v->setMaterial(device->get2DDriver()->getRectangleMaterial());
    check("meshViewer");
    int coloured = 0;
    // The scan leaves out the viewer's 1-pixel edge, covering 158 by 158 = 24964 pixels, of which
    // more than 1000 must differ from the background.
    for (s32 y = 21; y < 179; ++y)
        for (s32 x = 21; x < 179; ++x)
            coloured += at(x, y) != SColor(255, 20, 20, 40);
    EXPECT_GT(coloured, 1000);
    // (250,250) is outside the viewer's rectangle (20..180), though inside the cone's
    // untransformed spread.
    EXPECT_EQ(at(250, 250), SColor(255, 20, 20, 40)) << "nothing drawn outside the viewport";
}
