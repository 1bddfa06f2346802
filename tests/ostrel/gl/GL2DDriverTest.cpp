// The 2D driver on Mesa: images of different sizes through one material, and 2D drawing into a
// render target that is then shown on the screen.
#include "GLDriverFixture.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GL2DDriver : public tessim_test::GLDriverFixture
{
protected:
    boost::intrusive_ptr<ITexture> solid(const char* name, s32 side, SColor colour)
    {
        CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(side, side));
        for (s32 y = 0; y < side; ++y)
            for (s32 x = 0; x < side; ++x)
                image->setPixel(x, y, colour);
        boost::intrusive_ptr<ITexture> t = driver->getTextureManager().addTexture(name, image, false);
        image->drop();
        t->setMinFilter(0);
        t->setMagFilter(0);
        return t;
    }

    // A quadrant image: red top left, green top right, blue bottom left, white bottom right.
    boost::intrusive_ptr<ITexture> quadrants(const char* name, s32 side)
    {
        CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(side, side));
        const s32 h = side / 2;
        for (s32 y = 0; y < side; ++y)
            for (s32 x = 0; x < side; ++x)
                image->setPixel(x, y,
                                y < h ? (x < h ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0))
                                      : (x < h ? SColor(255, 0, 0, 255) : SColor(255, 255, 255, 255)));
        boost::intrusive_ptr<ITexture> t = driver->getTextureManager().addTexture(name, image, false);
        image->drop();
        t->setMinFilter(0);
        t->setMagFilter(0);
        return t;
    }

    // The screen pixel at (x, y), origin top left.
    SColor at(IImage* shot, s32 x, s32 y) { return shot->getPixel(x, y); }
};
} // namespace

TEST_F(GL2DDriver, EachImageIsMeasuredByItsOwnSize)
{
    C2DDriver* d2 = device->get2DDriver();
    ASSERT_NE(d2, nullptr);
    boost::intrusive_ptr<ITexture> big = quadrants("big", 64);
    boost::intrusive_ptr<ITexture> small = quadrants("small", 32);
    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    d2->draw2DImage(big, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, 64, 64), nullptr,
                    SColor(255, 255, 255, 255), false);
    // The second image through the same material, the first one's last reference dropped.
    big.reset();
    d2->draw2DImage(small, core::position2d<s32>(100, 0), core::rect<s32>(0, 0, 32, 32), nullptr,
                    SColor(255, 255, 255, 255), false);
    driver->endScene2D();
    driver->endScene();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    // The whole small image, each quadrant 16 pixels wide, not its top-left quarter stretched.
    EXPECT_EQ(at(shot, 104, 4), SColor(255, 255, 0, 0));
    EXPECT_EQ(at(shot, 124, 4), SColor(255, 0, 255, 0));
    EXPECT_EQ(at(shot, 104, 28), SColor(255, 0, 0, 255));
    EXPECT_EQ(at(shot, 124, 28), SColor(255, 255, 255, 255));
    EXPECT_EQ(at(shot, 40, 8), SColor(255, 0, 255, 0));
    EXPECT_EQ(at(shot, 140, 8), SColor(255, 0, 0, 0));
    shot->drop();
}

TEST_F(GL2DDriver, DrawingIntoARenderTargetShowsUprightOnTheScreen)
{
    C2DDriver* d2 = device->get2DDriver();
    boost::intrusive_ptr<ITexture> target =
        driver->addRenderTargetTexture(core::dimension2d<s32>(64, 64), "target", ECF_A8R8G8B8);
    ASSERT_TRUE(target);
    boost::intrusive_ptr<ITexture> image = quadrants("image", 16);

    driver->beginScene();
    ASSERT_TRUE(driver->setRenderTarget(target, 0));
    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene2D();
    // A yellow band over the target's top quarter, and the quadrant image in its lower right.
    d2->draw2DRectangle(SColor(255, 255, 255, 0), core::rect<s32>(0, 0, 64, 16));
    d2->draw2DImage(image, core::rect<s32>(32, 32, 64, 64), core::rect<s32>(0, 0, 16, 16));
    driver->endScene2D();
    ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));

    driver->setClearColorImpl(SColor(255, 40, 40, 40));
    driver->clearBuffers(3);
    driver->beginScene2D();
    d2->draw2DImage(target, core::rect<s32>(10, 20, 138, 148), core::rect<s32>(0, 0, 64, 64));
    driver->endScene2D();
    driver->endScene();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    // The target is shown at twice its size: the band at the top, the image upright at the lower right.
    EXPECT_EQ(at(shot, 70, 24), SColor(255, 255, 255, 0));
    EXPECT_EQ(at(shot, 70, 60), SColor(255, 0, 0, 0));
    EXPECT_EQ(at(shot, 80, 90), SColor(255, 255, 0, 0));
    EXPECT_EQ(at(shot, 130, 90), SColor(255, 0, 255, 0));
    EXPECT_EQ(at(shot, 80, 140), SColor(255, 0, 0, 255));
    EXPECT_EQ(at(shot, 130, 140), SColor(255, 255, 255, 255));
    EXPECT_EQ(at(shot, 5, 5), SColor(255, 40, 40, 40));
    shot->drop();
}
