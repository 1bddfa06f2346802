#include "KitFixture.h"
#include <cstdlib>

using namespace kit_test;

namespace
{
// One module, one frame of it, one animation of two steps; tables in the order animation frames,
// animations, frame modules, frames, modules (the writer's choice), so the file ends with a 10-byte
// module record and is 134 bytes long: not a multiple of 4.
std::vector<unsigned char> goldenSheet()
{
    std::vector<unsigned char> b = {
        // header: words 0-4 anything, 5 animations = 1, 6-7 anything, 8 modules at 124, 9 anything,
        // 10 frames at 94, 11 frame modules at 86, 12 animations at 74, 13 animation frames at 56
        0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x55,
        0x55, 0x55, 0x55, 0x01, 0x00, 0x00, 0x00, 0x66, 0x66, 0x66, 0x66, 0x77, 0x77, 0x77, 0x77, 124, 0, 0,
        0, 0x99, 0x99, 0x99, 0x99, 94, 0, 0, 0, 86, 0, 0, 0, 74, 0, 0, 0, 56, 0, 0, 0,
        // 56: animation frames: frame 0 for 3 ticks at (-2, 5), flags 0xF1; frame 0 for 0x1234 ticks at (0,
        // 0)
        0x00, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x05, 0x00, 0xF1, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00,
        0x00,
        // 74: animation: 2 animation frames from 0, 8 bytes unread
        0x02, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
        // 86: frame module: module 0 at (-3, 4), unread byte, flags 0xA5
        0x00, 0x00, 0xFD, 0xFF, 0x04, 0x00, 0xBB, 0xA5,
        // 94: frame: 1 module, unread, bounds (-3, 4)-(13, 300), first frame module 0, 6 unread
        0x01, 0x00, 0xCC, 0xCC, 0xFD, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x2C,
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD,
        // 124: module: unread, x 100, y 200, width 16, height -9 (signed)
        0xEE, 0xEE, 0x64, 0x00, 0xC8, 0x00, 0x10, 0x00, 0xF7, 0xFF};
    return b;
}
} // namespace

TEST_F(KitFixture, SheetReadsEveryFieldFromItsPackedRecords)
{
    const std::vector<unsigned char> bytes = goldenSheet();
    ASSERT_EQ(bytes.size(), 134u);
    writeFile("golden.bsprite", bytes);
    ASprite sheet;
    sheet.Load("golden.bsprite");
    ASSERT_TRUE(sheet.IsLoaded());
    EXPECT_EQ(sheet.GetName(), "golden.bsprite");
    EXPECT_EQ(sheet.GetNumberOfAnims(), 1);
    EXPECT_EQ(sheet.GetNumberOfAFrames(0), 2);
    EXPECT_EQ(sheet.GetAFrameTime(0, 0), 3);
    EXPECT_EQ(sheet.GetAFrameTime(0, 1), 0x1234);
    EXPECT_EQ(sheet.GetFrameFromAFrame(0, 1), 0);
    EXPECT_EQ(sheet.GetAnimDuration(0), 3 + 0x1234);
    const ASprite::SFrame f = sheet.GetFrame(0);
    EXPECT_EQ(f.moduleCount, 1);
    EXPECT_EQ(f.firstModule, 0);
    const ASprite::SRect r = sheet.GetFrameBoundingRect(0);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(sheet.GetModuleWidth(0), 16);
    EXPECT_EQ(sheet.GetModuleHeight(0), -9);
    // Indices the sheet does not hold answer 0 instead of reading past the file.
    EXPECT_EQ(sheet.GetModuleHeight(1), 0);
    EXPECT_EQ(sheet.GetFrame(1).moduleCount, 0);
    EXPECT_EQ(sheet.GetAFrameTime(0, 2), 0);
    EXPECT_EQ(sheet.GetNumberOfAFrames(1), 0);
    for (const tessim_test::LoggedMessage& m : log.messages)
        EXPECT_NE(m.level, ostrel::ELL_ERROR) << m.text << " " << m.hint;
}

TEST_F(KitFixture, AnimationWithoutFramesHasNoDuration)
{
    SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    w.frames = {{0, 0, 4, 4, {{0, 0, 0, 0}}}};
    w.anims = {{}, {{0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}}};
    std::vector<unsigned char> bytes = w.bytes();
    ASprite sheet;
    ASSERT_TRUE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "a.bsprite"));
    EXPECT_EQ(sheet.GetAnimDuration(0), 0);
    EXPECT_EQ(sheet.GetAnimDuration(1), 5);
    // A negative count of animation frames counts as none.
    const size_t animTable = bytes[48] | (bytes[49] << 8);
    bytes[animTable] = 0xFF;
    bytes[animTable + 1] = 0xFF;
    ASSERT_TRUE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "a.bsprite"));
    EXPECT_EQ(sheet.GetAnimDuration(0), 0);
}

// Each case breaks one thing a sheet's tables point at; the sheet is refused with a logged error, its
// queries answer 0 and painting it draws nothing.
TEST_F(KitFixture, SheetsWhoseTablesDoNotFitTheFileAreRefused)
{
    SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    w.frames = {{0, 0, 4, 4, {{0, 0, 0, 0}}}};
    w.anims = {{{0, 1, 0, 0, 0}}};
    const std::vector<unsigned char> good = w.bytes();
    const size_t frames = 66, fmodules = 96, anims = 104, aframes = 116;
    ASSERT_EQ(good.size(), aframes + 9);
    struct Case
    {
        const char* what;
        size_t at;
        std::vector<unsigned char> value;
        size_t cut;
    };
    const Case cases[] = {
        {"shorter than the header", 0, {}, 40},
        {"animation count negative", 20, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"more animations than records", 20, {0x02, 0x00, 0x00, 0x00}, 0},
        {"table offset past the end", 40, {0x00, 0x10, 0x00, 0x00}, 0},
        {"animation frames past the end", anims, {0x02, 0x00}, 0},
        {"negative first animation frame", anims + 2, {0xFF, 0xFF}, 0},
        {"frame index past the end", aframes, {0x05, 0x00}, 0},
        {"frame module index past the end", frames + 20, {0x09, 0x00, 0x00, 0x00}, 0},
        {"module index past the end", fmodules, {0x00, 0x10}, 0},
        {"module table moved to the end", 32, {static_cast<unsigned char>(good.size() - 4), 0, 0, 0}, 0},
        {"file cut inside the last record", 0, {}, good.size() - 1},
    };
    const TexturePtr texture = addTexture("t", 8, 8);
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes = good;
        for (size_t i = 0; i < c.value.size(); ++i)
            bytes[c.at + i] = c.value[i];
        if (c.cut) bytes.resize(c.cut);
        log.messages.clear();
        ASprite sheet;
        EXPECT_FALSE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "bad.bsprite")) << c.what;
        EXPECT_TRUE(log.contains("Sprite sheet refused")) << c.what;
        EXPECT_FALSE(sheet.IsLoaded());
        EXPECT_EQ(sheet.GetNumberOfAnims(), 0);
        EXPECT_EQ(sheet.GetAnimDuration(0), 0);
        EXPECT_EQ(sheet.GetModuleHeight(0), 0);
        sheet.PaintFrame(0, 10, 10, 0, texture, nullptr, nullptr, nullptr,
                         ostrel::video::SColor(0xFFFFFFFFu));
        sheet.PaintAFrame(0, 0, 10, 10, 0, texture, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(driver->rects.empty());
}

TEST_F(KitFixture, MissingSheetAndMissingTextureAreLoggedAndDrawNothing)
{
    ASprite sheet;
    sheet.Load("nowhere.bsprite");
    EXPECT_FALSE(sheet.IsLoaded());
    EXPECT_TRUE(log.contains("Could not open sprite sheet"));

    SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    w.frames = {{0, 0, 4, 4, {{0, 0, 0, 0}}}};
    writeFile("s.bsprite", w.bytes());
    AnimObject2D obj;
    EXPECT_EQ(obj.Load("s.bsprite", "missing.tga"), 0);
    EXPECT_FALSE(obj.IsLoaded());
    obj.PaintFrame(0, 0, 0, 0, ostrel::video::SColor(0xFFFFFFFFu));
    obj.SetAnimation(0, 1);
    obj.Update(100);
    obj.DrawAll();
    EXPECT_FALSE(obj.HasEnded(0));
    EXPECT_EQ(obj.GetNumAnimations(), 0);

    ASprite loaded;
    loaded.Load("s.bsprite");
    loaded.PaintFrame(0, 0, 0, 0, TexturePtr(), nullptr, nullptr, nullptr,
                      ostrel::video::SColor(0xFFFFFFFFu));
    EXPECT_TRUE(driver->rects.empty());
    EXPECT_TRUE(log.contains("has no texture"));
}

TEST_F(KitFixture, ObjectsShareOneSheetPerNameThroughTheCache)
{
    SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    w.frames = {{0, 0, 4, 4, {{0, 0, 0, 0}}}};
    w.anims = {{{0, 1, 0, 0, 0}}};
    writeFile("block_big.bsprite", w.bytes());
    addTexture("block_big_blue.tga", 8, 8);
    addTexture("block_big_red.tga", 8, 8);
    std::map<std::string, AnimObject2D::ASpriteCnt>& cache = AnimObject2D::m_ASpriteRefCount;
    {
        AnimObject2D blue, red;
        ASSERT_EQ(blue.Load("block_big.bsprite", "block_big_blue.tga"), 1);
        ASSERT_EQ(red.Load("block_big.bsprite", "block_big_red.tga"), 1);
        EXPECT_EQ(blue.GetSprite(), red.GetSprite());
        EXPECT_NE(blue.GetTexture(), red.GetTexture());
        EXPECT_EQ(cache["block_big.bsprite"].count, 2);
        ASprite* shared = blue.GetSprite();
        blue.Unload();
        EXPECT_EQ(cache["block_big.bsprite"].count, 1);
        EXPECT_EQ(cache["block_big.bsprite"].sprite, shared);
        EXPECT_EQ(red.GetSprite(), shared);
        ASSERT_TRUE(red.IsLoaded());
        EXPECT_EQ(red.GetNumAnimations(), 1);
        // The released texture left the texture manager; the one still held stays.
        EXPECT_EQ(driver->getTextureManager().getId("block_big_blue.tga"), 0xffff);
        EXPECT_NE(driver->getTextureManager().getId("block_big_red.tga"), 0xffff);
    }
    EXPECT_EQ(cache["block_big.bsprite"].count, 0);
    EXPECT_EQ(cache["block_big.bsprite"].sprite, nullptr);
    addTexture("block_big_red.tga", 8, 8);
    AnimObject2D again;
    ASSERT_EQ(again.Load("block_big.bsprite", "block_big_red.tga"), 1);
    EXPECT_EQ(cache["block_big.bsprite"].count, 1);
    EXPECT_EQ(cache["block_big.bsprite"].sprite, again.GetSprite());
}

// A sheet written by the bundle's own writer reads back with every field it was given.
TEST_F(KitFixture, SheetFromTheBundleWriterReadsBack)
{
    const std::string script =
        "import sys\n"
        "sys.path.insert(0, '" TESSIM_SOURCE_DIR "/tools')\n"
        "from tessim_data import bsprite as b\n"
        "s = b.Sheet(modules=[b.Module(1, 2, 30, 20), b.Module(40, 0, 7, 9)],\n"
        "            frames=[b.Frame([b.FModule(0, -4, 3, b.FLIP_X), b.FModule(1, 31, 0)]), b.Frame([])],\n"
        "            anims=[b.Anim([b.AFrame(0, 3, 1, -1, 2), b.AFrame(1, 250)]), b.Anim([])])\n"
        "open(sys.argv[1], 'wb').write(b.encode(s))\n";
    writeFile("make.py", std::vector<unsigned char>(script.begin(), script.end()));
    const std::string command =
        tessim_test::pythonCommand() + " " + dir.file("make.py") + " " + dir.file("written.bsprite");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASprite sheet;
    sheet.Load("written.bsprite");
    ASSERT_TRUE(sheet.IsLoaded());
    EXPECT_EQ(sheet.GetNumberOfAnims(), 2);
    EXPECT_EQ(sheet.GetNumberOfAFrames(0), 2);
    EXPECT_EQ(sheet.GetNumberOfAFrames(1), 0);
    EXPECT_EQ(sheet.GetAFrameTime(0, 0), 3);
    EXPECT_EQ(sheet.GetAFrameTime(0, 1), 250);
    EXPECT_EQ(sheet.GetFrameFromAFrame(0, 1), 1);
    EXPECT_EQ(sheet.GetAnimDuration(0), 253);
    EXPECT_EQ(sheet.GetModuleHeight(0), 20);
    EXPECT_EQ(sheet.GetModuleWidth(1), 7);
    const ASprite::SFrame f = sheet.GetFrame(0);
    EXPECT_EQ(f.moduleCount, 2);
    EXPECT_EQ(f.left, -4);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.right, 38);
    EXPECT_EQ(f.bottom, 23);
    EXPECT_EQ(sheet.GetFrame(1).moduleCount, 0);
    // The flipped module lands mirrored where the frame places it.
    const TexturePtr texture = addTexture("written.tga", 64, 32);
    sheet.PaintFrame(0, 100.f, 50.f, 0, texture, nullptr, nullptr, nullptr,
                     ostrel::video::SColor(0xFFFFFFFFu));
    ASSERT_EQ(driver->rects.size(), 2u);
    EXPECT_EQ(driver->rects[0].dest, ostrel::core::rect<int>(126, 53, 96, 73));
    EXPECT_EQ(driver->rects[0].source, ostrel::core::rect<int>(1, 2, 31, 22));
    EXPECT_EQ(driver->rects[1].dest, ostrel::core::rect<int>(131, 50, 138, 59));
}

// Many animations showing one long run of frames, each frame placing many modules: the records are read
// once each, and a bad module index deep inside the shared run is still found.
TEST_F(KitFixture, SheetWhoseRecordsAreSharedIsCheckedRecordByRecord)
{
    SheetWriter w;
    w.modules = {{0, 0, 4, 4}, {4, 0, 4, 4}};
    SheetWriter::Frame big = {0, 0, 4, 4, {}};
    for (int k = 0; k < 2000; ++k)
        big.modules.push_back({k % 2, k, 0, 0});
    w.frames = {big, {0, 0, 4, 4, {{1, 0, 0, 0}}}};
    std::vector<SheetWriter::AFrame> run;
    for (int j = 0; j < 1000; ++j)
        run.push_back({j % 2, 1, 0, 0, 0});
    w.anims = {run};
    std::vector<unsigned char> bytes = w.bytes();
    // 199 more animations, each showing the same 1000 animation frames from index 0.
    const size_t anims = bytes[48] | (bytes[49] << 8);
    const std::vector<unsigned char> anim(bytes.begin() + anims, bytes.begin() + anims + 12);
    for (int a = 1; a < 200; ++a)
        bytes.insert(bytes.begin() + anims + 12, anim.begin(), anim.end());
    SheetWriter::set32(bytes, 20, 200);
    SheetWriter::set32(bytes, 52, static_cast<std::int64_t>(anims + 200 * 12));
    ASprite sheet;
    ASSERT_TRUE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "shared.bsprite"));
    EXPECT_EQ(sheet.GetNumberOfAnims(), 200);
    EXPECT_EQ(sheet.GetAnimDuration(199), 1000);
    EXPECT_EQ(sheet.GetFrame(0).moduleCount, 2000);

    // The last frame module of the big frame names a module far past the end of the file.
    const size_t fmodules = bytes[44] | (bytes[45] << 8);
    bytes[fmodules + 8 * 1999] = 0xFF;
    bytes[fmodules + 8 * 1999 + 1] = 0xFF;
    EXPECT_FALSE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "shared.bsprite"));
    EXPECT_TRUE(log.contains("a frame places modules the file does not hold"));
}

// Bounding rectangles are signed 32-bit in the file: a frame from the least to the greatest int is as wide
// as an int can say, not a wrapped negative width.
TEST_F(KitFixture, FramesSpanningTheIntRangeMeasureClamped)
{
    SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    w.frames = {{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, {{0, 0, 0, 0}}},
                {-1073741824, 0, 1073741824, 10, {{0, 0, 0, 0}}}};
    w.anims = {{{0, 1, 0, 0, 0}}, {{1, 1, 0, 0, 0}}};
    writeFile("wide.bsprite", w.bytes());
    addTexture("wide.tga", 8, 8);
    AnimObject2D obj;
    ASSERT_EQ(obj.Load("wide.bsprite", "wide.tga"), 1);
    EXPECT_EQ(obj.GetFrameWidth(0), 2147483647);
    EXPECT_EQ(obj.GetFrameHeight(0), 2147483647);
    EXPECT_EQ(obj.GetFrameWidth(1), 2147483647); // 2^31, one more than an int holds
    obj.GetRenderFX()->SetScale(0.25f, 0.25f);
    EXPECT_EQ(obj.GetFrameWidth(0), 1073741823);
    EXPECT_EQ(obj.GetFrameWidth(1), 536870912);
    EXPECT_EQ(obj.GetFrameHeight(1), 2);
}
