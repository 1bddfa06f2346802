#include "../System/PackFixture.h"
#include "Gles/OrvaneASprite.h"

using namespace orvane;
using orvane_test::ResourceFolder;

namespace
{
class OrvaneSpriteSheet : public ResourceFolder
{
protected:
    std::vector<unsigned char> make(const std::string& args)
    {
        runWriter("from tessim_data import ovnsprite as s\nopen(out('s.bsprite'), 'wb').write(s.encode(" +
                  args + "))\n");
        return readFile("s.bsprite");
    }
    static bool load(COrvaneASprite& sheet, const std::vector<unsigned char>& bytes, int offset = 0)
    {
        return sheet.Load(bytes.data(), static_cast<int>(bytes.size()), offset);
    }
};

const char* const kSheet = "[(0, 0, 20, 300), (24, 8, 7, 9)],"
                           " [[(0, 10, -4, s.MIRROR_X), (1, -3, 2, 0)], []],"
                           " [[(0, 3, 1, -1, 2), (1, 250, 0, 0, 0)]]";
} // namespace

TEST_F(OrvaneSpriteSheet, ReadsModulesFramesAndAnimations)
{
    const std::vector<unsigned char> bytes = make(kSheet);
    COrvaneASprite sheet;
    ASSERT_TRUE(load(sheet, bytes));
    EXPECT_EQ(sheet.GetModuleCount(), 2);
    EXPECT_EQ(sheet.GetModuleX(1), 24);
    EXPECT_EQ(sheet.GetModuleY(1), 8);
    EXPECT_EQ(sheet.GetModuleWidth(0), 20);
    EXPECT_EQ(sheet.GetModuleHeight(0), 300 & 0xFF); // low 8 bits only
    EXPECT_EQ(sheet.GetFrameCount(), 2);
    EXPECT_EQ(sheet.GetFrameModuleCount(0), 2);
    EXPECT_EQ(sheet.GetFrameModuleCount(1), 0);
    const OrvaneFModule* fm = sheet.GetFrameModule(0, 0);
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->Module(), 0);
    EXPECT_EQ(fm->x, 10);
    EXPECT_EQ(fm->y, -4);
    EXPECT_EQ(fm->flags & 0x0F, 1);
    EXPECT_EQ(sheet.GetFrameModuleWidth(0, 1), 7);
    EXPECT_EQ(sheet.GetFrameModuleHeight(0, 1), 9);
    // bounding box of the frame: x -3..30, y -4..296: the low 8 bits of w and h
    EXPECT_EQ(sheet.GetFrameWidth(0), 33);
    EXPECT_EQ(sheet.GetFrameHeight(0), 300 & 0xFF);
    EXPECT_EQ(sheet.GetAnimCount(), 1);
    EXPECT_EQ(sheet.GetAFrameCount(0), 2);
    EXPECT_EQ(sheet.GetAFrame(0, 1)->time, 250);
    EXPECT_EQ(sheet.GetAFrame(0, 0)->y, -1);
    // out of range asks give nothing
    EXPECT_EQ(sheet.GetFrameModule(0, 2), nullptr);
    EXPECT_EQ(sheet.GetFrameModule(2, 0), nullptr);
    EXPECT_EQ(sheet.GetAFrame(1, 0), nullptr);
    EXPECT_EQ(sheet.GetModuleWidth(-1), 0);

    // the description may start later in a buffer
    std::vector<unsigned char> shifted(5 + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 5);
    COrvaneASprite later;
    ASSERT_TRUE(load(later, shifted, 5));
    EXPECT_EQ(later.GetFrameModuleWidth(0, 1), 7);
}

TEST_F(OrvaneSpriteSheet, HighModuleBitsComeFromTheFlagsByte)
{
    const std::vector<unsigned char> bytes =
        make("[(i, 0, 1 + i % 5, 2) for i in range(800)], [[(768 + 7, 0, 0, s.MIRROR_X)]]");
    COrvaneASprite sheet;
    ASSERT_TRUE(load(sheet, bytes));
    const OrvaneFModule* fm = sheet.GetFrameModule(0, 0);
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->flags, 0xC1);
    EXPECT_EQ(fm->Module(), 775);
    EXPECT_EQ(sheet.GetModuleX(fm->Module()), 775);
}

TEST_F(OrvaneSpriteSheet, DamagedDescriptionsLeaveAnEmptySheet)
{
    const std::vector<unsigned char> good = make(kSheet);
    COrvaneASprite sheet;
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        ASSERT_FALSE(load(sheet, std::vector<unsigned char>(good.begin(), good.begin() + cut))) << cut;
        EXPECT_TRUE(sheet.IsEmpty());
    }
    // layout: header 8, modules 2 x 8 (to 24), FM count at 24, records from 26, F count at 38, frames from
    // 40, rects from 48, AF count at 56, records from 58, A count at 72, anims from 74
    struct Damage
    {
        const char* what;
        size_t at;
        unsigned char value;
    };
    const Damage cases[] = {{"frame module names a missing module", 26, 2},
                            {"high module bits name a missing module", 31, 0x40},
                            {"frame runs past the frame modules", 40, 3},
                            {"frame starts before the frame modules", 43, 0xff},
                            {"animation frame names a missing frame", 58, 2},
                            {"animation runs past its frames", 74, 3},
                            {"module count beyond the data", 7, 0x10}};
    for (const Damage& d : cases)
    {
        SCOPED_TRACE(d.what);
        std::vector<unsigned char> bytes = good;
        bytes[d.at] = d.value;
        EXPECT_FALSE(load(sheet, bytes));
        EXPECT_TRUE(sheet.IsEmpty());
    }
    ASSERT_TRUE(load(sheet, good));
    EXPECT_FALSE(load(sheet, good, static_cast<int>(good.size()) + 1));
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_FALSE(sheet.Load(nullptr, 10, 0));
}

TEST(OrvaneSpriteLayouts, OlderVersionsAndOptionalParts)
{
    // version 990: a leading zero byte per module is skipped, rectangles are 16-bit; no width/height block,
    // four-byte frame modules passed over, frame extra bytes kept
    const unsigned flags = COrvaneASprite::kFlagModuleXY | COrvaneASprite::kFlagFrameExtra;
    std::vector<unsigned char> b = {
        0xDE, 0x03, static_cast<unsigned char>(flags), static_cast<unsigned char>(flags >> 8), 0, 0, 2, 0};
    for (unsigned char v : {0, 5, 0, 6, 0})
        b.push_back(v); // module 0: zero byte, x 5, y 6
    for (unsigned char v : {7, 0, 8, 0})
        b.push_back(v); // module 1: no zero byte, x 7, y 8
    for (unsigned char v : {1, 0, 1, 2, 3, 4})
        b.push_back(v); // one four-byte frame module
    for (unsigned char v : {1, 0, 0, 0, 0, 0})
        b.push_back(v); // one frame of 0 modules
    for (int i = 0; i < 8; ++i)
        b.push_back(i == 4 ? 40 : 0); // 16-bit rectangle, w = 40
    for (unsigned char v : {9, 9, 9, 9, 0, 0, 0, 0})
        b.push_back(v); // extra bytes, no aframes, no anims
    COrvaneASprite sheet;
    ASSERT_TRUE(sheet.Load(b.data(), static_cast<int>(b.size()), 0));
    EXPECT_EQ(sheet.GetModuleCount(), 2);
    EXPECT_EQ(sheet.GetModuleX(0), 5);
    EXPECT_EQ(sheet.GetModuleY(0), 6);
    EXPECT_EQ(sheet.GetModuleX(1), 7);
    EXPECT_EQ(sheet.GetModuleWidth(1), 0);
    EXPECT_EQ(sheet.GetFrameWidth(0), 40);
    // a frame that uses four-byte frame modules cannot be drawn: refused
    b[25] = 1; // the frame's module count
    EXPECT_FALSE(sheet.Load(b.data(), static_cast<int>(b.size()), 0));
}

#include "RecordingGraphics.h"

TEST_F(OrvaneSpriteSheet, PaintsFramesWithMirrorsAndTurns)
{
    // Module 0: 20 x 8 at (3, 4); module 1: 6 x 5 at (40, 0). Frame 0 places module 0 at (+10, +2) and module
    // 1 mirrored horizontally at (-5, 0); frame 1 holds an empty module.
    const std::vector<unsigned char> bytes = make("[(3, 4, 20, 8), (40, 0, 6, 5), (0, 0, 0, 4)], [[(0, 10, "
                                                  "2, 0), (1, -5, 0, s.MIRROR_X)], [(2, 0, 0, 0)]]");
    std::unique_ptr<COrvaneASprite> sheet = orvane_test::SheetFrom(bytes);
    struct Case
    {
        int flags;
        std::vector<int> first, second; // x, y, transform of the two modules
    };
    const Case cases[] = {
        {0, {110, 52, 0}, {95, 50, 2}},
        {1, {100 - 10 - 20, 52, 2}, {100 + 5 - 6, 50, 0}}, // mirrored about the frame's origin
        {2, {110, 50 - 2 - 8, 1}, {95, 50 - 5, 3}},
        {4, {110, 52, 5}, {95, 50, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        orvane_test::RecordingGraphics g;
        sheet->PaintFrame(&g, 0, 100, 50, c.flags);
        ASSERT_EQ(g.drawn.size(), 2u);
        EXPECT_EQ((std::vector<int>{g.drawn[0].x, g.drawn[0].y, g.drawn[0].transform}), c.first);
        EXPECT_EQ((std::vector<int>{g.drawn[1].x, g.drawn[1].y, g.drawn[1].transform}), c.second);
        EXPECT_EQ((std::vector<int>{g.drawn[0].sx, g.drawn[0].sy, g.drawn[0].w, g.drawn[0].h}),
                  (std::vector<int>{3, 4, 20, 8}));
    }
    // Each sprite flag set draws with its transform.
    const int transforms[8] = {0, 2, 1, 3, 5, 7, 4, 6};
    for (int flags = 0; flags < 8; ++flags)
        EXPECT_EQ(COrvaneASprite::FlagsToTransform(flags), transforms[flags]);
    orvane_test::RecordingGraphics g;
    sheet->PaintFrame(&g, 1, 0, 0, 0); // a module without width paints nothing
    sheet->PaintFrame(&g, 7, 0, 0, 0); // nor does a frame the sheet lacks
    EXPECT_TRUE(g.drawn.empty());
}

TEST_F(OrvaneSpriteSheet, PaintsTheModuleTheFlagsByteAddresses)
{
    // 770 modules; the record names low byte 2 with flags 0xC1: module 768 + 2, mirrored horizontally.
    const std::vector<unsigned char> bytes =
        make("[(i, 0, 1 + i % 7, 3) for i in range(770)], [[(770 - 1 - 1, 0, 0, s.MIRROR_X)]]");
    std::unique_ptr<COrvaneASprite> sheet = orvane_test::SheetFrom(bytes);
    ASSERT_EQ(sheet->GetFrameModule(0, 0)->flags, 0xC1);
    orvane_test::RecordingGraphics g;
    sheet->PaintFrame(&g, 0, 0, 0, 0);
    ASSERT_EQ(g.drawn.size(), 1u);
    EXPECT_EQ(g.drawn[0].sx, 768);
    EXPECT_EQ(g.drawn[0].transform, 2);
}
