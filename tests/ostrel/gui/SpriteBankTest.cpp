// Sprite banks: texture slots, frame selection by time, centring, and what they refuse to draw.
#include "GUIFixture.h"
#include "ostrel/gui/CGUISpriteBank.h"
#include "ostrel/video/CImage.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUISpriteBank : public gui_test::GUIFixture
{
protected:
    IGUISpriteBank::TexturePtr texture(const char* name)
    {
        // A 64 x 64 RGBA image. Once the texture exists, the image's creation reference is
        // released.
        video::CImage* image = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(64, 64));
        IGUISpriteBank::TexturePtr t = driver->getTextureManager().addTexture(name, image, false);
        image->drop();
        return t;
    }
    // Four frames, one rectangle each (rectangle n at x = 10 n), 100 ms a frame.
    IGUISpriteBank* fourFrames()
    {
        IGUISpriteBank* bank = env->addEmptySpriteBank("frames");
        bank->addTexture(texture("t"));
        SGUISprite sprite;
        for (u32 n = 0; n < 4; ++n)
        {
            // Rectangle n has its left edge at 10 n, so a draw's source left edge divided by 10
            // names the frame drawn.
            bank->getPositions().push_back(core::rect<s32>(10 * s32(n), 0, 10 * s32(n) + 9, 9));
            // Frame n uses texture slot 0 and rectangle n.
            sprite.Frames.push_back(SGUISpriteFrame{0, n});
        }
        sprite.frameTime = 100;
        bank->getSprites().push_back(sprite);
        return bank;
    }
};
} // namespace

TEST_F(GUISpriteBank, FrameByTimeLoopedOrClamped)
{
    IGUISpriteBank* bank = fourFrames();
    struct
    {
        u32 start, now;
        bool loop;
        s32 frame;
    } cases[] = {
        {1000, 1650, true, 2}, {1000, 1650, false, 3}, {1000, 1000, true, 0},
        {1000, 1399, true, 3}, {1000, 1400, true, 0},  {1000, 5000, false, 3},
        // Before the start: a huge unsigned frame count, (2^32 - 1) / 100 = 42949672. {1000, 999, false, 3},
        // {1000, 999, true, 0},
    };
    // The frame is (now - start) / 100, taken modulo 4 when looping and clamped to 3 otherwise.
    // For 1650, 650 / 100 = 6, giving 2 looped or 3 clamped. For 1400 the count is 4, which wraps
    // to 0.
    for (const auto& c : cases)
    {
        // Cleared each time so the single recorded draw belongs to this case.
        driver->draws.clear();
        bank->draw2DSprite(0, core::position2d<s32>(0, 0), nullptr, video::SColor(255, 255, 255, 255),
                           c.start, c.now, c.loop);
        ASSERT_EQ(driver->draws.size(), 1u);
        EXPECT_EQ(driver->draws[0].source.UpperLeftCorner.X, 10 * c.frame) << c.now << " " << c.loop;
    }
    // A frame time of 0 keeps the first frame.
    bank->getSprites()[0].frameTime = 0;
    driver->draws.clear();
    // With a frame time of 0 the elapsed time is ignored, so even 123456 ms shows frame 0.
    bank->draw2DSprite(0, core::position2d<s32>(0, 0), nullptr, video::SColor(), 0, 123456, true);
    EXPECT_EQ(driver->draws[0].source.UpperLeftCorner.X, 0);
}

TEST_F(GUISpriteBank, CentringAndOutOfRangeNumbers)
{
    IGUISpriteBank* bank = fourFrames();
    bank->getSprites()[0].frameTime = 0;
    driver->draws.clear();
    // With the last argument set, the sprite is centred. Rectangle 0 spans 0..9 (width 9, half 4),
    // so the destination starts at (50 - 4, 60 - 4) = (46, 56) and ends 9 further on.
    bank->draw2DSprite(0, core::position2d<s32>(50, 60), nullptr, video::SColor(), 0, 0, true, true);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(46, 56, 55, 65));

    driver->draws.clear();
    // Each call draws nothing: sprite 1 is first missing, then has no frames, then points at
    // texture slot 5 which does not exist, then at rectangle 99 beyond the positions.
    bank->draw2DSprite(1, core::position2d<s32>(0, 0), nullptr, video::SColor());
    bank->getSprites().push_back(SGUISprite());
    bank->draw2DSprite(1, core::position2d<s32>(0, 0), nullptr, video::SColor());
    bank->getSprites()[1].Frames.push_back(SGUISpriteFrame{5, 0});
    bank->draw2DSprite(1, core::position2d<s32>(0, 0), nullptr, video::SColor());
    bank->getSprites()[1].Frames[0] = SGUISpriteFrame{0, 99};
    bank->draw2DSprite(1, core::position2d<s32>(0, 0), nullptr, video::SColor());
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(GUISpriteBank, TextureSlots)
{
    IGUISpriteBank* bank = env->addEmptySpriteBank("slots");
    IGUISpriteBank::TexturePtr t = texture("slot");
    // Setting slot 2 grows the list to three, leaving slots 0 and 1 empty.
    bank->setTexture(2, t);
    EXPECT_EQ(bank->getTextureCount(), 3u);
    EXPECT_FALSE(bank->getTexture(0));
    EXPECT_FALSE(bank->getTexture(1));
    EXPECT_EQ(bank->getTexture(2), t);
    // An index past the end reads as an empty pointer.
    EXPECT_FALSE(bank->getTexture(5));
    const s32 held = t->getReferenceCount();
    bank->setTexture(2, IGUISpriteBank::TexturePtr());
    // Clearing the slot gives up one reference, so the bank held exactly one.
    EXPECT_EQ(t->getReferenceCount(), held - 1);
    // Adding appends after the three slots, even though slot 2 is now empty.
    bank->addTexture(t);
    EXPECT_EQ(bank->getTextureCount(), 4u);
}
