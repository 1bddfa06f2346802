// Single-player matches driven by the real application frame on the headless platform: every game mode
// played by computers to the end state and on to the score screen, with legal boards and right scores;
// the players each mode sets up; the count-down; the turn limit; saving and continuing a game.
#include "../GLAppFixture.h"
#include "AppState/AppStateSingleGame.h"
#include "Common/GameMath.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/SingleGameStates.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Drives whole single-player matches through the application frame on a fake clock and checks the
// game's own objects rather than the screen. Each test first sets the quick-game, career or
// tutorial slot of the mode settings through StartMatch, and then runs frames until a state, a
// player or a time is reached. Most tests skip play by writing fields directly, such as scores,
// m_bOver and m_bCpu, or by forcing a state with SetState. They then read back the board, the save
// slot, the achievements file, the sprites or the spinner. CellsOf turns the board back into a
// count of cells per colour, which the tests compare with the pieces marked as placed.
class GLSingleGame : public tessim_test::GLAppFixture
{
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE makes a failed Start end SetUp as well, so no test body runs
        // against an application that was only half started.
        ASSERT_NO_FATAL_FAILURE(Start(Options(false)));
        app->m_bOfferTutorial = 0;
    }

    // Starts a single-player match of the quick-game play type.
    void StartMatch(int mode, int colour, int level = 0, int timer = 0, int playType = PLAYTYPE_QUICK)
    {
        // The settings are written into the entry of the play type that the app also switches to.
        // The one Frame lets the state change take hold, so Game() returns the new match. A failed
        // ASSERT here leaves only this helper, not the calling test.
        app->m_nPlayType = playType;
        ModeSetting& s = app->m_ModeSetting[playType];
        s.m_eGameMode = mode;
        s.m_eColor = colour;
        s.m_eGameLevel = level;
        s.m_ePieceTimer = timer;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        ASSERT_NE(Game(), nullptr);
    }
    // A tap where the banners and the end state take it.
    void Tap() { TapAt(160, 300); }
};

int CellsOf(CBoard* board, int colour)
{
    // Scans every cell, so a board that holds none of the colour gives 0; the tutorial test adds
    // four of these counts to prove the board is empty.
    int n = 0;
    for (int y = 0; y < board->GetHeight(); ++y)
        for (int x = 0; x < board->GetWidth(); ++x)
            if (board->GetCell(x, y) == colour) ++n;
    return n;
}
} // namespace

TEST_F(GLSingleGame, ComputersPlayEveryModeToTheScoreScreen)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        // Mode 2 gets colour 4 and the other modes colour 3, the same choice the score-screen
        // tests make.
        StartMatch(mode, mode == 2 ? 4 : 3);
        CTessimSingleGame* game = Game();
        // Every seat is played by the computer: the human's seat too, before its first turn.
        for (int i = 0; i < game->m_nPlayerNum; ++i)
            game->m_players[i]->m_bCpu = 1;
        int frames = 0;
        // The loop waits for the score state (4) to be requested, not entered, and stops after
        // 20000 counted frames so that a stuck match fails the ASSERT below instead of hanging.
        while (game->GetRequestedState() != 4 && frames < 20000)
        {
            // The player-out banner and the end state wait for a touch; each tap is counted as two
            // frames toward the cap.
            const bool banner =
                game->GetCurState() == game->m_pStateChangePlayer && game->m_pStateChangePlayer->m_bPlayerOut;
            if (banner || game->GetCurState() == game->m_pStateEnd)
            {
                Tap();
                frames += 2;
            }
            else
            {
                Frame(120); // long frames: the flights and delays take fewer of them
                ++frames;
            }
        }
        ASSERT_EQ(game->GetRequestedState(), 4) << "mode " << mode << " after " << frames << " frames";
        EXPECT_EQ(game->m_nOverNum, game->m_nPlayerNum);
        // The board is one that the saved-game checks accept, and every score is what the colour covers
        // plus its bonus.
        BoardSave* save = new BoardSave();
        // The board goes through the same Save/Load round trip as a kept game; a board that Load
        // rejects fails the check for that mode.
        game->m_pBoard->Save(save);
        CBoard check(game);
        EXPECT_TRUE(check.Load(save)) << "mode " << mode;
        delete save;
        // Each player starts with 21 pieces, so 21 - m_nRemain is what it laid. With four players,
        // more than 16 pieces must be down in all.
        int laid = 0;
        for (int i = 0; i < game->m_nPlayerNum; ++i)
            laid += 21 - game->m_players[i]->m_nRemain;
        EXPECT_GT(laid, 4 * game->m_nPlayerNum) << "mode " << mode;
        for (int i = 0; i < game->m_nPlayerNum; ++i)
        {
            CTessimPlayerBase* p = game->m_players[i];
            const int cells = CellsOf(game->m_pBoard, p->m_eColor);
            int placedSquares = 0;
            // Only pieces in the PIECE_PLACED state add their squares, so the cells of the colour
            // on the board must match exactly what the pieces say was placed.
            for (int t = 0; t < kPieceTypeNum; ++t)
                if (game->m_pieces[i][t]->GetState() == CPiece::PIECE_PLACED)
                    placedSquares += game->m_pieces[i][t]->GetSquNum();
            EXPECT_EQ(cells, placedSquares) << "mode " << mode << " player " << i;
            // The score may exceed cells plus bonus by at most 5. For example, a player with
            // nothing left covering 89 cells must score from 104 to 109.
            const int bonus = p->m_nRemain == 0 ? 15 : 0;
            EXPECT_GE(p->m_nScore, cells + bonus) << "mode " << mode << " player " << i;
            EXPECT_LE(p->m_nScore, cells + bonus + 5) << "mode " << mode << " player " << i;
        }
        // Leaving through the menu state ends the match, so the next StartMatch builds a new one.
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}

TEST_F(GLSingleGame, PlayersOfEachMode)
{
    // The profile icon is set before the match starts, because the players take their icons when
    // they are built.
    app->m_nIcon = 7;
    // Mode 2 with colour 5: two players, the human orange in seat 3 with the profile's icon, the
    // computer purple in seat 1 with any other icon.
    StartMatch(2, 5);
    CTessimSingleGame* g = Game();
    EXPECT_EQ(g->m_nPlayerNum, 2);
    EXPECT_EQ(g->m_players[0]->m_eColor, COLOR_ORANGE);
    EXPECT_EQ(g->m_players[0]->m_bCpu, 0);
    EXPECT_EQ(g->m_players[0]->m_nSeat, 3);
    EXPECT_EQ(g->m_players[0]->m_nIcon, 7);
    EXPECT_EQ(g->m_players[1]->m_eColor, COLOR_PURPLE);
    EXPECT_EQ(g->m_players[1]->m_nSeat, 1);
    EXPECT_NE(g->m_players[1]->m_nIcon, 7);

    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    StartMatch(1, 1);
    g = Game();
    // Mode 1 with colour 1: the humans hold indexes 1 and 3, and indexes 0 and 2 share one
    // computer's icon and name.
    EXPECT_EQ(g->m_players[1]->m_bCpu, 0);
    EXPECT_EQ(g->m_players[3]->m_bCpu, 0);
    EXPECT_EQ(g->m_players[0]->m_bCpu, 1);
    EXPECT_EQ(g->m_players[0]->m_nIcon, g->m_players[2]->m_nIcon);
    EXPECT_EQ(std::basic_string<unsigned short>(g->m_players[0]->GetName()),
              std::basic_string<unsigned short>(g->m_players[2]->GetName()));

    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    StartMatch(0, 2);
    g = Game();
    // Mode 0 with colour 2: the seats run one ahead of the player indexes, and the human at index
    // 2 starts at cell (19, 19).
    const int seats[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->m_players[i]->m_nSeat, seats[i]);
    EXPECT_EQ(g->m_players[2]->m_bCpu, 0);
    EXPECT_EQ(g->m_startCells[2], SquerePos(19, 19));
}

TEST_F(GLSingleGame, ComputersNeverShowThePersonsIcon)
{
    // With the computers' draw fixed, every icon of the person meets it once.
    for (int mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS})
        for (int icon = 0; icon < 16; ++icon)
        {
            app->m_nIcon = icon;
            // Seeding with the same value before each match fixes the computers' draw, so each of
            // the 16 profile icons is tested against the same draw. Computers are compared with
            // each other only in the four-colour mode.
            Math::Seed(3);
            StartMatch(mode, 1);
            CTessimSingleGame* g = Game();
            int computers = 0;
            for (int i = 0; i < g->m_nPlayerNum; ++i)
            {
                if (!g->m_players[i]->m_bCpu) continue;
                ++computers;
                EXPECT_NE(g->m_players[i]->m_nIcon, icon) << "mode " << mode << " seat " << i;
                for (int j = 0; j < i; ++j)
                    if (g->m_players[j]->m_bCpu && mode == GAMEMODE_FOUR_COLORS)
                        EXPECT_NE(g->m_players[i]->m_nIcon, g->m_players[j]->m_nIcon) << "icon " << icon;
            }
            EXPECT_EQ(computers, mode == GAMEMODE_FOUR_COLORS ? 3 : 2);
            app->SetState(CTessimApp::APPSTATE_MENU);
            Frame();
        }
}

TEST_F(GLSingleGame, TheCountDownLastsFourSecondsThenPlayBegins)
{
    StartMatch(0, 3);
    CTessimSingleGame* g = Game();
    EXPECT_EQ(g->GetCurState(), g->m_pStateInit);
    int elapsed = 0;
    // With 50 ms frames, the count-down may end in any frame from 4000 ms up to 4450 ms; the 10 s
    // cap keeps a count-down that never ends from looping forever.
    while (g->GetCurState() == g->m_pStateInit && elapsed < 10000)
    {
        Frame(50);
        elapsed += 50;
    }
    EXPECT_GE(elapsed, 4000);
    EXPECT_LE(elapsed, 4000 + 9 * 50) << "each step ends in the frame that passes its length";
    EXPECT_EQ(g->GetCurState(), g->m_pStatePlay);
}

TEST_F(GLSingleGame, TheTurnLimitChoosesForTheHumanAtTenSeconds)
{
    // Clock time is counted only from the first frame of the play state, so the count-down is not
    // part of the 10 s.
    StartMatch(0, 0, 0, 1); // the human moves first, 10 s a turn
    CTessimSingleGame* g = Game();
    while (g->GetCurState() != g->m_pStatePlay)
        Frame(50);
    CTessimPlayerBase* human = g->m_players[0];
    int t = 0;
    // At 5.4 s the limit has not yet chosen. By 10.1 s, one frame past the limit, it has.
    while (t < 5400)
    {
        Frame(50);
        t += 50;
    }
    EXPECT_FALSE(human->m_bAutoChoose);
    while (t < 10100)
    {
        Frame(50);
        t += 50;
    }
    EXPECT_TRUE(human->m_bAutoChoose) << "the limit chose for the human";
}

TEST_F(GLSingleGame, ASavedGameContinuesWithItsScores)
{
    StartMatch(0, 3);
    CTessimSingleGame* g = Game();
    for (int i = 0; i < 4; ++i)
        g->m_players[i]->m_bCpu = 1;
    // Play until a few pieces are down.
    int frames = 0;
    // The frame loop stops once player 2 has laid three pieces (remain 18), or after 5000 frames;
    // the check below that scores[2] > 0 confirms pieces were really laid.
    while (g->m_players[2]->m_nRemain > 18 && frames < 5000)
    {
        Frame();
        ++frames;
    }
    // Between two turns: the change of player has just handed the turn on.
    while (g->GetCurState() != g->m_pStateChangePlayer && frames < 6000)
    {
        Frame();
        ++frames;
    }
    ASSERT_EQ(g->GetCurState(), g->m_pStateChangePlayer);
    int scores[4];
    for (int i = 0; i < 4; ++i)
    {
        scores[i] = g->m_players[i]->m_nScore;
        // Only player 3 is made human before the save; the restored players must keep the score
        // each had.
        g->m_players[i]->m_bCpu = i == 3 ? 0 : 1;
    }
    const int cur = g->m_nCurPlayer;
    g->SaveGame();
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 1);

    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    // With m_bNewSingleGame cleared, the next StartMatch continues the kept slot instead of
    // starting fresh.
    app->m_bNewSingleGame = 0;
    app->m_nIcon = 5;
    StartMatch(0, 3);
    g = Game();
    EXPECT_EQ(g->m_nCurPlayer, cur);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->m_players[i]->m_nScore, scores[i]) << "player " << i;
    EXPECT_GT(scores[2], 0);
    // The slot keeps no icons: the person shows the icon of the profile, each computer another one.
    EXPECT_EQ(g->m_players[3]->m_nIcon, 5);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(g->m_players[i]->m_nIcon, 0);
        EXPECT_NE(g->m_players[i]->m_nIcon, 5);
    }

    // A damaged slot is not continued: a new game starts and the slot is emptied.
    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    // The slot is changed in place in memory: byte 0 marks it as kept, and an impossible mode at
    // byte 12 has to make the load fail.
    unsigned char* slot = app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK);
    slot[0] = 1;
    slot[12] = 9; // GameMode 9
    StartMatch(0, 3);
    g = Game();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->m_players[i]->m_nRemain, 21);
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 0);
}

TEST_F(GLSingleGame, EndOfCareerRoundAchievements)
{
    struct Case
    {
        const char* what;
        int cup, mode;
        int scores[4];
        int humanRemain, humanOnes;
        std::vector<int> earned, notEarned;
        int wins, streak;
    };
    // Each case gives the scores, the human's pieces left and its one-square pieces left, then the
    // achievement ids expected and not expected, and the wins and win streak that must follow.
    const Case cases[] = {
        {"lost at level 2", 5, 0, {40, 60, 10, 10}, 5, 1, {6, 28, 30}, {7, 8, 9, 21, 25, 31}, 0, 0},
        {"won by 21 at level 0", 0, 0, {61, 40, 30, 20}, 5, 0, {7, 25, 30, 31}, {6, 8, 21, 28}, 1, 1},
        {"won by exactly 20", 0, 0, {60, 40, 30, 20}, 5, 0, {7, 30, 31}, {25}, 1, 1},
        {"all 21 pieces, 109 points", 2, 0, {109, 40, 30, 20}, 0, 0, {8, 21, 22, 25, 30}, {6}, 1, 1},
        {"won in the two-player mode", 1, 1, {50, 30, 50, 30}, 5, 0, {7, 10, 25}, {11, 12, 23}, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A new career and an empty achievement record before each case keep the earlier cases'
        // wins and achievements from carrying over.
        app->m_pCareer->StartNewCareer();
        app->m_pSaveLoad->WriteAchievements(AchievementSave());
        app->m_pCareer->m_nCurCup = c.cup;
        app->m_pCareer->m_nCurRound = 0;
        StartMatch(c.mode, 0, 0, 0, PLAYTYPE_CAREER);
        CTessimSingleGame* g = Game();
        for (int i = 0; i < 4; ++i)
        {
            g->m_players[i]->m_nScore = c.scores[i];
            g->m_players[i]->m_bOver = true;
        }
        g->m_players[0]->m_nRemain = c.humanRemain;
        g->m_players[0]->m_nSizeRemain[0] = c.humanOnes;
        // Forcing state 3 skips play; the test asserts this is the end state, and the tap there
        // must request the score state 4.
        g->SetState(3);
        Frame();
        ASSERT_EQ(g->GetCurState(), g->m_pStateEnd) << c.what;
        Tap();
        EXPECT_EQ(g->GetRequestedState(), 4) << c.what;
        AchievementSave a;
        app->m_pSaveLoad->ReadAchievements(a);
        // Each earned id must be both in the file and flagged as new on the app; for ids that must
        // not be earned, only the file is checked.
        for (int id : c.earned)
        {
            EXPECT_EQ(a.m_bAchievement[id], 1) << c.what << ": " << id;
            EXPECT_EQ(app->m_bNewAchievement[id], 1) << c.what << ": " << id;
        }
        for (int id : c.notEarned)
            EXPECT_EQ(a.m_bAchievement[id], 0) << c.what << ": " << id;
        EXPECT_EQ(a.m_nWins, c.wins) << c.what;
        EXPECT_EQ(a.m_nWinStreak, c.streak) << c.what;
        EXPECT_EQ(app->m_pCareer->m_bResultPending, 1) << c.what;
        EXPECT_EQ(app->m_pCareer->m_nScore[0], c.scores[0]) << c.what;
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}

TEST_F(GLSingleGame, AQuickGameEndsWithoutAchievementsOrCareerResult)
{
    // A quick game forced to its end the same way must leave achievement 30, the win count and the
    // career's pending result untouched.
    StartMatch(0, 0);
    CTessimSingleGame* g = Game();
    g->m_players[0]->m_nScore = 80;
    g->SetState(3);
    Frame();
    Tap();
    EXPECT_EQ(g->GetRequestedState(), 4);
    AchievementSave a;
    app->m_pSaveLoad->ReadAchievements(a);
    EXPECT_EQ(a.m_bAchievement[30], 0);
    EXPECT_EQ(a.m_nWins, 0);
    EXPECT_EQ(app->m_pCareer->m_bResultPending, 0);
}

TEST_F(GLSingleGame, TheTutorialStateLoadsThenRunsTheTutorial)
{
    app->m_nPlayType = PLAYTYPE_TUTORIAL;
    app->SetState(CTessimApp::APPSTATE_TUTORIAL_GAME);
    // 25 frames give the tutorial state time to load before it runs, and the player then starts
    // with all 21 pieces.
    for (int i = 0; i < 25; ++i)
        Frame();
    CTessimSingleGame* g = Game();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->m_bTutorial);
    EXPECT_EQ(g->GetCurState(), g->m_pStateTutorial);
    EXPECT_EQ(g->m_players[0]->m_nRemain, 21);
}

// After a kept quick game was continued, the tutorial still starts a new game on an empty board.
TEST_F(GLSingleGame, TheTutorialStartsNewAfterAContinuedGame)
{
    StartMatch(0, 3);
    CTessimSingleGame* g = Game();
    for (int i = 0; i < 4; ++i)
        g->m_players[i]->m_bCpu = 1;
    // Computers play every seat until player 0 has laid a piece, so a non-empty board is kept in
    // the quick slot.
    for (int frames = 0; g->m_players[0]->m_nRemain == 21 && frames < 5000; ++frames)
        Frame();
    ASSERT_LT(g->m_players[0]->m_nRemain, 21);
    g->SaveGame();
    ASSERT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 1);
    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    // These flags are cleared as if the kept game had been continued from the menu; the tutorial
    // must still ignore the quick slot and start with every piece and an empty board.
    app->m_bNewSingleGame = 0; // the player chose "Continue" on the kept game before
    app->m_bTutorialFromGame = 0;
    StartMatch(0, 0, 0, 0, PLAYTYPE_TUTORIAL);
    g = Game();
    EXPECT_TRUE(g->m_bTutorial);
    for (int i = 0; i < g->m_nPlayerNum; ++i)
        EXPECT_EQ(g->m_players[i]->m_nRemain, 21) << "player " << i;
    EXPECT_EQ(CellsOf(g->m_pBoard, 0) + CellsOf(g->m_pBoard, 1) + CellsOf(g->m_pBoard, 2) +
                  CellsOf(g->m_pBoard, 3),
              0);
}

// The spinner at (260, 400) turns while a computer has the turn, and goes with the human's turn.
TEST_F(GLSingleGame, TheActivityIndicatorShowsDuringAComputersTurn)
{
    StartMatch(0, 3); // the human plays the fourth colour, after the three computers
    CTessimSingleGame* g = Game();
    const platform::ActivityIndicator& spinner = screen->shell().indicator();
    bool seenCpu = false, seenHuman = false;
    // The loop checks only frames in the play state with a current player, and ends once both a
    // computer's turn and the human's turn have been seen, or after 4000 frames.
    for (int i = 0; i < 4000 && !(seenCpu && seenHuman); ++i)
    {
        Frame();
        if (g->GetCurState() != g->m_pStatePlay || !g->GetCurPlayer()) continue;
        if (g->GetCurPlayer()->m_bCpu)
        {
            seenCpu = true;
            EXPECT_TRUE(spinner.visible && spinner.animating);
            EXPECT_EQ(spinner.frame.x, 260);
            EXPECT_EQ(spinner.frame.y, 400);
        }
        else
        {
            seenHuman = true;
            EXPECT_FALSE(spinner.visible);
        }
    }
    EXPECT_TRUE(seenCpu);
    EXPECT_TRUE(seenHuman);
}

TEST_F(GLSingleGame, APausedMatchStopsTheTurnClock)
{
    StartMatch(0, 0, 0, 1); // the human first, 10 s a turn
    CTessimSingleGame* g = Game();
    while (g->GetCurState() != g->m_pStatePlay)
        Frame(50);
    CTessimPlayerBase* human = g->m_players[0];
    for (int t = 0; t < 6000; t += 50)
        Frame(50);
    // While paused, 60 s of clock time passes. With 6 s before and 3 s after, only 9 s of play
    // count, so there is no auto choice yet; another 1.5 s passes the 10 s limit.
    app->Pause();
    clock.advance(60000);
    app->Resume();
    g->Resume(); // the player resumes the match from its pause screen
    for (int t = 0; t < 3000; t += 50)
        Frame(50);
    EXPECT_FALSE(human->m_bAutoChoose) << "9 s of play, a minute paused";
    for (int t = 0; t < 1500; t += 50)
        Frame(50);
    EXPECT_TRUE(human->m_bAutoChoose);
}

TEST_F(GLSingleGame, TheGameIsKeptAtEachHumanTurnAndDroppedAtTheEnd)
{
    StartMatch(0, 1); // the human plays yellow, second
    CTessimSingleGame* g = Game();
    // Starting a new match clears byte 0 of the quick slot.
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 0) << "a new game empties the slot";
    int frames = 0;
    while (g->m_nCurPlayer != 1 && frames++ < 3000)
        Frame();
    ASSERT_EQ(g->m_nCurPlayer, 1);
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 1);
    // A second CSaveLoad reads the record back, so the test shows the kept game reached the file
    // and not just the app's copy.
    CSaveLoad onDisk;
    ASSERT_TRUE(onDisk.SaveLoadRecord(false));
    EXPECT_EQ(onDisk.GetGameSlot(PLAYTYPE_QUICK)[0], 1) << "written to the file";
    // Marking every player over and forcing the end state must clear the kept game.
    for (int i = 0; i < 4; ++i)
        g->m_players[i]->m_bOver = true;
    g->SetState(3);
    Frame();
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 0);
}

TEST_F(GLSingleGame, TheEndNowPromptEndsOrContinuesTheMatch)
{
    for (int answer = 0; answer < 2; ++answer)
    {
        StartMatch(0, 3); // the human plays green, last
        CTessimSingleGame* g = Game();
        int frames = 0;
        while (g->GetCurState() != g->m_pStatePlay && frames++ < 400)
            Frame();
        // The human has nothing left to place: at its turn it is found out.
        CTessimPlayerBase* human = g->m_players[3];
        // With all of the human's pieces placed, its next turn is found to be out and shows the
        // banner, and the tap after it brings up the end-now prompt.
        for (int t = 0; t < kPieceTypeNum; ++t)
            g->m_pieces[3][t]->SetState(CPiece::PIECE_PLACED);
        human->ReOrgnizePiece();
        const int computerScore = g->m_players[0]->m_nScore;
        while (!(g->GetCurState() == g->m_pStateChangePlayer && g->m_pStateChangePlayer->m_bPlayerOut) &&
               frames++ < 3000)
            Frame();
        ASSERT_EQ(g->GetCurPlayer(), human);
        Tap(); // past the out banner: the prompt
        ASSERT_TRUE(g->m_pStateChangePlayer->m_bShowPrompt);
        // y 130 lands in the first button and y 200 in the second; the chosen index must equal the
        // loop's answer.
        const int y = answer == 0 ? 130 : 200; // inside the first or the second button
        TapAt(100, y);
        EXPECT_EQ(g->m_pStateChangePlayer->m_nChosen, answer);
        for (int i = 0; i < 14; ++i)
            Frame();
        if (answer == 0)
        {
            EXPECT_EQ(g->GetRequestedState(), 3);
            EXPECT_TRUE(g->m_players[0]->m_bOver);
            // Ending now marks the computers over and counts the rest of their pieces, so player 0
            // ends above the score it had before the prompt.
            EXPECT_GT(g->m_players[0]->m_nScore, computerScore) << "the rest of its pieces counted";
        }
        else
        {
            EXPECT_NE(g->GetRequestedState(), 3);
            EXPECT_FALSE(g->m_players[0]->m_bOver) << "the computers play on";
        }
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}

TEST_F(GLSingleGame, InGameSpritesLoadInTheirStepsAndUnloadExactly)
{
    Root* root = Root::Get();
    for (int mode : {0, 2})
    {
        app->m_nPlayType = PLAYTYPE_QUICK;
        app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = mode;
        // Each mode loads from step 0. It takes 20 calls that return false before one returns
        // true; the cap of 30 keeps a loader that never finishes from looping forever.
        app->m_nInGameLoadStep = 0;
        int steps = 0;
        while (!app->LoadInGameSprite() && steps < 30)
            ++steps;
        EXPECT_EQ(steps, 20);
        for (int c = 0; c < 6; ++c)
        {
            // Of the six block sprites, mode 2 loads only indexes 4 and 5, and the other modes
            // only 0 to 3.
            const bool wanted = mode == 2 ? c >= 4 : c < 4;
            EXPECT_EQ(root->GetSprite(Root::SPRITE_BLOCK_BIG + c) != nullptr, wanted) << mode << " " << c;
        }
        for (int slot : {10, 11, 12, 14, 15, 17, 18, 24, 25, 30})
            EXPECT_NE(root->GetSprite(slot), nullptr) << slot;
        // Unloading clears every in-game slot listed, keeps slots 0 and 27, and resets the step so
        // that a later load starts over.
        app->UnLoadInGameSprite();
        for (int slot : {3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 17, 18, 24, 25, 30})
            EXPECT_EQ(root->GetSprite(slot), nullptr) << slot;
        for (int slot : {0, 27})
            EXPECT_NE(root->GetSprite(slot), nullptr) << slot;
        EXPECT_EQ(app->m_nInGameLoadStep, 0);
    }
    // The menu resources: seven calls, then 1 without loading again.
    app->ReleaseMenuResource();
    app->m_nMenuLoadStep = 0;
    // Counting starts at 1 for the call that finally returns true, so 7 means six calls returned
    // false first.
    int calls = 1;
    while (!app->LoadGameResAndMenuRes())
        ++calls;
    EXPECT_EQ(calls, 7);
    EXPECT_TRUE(app->m_bMenuResLoaded);
    EXPECT_EQ(app->LoadGameResAndMenuRes(), 1);
    EXPECT_NE(root->GetSprite(Root::SPRITE_MENU_MULTIPLAYER), nullptr);
}
