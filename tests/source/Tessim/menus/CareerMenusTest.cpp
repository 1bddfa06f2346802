// The career menus over a real application object: cups and rounds with their opening rule and unlock
// greeting, the round information, the turn roulette, the career result's next menu, the icon grid and the
// achievements carousel and result pages.
#include "MenuAppFixture.h"
#include "menus/AchievementMenus.h"
#include "menus/CareerMenus.h"
#include "menus/CareerResultMenus.h"
#include "menus/LoadScreenMenu.h"
#include "menus/NewConMenu.h"
#include "iPhone/CustomControl.h"
#include "menus/ProfileMenu.h"
#include "menus/TurnSelectMenu.h"

using namespace tessim_test;

namespace
{
// Fixture that adds the cup, round and round-information touch areas the career menus read, so
// taps land on real areas.
struct CareerApp : MenuApp
{
    CareerApp()
    {
        // Cups at the table's positions, the achievements button, Back.
        const int cupX[6] = {26, 127, 225, 26, 127, 225};
        const int cupY[6] = {120, 121, 121, 223, 223, 223};
        for (int c = 0; c < 6; ++c)
            Area(MenuCupSelect, 0, cupX[c], cupY[c], 64, 64, CMenu::AREA_PRESS, c);
        // The achievements button is an item, value 6, placed after the six cup press areas 0 to
        // 5.
        Area(MenuCupSelect, 0, 260, 433, 50, 40, CMenu::AREA_ITEM, 6);
        Area(MenuCupSelect, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
        for (int r = 0; r < 5; ++r)
            Area(MenuRoundSelect, 0, 60 * r, 135, 50, 50, CMenu::AREA_PRESS, r);
        Area(MenuRoundSelect, 0, 260, 433, 50, 40, CMenu::AREA_ITEM, 5);
        Area(MenuRoundInfo, 0, 270, 437, 50, 40, CMenu::AREA_NEXT, 0);
        Area(MenuRoundInfo, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
    }
    // Marking every round of cup c finished is what opens the next cup in the tests below.
    void FinishCup(int c)
    {
        for (auto& r : app.m_pCareer->m_cups[c].m_rounds)
            r.m_bFinished = 1;
    }
    void TapCup(int c)
    {
        // These tables must stay equal to the ones in the constructor; the +5 offset then lands
        // inside the 64x64 press area.
        const int cupX[6] = {26, 127, 225, 26, 127, 225};
        const int cupY[6] = {120, 121, 121, 223, 223, 223};
        Tap(cupX[c] + 5, cupY[c] + 5);
    }
    // For example, round 3 is tapped at (185, 140), inside its area from 180 to 229 and 135 to
    // 184.
    void TapRound(int r) { Tap(60 * r + 5, 140); }
};
} // namespace

TEST(CupSelect, ANewCareerOpensCupZeroWithoutAGreeting)
{
    CareerApp m;
    // With no cup finished, only cup 0 is open, and no greeting effect is made.
    m.Open(MenuCupSelect);
    auto* cups = m.Menu<CCupSelectMenu>(MenuCupSelect);
    EXPECT_EQ(cups->m_nSelCup, 0);
    EXPECT_EQ(cups->m_nLastOpenCup, 0);
    EXPECT_EQ(cups->m_nInfoText, 53);
    EXPECT_TRUE(m.effects.created.empty());
    // Music 15 with the flag true on cup select; after the cup is chosen, music 3 plays with the
    // flag false.
    EXPECT_EQ(m.host.sound.music.back(), std::make_pair(15, true));
    m.TapCup(0); // the selected cup starts at once
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundSelect);
    auto* rounds = m.Menu<CRoundSelectMenu>(MenuRoundSelect);
    EXPECT_EQ(rounds->m_nSelRound, 0);
    EXPECT_EQ(rounds->m_nLastOpenRound, 0);
    EXPECT_TRUE(m.effects.created.empty());
    EXPECT_EQ(m.host.sound.music.back(), std::make_pair(3, false));
}

TEST(CupSelect, ANewlyOpenedCupIsGreetedOncePerCareer)
{
    CareerApp m;
    // Finishing cup 0 opens cup 1, which becomes the selected cup and gets one unlock greeting.
    m.FinishCup(0);
    m.Open(MenuCupSelect);
    auto* cups = m.Menu<CCupSelectMenu>(MenuCupSelect);
    EXPECT_EQ(cups->m_nSelCup, 1);
    ASSERT_EQ(m.effects.created.size(), 1u);
    EXPECT_EQ(m.effects.created[0], "EffectEditor1.beff");
    // In the recording pool, the handle is the slot index, so it indexes slots directly.
    RecordingEffect* e = m.effects.slots[cups->m_nUnlockEffect];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pos, (std::vector<float>{11.5f, 1.2f, 0.0f}));
    EXPECT_EQ(e->scale, (std::vector<float>{2, 2, 2}));
    EXPECT_TRUE(e->m_releaseWhenFinished);
    std::vector<unsigned char> file = readAll(m.dir.file(CSaveLoad::kFileName));
    // A full record on disk right after the menu opens shows the greeting mark was saved at once,
    // not on exit.
    ASSERT_EQ(file.size(), CSaveLoad::kRecordSize); // saved at once
    m.Open(MenuMain);
    // Leaving the menu destroys the greeting in slot 0, and reopening does not make it again.
    EXPECT_EQ(m.effects.destroyed, std::vector<int>{0});
    m.Open(MenuCupSelect);
    EXPECT_EQ(m.effects.created.size(), 1u);
    // A new career keeps the greeting marks.
    m.app.m_pCareer->StartNewCareer();
    // Finishing cup 0 in the new career makes no second greeting, because m_bCupShown survived
    // StartNewCareer.
    m.FinishCup(0);
    m.Open(MenuCupSelect);
    EXPECT_EQ(m.effects.created.size(), 1u);
}

namespace
{
// The pool's handles as the game's pool makes them: slot + 32 x generation, so a handle kept after its effect
// went names nothing.
struct GenerationEffects : RecordingEffects
{
    // The slot's generation goes up on each creation. For example, the first effect in slot 3 gets
    // handle 3 + 32 x 1 = 35, and the next one in that slot gets 67. A failed creation stays -1.
    int CreateEffectInstance(const char* file) override
    {
        const int slot = RecordingEffects::CreateEffectInstance(file);
        return slot < 0 ? -1 : slot + 32 * ++generation[slot];
    }
    bool Live(int handle) const
    {
        // Handle 35 is live while generation[3] is 1; once the slot is reused, generation[3] is 2
        // and 35 / 32 = 1 no longer matches. The SLOT_NUM check keeps the generation index in
        // range.
        return handle >= 0 && handle % 32 < SLOT_NUM && handle / 32 == generation[handle % 32];
    }
    void DestoryEffectInstance(int handle) override
    {
        // Stale handles are ignored; a live one is passed to the base as its bare slot.
        if (Live(handle)) RecordingEffects::DestoryEffectInstance(handle % 32);
    }
    EffectImpl* GetEffect(int handle) override { return Live(handle) ? slots[handle % 32] : nullptr; }
    // Starts at zero, so the first handle in slot s is s + 32.
    int generation[SLOT_NUM] = {};
};
} // namespace

TEST(CupSelect, AStaleEffectHandleDoesNotDestroyTheNextEffect)
{
    CareerApp m;
    GenerationEffects pool;
    // The cup menu must take its handle from this pool, so it is swapped in before the menu opens.
    m.app.m_pEffectManager = &pool;
    m.FinishCup(0);
    m.Open(MenuCupSelect);
    const int handle = m.Menu<CCupSelectMenu>(MenuCupSelect)->m_nUnlockEffect;
    ASSERT_GE(handle, 0);
    const int slot = handle % 32;
    // The pool releases the finished greeting, and another effect takes its slot.
    pool.slots[slot]->finished = true;
    // The greeting was made to release when finished, so this update frees its slot.
    pool.Update(0);
    // The new effect lands in the same slot with the next generation, which makes the menu's
    // stored handle stale.
    const int other = pool.CreateEffectInstance("other.beff");
    ASSERT_EQ(other % 32, slot);
    m.Open(MenuMain);
    // Leaving the menu destroys with the stale handle, which must not touch the new effect.
    EXPECT_TRUE(pool.destroyed.empty());
    EXPECT_NE(pool.GetEffect(other), nullptr);
    // The pool is declared after m and so destroyed first; the app must point back at m.effects
    // before that happens.
    m.app.m_pEffectManager = &m.effects;
}

TEST(CupSelect, AMissingEffectStillMarksTheGreeting)
{
    CareerApp m;
    // The greeting file is missing, so creation fails and the handle stays -1.
    m.effects.missing = {"EffectEditor1.beff"};
    m.FinishCup(0);
    m.Open(MenuCupSelect);
    EXPECT_EQ(m.Menu<CCupSelectMenu>(MenuCupSelect)->m_nUnlockEffect, -1);
    // The cup is still marked as greeted, so a missing file does not make the greeting retry on
    // every visit.
    EXPECT_EQ(m.app.m_pCareer->m_bCupShown[1], 1);
}

TEST(CupSelect, ALockedCupShowsItsMessageFor90Updates)
{
    CareerApp m;
    m.FinishCup(0);
    m.Open(MenuCupSelect);
    auto* cups = m.Menu<CCupSelectMenu>(MenuCupSelect);
    // Cup 4 is locked: its message replaces the info text, and the selection stays on cup 1.
    m.TapCup(4);
    EXPECT_EQ(cups->m_nInfoText, 60);
    EXPECT_EQ(cups->m_nSelCup, 1);
    // After 89 updates the message is still shown; the 90th update restores text 54.
    m.Settle(89);
    EXPECT_EQ(cups->m_nInfoText, 60);
    m.Settle(1);
    EXPECT_EQ(cups->m_nInfoText, 54);
    EXPECT_EQ(m.factory.GetMenuType(), MenuCupSelect);
    // An open cup that is not selected is only selected, with the change sound.
    m.TapCup(0);
    // Sound 20 comes with a selection change; the tap does not start the cup.
    EXPECT_EQ(cups->m_nSelCup, 0);
    EXPECT_EQ(m.host.sound.effects.back().first, 20);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuCupSelect);
    m.TapCup(0);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundSelect);
    EXPECT_EQ(m.app.m_pCareer->m_nCurCup, 0);
}

TEST(CupSelect, EveryCupFinished)
{
    CareerApp m;
    for (int c = 0; c < 6; ++c)
        m.FinishCup(c);
    m.Open(MenuCupSelect);
    // With every cup finished, the selection stays on the last cup (5) and the last round (4), not
    // one past the end.
    EXPECT_EQ(m.Menu<CCupSelectMenu>(MenuCupSelect)->m_nSelCup, 5);
    m.app.m_pCareer->m_nCurCup = 5;
    m.Open(MenuRoundSelect);
    EXPECT_EQ(m.Menu<CRoundSelectMenu>(MenuRoundSelect)->m_nSelRound, 4);
}

TEST(RoundSelect, LockedRoundsDoNothingAndTheChosenRoundSetsThePlay)
{
    CareerApp m;
    // Only round 0 is finished, so round 1 is the last open round and is selected.
    m.app.m_pCareer->m_cups[0].m_rounds[0].m_bFinished = 1;
    m.app.m_pCareer->m_nCurCup = 0;
    m.Open(MenuRoundSelect);
    auto* rounds = m.Menu<CRoundSelectMenu>(MenuRoundSelect);
    EXPECT_EQ(rounds->m_nSelRound, 1);
    const size_t sounds = m.host.sound.effects.size();
    m.TapRound(3);
    m.Settle();
    EXPECT_EQ(rounds->m_nSelRound, 1);
    // A locked round changes neither the selection nor the sound list.
    EXPECT_EQ(m.host.sound.effects.size(), sounds);
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundSelect);
    m.TapRound(1);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundInfo);
    EXPECT_EQ(m.app.m_nPlayType, PLAYTYPE_CAREER);
    EXPECT_EQ(m.app.m_pCareer->m_nCurRound, 1);
    const CRoundParam& r = m.app.m_pCareer->m_cups[0].m_rounds[1];
    // Choosing a round copies its mode and piece timer, and the cup's level, into the career mode
    // setting.
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_eGameMode, r.m_eGameMode);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_ePieceTimer, r.m_ePieceTimer);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_eGameLevel, m.app.m_pCareer->m_cups[0].m_eLevel);
    // The round information leads to loading, which then asks for the colour.
    m.Menu<CLoadScreenMenu>(MenuLoadScreen)->m_bSkipTurnSelect = 1;
    // (280, 450) is inside the Next area, which spans x 270 to 319 and y 437 to 476.
    m.Tap(280, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuLoadScreen);
    EXPECT_EQ(m.Menu<CLoadScreenMenu>(MenuLoadScreen)->m_bSkipTurnSelect, 0);
}

TEST(RoundInfo, FromAMatchNoNextAndBackToThePauseMenu)
{
    CareerApp m;
    m.app.m_bRoundInfoFromGame = 1;
    m.Open(MenuRoundInfo);
    auto* info = m.Menu<CRoundInfoMenu>(MenuRoundInfo);
    EXPECT_FALSE(info->m_bShowNext);
    EXPECT_FALSE(info->m_bNextSound);
    m.Tap(280, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundInfo);
    // Back leads to the pause menu, not to round select.
    m.Tap(20, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuInGameMenu);
}

namespace
{
struct TurnApp : CareerApp
{
    explicit TurnApp(int mode)
    {
        app.m_ModeSetting[PLAYTYPE_CAREER].m_eGameMode = mode;
        app.m_pCareer->m_nCurCup = 0;
        app.m_pCareer->m_nCurRound = 0;
        Open(MenuTurnSelect);
        turn = Menu<CTurnSelectMenu>(MenuTurnSelect);
        // Set after Open; each later Settle frame then counts as 34 ms for the roulette timer.
        host.frameMs = 34;
    }
    // Frames until colour c is lit.
    void RunTo(int c)
    {
        // Stops after 40 frames even if colour c is never lit, so the test cannot hang.
        for (int i = 0; i < 40 && turn->m_nTurn != c; ++i)
            Settle(1);
    }
    CTurnSelectMenu* turn;
};
} // namespace

TEST(TurnSelect, TheRouletteStepsAtMostOnceAFrameEveryFifthFrame)
{
    TurnApp m(0);
    EXPECT_EQ(m.host.sound.effects.back().first, 26);
    int steps = 0, last = 0;
    // Each change of m_nTurn counts as one step. At 34 ms a frame, 150 ms is passed after 5 frames
    // (170 ms) but not after 4 (136 ms), so 21 frames give steps at frames 6, 11, 16 and 21: four
    // in all.
    for (int i = 0; i < 21; ++i)
    {
        m.Settle(1);
        if (m.turn->m_nTurn != last) ++steps;
        last = m.turn->m_nTurn;
    }
    EXPECT_EQ(steps,
              4); // a step once more than 150 ms have gathered: every fifth frame at 34 ms, from the 6th
}

TEST(TurnSelect, ATapFixesTheColourAndASecondTapStartsTheMatch)
{
    TurnApp m(0);
    m.RunTo(2);
    m.Tap(100, 100);
    // A tap while the roulette runs fixes the lit colour, with sound 6 and music 11.
    EXPECT_TRUE(m.turn->m_bChosen);
    EXPECT_EQ(m.turn->m_nTurn, 2);
    EXPECT_EQ(m.host.sound.effects.back().first, 6);
    EXPECT_EQ(m.host.sound.music.back(), std::make_pair(11, false));
    // No sheet loads here: the animation cannot report its end, and the menu moves on instead of hanging.
    m.Settle(2);
    EXPECT_TRUE(m.turn->m_bAnimEnded);
    m.Tap(100, 100);
    // The second tap starts the match and saves the fixed colour to disk as well.
    EXPECT_EQ(m.app.m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_eColor, 2);
    EXPECT_EQ(m.Saved().m_ModeSetting[PLAYTYPE_CAREER].m_eColor, 2);
}

TEST(TurnSelect, PairsAndTheSmallBoard)
{
    {
        TurnApp m(1);
        m.RunTo(3);
        m.Tap(100, 100);
        // In mode 1, lit colour 3 is fixed as 1 and music 10 plays.
        EXPECT_EQ(m.turn->m_nTurn, 1);
        EXPECT_EQ(m.host.sound.music.back().first, 10);
        m.Settle(2);
        m.Tap(100, 100);
        EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_eColor, 1);
    }
    {
        TurnApp m(2);
        m.RunTo(3);
        m.Tap(100, 100);
        EXPECT_EQ(m.host.sound.music.back().first, 13);
        m.Settle(2);
        m.Tap(100, 100);
        // In mode 2, lit colour 3 is fixed as 5 and music 13 plays.
        EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_CAREER].m_eColor, 5);
    }
}

namespace
{
struct ResultApp : MenuApp
{
    // Writes a saved record in which the first n achievements are set, along with the given
    // threshold marks and career icon count.
    void Achieved(int n, bool over8 = false, bool over22 = false, bool all = false, int icons = 0)
    {
        AchievementSave a;
        for (int i = 0; i < n; ++i)
            a.m_bAchievement[i] = 1;
        a.m_bOver8 = over8;
        a.m_bOver22 = over22;
        a.m_bAll36 = all;
        a.m_nIcons = icons;
        app.m_pSaveLoad->WriteAchievements(a);
    }
    AchievementSave Record()
    {
        AchievementSave a;
        app.m_pSaveLoad->ReadAchievements(a);
        return a;
    }
};
} // namespace

TEST(CareerResult, TheNextMenuTable)
{
    struct Case
    {
        int achieved;
        bool over8, over22, all;
        bool cupFinished;
        int next;
        bool over8After, over22After, allAfter;
    };
    // Crossing more than 8, more than 22 or all 36 achievements without the matching mark leads to
    // MenuUnlockIcons and sets the marks. For example, 23 with no marks sets both marks. Otherwise
    // a finished cup leads to cup select, and an unfinished one to round select.
    const Case cases[] = {
        {5, false, false, false, false, MenuRoundSelect, false, false, false},
        {5, false, false, false, true, MenuCupSelect, false, false, false},
        {9, false, false, false, false, MenuUnlockIcons, true, false, false},
        {9, true, false, false, false, MenuRoundSelect, true, false, false},
        {23, false, false, false, false, MenuUnlockIcons, true, true, false},
        {23, true, true, false, true, MenuCupSelect, true, true, false},
        {36, true, true, false, false, MenuUnlockIcons, true, true, true},
        {36, true, true, true, false, MenuRoundSelect, true, true, true},
    };
    for (const Case& c : cases)
    {
        ResultApp m;
        m.Achieved(c.achieved, c.over8, c.over22, c.all);
        m.app.m_pCareer->m_nCurCup = 0;
        if (c.cupFinished)
            for (auto& r : m.app.m_pCareer->m_cups[0].m_rounds)
                r.m_bFinished = 1;
        auto* result = m.Menu<CCareerOKMenu>(MenuCareerOK);
        // Cleared so that only the achievement count and the marks decide the next menu.
        result->m_bNewIcons = 0;
        EXPECT_EQ(result->NextMenu(), c.next) << c.achieved;
        // Read back from disk, so the marks must have been saved by NextMenu itself.
        AchievementSave a = m.Record();
        EXPECT_EQ(a.m_bOver8, c.over8After) << c.achieved;
        EXPECT_EQ(a.m_bOver22, c.over22After) << c.achieved;
        EXPECT_EQ(a.m_bAll36, c.allAfter) << c.achieved;
    }
}

TEST(CareerResult, ALostRoundLeadsBackToTheRoundsAndStopsTheMusic)
{
    ResultApp m;
    m.app.m_pCareer->m_nCurCup = 0;
    m.app.m_pCareer->m_nCurRound = 0;
    const int scores[4] = {10, 50, 60, 70}; // behind every opponent
    for (int i = 0; i < 4; ++i)
        m.app.m_pCareer->m_nScore[i] = scores[i];
    m.app.m_pCareer->m_bResultPending = 1;
    m.Open(MenuCareerOK);
    auto* result = m.Menu<CCareerOKMenu>(MenuCareerOK);
    EXPECT_FALSE(result->m_bWon);
    // Opening the result takes the pending result, so reopening it does not count the round twice.
    EXPECT_EQ(m.app.m_pCareer->m_bResultPending, 0);
    EXPECT_EQ(m.host.sound.music.back(), std::make_pair(0, false));
    const int stops = m.host.sound.stops;
    m.Tap(100, 100);
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundSelect);
    // Leaving for the rounds stops the music once.
    EXPECT_EQ(m.host.sound.stops, stops + 1);
}

TEST(CareerResult, LeavingForTheIconNoticeKeepsTheMusic)
{
    ResultApp m;
    m.Achieved(9);
    m.Open(MenuCareerOK);
    const int stops = m.host.sound.stops;
    m.Tap(100, 100);
    EXPECT_EQ(m.factory.GetMenuType(), MenuUnlockIcons);
    EXPECT_EQ(m.host.sound.stops, stops);
    // The music is stopped only when the icon notice itself is left.
    m.Tap(100, 100); // the notice leads on and stops it
    EXPECT_EQ(m.factory.GetMenuType(), MenuRoundSelect);
    EXPECT_EQ(m.host.sound.stops, stops + 1);
}

TEST(CareerResult, TheLastRoundShowsTheCareerCompletePageFirst)
{
    ResultApp m;
    auto* result = m.Menu<CCareerOKMenu>(MenuCareerOK);
    m.Open(MenuCareerOK);
    // Set after Open, so the tap sees a won last round whatever the scores were.
    result->m_bWon = 1;
    m.app.m_pCareer->m_nCurCup = 5;
    m.app.m_pCareer->m_nCurRound = 4;
    m.Tap(100, 100);
    // The first tap stays on the result menu to show the career-complete page; only the second tap
    // leaves.
    EXPECT_TRUE(result->m_bCareerDone);
    EXPECT_EQ(m.factory.GetMenuType(), MenuCareerOK);
    m.Tap(100, 100);
    EXPECT_NE(m.factory.GetMenuType(), MenuCareerOK);
}

TEST(IconMenu, IconsByUnlockCount)
{
    struct Case
    {
        int careerIcons;
        bool over8, over22, all;
        int count, list;
    };
    // The count is 4 + career icons + one per mark. For example, 2 icons and over8 give 4 + 2 + 1
    // = 7, and 9 with all three marks give 16. Only the full 16 uses list 0.
    const Case cases[] = {
        {0, false, false, false, 4, 1}, {2, true, false, false, 7, 1}, {9, true, true, false, 15, 1},
        {9, true, true, true, 16, 0},   {8, true, true, true, 15, 1},
    };
    for (const Case& c : cases)
    {
        ResultApp m;
        // The achievement count is chosen to agree with the marks, so NextMenu-style checks see a
        // consistent record.
        m.Achieved(c.all ? 36 : c.over22 ? 23 : c.over8 ? 9 : 0, c.over8, c.over22, c.all, c.careerIcons);
        ASSERT_EQ(m.Record().m_nIcons, c.careerIcons);
        m.Open(MenuIcon);
        auto* icons = m.Menu<CIconMenu>(MenuIcon);
        EXPECT_EQ(icons->m_nItemCount, c.count) << c.careerIcons;
        EXPECT_EQ(icons->m_nTouchList, c.list) << c.careerIcons;
    }
}

TEST(IconMenu, ALockedPlaceDoesNothingAChosenIconGoesOn)
{
    ResultApp m;
    for (int i = 0; i < 16; ++i)
        m.Item(MenuIcon, 1, i, 48 + (i % 4) * 61, 114 + (i / 4) * 60);
    m.app.m_nIconNextMenu = MenuCupSelect;
    m.app.m_nIcon = -1;
    m.Open(MenuIcon);
    // Place 7 is beyond the four icons a record without achievements opens, so nothing changes.
    m.Tap(48 + 3 * 61 + 5, 114 + 60 + 5); // place 7
    m.Settle();
    EXPECT_EQ(m.app.m_nIcon, -1);
    EXPECT_EQ(m.factory.GetMenuType(), MenuIcon);
    // With a valid career slot, the chosen icon leads to MenuNewCon in mode 0 rather than to
    // m_nIconNextMenu.
    m.SetSlotValid(PLAYTYPE_CAREER, true);
    m.Tap(48 + 2 * 61 + 5, 114 + 5); // place 2
    m.Settle();
    EXPECT_EQ(m.app.m_nIcon, 2);
    EXPECT_EQ(m.Saved().m_nIcon, 2);
    EXPECT_EQ(m.factory.GetMenuType(), MenuNewCon);
    EXPECT_EQ(m.Menu<CNewConMenu>(MenuNewCon)->m_nMode, 0);
}

namespace
{
struct AchievementApp : MenuApp
{
    AchievementApp()
    {
        Open(MenuAchievement);
        menu = Menu<CAchievementMenu>(MenuAchievement);
    }
    CAchievementMenu* menu;
};
} // namespace

TEST(Achievements, EntryShowsTheFirstInTheMiddleSilently)
{
    AchievementApp m;
    // The carousel opens with achievement 0 centred, and the first update plays no passing sound.
    EXPECT_EQ(m.menu->CentredAchievement(), 0);
    m.Settle(1);
    EXPECT_TRUE(m.host.sound.effects.empty());
}

TEST(Achievements, DragOnePlaceThenSnapSequence)
{
    AchievementApp m;
    m.Down(100, 300);
    m.Frame();
    // The touch-down frame only records the start; the 70-pixel move then scrolls 70.
    EXPECT_EQ(m.menu->m_nScroll, 0); // nothing moves on the frame the touch goes down
    m.Move(170, 300);
    m.Frame();
    EXPECT_EQ(m.menu->m_nScroll, 70);
    m.Idle();
    m.Frame(); // the passing sound comes with the next update
    // One place is 70 scroll units. Moving right by one place centres the previous achievement,
    // which wraps from 0 to the last one, 35.
    EXPECT_EQ(m.menu->CentredAchievement(), 35);
    ASSERT_EQ(m.host.sound.effects.size(), 1u);
    m.Up();
    // 40 is past the halfway point of 35, so the snap eases toward 70, in smaller steps as it
    // nears.
    m.menu->m_nScroll = 40;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i)
    {
        m.Frame();
        seen.push_back(m.menu->m_nScroll);
        m.Idle();
    }
    EXPECT_EQ(seen, (std::vector<int>{50, 56, 60, 63, 65, 66, 67, 68, 70}));
}

TEST(Achievements, DragsWrapWithinTheTurn)
{
    AchievementApp m;
    m.menu->m_nScroll = 2510;
    m.Down(100, 300);
    m.Frame();
    m.Move(120, 300);
    m.Frame();
    // One full turn is 36 x 70 = 2520. So 2510 + 20 wraps to 10, and 10 - 30 = -20 wraps to 2500.
    EXPECT_EQ(m.menu->m_nScroll, 10);
    m.Move(90, 300);
    m.Frame();
    EXPECT_EQ(m.menu->m_nScroll, 2500);
    m.Up();
    m.menu->m_nScroll = 142; // 2 off a place snaps in one frame
    m.Frame();
    EXPECT_EQ(m.menu->m_nScroll, 140);
}

TEST(ResultAchievements, PagesThroughTheNewOnesThenTheResult)
{
    MenuApp m;
    m.Area(MenuResultAchievement, 0, 270, 437, 50, 43, CMenu::AREA_NEXT, 0);
    m.app.m_bNewAchievement[4] = 1;
    m.app.m_bNewAchievement[17] = 1;
    m.Open(MenuResultAchievement);
    auto* r = m.Menu<CResultAchievementMenu>(MenuResultAchievement);
    // New achievements are shown in index order, starting with the lowest flagged one, 4.
    EXPECT_EQ(r->m_nShown, 4);
    m.Settle(1);
    EXPECT_EQ(m.host.sound.effects.back().first, 1);
    m.Tap(280, 450);
    m.Settle(1);
    EXPECT_EQ(r->m_nShown, 17);
    m.Tap(280, 450);
    m.Settle(1);
    EXPECT_EQ(m.factory.GetMenuType(), MenuCareerOK);
    // The result menu opens only after the last new achievement, and all shown flags are cleared.
    EXPECT_EQ(m.app.m_bNewAchievement[4], 0);
    EXPECT_EQ(m.app.m_bNewAchievement[17], 0);
}

TEST(Profile, NameValidation)
{
    struct Case
    {
        std::u16string name;
        bool valid;
    };
    // Valid names are 1 to 5 ASCII letters or digits. The rejected single characters lie just
    // outside the ranges 0-9, A-Z and a-z, and "abcdef" is one character too long.
    const Case cases[] = {
        {u"Ab3", true},
        {u"a", true},
        {u"Z9z0A", true},
        {u"", false},
        {u"abcdef", false},
        {u"a b", false},
        {u"\u00e9t\u00e9", false},
        {u"a.b", false},
        {u"ab_", false},
        {u"@", false},
        {u"[", false},
        {u"`", false},
        {u"{", false},
        {u"/", false},
        {u":", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProfileMenu::IsValidName(reinterpret_cast<const unsigned short*>(c.name.c_str())), c.valid)
            << std::string(c.name.begin(), c.name.end());
}

TEST(Profile, AValidNameIsStoredAndTheIconsFollow)
{
    MenuApp m;
    m.Area(MenuProfile, 0, 270, 437, 50, 43, CMenu::AREA_NEXT, 0);
    m.Area(MenuProfile, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
    m.Item(MenuProfile, 1, 0, 25, 254);
    m.app.m_nProfileReturnMenu = MenuOptions;
    m.SetName("Old");
    m.Open(MenuProfile);
    auto* p = m.Menu<CProfileMenu>(MenuProfile);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(p->m_pNameBox->GetText())), u"Old");
    p->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"a b"));
    m.Tap(280, 450);
    m.Settle();
    // An invalid name opens the warning page on list 1, hides Back and leaves the stored name as
    // it was.
    EXPECT_EQ(p->m_nTouchList, 1); // the warning page
    EXPECT_FALSE(p->m_bShowBack);
    EXPECT_EQ(m.app.m_OptionItems.m_szName[0], 'O');
    m.Tap(30, 260); // OK
    m.Settle();
    EXPECT_EQ(p->m_nTouchList, 0);
    p->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"Ab3"));
    m.Tap(280, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuIcon);
    EXPECT_EQ(m.app.m_nIconReturnMenu, MenuProfile);
    // The saved name is "Ab3" with its terminator at index 3.
    EXPECT_EQ(m.Saved().m_OptionItems.m_szName[2], '3');
    EXPECT_EQ(m.Saved().m_OptionItems.m_szName[3], 0);
    m.Open(MenuProfile);
    // (20, 450) hits Back, which returns to m_nProfileReturnMenu.
    m.Tap(20, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
}

namespace
{
// A text field as the shell's behaves: the menu reads an emptied field as empty although GetText still
// answers the last text read, and Return runs what the menu asked for.
class ReturnField : public IMenuTextField
{
public:
    ReturnField() { s_last = this; }
    ~ReturnField() override
    {
        // Clears the pointer only if no later field has replaced it.
        if (s_last == this) s_last = nullptr;
    }
    void SetFrame(int, int, int, int) override {}
    void SetEditFrame(int, int, int, int) override {}
    void SetInputTextLengthMax(int) override {}
    void SetActive(bool) override {}
    void BecomeFirstResponder() override {}
    void SetText(const unsigned short* t) override
    {
        field = reinterpret_cast<const char16_t*>(t);
        last = field;
    }
    const unsigned short* GetText() override
    {
        // Once the field is emptied, last keeps the previous text, so GetText still answers it
        // while IsEmpty reports true.
        if (!field.empty()) last = field;
        return reinterpret_cast<const unsigned short*>(last.c_str());
    }
    bool IsEmpty() override { return field.empty(); }
    void SetOnReturn(std::function<void()> f) override { onReturn = std::move(f); }
    static IMenuTextField* Create(int) { return new ReturnField(); }
    static ReturnField* s_last;
    std::u16string field, last;
    std::function<void()> onReturn;
};
ReturnField* ReturnField::s_last = nullptr;
} // namespace

TEST(Profile, ReturnGoesOnAndAnEmptiedFieldIsAnEmptyName)
{
    // Installed before MenuApp is built, so the profile menu creates a ReturnField; this is what
    // makes the static_cast below valid.
    CMenu::s_pCreateTextField = ReturnField::Create;
    {
        MenuApp m;
        m.Area(MenuProfile, 0, 270, 437, 50, 43, CMenu::AREA_NEXT, 0);
        m.Item(MenuProfile, 1, 0, 25, 254);
        m.app.m_nProfileReturnMenu = MenuOptions;
        m.SetName("Old");
        m.Open(MenuProfile);
        auto* p = m.Menu<CProfileMenu>(MenuProfile);
        ReturnField* field = static_cast<ReturnField*>(p->m_pNameBox);
        ASSERT_TRUE(field->onReturn);
        // Emptied: the last text is still in the buffer, but the name is empty.
        field->field.clear();
        m.Tap(280, 450);
        m.Settle();
        EXPECT_EQ(p->m_nTouchList, 1) << "the warning page";
        EXPECT_EQ(m.app.m_OptionItems.m_szName[0], 'O');
        // Return on the warning page does nothing; back on the entry page it goes on as Next.
        field->onReturn();
        m.Settle();
        EXPECT_EQ(m.factory.GetMenuType(), MenuProfile);
        m.Tap(30, 260); // OK
        m.Settle();
        ASSERT_EQ(p->m_nTouchList, 0);
        field->field = u"Bo";
        field->onReturn();
        m.Settle();
        EXPECT_EQ(m.factory.GetMenuType(), MenuIcon);
        EXPECT_EQ(m.Saved().m_OptionItems.m_szName[0], 'B');
    }
    // Reset after the inner scope has destroyed m, so later tests get the default field.
    CMenu::s_pCreateTextField = nullptr;
}
