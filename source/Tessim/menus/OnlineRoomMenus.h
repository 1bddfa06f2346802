#pragma once
// Menu 48: the host of an online room chooses its game mode and turn time and creates it in the lobby. The
// room's description carries the host's name, the mode, the turn time and the seats' colours to the guests:
// "name&mode&timer&letters", one letter 'a' + colour per seat and '`' for a seat without a colour (rooms of
// older games have the timer 0: none known).
#include "Menu.h"
#include "menus/QuickGameSettingMenu.h"

namespace OnlineRoom
{
const int kNoColour = 255;
// The seats' colours of a new room by game mode (255: no colour), drawn from the random source given
// (an int between a and b inclusive).
void GenerateColor(int mode, int colours[4], int (*rand)(int a, int b));
// The description text; false when it does not fit dst.
bool MakeDescription(char* dst, int dstSize, const char* host, int mode, int pieceTimer, const int colours[4]);
// The parts a guest reads: the mode (-1 without one), the turn time (1 to 6; -1 without one), the room's
// capacity (2 for modes 1 and 2, else 4; 0 without a mode) and a seat's letter (-1 when missing).
int GetGameMode(const char* description);
int GetPieceTimer(const char* description);
int GetLobbyVolume(const char* description);
int GetPlayerColor(const char* description, int seat);
} // namespace OnlineRoom

class COnlineCreatRoomMenu : public CMenu
{
public:
    static SwitchItem Settings[2];

    explicit COnlineCreatRoomMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_bCreating;
};

struct _LOBBY;

// Menu 30: the open rooms of the lobby, refreshed every 30 s or on request; a chosen room is joined.
class COnlineJoinMenu : public CMenu
{
public:
    static const int kRows = 4;
    static const unsigned kRefreshMs = 30000;

    explicit COnlineJoinMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    void GetLobbyList();
    // The room drawn in row r (rooms that are not full, in list order); null when none.
    _LOBBY* RoomOfRow(int row) const;

    int m_nSelectedRow;
    int m_nHighlightRow;
    int m_bWaitingList;
    int m_bJoining;
    int m_nDots;
    unsigned m_nListTime;
    int m_nJoinTries;

private:
    void Refresh();
    void DrawDialog(int textId);
};
