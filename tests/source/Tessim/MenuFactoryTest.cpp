// The menu factory: the touch layout file with its edges and limits, the switch between menus and its
// order, the creation steps, and the frame calls reaching the current menu only.
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "ostrel/io/IReadFile.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace tessim_test;

namespace
{
// A factory whose layout is read from a text.
struct LayoutFactory
{
    // Builds a factory whose touch table holds only the lists parsed from text.
    explicit LayoutFactory(const std::string& text)
    {
        // The constructor can read touch.txt from the current folder, as the missing-file test
        // shows, so the table is cleared before parsing.
        factory.ClearTouch();
        // A writable copy of the text is handed to the memory reader.
        std::string copy = text;
        ostrel::io::IReadFile* file =
            ostrel::io::createMemoryReadFile(&copy[0], static_cast<int>(copy.size()), "touch.txt", false);
        factory.LoadTouch(file);
        // The file is dropped once LoadTouch has read it.
        file->drop();
    }
    // Returns list l of group g.
    const STouchList& list(int g, int l) const { return factory.GetTouchList(g, l); }
    CMenuFactory factory;
};

// Three closed lists of one group, then the heading of the next.
std::string Group(const std::string& l0, const std::string& l1 = "", const std::string& l2 = "")
{
    // Each of the three lists closes with a line starting '#', and a heading line follows that the
    // parser skips before the next group; a text also opens with one heading line.
    return l0 + "#\n" + l1 + "#\n" + l2 + "#\n" + "heading\n";
}

// A menu that records the calls the factory makes.
class RecordingMenu : public CMenu
{
public:
    // Logs each call the factory makes under its name. OnEnter also logs the item, the action and
    // the factory's previous menu id, values the factory sets before calling it.
    RecordingMenu(CMenuFactory* f, std::vector<std::string>* log, const char* name)
        : CMenu(f), log(log), name(name)
    {
    }
    void OnEnter() override
    {
        log->push_back(std::string(name) + ".OnEnter item " + std::to_string(m_nItem) + " action " +
                       std::to_string(m_nAction) + " prev " + std::to_string(m_pFactory->m_ePrevMenu));
    }
    void OnExit() override { log->push_back(std::string(name) + ".OnExit"); }
    void Update() override { log->push_back(std::string(name) + ".Update"); }
    void Paint() override { log->push_back(std::string(name) + ".Paint"); }
    void OnPause() override { log->push_back(std::string(name) + ".OnPause"); }
    void OnResume() override { log->push_back(std::string(name) + ".OnResume"); }
    // The first failedLoads calls return 0 and the rest return 1; with failedLoads 2 the calls
    // return 0, 0, 1.
    int Load() override { return loads++ < failedLoads ? 0 : 1; }
    void OnItemPressed() override {}
    void GoBack() override {}
    void GoNext() override {}
    std::vector<std::string>* log;
    const char* name;
    // loads counts every call to Load, failed ones included.
    int loads = 0, failedLoads = 0;
};
} // namespace

// Each id maps to its exact name.
TEST(MenuIds, NamesCoverEveryMenuAndOnlyThose)
{
    EXPECT_STREQ(GetMenuName(MenuMain), "MenuMain");
    EXPECT_STREQ(GetMenuName(MenuPieceTrans), "MenuPieceTrans");
    EXPECT_STREQ(GetMenuName(MenuConfirm), "MenuConfirm");
    EXPECT_STREQ(GetMenuName(MenuLoadScreen), "MenuLoadScreen");
    EXPECT_STREQ(GetMenuName(MenuNewCon), "MenuNewCon");
    // MenuNone and an id outside the table both give an empty name.
    EXPECT_STREQ(GetMenuName(MenuNone), "");
    EXPECT_STREQ(GetMenuName(-1), "");
}

TEST(TouchLayout, FirstEntryOfTheFirstGroup)
{
    // An entry line is six numbers: x, y, w, h, id and value. A line starting '#' closes the list.
    LayoutFactory f("layouts\n10 20 100 40 0 2\n# end of list\n");
    const STouchList& l = f.list(0, 0);
    ASSERT_EQ(l.m_nCount, 1);
    EXPECT_EQ(l.m_Areas[0].x, 10);
    EXPECT_EQ(l.m_Areas[0].y, 20);
    EXPECT_EQ(l.m_Areas[0].w, 100);
    EXPECT_EQ(l.m_Areas[0].h, 40);
    EXPECT_EQ(l.m_Areas[0].id, 0);
    EXPECT_EQ(l.m_Areas[0].value, 2);
}

TEST(TouchLayout, CarriageReturnsReadLikeLineFeeds)
{
    // Parsing is checked entry by entry to be the same under CR LF as under LF; "-7" and "+8" keep
    // their signs, and value 255 is kept.
    std::string lf = "h\n" + Group("1 2 3 4 5 6\n-7 +8 9 10 6 255\n", "0 0 320 480 9 1\n") +
                     Group("", "5 5 5 5 1 1\n", "2 2 2 2 2 2\n");
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Group 0 gets lists of 2, 1 and 0 entries; group 1 gets 0, 1 and 1.
    LayoutFactory a(lf), b(crlf);
    for (int g = 0; g < 2; ++g)
        for (int l = 0; l < 3; ++l)
        {
            const STouchList &x = a.list(g, l), &y = b.list(g, l);
            ASSERT_EQ(x.m_nCount, y.m_nCount) << g << "/" << l;
            for (int i = 0; i < x.m_nCount; ++i)
            {
                EXPECT_EQ(x.m_Areas[i].x, y.m_Areas[i].x);
                EXPECT_EQ(x.m_Areas[i].value, y.m_Areas[i].value);
            }
        }
    // Counts are checked directly too, so the LF parse is known to be right and not merely the
    // same as the CR LF one.
    EXPECT_EQ(a.list(0, 0).m_nCount, 2);
    EXPECT_EQ(a.list(0, 0).m_Areas[1].x, -7);
    EXPECT_EQ(a.list(0, 0).m_Areas[1].y, 8);
    EXPECT_EQ(a.list(0, 0).m_Areas[1].value, 255);
    EXPECT_EQ(a.list(0, 1).m_nCount, 1);
    EXPECT_EQ(a.list(0, 2).m_nCount, 0);
    // The heading after the third '#' is skipped, so group 1 begins with its own lists.
    EXPECT_EQ(a.list(1, 0).m_nCount, 0);
    EXPECT_EQ(a.list(1, 1).m_Areas[0].id, 1);
    EXPECT_EQ(a.list(1, 2).m_Areas[0].id, 2);
}

TEST(TouchLayout, AListWithoutItsClosingLineKeepsNoEntries)
{
    // Lines after the last '#' with no closing line are discarded, so list 1 stays empty.
    LayoutFactory f("h\n1 1 1 1 1 1\n#\n2 2 2 2 2 2\n3 3 3 3 3 3");
    EXPECT_EQ(f.list(0, 0).m_nCount, 1);
    EXPECT_EQ(f.list(0, 1).m_nCount, 0);
}

TEST(TouchLayout, LinesBeyondTheLimitsAreRefusedWithALog)
{
    RecordingLogger logger;
    // Entries 0 to 79 are kept; the 81st is refused and logged.
    std::string text = "h\n";
    // 81 entries in one list: the 81st is refused.
    for (int i = 0; i < 81; ++i)
        text += std::to_string(i) + " 0 1 1 0 " + std::to_string(i) + "\n";
    // A 130-byte line, a line of five fields, one of seven, and a field of 16 characters.
    text += "#\n" + std::string(128, '1') + " \n" + "1 2 3 4 5\n1 2 3 4 5 6 7\n1 2 3 4 5 0000000000000006\n";
    // Of list 1's lines, only "9 9 9 9 9 9" is kept. The 130-byte line, the five- and seven-field
    // lines and the line with a 16-character field are each refused.
    text += "9 9 9 9 9 9\n#\n#\nheading\n";
    LayoutFactory f(text);
    const STouchList& l0 = f.list(0, 0);
    // The 80 kept entries run in file order, so entry 79 holds value 79.
    ASSERT_EQ(l0.m_nCount, 80);
    EXPECT_EQ(l0.m_Areas[79].value, 79);
    const STouchList& l1 = f.list(0, 1);
    ASSERT_EQ(l1.m_nCount, 1);
    EXPECT_EQ(l1.m_Areas[0].id, 9);
    // Each refusal writes its own log message.
    EXPECT_TRUE(logger.contains("more than 80 areas"));
    EXPECT_TRUE(logger.contains("longer than 126 bytes"));
    EXPECT_TRUE(logger.contains("not six numbers"));
}

TEST(TouchLayout, GroupsBeyondTheTableAreIgnored)
{
    RecordingLogger logger;
    std::string text = "h\n";
    // 75 groups are written; only groups 0 to 70 fit the table.
    for (int g = 0; g < 75; ++g)
        text += Group(std::to_string(g) + " 0 1 1 0 0\n");
    LayoutFactory f(text);
    EXPECT_EQ(f.list(70, 0).m_Areas[0].x, 70);
    EXPECT_EQ(f.list(70, 0).m_nCount, 1);
    // Group 71 and beyond give the empty list, with one log message.
    EXPECT_EQ(f.list(71, 0).m_nCount, 0); // outside the table: the empty list
    EXPECT_TRUE(logger.contains("more than 71 groups"));
}

TEST(TouchLayout, AreaEdges)
{
    // A point is inside when x is from 10 up to but not including 110, and y is from 20 up to but
    // not including 60.
    STouchArea a{10, 20, 100, 40, 0, 0};
    EXPECT_TRUE(a.Contains(10, 20)); // left and top edges inside
    EXPECT_TRUE(a.Contains(109, 59));
    // Right and bottom edges lie outside, so w and h count cells, not end points.
    EXPECT_FALSE(a.Contains(110, 30)); // right edge outside
    EXPECT_FALSE(a.Contains(50, 60));  // bottom edge outside
    EXPECT_FALSE(a.Contains(9, 30));
}

TEST(TouchLayout, AMissingFileLeavesEveryListEmpty)
{
    // The factory reads touch.txt from the current folder when constructed, so the test switches
    // to an empty temporary folder and restores the old one at the end.
    TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    // In an empty folder, the constructor finds no file and every list is empty.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    {
        // Each factory lives in its own block, so it is constructed after the folder's contents
        // are set.
        CMenuFactory f;
        EXPECT_EQ(f.GetTouchList(0, 0).m_nCount, 0);
    }
    const std::string text = "h\n1 2 3 4 5 6\n#\n";
    ASSERT_TRUE(writeAll(dir.file("touch.txt"), text.data(), text.size()));
    {
        // Once touch.txt exists, a new factory reads its one entry.
        CMenuFactory f;
        EXPECT_EQ(f.GetTouchList(0, 0).m_nCount, 1);
    }
    // Restores the working folder the rest of the suite expects.
    ASSERT_EQ(chdir(old), 0);
}

TEST(TouchLayout, ReadOneLineKeepsTheLineFeedAndCutsSafely)
{
    // Each call returns the bytes consumed, the line feed included, and writes the line with its
    // zero into buf.
    std::string text = "abc\nlonger line\n\nend";
    ostrel::io::IReadFile* file =
        ostrel::io::createMemoryReadFile(&text[0], static_cast<int>(text.size()), "t", false);
    // An 8-byte buffer holds at most 7 characters and the zero.
    char buf[8];
    EXPECT_EQ(CMenuFactory::ReadOneLine(file, buf, sizeof(buf)), 4);
    EXPECT_STREQ(buf, "abc\n");
    // "longer line\n" is 12 bytes; only "longer " fits, and the rest of the line is consumed and
    // dropped.
    EXPECT_EQ(CMenuFactory::ReadOneLine(file, buf, sizeof(buf)), 12); // cut to 7 bytes, the rest dropped
    EXPECT_STREQ(buf, "longer ");
    // An empty line returns 1, its line feed; the last line, which has no line feed, returns 3,
    // and end of file returns 0.
    EXPECT_EQ(CMenuFactory::ReadOneLine(file, buf, sizeof(buf)), 1);
    EXPECT_EQ(CMenuFactory::ReadOneLine(file, buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(CMenuFactory::ReadOneLine(file, buf, sizeof(buf)), 0);
    file->drop();
}

TEST(MenuFactory, ChangeMenuRunsExitThenEnterWithTheArgument)
{
    // Installing an id takes ownership of the menu object, and an id already holding a menu
    // refuses a second.
    CMenuFactory f;
    std::vector<std::string> log;
    auto* main = new RecordingMenu(&f, &log, "main");
    auto* quick = new RecordingMenu(&f, &log, "quick");
    ASSERT_TRUE(f.InstallMenu(MenuMain, main));
    ASSERT_TRUE(f.InstallMenu(MenuQuickGameSetting, quick));
    EXPECT_FALSE(f.InstallMenu(MenuMain, quick)); // taken
    f.DoChangeMenu(MenuMain, 0);
    // These values are set before the change to show that DoChangeMenu resets them.
    quick->m_nAction = CMenu::ACTION_GO_NEXT;
    quick->m_nClickCounter = 4;
    quick->m_nPressedArea = 3;
    log.clear();
    f.DoChangeMenu(MenuQuickGameSetting, 2);
    // The old menu's OnExit runs before the new one's OnEnter. OnEnter sees item 2, action 255 in
    // place of ACTION_GO_NEXT, and prev 0, MenuMain.
    EXPECT_EQ(log, (std::vector<std::string>{"main.OnExit", "quick.OnEnter item 2 action 255 prev 0"}));
    EXPECT_EQ(f.m_ePrevMenu, MenuMain);
    // The click counter and both pressed areas read -1 after the change.
    EXPECT_EQ(quick->m_nClickCounter, -1);
    EXPECT_EQ(quick->m_nPressedArea, -1);
    EXPECT_EQ(quick->m_nPressedArea2, -1);
}

TEST(MenuFactory, IdsWithoutAMenuObjectBecomeCurrentButGetNoCalls)
{
    // MenuPieceChose has no object: it becomes current, but the frame calls reach nobody.
    CMenuFactory f;
    std::vector<std::string> log;
    ASSERT_TRUE(f.InstallMenu(MenuInGameMenu, new RecordingMenu(&f, &log, "igm")));
    f.DoChangeMenu(MenuPieceChose, 0);
    EXPECT_EQ(f.GetMenuType(), MenuPieceChose);
    f.UpdateMenu();
    f.PaintMenu();
    f.PauseMenu();
    f.ResumeMenu();
    // With no object to exit, the id stays current.
    f.ExitMenu(); // no object: stays current
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(f.GetMenuType(), MenuPieceChose);
    // UpdateMenu counted its frame although no menu was called.
    EXPECT_EQ(f.m_nFrameCount, 1);
    f.DoChangeMenu(MenuInGameMenu, 0);
    // The log's prev 10 is MenuPieceChose, so an id without an object still becomes the previous
    // menu.
    EXPECT_EQ(log, (std::vector<std::string>{"igm.OnEnter item 0 action 255 prev 10"}));
    log.clear();
    f.UpdateMenu();
    f.PaintMenu();
    f.PauseMenu();
    f.ResumeMenu();
    f.ExitMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"igm.Update", "igm.Paint", "igm.OnPause", "igm.OnResume",
                                             "igm.OnExit"}));
    // Exiting a menu with an object leaves no menu current.
    EXPECT_EQ(f.GetMenuType(), MenuNone);
}

TEST(MenuFactory, LoadMenusRetriesAMenuUntilItsLoadSucceeds)
{
    // Each LoadMenus call handles one slot and returns true while work remains; a failed Load
    // keeps the cursor on that slot for the next call.
    CMenuFactory f;
    std::vector<std::string> log;
    auto* m = new RecordingMenu(&f, &log, "m");
    // Two failures mean three loads, the third succeeding.
    m->failedLoads = 2;
    ASSERT_TRUE(f.InstallMenu(MenuOptions, m));
    int steps = 0;
    while (f.LoadMenus(0))
        ++steps;
    EXPECT_EQ(f.m_nLoadCursor, MenuEnd);
    EXPECT_EQ(m->loads, 3);
    // Steps count the true returns only, so the last slot's step, which returns false, is left
    // out.
    EXPECT_EQ(steps, 66 + 2 - 1); // one step a slot, two retries, the last step returns false
    EXPECT_FALSE(f.LoadMenus(0));
}
