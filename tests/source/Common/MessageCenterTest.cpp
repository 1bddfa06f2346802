/*
 * Drives a CMessageCenter against sprites and a text table built in memory, then checks the
 * timing, placement and drawing that follow. SetUp writes the sheets, loads them into the root's
 * sprite slots and first font, and loads a 421-entry English table in which only the texts the
 * messages read hold letters. Each test adds messages, steps time with Update in milliseconds, and
 * counts what Render sends to the recording driver by texture name and rectangle size.
 */
#include "CFont.h"
#include "KitFixture.h"
#include "MessageCenter.h"
#include "UString.h"
#include <string>

using namespace kit_test;
using ostrel::core::rect;

namespace
{
class MessageCentre : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        root->m_eLanguage = LANGUAGE_EN;
        // The callout sprite: four animations; frame 6 t of animation t is 20 + 10 t wide.
        SheetWriter callouts;
        // Frames 0, 6, 12 and 18 are 20, 30, 40 and 50 wide, so each callout type is centred by a
        // different offset. Every other frame is 8 wide, which shows when an animation reaches its
        // second step.
        for (int f = 0; f < 24; ++f)
        {
            const int w = f % 6 == 0 ? 20 + 10 * (f / 6) : 8;
            callouts.modules.push_back({0, 0, w, 8});
            callouts.frames.push_back({0, 0, w, 8, {{f, 0, 0, 0}}});
        }
        for (int t = 0; t < 4; ++t)
            callouts.anims.push_back({{6 * t, 5, 0, 0, 0}, {6 * t + 1, 10, 0, 0, 0}});
        // The in-game sprite: frames 0 and 12 of distinct sizes; the achievement sprite: three medals.
        SheetWriter inGameSheet;
        for (int f = 0; f < 13; ++f)
        {
            inGameSheet.modules.push_back({0, 0, 30 + f, 12});
            inGameSheet.frames.push_back({0, 0, 30 + f, 12, {{f, 0, 0, 0}}});
        }
        SheetWriter glyphs;
        for (int f = 0; f < 166; ++f)
        {
            glyphs.modules.push_back({(f % 32) * 8, (f / 32) * 12, 6, 10});
            glyphs.frames.push_back({0, 0, 6, 10, {{f, 0, 0, 0}}});
        }
        writeFile("title.bsprite", callouts.bytes());
        writeFile("ingame.bsprite", inGameSheet.bytes());
        // The medal sheet is written from the callout bytes, so its animations match the callout
        // ones and only its texture name tells its paints apart.
        writeFile("medal.bsprite", callouts.bytes());
        writeFile("font.bsprite", glyphs.bytes());
        addTexture("title.tga", 64, 64);
        addTexture("ingame.tga", 64, 64);
        addTexture("medal.tga", 64, 64);
        addTexture("font.tga", 256, 64);
        ASSERT_EQ(title.Load("title.bsprite", "title.tga"), 1);
        ASSERT_EQ(inGame.Load("ingame.bsprite", "ingame.tga"), 1);
        ASSERT_EQ(medal.Load("medal.bsprite", "medal.tga"), 1);
        // Slots 25, 24 and 27 receive the callout, in-game and medal sprites the message centre
        // paints with.
        root->SetSpriteIfEmpty(25, &title);
        root->SetSpriteIfEmpty(24, &inGame);
        root->SetSpriteIfEmpty(27, &medal);
        root->m_pFonts[0] = new CFont();
        root->m_pFonts[0]->Load("font.bsprite", "font.tga");
        std::vector<std::u16string> texts(421, u"");
        texts[5] = u"Notice";
        texts[142 + 7] = u"Medal";
        texts[420] = u"%s left";
        texts[234] = u"%s joined";
        texts[291] = u"%s waits";
        texts[356] = u"is out";
        // This is the layout LoadTextFromMemory reads. It starts with a two-byte big-endian count
        // (421 gives 0x01, 0xA5), then each text follows as little-endian UTF-16 units ended by a
        // zero unit.
        std::vector<unsigned char> table = {static_cast<unsigned char>(texts.size() >> 8),
                                            static_cast<unsigned char>(texts.size())};
        for (const std::u16string& t : texts)
        {
            for (char16_t c : t)
            {
                table.push_back(static_cast<unsigned char>(c));
                table.push_back(static_cast<unsigned char>(c >> 8));
            }
            table.push_back(0);
            table.push_back(0);
        }
        ASSERT_TRUE(root->LoadTextFromMemory(table.data(), table.size(), LANGUAGE_EN));
    }
    void TearDown() override
    {
        // The root keeps plain pointers to sprites owned by the fixture. They are cleared before
        // the base teardown so no slot points at them once the fixture is gone.
        for (int slot : {24, 25, 27})
            root->m_pSprites[slot] = nullptr;
        KitFixture::TearDown();
    }
    // Glyph rectangles drawn (the glyph sheet's texture), and other paints.
    int glyphsDrawn() const
    {
        int n = 0;
        for (const RecordingDriver::SRectDraw& d : driver->rects)
            n += d.texture && d.texture->getName() == "font.tga";
        return n;
    }

    AnimObject2D title, inGame, medal;
    CMessageCenter centre;
};
} // namespace

TEST_F(MessageCentre, ANoticeWaitsItsDelayThenHoldsForItsDuration)
{
    centre.AddMessage(5, 5, 3500, 2000, 0, 0, nullptr);
    std::vector<int> holding;
    // Sixty updates of 100 ms cover 6,000 ms, which is past the 3,500 ms delay plus the 2,000 ms
    // duration, so the notice must be gone by the end.
    for (int i = 1; i <= 60; ++i)
        if (centre.Update(100)) holding.push_back(i);
    ASSERT_FALSE(holding.empty());
    EXPECT_EQ(holding.front(), 36); // the first update once 3,500 ms have passed
    EXPECT_EQ(holding.back(), 56);
    // It holds for 21 updates, 36 through 56.
    EXPECT_EQ(holding.size(), 21u);
    EXPECT_TRUE(centre.GetMessages().empty());
}

TEST_F(MessageCentre, ADelayRunningOutMidFrameTakesTheOvershootFromTheDuration)
{
    centre.AddMessage(5, 5, 50, 1000, 0, 0, nullptr);
    centre.Update(80);
    ASSERT_EQ(centre.GetMessages().size(), 1u);
    // The delay reaches 50 - 80 = -30, and those 30 ms come off the duration: 1000 - 30 = 970.
    EXPECT_EQ(centre.GetMessages()[0].delay, -30);
    EXPECT_EQ(centre.GetMessages()[0].duration, 970);
    // An achievement holds from the first update; a callout never holds.
    centre.AddMessage(0, 0, 0, 1500, 100, 100, nullptr);
    CMessageCenter achievements;
    achievements.AddMessage(4, 7, 0, 3500, 0, 0, nullptr);
    // Update returns non-zero while a message holds. A callout (type 1 here) gives 0 even on the
    // update that shows it.
    EXPECT_NE(achievements.Update(33), 0);
    CMessageCenter callouts;
    callouts.AddMessage(1, 0, 0, 1500, 100, 100, nullptr);
    EXPECT_EQ(callouts.Update(33), 0);
}

TEST_F(MessageCentre, CalloutsAreCentredAndKeptOnTheBoard)
{
    const struct
    {
        int type, x, y;
        int storedX, storedY;
    } cases[] = {
        {0, 0, 5, 10, 20},            // frame 0 is 20 wide
        {1, 319, 400, 310 - 30, 300}, // frame 6 is 30 wide
        {2, 160, 150, 160 - 20, 150},
        {3, 40, 250, 40 - 25, 250}, // 25 is past 10, so it stays
    };
    // The cases expect x moved left by half the type's first-frame width and held between 10 and
    // 310 minus that width, and y held between 20 and 300. For example, type 0 at x 0 gives -10,
    // raised to 10; type 1 at 319 gives 304, lowered to 310 - 30 = 280.
    for (const auto& c : cases)
    {
        centre.AddMessage(c.type, 0, 0, 1500, c.x, c.y, nullptr);
        const CMessageCenter::Message& m = centre.GetMessages().back();
        EXPECT_EQ(m.x, c.storedX) << c.type;
        EXPECT_EQ(m.y, c.storedY) << c.type;
        EXPECT_EQ(title.m_pPosX[c.type], c.storedX);
        EXPECT_EQ(title.m_pPosY[c.type], c.storedY);
        EXPECT_TRUE(title.m_pActive[c.type]);
    }
    // Two of one type share the sprite's animation: the later position wins.
    centre.AddMessage(2, 0, 0, 1500, 200, 60, nullptr);
    EXPECT_EQ(title.m_pPosX[2], 180);
    centre.Update(1);
    driver->clear();
    centre.Render();
    // Five callouts showing, each drawn where its type's animation now stands.
    ASSERT_EQ(driver->rects.size(), 5u);
    // Rectangles 2 and 4 are the two type-2 callouts. Both read the one animation slot, so both
    // land at 180.
    EXPECT_EQ(driver->rects[2].dest.UpperLeftCorner.X, 180);
    EXPECT_EQ(driver->rects[4].dest.UpperLeftCorner.X, 180);
}

TEST_F(MessageCentre, CalloutsFollowTheTimeShown)
{
    centre.AddMessage(0, 0, 0, 1500, 100, 100, nullptr);
    centre.Update(0);
    centre.Render();
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(driver->rects[0].dest.getWidth(), 20); // frame 0
    // 600 ms shown: six ticks into an animation of 5 + 10 ticks, on its second frame.
    centre.Update(600);
    driver->clear();
    centre.Render();
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(driver->rects[0].dest.getWidth(), 8);
}

TEST_F(MessageCentre, UnknownTypesAreQueuedAndExpireButAreNeverDrawn)
{
    // Types 12 and -1 have no drawing case, yet they count down like any other. With 200 ms each,
    // they survive two 100 ms updates (duration down to 0) and are gone after the third.
    centre.AddMessage(12, 0, 0, 200, 0, 0, nullptr);
    centre.AddMessage(-1, 0, 0, 200, 0, 0, nullptr);
    EXPECT_EQ(centre.Update(100), 0);
    centre.Render();
    EXPECT_TRUE(driver->rects.empty());
    centre.Update(100);
    EXPECT_EQ(centre.GetMessages().size(), 2u);
    centre.Update(100);
    EXPECT_TRUE(centre.GetMessages().empty());
}

TEST_F(MessageCentre, PlayerNoticesCopyTheNameTheyAreGivenAndNoMore)
{
    // Exactly the name and its terminator: copying a fixed 128 bytes would read past it.
    std::vector<unsigned short> bob = {'B', 'o', 'b', 0};
    centre.AddMessage(6, 0, 0, 2000, 0, 0, bob.data());
    const CMessageCenter::Message& m = centre.GetMessages().back();
    // The payload is bytes, and each name unit takes two. So 'B', 'o' and 'b' sit at 0, 2 and 4,
    // the terminator at 6, and the rest stays zero through byte 127.
    EXPECT_EQ(m.payload[0], 'B');
    EXPECT_EQ(m.payload[4], 'b');
    EXPECT_EQ(m.payload[6], 0);
    EXPECT_EQ(m.payload[127], 0);
    std::vector<unsigned short> longName(100, 'x');
    longName.push_back(0);
    centre.AddMessage(8, 0, 0, 2000, 0, 0, longName.data());
    const CMessageCenter::Message& l = centre.GetMessages().back();
    // A 100-unit name keeps 63 units (bytes 0 to 125, the last 'x' at 124), so the terminator
    // still fits in bytes 126 and 127 of the 128.
    EXPECT_EQ(l.payload[124], 'x');
    EXPECT_EQ(l.payload[126], 0);
    EXPECT_EQ(l.payload[127], 0);

    centre.Update(1);
    centre.Render();
    // Each notice on its panel (in-game frame 12; paint flags 3 flip nothing): "Bob left", then the 63
    // x's kept of the long name and "joined".
    int panels = 0;
    for (const RecordingDriver::SRectDraw& d : driver->rects)
        panels += d.texture && d.texture->getName() == "ingame.tga" && d.dest.getWidth() == 42;
    EXPECT_EQ(panels, 2);
    // Spaces draw no glyph: "Bob left" has 8 characters but gives 7 glyphs.
    EXPECT_EQ(glyphsDrawn(), 7 + 63 + 6);
}

TEST_F(MessageCentre, BannersAndNoticesDrawTheirPanelAndText)
{
    medal.SetAnimation(CMessageCenter::MEDAL_TYPE[7], -1);
    centre.AddMessage(4, 7, 0, 3500, 0, 0, nullptr);
    centre.AddMessage(5, 5, 0, 2000, 0, 0, nullptr);
    std::vector<unsigned short> ann = {'A', 'n', 'n', 0};
    centre.AddMessage(7, 0, 0, 2000, 0, 0, ann.data());
    centre.AddMessage(4, 99, 0, 3500, 0, 0, nullptr); // no such achievement: panel only
    centre.Update(1);
    centre.Render();
    int headers = 0;
    for (const RecordingDriver::SRectDraw& d : driver->rects)
        headers += d.texture && d.texture->getName() == "ingame.tga" && d.dest == rect<int>(17, 16, 47, 28);
    EXPECT_EQ(headers, 3);
    // "Medal", "Notice", "Ann is out".
    EXPECT_EQ(glyphsDrawn(), 5 + 6 + 8);
    // The medal of achievement 7 (animation 2) at (100, 100).
    bool medalDrawn = false;
    for (const RecordingDriver::SRectDraw& d : driver->rects)
        medalDrawn = medalDrawn ||
                     (d.texture && d.texture->getName() == "medal.tga" && d.dest.UpperLeftCorner.X == 100);
    EXPECT_TRUE(medalDrawn);
}
