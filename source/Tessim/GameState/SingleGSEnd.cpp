// The end of a match: the winner's music and fireworks, then on a touch the career round's result, the
// end-of-round achievements, a save and the score screen.
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/MatchServices.h"
#include "GameState/SingleGameStates.h"
#include "SaveLoad.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "ostrel/core/CMatrix4.h"

using MatchServices::App;

namespace
{
// The achievements block of the save record, read, changed and written back by the caller.
bool ReadAchievements(AchievementSave& a)
{
    // Returns false when there is no application or no save-load object. Callers then skip the
    // write, so a default-built block never replaces the stored one.
    CTessimApp* app = App();
    if (!app || !app->m_pSaveLoad) return false;
    app->m_pSaveLoad->ReadAchievements(a);
    return true;
}

// Without an application or a save-load object the block is silently dropped.
void WriteAchievements(const AchievementSave& a)
{
    CTessimApp* app = App();
    if (app && app->m_pSaveLoad) app->m_pSaveLoad->WriteAchievements(a);
}

// An id outside 0 to kCount-1, or one already set, is ignored. Awarding the same id twice is
// therefore harmless, and the streak and count checks below may repeat freely.
void Award(AchievementSave& a, int id)
{
    if (id < 0 || id >= AchievementSave::kCount || a.m_bAchievement[id]) return;
    a.m_bAchievement[id] = 1;
    // The community overlay's trophy report belongs to the online subsystem.
}
} // namespace

// Read, award one id, write back. When the read fails nothing is written.
void HandleSimpleAchievementInfo(int id)
{
    AchievementSave a;
    if (!ReadAchievements(a)) return;
    Award(a, id);
    WriteAchievements(a);
}

// Pause and Resume use this same test, so they stop and restart only fireworks that Begin could
// have started.
bool CSingleGSEnd::Fireworks()
{
    return m_bHumanWon && !m_pGame->IsDrawGame() && m_pGame->MustRender();
}

void CSingleGSEnd::Begin()
{
    CSingleGameStateBase::Begin();
    if (CTessimApp* app = App())
        if (app->m_pMessageCenter) app->m_pMessageCenter->Clear();
    CTessimPlayerBase* winner = m_pGame->GetCampion();
    // A match without a champion counts as not won by the human.
    m_bHumanWon = winner && winner->m_bCpu == 0;
    if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
    {
        // The music depends on the outcome, and a loss also plays effect 34.
        s->PlayBackgroundMusic(m_bHumanWon ? 16 : 9, false);
        if (!m_bHumanWon) s->PlaySoundEffect(34, 1.0f, false);
    }
    // The prompt starts visible; Update flips it every 500 ms.
    m_bBlink = 1;
    m_nBlinkTime = static_cast<int>(Now());
    // Fireworks are not started while paused; Resume starts them once play continues.
    if (Fireworks() && !m_pGame->m_bPaused) m_pGame->InitFireWork();
    // A finished match is no game to continue.
    if (GetGamePlayHost().IsSingleGame() && !m_pGame->m_bTutorial) m_pGame->DeleteGameData();
    GetGamePlayHost().IndicatorHide();
    GetGamePlayHost().HideMusicBoxMiniLabel();
}

void CSingleGSEnd::End()
{
    // Fireworks are stopped whether or not any were started.
    m_pGame->EndFireWork();
}

void CSingleGSEnd::Pause()
{
    CSingleGameStateBase::Pause();
    if (Fireworks()) m_pGame->EndFireWork();
}

void CSingleGSEnd::Resume()
{
    CSingleGameStateBase::Resume();
    if (Fireworks()) m_pGame->InitFireWork();
}

void CSingleGSEnd::Update()
{
    if (m_pGame->m_bPaused) return;
    const unsigned int now = Now();
    // The subtraction is unsigned, so the elapsed time stays right even when Now() wraps.
    if (now - static_cast<unsigned int>(m_nBlinkTime) >= 500u)
    {
        m_bBlink = !m_bBlink;
        m_nBlinkTime = static_cast<int>(now);
    }
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    // Only a touch on pad 0 leaves this state. The career round is recorded before the settings
    // are saved and the game moves to state 4.
    if (!pad || !pad->IsClicked(0)) return;
    CTessimApp* app = App();
    if (app && app->m_nPlayType == PLAYTYPE_CAREER) RecordCareerRound();
    if (app) app->SaveGameSetting();
    m_pGame->SetState(4);
    if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
        s->PlaySoundEffect(16, 1.0f, false);
}

// Only called when App() is non-null, and app is used without a check. In a two-player match the
// seats are looked up by colours 4 and 5; otherwise by colours 0 to n-1. For each seat it keeps
// the remaining pieces of sizes 1, 2 and 5 (indices 0, 1 and 4).
void CSingleGSEnd::RecordCareerRound()
{
    CTessimApp* app = App();
    CCareerMode* career = app->m_pCareer;
    const int n = m_pGame->m_nPlayerNum;
    const int base = n == 2 ? 4 : 0;
    int scores[4] = {};
    int pieces[4][3] = {};
    for (int i = 0; i < n && i < 4; ++i)
        if (CTessimPlayerBase* p = m_pGame->GetPlayerByColor(base + i))
        {
            scores[i] = p->m_nScore;
            pieces[i][0] = p->m_nSizeRemain[0];
            pieces[i][1] = p->m_nSizeRemain[1];
            pieces[i][2] = p->m_nSizeRemain[4];
        }
    if (career)
    {
        career->SetResult(scores, pieces, app->m_ModeSetting[PLAYTYPE_CAREER].m_eGameMode,
                          app->m_ModeSetting[PLAYTYPE_CAREER].m_eColor);
        career->m_bResultPending = 1;
    }

    AchievementSave a;
    if (!ReadAchievements(a)) return;
    // Every achievement not yet held is first marked new. The loop after the awards keeps only
    // those now held.
    for (int i = 0; i < AchievementSave::kCount; ++i)
        app->m_bNewAchievement[i] = a.m_bAchievement[i] ? 0 : 1;
    // If several seats are human, h ends at the last one.
    int h = -1;
    for (int i = 0; i < n && i < CGamePlayDataBase::kMaxPlayer; ++i)
        if (m_pGame->m_players[i] && m_pGame->m_players[i]->m_bCpu == 0) h = i;
    CTessimPlayerBase* me = h >= 0 ? m_pGame->m_players[h] : nullptr;
    // With no human seat the block is written back with no awards.
    if (!me)
    {
        WriteAchievements(a);
        return;
    }
    CTessimPlayerBase* mate = m_pGame->GetTeamMate(me);
    // An out-of-range cup or a missing career falls back to cup 0, and the level to 0.
    const int cup = career && career->m_nCurCup >= 0 && career->m_nCurCup < CUP_NUM ? career->m_nCurCup : 0;
    const int level = career ? career->m_cups[cup].m_eLevel : 0;
    const GameMode mode = m_pGame->m_eGameMode;
    auto score = [&](int i)
    {
        // A seat outside 0 to n-1, or an empty one, scores 0. This keeps the (h + 1) % 4 and (h +
        // 3) % 4 lookups in range when n is 2.
        CTessimPlayerBase* p = i >= 0 && i < n ? m_pGame->m_players[i] : nullptr;
        return p ? p->m_nScore : 0;
    };

    if (level == 2) Award(a, 6);
    if (me->m_nSizeRemain[0] != 0) Award(a, 28);
    // Awarded after every career round that has a human seat.
    Award(a, 30);
    if (me->m_nRemain == 0) Award(a, 21);
    if (me->m_nScore == 109) Award(a, 22);
    if (mode == GAMEMODE_TWO_PLAYERS && mate && me->m_nScore + mate->m_nScore == 218) Award(a, 23);
    // A loss resets the current streak but keeps the best streak.
    if (!m_bHumanWon)
        a.m_nWinStreak = 0;
    else
    {
        static const int kLevelWin[3] = {7, 8, 9};
        static const int kLevelHundred[3] = {18, 19, 20};
        if (level >= 0 && level <= 2)
        {
            Award(a, kLevelWin[level]);
            // The count rises before the test, so it is the 100th win at that level that awards.
            if (++a.m_nWinsByLevel[level] == 100) Award(a, kLevelHundred[level]);
        }
        if (mode == GAMEMODE_TWO_PLAYERS) Award(a, 10);
        if (mode == GAMEMODE_SMALL_BOARD) Award(a, 12);
        if (mode == GAMEMODE_TEAMS) Award(a, 11);
        ++a.m_nWins;
        static const int kWinCounts[5][2] = {{10, 13}, {30, 14}, {50, 15}, {100, 16}, {300, 17}};
        // Thresholds match exact win totals only, e.g. the 30th win awards the second entry.
        for (const auto& w : kWinCounts)
            if (a.m_nWins == w[0]) Award(a, w[1]);
        bool lead;
        if (mode == GAMEMODE_TWO_PLAYERS)
            lead = me->m_nScore + (mate ? mate->m_nScore : 0) > score((h + 1) % 4) + score((h + 3) % 4) + 20;
        else
        {
            lead = true;
            for (int i = 0; i < n && i < CGamePlayDataBase::kMaxPlayer; ++i)
                if (i != h && !(score(i) + 20 < me->m_nScore)) lead = false;
        }
        if (lead) Award(a, 25);
        if (m_pGame->m_nPieceTimer != 0) Award(a, 26);
        ++a.m_nWinStreak;
        if (a.m_nWinStreak > a.m_nBestWinStreak) a.m_nBestWinStreak = a.m_nWinStreak;
        static const int kStreaks[5][2] = {{30, 35}, {10, 34}, {5, 33}, {3, 32}, {1, 31}};
        for (const auto& s : kStreaks)
            if (a.m_nBestWinStreak == s[0]) Award(a, s[1]);
        // These flags come from the application object, set during the match.
        if (mode == GAMEMODE_FOUR_COLORS && app->m_AchFlags.shutOut) Award(a, 24);
        if (app->m_AchFlags.behind10) Award(a, 27);
        if (app->m_AchFlags.sizeOrder) Award(a, 29);
    }
    for (int i = 0; i < AchievementSave::kCount; ++i)
        app->m_bNewAchievement[i] = app->m_bNewAchievement[i] && a.m_bAchievement[i] ? 1 : 0;
    WriteAchievements(a);
}

void CSingleGSEnd::Render()
{
    m_pGame->DrawGamePlay();
    Root* root = Root::Get();
    Graphics* g = root ? root->m_pGraphics : nullptr;
    // Unlike Fireworks(), this test ignores MustRender.
    const bool fireworks = m_bHumanWon && !m_pGame->IsDrawGame();
    if (fireworks && g)
    {
        // The 3D pass encloses both the fireworks and DrawWin.
        g->StartRender3D(ostrel::core::CMatrix4<float>());
        m_pGame->DrawFireWork();
    }
    m_pGame->DrawWin();
    if (fireworks && g) g->EndRender3D();
    // While the blink flag is on, text 383 is drawn centred at (160, 430) as the touch prompt.
    if (m_bBlink && root && root->m_pFonts[0])
        root->m_pFonts[0]->DrawString(root->m_pGraphics, root->GetString(383), 160, 430, 1);
}
