// The generated bundle's "touch.txt" holds every area the menus act on: the items, press areas, arrows and
// command buttons by group and list, as each menu expects them.
#include "MenuFactory.h"
#include "Menu.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace
{
// One touch area the menus need: the menu group, the touch list inside that group, the area kind
// and the value the menu reads from the hit area.
struct Need
{
    int group, list, id, value;
};

// A match needs both the kind and the value to be equal; group and list only choose which list is
// searched. An empty list (m_nCount 0) never matches, so a missing list fails every need aimed at
// it.
bool Has(const CMenuFactory& f, const Need& n)
{
    const STouchList& l = f.GetTouchList(n.group, n.list);
    for (int i = 0; i < l.m_nCount; ++i)
        if (l.m_Areas[i].id == n.id && l.m_Areas[i].value == n.value) return true;
    return false;
}
} // namespace

TEST(BundleTouchLayout, EveryAreaTheMenusUseIsThere)
{
    const std::string bundle = TESSIM_BUNDLE_DIR;
    // Skips instead of failing when the bundle has not been generated, since the factory would
    // otherwise read nothing.
    if (!std::ifstream(bundle + "/touch.txt").good()) GTEST_SKIP() << "no generated bundle";
    char old[4096];
    // The factory reads the bundle's files from the working directory while it is constructed, so
    // the directory is switched only around the constructor and then restored.
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(bundle.c_str()), 0);
    // Made before the factory so that any warning raised while touch.txt is parsed is recorded and
    // checked on the next lines.
    tessim_test::RecordingLogger logger;
    CMenuFactory f;
    ASSERT_EQ(chdir(old), 0);
    // A refused line can drop areas silently, so warnings are checked on their own, apart from the
    // per-area checks below.
    EXPECT_FALSE(logger.hasLevel(ostrel::ELL_WARNING)) << "touch.txt has lines the reader refuses";

    const int I = CMenu::AREA_ITEM, P = CMenu::AREA_PRESS, B = CMenu::AREA_BACK, N = CMenu::AREA_NEXT;
    std::vector<Need> needs = {
        {MenuOptions, 0, B, 0},
        {MenuHelp, 0, B, 0},
        {MenuAbout, 0, B, 0},
        {MenuInGameMenu, 1, I, 0},
        {MenuInGameMenu, 1, I, 1},
        {MenuQuickGameSetting, 0, I, 0},
        {MenuQuickGameSetting, 0, B, 0},
        {MenuProfile, 0, N, 0},
        {MenuProfile, 0, B, 0},
        {MenuProfile, 1, I, 0},
        {MenuCupSelect, 0, I, 6},
        {MenuCupSelect, 0, B, 0},
        {MenuRoundSelect, 0, I, 5},
        {MenuRoundSelect, 0, B, 0},
        {MenuRoundInfo, 0, N, 0},
        {MenuRoundInfo, 0, B, 0},
        {MenuAchievement, 0, B, 0},
        {MenuIcon, 0, B, 0},
        {MenuIcon, 1, B, 0},
        {MenuTutorialConfirm, 0, I, 0},
        {MenuTutorialConfirm, 0, I, 1},
        {MenuInsTutor, 0, I, 0},
        {MenuInsTutor, 0, I, 1},
        {MenuInsTutor, 0, B, 0},
        {MenuInsTutor, 1, I, 0},
        {MenuInsTutor, 1, I, 1},
        {MenuOnOff, 0, I, 0},
        {MenuOnOff, 0, I, 1},
        {MenuOnOff, 0, B, 0},
        {MenuConfirm, 0, I, 0},
        {MenuConfirm, 0, I, 1},
        {MenuStatus, 0, B, 0},
        {MenuResultAchievement, 0, N, 0},
        {MenuLanguage, 0, B, 0},
        {MenuAudioTweak, 0, P, 0},
        {MenuAudioTweak, 0, P, 1},
        {MenuAudioTweak, 0, B, 0},
        {MenuNewCon, 0, I, 0},
        {MenuNewCon, 0, I, 1},
        {MenuNewCon, 0, B, 0},
        {MenuInfo, 0, B, 0},
        {MenuCreatRoom, 0, P, 0},
        {MenuCreatRoom, 0, P, 1},
        {MenuCreatRoom, 0, I, 2},
        {MenuCreatRoom, 0, B, 0},
        {MenuRoom, 0, I, 0},
        {MenuRoom, 0, B, 0},
        {MenuMultiPlayerRoomList, 0, B, 0},
    };
    for (int v = 0; v < 5; ++v)
        needs.push_back({MenuMultiPlayerRoomList, 0, I, v});
    for (int group : {MenuMPSetting, MenuWiFiOrBlueTooth, MenuMPHostJoin})
    {
        needs.push_back({group, 0, I, 0});
        needs.push_back({group, 0, I, 1});
        needs.push_back({group, 0, B, 0});
    }
    for (int i = 0; i < 7; ++i)
        needs.push_back({MenuMain, 0, I, i});
    // List 2 of the main menu is checked with the raw kind 0, not one of the named area kinds.
    for (int v = 0; v < 4; ++v)
        needs.push_back({MenuMain, 2, 0, v});
    // The quick game's press areas are numbered 1 to 4; no press area 0 is required.
    for (int v = 1; v <= 4; ++v)
        needs.push_back({MenuQuickGameSetting, 0, P, v});
    for (int c = 0; c < 6; ++c)
        needs.push_back({MenuCupSelect, 0, P, c});
    for (int r = 0; r < 5; ++r)
        needs.push_back({MenuRoundSelect, 0, P, r});
    for (int i = 0; i < 16; ++i)
        needs.push_back({MenuIcon, 0, I, i}), needs.push_back({MenuIcon, 1, I, i});
    for (int i = 0; i < 8; ++i)
        needs.push_back({MenuLanguage, 0, I, i});
    for (int i = 0; i < 4; ++i)
        needs.push_back({MenuInfo, 0, I, i});
    // The online waiting rooms by seat layout (four seats, two-colour players, small board) and the friends.
    for (int list = 0; list < 3; ++list)
    {
        for (int v = 0; v < 2; ++v)
            needs.push_back({MenuOnlineCreateWait, list, I, v});
        // List 0 needs press areas 2, 3 and 4; lists 1 and 2 stop at 2. For example, list 1 gets
        // items 0 and 1 and press area 2 only.
        for (int v = 2; v <= (list == 0 ? 4 : 2); ++v)
            needs.push_back({MenuOnlineCreateWait, list, P, v});
        needs.push_back({MenuOnlineJoinWait, list, I, 0});
        // Join-wait press areas start at 1, because item 0 is the one item this menu has.
        for (int v = 1; v <= (list == 0 ? 4 : 2); ++v)
            needs.push_back({MenuOnlineJoinWait, list, P, v});
        needs.push_back({MenuOnlineCreateWait, list, B, 0});
        needs.push_back({MenuOnlineJoinWait, list, B, 0});
    }
    for (int i = 0; i < 4; ++i)
        needs.push_back({MenuOnlineInviteFriend, 0, I, i});
    needs.push_back({MenuOnlineInviteFriend, 0, CMenu::AREA_LEFT, 0});
    needs.push_back({MenuOnlineInviteFriend, 0, CMenu::AREA_RIGHT, 0});
    needs.push_back({MenuOnlineInviteFriend, 0, B, 0});
    // The message names all four numbers, so a failure points straight at the touch.txt line that
    // is missing.
    for (const Need& n : needs)
        EXPECT_TRUE(Has(f, n)) << "group " << n.group << " list " << n.list << " id " << n.id << " value "
                               << n.value;
}
