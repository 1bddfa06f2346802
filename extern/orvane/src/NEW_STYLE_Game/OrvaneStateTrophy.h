#pragma once
// The trophy screen: one card per game of the user's game list in a perspective row scrolled sideways, each
// with the game's icon, the user's points out of 2000 and a grid of the game's trophies in which those the
// user earned show their icon. It also owns the reader of the service's trophy lists.
#include "NEW_STYLE_Game/OrvaneState.h"

#include <functional>
#include <vector>

// One trophy of a game. The texts and the picture belong to the record.
struct TrophyInfo
{
    TrophyInfo() = default;
    ~TrophyInfo();
    TrophyInfo(const TrophyInfo&) = delete;
    TrophyInfo& operator=(const TrophyInfo&) = delete;

    int id = 0;
    int points = 0;
    orvane::CGLImage* pic = nullptr;
    char* name = nullptr;
    char* desc = nullptr;
    char* extra = nullptr;
};

class OrvaneStateTrophy : public OrvaneState
{
public:
    // Longest entry and field of a trophy list that is kept; longer ones are cut.
    static constexpr int kEntrySize = 256;
    static constexpr int kFieldSize = 128;
    static constexpr int kCardStep = 120;
    static constexpr int kCellStep = 74;

    explicit OrvaneStateTrophy(OrvaneStateHandler* handler);
    ~OrvaneStateTrophy() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override {}
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenTrophies; }
    bool IsProcess() override { return false; }

    // "id^name^description^points^extra" entries separated by '|': a new array (delete[]) and its count in
    // `count`; null and 0 for an empty reply. An empty last entry (the service ends lists with '|') is none.
    static TrophyInfo* processTrophyList(const char* reply, int length, int& count);
    static void FreeTrophyList(TrophyInfo*& list, int& count);
    // Makes this screen the one the other screens open as the trophies, unless one is set already.
    static void RegisterMaker();
    // The card slot's game: games alternate right and left of game 0; -1 past the list.
    static int GameOfSlot(int slot, int games);
    // The centre slot of a row offset, and the remainder moved into -60..60.
    static void SplitOffset(int offset, int& slot, int& remainder);

    struct GameRecord
    {
        char name[64] = {};
        int id = 0;
        int points = 0;
        orvane::CGLImage* icon = nullptr;
        TrophyInfo* list = nullptr;
        int count = 0;
    };

    int GetGameCount() const { return m_gameCount; }
    const GameRecord& GetEarned(int game) const { return m_earned[game]; }
    const GameRecord& GetFull(int game) const { return m_full[game]; }
    int GetCurrentGame() const { return m_curGame; }
    int GetCardScroll() const { return m_cardScroll; }
    int GetGridScroll(int game) const { return m_gridScroll[game]; }
    int GetSelected(int game) const { return m_selected[game]; }
    bool IsFetchDone() const { return m_fetchDone; }

private:
    void LoadGameIcon();
    void LoadCurTrophyIcon();
    void NextTrophyIcon();
    // Runs a send; true when the request went out.
    bool Send(const std::function<int()>& send);
    void PaintCard(int slot);
    int Rows(int game) const;
    bool IconsLoaded(int game) const;
    void ClampGrid(int game);
    int ThumbTop(int game) const;
    void FreeAll();

    int m_touchX = 0;
    bool m_cardDrag = false;
    int m_cardDelta = 0;
    int m_cardScroll = 0;
    bool m_barDrag = false;
    int m_touchY = 0;
    bool m_gridDrag = false;
    std::vector<int> m_gridScroll;
    int m_curGame = 0;
    std::vector<int> m_selected;
    bool m_pressed = false;
    int m_gameCount = 0;
    GameRecord* m_earned = nullptr;
    GameRecord* m_full = nullptr;
    int m_listGame = 0;
    int m_iconGame = 0;
    int m_iconTrophy = 0;
    bool m_started = false;
    bool m_fetchDone = false;
    bool m_fetchingLists = false;
    bool m_sending = false;
};
