// The in-out fader's colour over time, the image's two drawing forms and the mesh viewer's frame,
// viewport and animation, against the recording driver.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIImage.h"
#include "ostrel/gui/CGUIInOutFader.h"
#include "ostrel/gui/CGUIMeshViewer.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/video/CImage.h"

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
class GUIPictures : public gui_test::GUIFixture
{
protected:
    // The colour of the one rectangle the fader draws, or none.
    bool fill(IGUIElement* e, SColor& out)
    {
        driver->draws.clear();
        e->draw();
        if (driver->draws.size() != 1) return false;
        out = driver->draws[0].ul;
        return true;
    }
    boost::intrusive_ptr<video::ITexture> texture(const char* name, s32 w, s32 h)
    {
        video::CImage* img = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(w, h));
        boost::intrusive_ptr<video::ITexture> t = driver->getTextureManager().addTexture(name, img, false);
        img->drop();
        return t;
    }
    gui_test::TestClock clock;
};

// A mesh of frames that remembers which frame was asked for and the viewport it was drawn in.
class FrameLog : public scene::SAnimatedMesh
{
public:
    FrameLog(u32 frames, video::IVideoDriver* d) : driver(d)
    {
        for (u32 i = 0; i < frames; ++i)
            addFrame(new scene::CMesh);
    }
    boost::intrusive_ptr<scene::IMesh> getMesh(s32 frame, s32 detail, s32 start, s32 end) override
    {
        asked.push_back(frame);
        viewports.push_back(driver->getViewPort());
        EXPECT_EQ(detail, 255);
        EXPECT_EQ(start, -1);
        EXPECT_EQ(end, -1);
        return SAnimatedMesh::getMesh(frame, detail, start, end);
    }
    std::vector<s32> asked;
    std::vector<core::rect<s32>> viewports;
    video::IVideoDriver* driver;
};
} // namespace

TEST_F(GUIPictures, FadeInAndOutAlongTheCurve)
{
    IGUIInOutFader* f = env->addInOutFader(nullptr);
    EXPECT_EQ(f->getRelativeRect(), core::rect<s32>(0, 0, 320, 480)) << "the whole screen";
    SColor c;
    EXPECT_FALSE(fill(f, c)) << "idle draws nothing";

    f->setColor(SColor(255, 255, 0, 0));
    EXPECT_EQ(f->getColor(), SColor(0, 255, 0, 0));
    f->fadeIn(1000);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c, SColor(255, 255, 0, 0));
    clock.advance(500);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c.getAlpha(), 127u);
    EXPECT_EQ(c.getRed(), 255u);
    clock.advance(500);
    EXPECT_FALSE(f->isReady()) << "not ready at the end time itself";
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c.getAlpha(), 0u);
    clock.advance(1);
    EXPECT_TRUE(f->isReady());
    EXPECT_FALSE(fill(f, c));
    EXPECT_EQ(static_cast<CGUIInOutFader*>(f)->getAction(), CGUIInOutFader::EFA_NOTHING);

    f->fadeOut(1000);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c.getAlpha(), 0u);
    clock.advance(500);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c.getAlpha(), 127u);
    clock.advance(5000);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c, SColor(255, 255, 0, 0)) << "a fade out keeps covering";

    // Invisible: nothing drawn, and a fade in is not ended by it.
    f->fadeIn(100);
    f->setVisible(false);
    clock.advance(200);
    EXPECT_FALSE(fill(f, c));
    EXPECT_EQ(static_cast<CGUIInOutFader*>(f)->getAction(), CGUIInOutFader::EFA_FADE_IN);

    // A fade of no length drawn in its own millisecond shows its end colour.
    f->setVisible(true);
    f->fadeOut(0);
    ASSERT_TRUE(fill(f, c));
    EXPECT_EQ(c.getAlpha(), 255u);
}

TEST_F(GUIPictures, ImageAtItsSizeOrStretched)
{
    boost::intrusive_ptr<video::ITexture> t = texture("sixtyfour", 64, 32);
    IGUIImage* img = env->addImage(core::rect<s32>(10, 10, 110, 110));
    img->setImage(t);
    driver->draws.clear();
    img->draw();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(10, 10, 74, 42));
    img->setScaleImage(true);
    img->setColor(SColor(255, 10, 20, 30));
    driver->draws.clear();
    img->draw();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(10, 10, 110, 110));
    EXPECT_EQ(driver->draws[0].ul, SColor(255, 10, 20, 30));

    // No texture: a plain rectangle in 3DDarkShadow.
    img->setImage(nullptr);
    driver->draws.clear();
    img->draw();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].ul, env->getSkin()->getColor(EGDC_3D_DARK_SHADOW));

    // Made from a texture: at the position with its size.
    IGUIImage* placed = env->addImage(t, core::position2d<s32>(5, 6));
    EXPECT_EQ(placed->getRelativeRect(), core::rect<s32>(5, 6, 69, 38));
    EXPECT_TRUE(placed->isAlphaChannelUsed());
}

TEST_F(GUIPictures, MeshViewerFramesViewportAndAnimation)
{
    IGUISkin* skin = env->getSkin();
    IGUIElement* parent = env->addImage(core::rect<s32>(0, 0, 100, 100));
    IGUIMeshViewer* v = env->addMeshViewer(core::rect<s32>(50, 50, 150, 150), parent);
    EXPECT_EQ(v->getType(), EGUIET_MESH_VIEWER);

    // Without a mesh: the four frame lines only.
    driver->draws.clear();
    v->draw();
    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[0].ul, skin->getColor(EGDC_3D_SHADOW));
    EXPECT_EQ(driver->draws[3].ul, skin->getColor(EGDC_3D_HIGH_LIGHT));

    boost::intrusive_ptr<FrameLog> mesh(new FrameLog(10, driver));
    v->setMesh(mesh);
    EXPECT_EQ(v->getMesh(), mesh);
    const core::rect<s32> before = driver->getViewPort();
    os::Timer::setTime(1260);
    v->draw();
    os::Timer::setTime(2000);
    v->draw();
    ASSERT_EQ(mesh->asked.size(), 2u);
    EXPECT_EQ(mesh->asked[0], 3);
    EXPECT_EQ(mesh->asked[1], 0);
    // Shrunk by one and cut to the parent's clip: (51, 51) to (100, 100).
    EXPECT_EQ(mesh->viewports[0], core::rect<s32>(51, 51, 100, 100));
    EXPECT_EQ(driver->getViewPort(), before) << "the viewport is restored";

    // Wholly outside the parent: an empty viewport, in which the mesh is not drawn at all.
    v->setRelativeRect(core::rect<s32>(200, 200, 260, 260));
    v->draw();
    EXPECT_EQ(mesh->asked.size(), 2u);
    v->setRelativeRect(core::rect<s32>(50, 50, 150, 150));
    // A mesh without frames shows frame 0.
    boost::intrusive_ptr<FrameLog> still(new FrameLog(0, driver));
    v->setMesh(still);
    v->draw();
    ASSERT_EQ(still->asked.size(), 1u);
    EXPECT_EQ(still->asked[0], 0);
}
