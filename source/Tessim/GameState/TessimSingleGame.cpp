/*
 * The match played on one device: it builds the six match states and the board from the play
 * type's setting, seats the human and the computers, starts, restarts, saves and loads a match in
 * the play type's save slot, and drives each frame. StartGame runs InitPlayers, the board's start
 * points and InitPiece in that order, then drops the kept slot unless in the tutorial. SaveGame
 * writes fixed-offset blocks that LoadSlot reads and checks in full before it replaces any match
 * data; LoadSlot then rebuilds the scores and icons, which the slot does not hold. Update and
 * Render handle pause, the music box's song list and messages before the state machine runs.
 */
#include "GameState/TessimSingleGame.h"
#include "Common/GameMath.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/MatchServices.h"
#include "GameState/SingleGSScore.h"
#include "GameState/SingleGSTutorial.h"
#include "GameState/SingleGameStates.h"
#include "Media/MenuUiViewMusicBox.h"
#include "Media/MusicBox.h"
#include "MenuFactory.h"
#include "SaveBytes.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "iPhone/DeviceServices.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include <cstring>

using MatchServices::App;

namespace
{
// Gives the mode setting of the current play type, or a default-built one when there is no app or
// the play type is out of range; the default is static so the returned reference stays valid.
const ModeSetting& PlaySetting()
{
    static const ModeSetting kDefault;
    CTessimApp* app = App();
    if (!app || app->m_nPlayType < 0 || app->m_nPlayType >= PLAYTYPE_NUM) return kDefault;
    return app->m_ModeSetting[app->m_nPlayType];
}

// Any stored level outside 0..2 becomes 1; for example a stored 5 plays as level 1.
GameLevel SettingLevel()
{
    const int l = PlaySetting().m_eGameLevel;
    return static_cast<GameLevel>(l >= 0 && l <= 2 ? l : 1);
}

// The computer name: text 392 with a number.
template <int N> void ComputerName(unsigned short (&out)[N], int number)
{
    const unsigned short* format = Root::Get() ? Root::Get()->GetString(392) : nullptr;
    unsigned short fallback[8];
    // Falls back to the ASCII format "CPU %d" when the text is missing, empty or longer than 60
    // characters.
    if (!format || !format[0] || _strlen(format) > 60) format = _ascii(fallback, "CPU %d", 8);
    _sprintf(out, format, number);
}

const unsigned short* HumanName()
{
    CTessimApp* app = App();
    // Static, so the returned pointer outlives the call when there is no app.
    static const unsigned short kEmpty[1] = {0};
    return app ? app->m_OptionItems.m_szName : kEmpty;
}

int HumanIcon()
{
    CTessimApp* app = App();
    // Without an app the icon is -1, which matches no random icon 0..15.
    return app ? app->m_nIcon : -1;
}

// Game slot offsets.
const size_t kSlotPieceTimer = 4, kSlotCurPlayer = 8, kSlotMode = 12, kSlotPlayerNum = 16, kSlotLevel = 20;
// Slot layout: byte 0 is the kept flag (1 means a saved match), 32-bit header values sit at
// offsets 4 to 20, then the player blocks, the piece blocks and the board block follow at these
// offsets.
const size_t kSlotPlayers = 24, kSlotPieces = 648, kSlotBoard = 1992;
} // namespace

CTessimSingleGame::CTessimSingleGame(CTessimApp*)
{
    m_pStateInit = new CSingleGSInit(this);
    m_pStatePlay = new CSingleGSPlay(this);
    m_pStateChangePlayer = new CSingleGSChangePlayer(this);
    m_pStateEnd = new CSingleGSEnd(this);
    m_pStateTutorial = new CSingleGSTutorial(this);
    m_pStateScore = new CSingleGSScore(this);
    const int mode = PlaySetting().m_eGameMode;
    // A mode outside 0..3 becomes 0; the small board has 2 players, every other mode 4.
    m_eGameMode = static_cast<GameMode>(mode >= 0 && mode <= 3 ? mode : 0);
    m_nPlayerNum = m_eGameMode == GAMEMODE_SMALL_BOARD ? 2 : 4;
    m_nPieceTimer = PlaySetting().m_ePieceTimer;
    // The static board type is set before the board is built, and again wherever a board is
    // rebuilt for another mode.
    CBoard::SetBoardType(m_eGameMode != GAMEMODE_SMALL_BOARD);
    m_pBoard = new CBoard(this);
    // The match starts in the count-down state without a change request.
    SetCurStateDirect(m_pStateInit);
}

CTessimSingleGame::~CTessimSingleGame()
{
    DeletePlayersAndPieces();
    delete m_pBoard;
    m_pBoard = nullptr;
    // The states are this match's; the state machine must not see them again.
    m_pCurState = nullptr;
    m_pNextState = nullptr;
    delete m_pStateInit;
    delete m_pStatePlay;
    delete m_pStateChangePlayer;
    delete m_pStateEnd;
    delete m_pStateTutorial;
    delete m_pStateScore;
}

void CTessimSingleGame::DeletePlayersAndPieces()
{
    // Clears all kMaxPlayer seats, not only the used ones, and nulls each pointer so a second call
    // deletes nothing twice.
    for (int i = 0; i < kMaxPlayer; ++i)
    {
        delete m_players[i];
        m_players[i] = nullptr;
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            delete m_pieces[i][t];
            m_pieces[i][t] = nullptr;
        }
    }
}

CStateBase* CTessimSingleGame::GetStateObject(GameState id) const
{
    // Ids 0 to 4 and 7 have states; 5, 6 and anything else give null.
    switch (id)
    {
    case 0:
        return m_pStateInit;
    case 1:
        return m_pStatePlay;
    case 2:
        return m_pStateChangePlayer;
    case 3:
        return m_pStateEnd;
    case 4:
        return m_pStateScore;
    case 7:
        return m_pStateTutorial;
    default:
        return nullptr;
    }
}

int CTessimSingleGame::GetCurStateId() const
{
    // Returns -1 when there is no current state or it is none of the six.
    for (int id : {0, 1, 2, 3, 4, 7})
        if (m_pCurState && GetStateObject(id) == m_pCurState) return id;
    return -1;
}

void CTessimSingleGame::SetState(GameState id)
{
    // Ids that have no state are ignored, so ChangeState never receives null.
    if (id < 0 || id > 7 || id == 5 || id == 6) return;
    m_nRequestedState = id;
    ChangeState(GetStateObject(id));
}

void CTessimSingleGame::Pause()
{
    // The score state uses the plain state-machine pause; every other state goes through the
    // match's own pause. The indicator is hidden in both cases.
    if (m_pCurState && m_pCurState == m_pStateScore)
        CStateMachine::Pause();
    else
        CGamePlayDataBase::Pause(false);
    GetGamePlayHost().IndicatorHide();
}

void CTessimSingleGame::Resume()
{
    CGamePlayDataBase::Resume();
    // Drops touches that are still pending, so none left over from the pause reach the resumed
    // state.
    if (Root::Get() && Root::Get()->m_pTouchpad) Root::Get()->m_pTouchpad->Clear();
}

int CTessimSingleGame::GetColorBySeat(int seat)
{
    // Searches only the used players; a seat nobody sits in gives colour 0.
    for (int i = 0; i < UsedPlayerNum(); ++i)
        if (m_players[i] && m_players[i]->m_nSeat == seat) return m_players[i]->m_eColor;
    return 0;
}

int CTessimSingleGame::GetTimeDiff()
{
    // No time passes while paused, so turn and animation timers hold.
    return m_bPaused ? 0 : GetGamePlayHost().GetTimeDiff();
}

unsigned int CTessimSingleGame::GetTime()
{
    return ostrel::os::Timer::getRealTime();
}

CTessimPlayerBase* CTessimSingleGame::GetCurPlayer()
{
    // Null when the current index lies outside the used players.
    return m_nCurPlayer >= 0 && m_nCurPlayer < UsedPlayerNum() ? m_players[m_nCurPlayer] : nullptr;
}

SquerePos CTessimSingleGame::GetStartPos(E_COLOR color)
{
    CTessimPlayerBase* p = GetPlayerByColor(color);
    // A colour without a player gives (-1, -1).
    return p ? p->GetStartPos() : SquerePos(-1, -1);
}

void CTessimSingleGame::CheckPut(CPiece*)
{
    if (CTessimPlayerBase* cur = GetCurPlayer()) cur->ExecPut();
}

int CTessimSingleGame::GetCurColor()
{
    CTessimPlayerBase* cur = GetCurPlayer();
    return cur ? cur->m_eColor : COLOR_NONE;
}

CPiece* CTessimSingleGame::GetCurPiece()
{
    CTessimPlayerBase* cur = GetCurPlayer();
    return cur ? cur->m_pCurPiece : nullptr;
}

void CTessimSingleGame::InitPlayers()
{
    const ModeSetting& s = PlaySetting();
    const GameLevel level = SettingLevel();
    const int n = m_pBoard ? m_pBoard->GetWidth() : 20;
    const int r = Math::Rand(0, 15, 0);
    unsigned short name[80];
    if (m_eGameMode == GAMEMODE_SMALL_BOARD)
    {
        // The human always takes seat 3 and the computer seat 1: setting colour 4 makes the human
        // purple (players[1]), any other setting makes the human orange (players[0]).
        const int h = s.m_eColor == 4 ? 4 : 5;
        CTessimPlayer* p1 = new CTessimPlayer(this);
        p1->m_eColor = COLOR_PURPLE;
        p1->m_bCpu = h == 4 ? 0 : 1;
        p1->m_nSeat = h == 4 ? 3 : 1;
        m_players[1] = p1;
        p1->InitStartPos();
        CTessimPlayer* p0 = new CTessimPlayer(this);
        p0->m_eColor = COLOR_ORANGE;
        p0->m_bCpu = h == 4 ? 1 : 0;
        p0->m_nSeat = h == 4 ? 1 : 3;
        m_players[0] = p0;
        p0->InitStartPos();
        m_startCells[0] = SquerePos(0, 0);
        // Small-board start cells: with a width of 14, cell 1 is (9, 4) and cell 3 is (4, 9).
        m_startCells[1] = SquerePos(n - 5, 4);
        m_startCells[2] = SquerePos(0, 0);
        m_startCells[3] = SquerePos(4, n - 5);
        p0->InitAI(level);
        p1->InitAI(level);
        CTessimPlayer* human = h == 5 ? p0 : p1;
        CTessimPlayer* cpu = h == 5 ? p1 : p0;
        human->m_nIcon = HumanIcon();
        human->SetName(HumanName());
        // The computer takes the random icon unless it equals the human's, then the next one: r =
        // 7 against human 7 gives 8, and r = 15 gives 0.
        cpu->m_nIcon = r == HumanIcon() ? (r + 1) % 16 : r;
        ComputerName(name, 1);
        cpu->SetName(name);
        return;
    }
    // A colour outside 0..3 puts the human on colour 0.
    const int h = s.m_eColor >= 0 && s.m_eColor <= 3 ? s.m_eColor : 0;
    int counter = 0;
    for (int i = 0; i < 4; ++i)
    {
        CTessimPlayer* p = new CTessimPlayer(this);
        p->m_eColor = static_cast<E_COLOR>(i);
        p->m_bCpu = 1;
        // The human's colour always lands on seat 3; with h = 1, colours 0, 1, 2, 3 get seats 2,
        // 3, 0, 1.
        p->m_nSeat = (i + 3 - h) % 4;
        p->m_nIcon = m_eGameMode == GAMEMODE_TWO_PLAYERS ? r : (p->m_nSeat + r) % 16;
        if (i != h)
        {
            // Computers are numbered 1, 2, 3 in colour order, skipping the human; in the
            // two-player mode every computer is named with 1.
            ComputerName(name, m_eGameMode == GAMEMODE_TWO_PLAYERS ? 1 : ++counter);
            p->SetName(name);
        }
        p->InitAI(level);
        m_players[i] = p;
    }
    m_players[h]->m_bCpu = 0;
    m_players[h]->m_nIcon = HumanIcon();
    m_players[h]->SetName(HumanName());
    if (m_eGameMode == GAMEMODE_TWO_PLAYERS)
    {
        // In the two-player mode the colour opposite the human is a second human seat with the
        // same name and icon.
        CTessimPlayerBase* partner = m_players[(h + 2) % 4];
        partner->m_bCpu = 0;
        partner->m_nIcon = HumanIcon();
        partner->SetName(HumanName());
    }
    // A computer never shows the person's icon: it takes the one the person's seat would have had, which no
    // other computer shows (the one computer of two players takes the next icon).
    for (int i = 0; i < 4; ++i)
        if (m_players[i]->m_bCpu && m_players[i]->m_nIcon == HumanIcon())
            m_players[i]->m_nIcon =
                m_eGameMode == GAMEMODE_TWO_PLAYERS ? (r + 1) % 16 : (m_players[h]->m_nSeat + r) % 16;
    // Start positions are set only after all the seats are fixed.
    for (int i = 0; i < 4; ++i)
        m_players[i]->InitStartPos();
    // The corners of an n-wide board; with n = 20: (0,0), (19,0), (19,19), (0,19).
    m_startCells[0] = SquerePos(0, 0);
    m_startCells[1] = SquerePos(n - 1, 0);
    m_startCells[2] = SquerePos(n - 1, n - 1);
    m_startCells[3] = SquerePos(0, n - 1);
}

void CTessimSingleGame::StartGame()
{
    CGamePlayDataBase::StartGame();
    // The piece timer is read again, so a setting changed since construction applies.
    m_nPieceTimer = PlaySetting().m_ePieceTimer;
    InitPlayers();
    m_pBoard->InitStartPoint(m_eGameMode);
    InitPiece();
    CTessimPlayerBase* cur = GetCurPlayer();
    // A human who begins and is not yet out is checked for being out before the choose state
    // starts.
    if (cur && !cur->m_bCpu && !cur->m_bOver) cur->CheckOver();
    if (cur) cur->SetPlayerState(PLAYER_CHOOSE);
    // A new match replaces the kept one of its play type; the tutorial keeps none, and one taken from a match
    // leaves that match's slot for "Continue".
    if (!m_bTutorial) DeleteGameData();
}

void CTessimSingleGame::ReStart()
{
    // Rebuilds players, pieces and board in the current mode; the board type is left as it is
    // because the mode does not change.
    DeletePlayersAndPieces();
    delete m_pBoard;
    m_pBoard = new CBoard(this);
    InitPlayers();
    m_pBoard->InitStartPoint(m_eGameMode);
    InitPiece();
    CTessimPlayerBase* cur = GetCurPlayer();
    if (cur && !cur->m_bCpu && !cur->m_bOver) cur->CheckOver();
    // A restart always leaves the tutorial; player 0 begins and the state goes straight to play,
    // skipping the count-down.
    m_bTutorial = false;
    m_nCurPlayer = 0;
    m_nOverNum = 0;
    SetState(1);
    if (m_players[0]) m_players[0]->SetPlayerState(PLAYER_CHOOSE);
    // Player 0's choose state is set after the state change to play.
    GetGamePlayHost().RestartInGameAnimations();
}

void CTessimSingleGame::SaveGame()
{
    CTessimApp* app = App();
    if (!app || !app->m_pSaveLoad || !m_pBoard) return;
    ostrel::u8* slot = app->m_pSaveLoad->GetGameSlot(app->m_nPlayType);
    // The whole slot is zeroed first, so the blocks of unused seats read as zero.
    std::memset(slot, 0, CSaveLoad::kGameSaveSize);
    slot[0] = 1;
    savebytes::PutS32(slot + kSlotPieceTimer, m_nPieceTimer);
    savebytes::PutS32(slot + kSlotCurPlayer, m_nCurPlayer);
    savebytes::PutS32(slot + kSlotMode, m_eGameMode);
    savebytes::PutS32(slot + kSlotPlayerNum, m_nPlayerNum);
    savebytes::PutS32(slot + kSlotLevel, SettingLevel());
    BoardSave* board = new BoardSave();
    m_pBoard->Save(board);
    board->WriteBytes(slot + kSlotBoard);
    delete board;
    for (int i = 0; i < UsedPlayerNum(); ++i)
    {
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            PieceSave ps;
            if (m_pieces[i][t]) m_pieces[i][t]->Save(&ps);
            // Piece blocks follow player then type; player 1, type 2 is at 648 + PieceSave::kSize
            // × (kPieceTypeNum + 2). A missing piece or player writes a default-built block.
            ps.WriteBytes(slot + kSlotPieces + PieceSave::kSize * (kPieceTypeNum * i + t));
        }
        PlayerSave save;
        if (m_players[i]) m_players[i]->Save(&save);
        save.WriteBytes(slot + kSlotPlayers + PlayerSave::kSize * i);
    }
    app->m_pSaveLoad->SaveLoadRecord(true);
}

void CTessimSingleGame::DeleteGameData()
{
    CTessimApp* app = App();
    if (!app || !app->m_pSaveLoad) return;
    // Only the flag byte is cleared; LoadSlot then rejects the slot.
    app->m_pSaveLoad->GetGameSlot(app->m_nPlayType)[0] = 0;
    app->m_pSaveLoad->SaveLoadRecord(true);
}

void CTessimSingleGame::LoadGame()
{
    // The base start runs before the load, so both paths begin from the base class's start.
    CGamePlayDataBase::StartGame();
    if (LoadSlot()) return;
    ostrel::os::Printer::log("The saved game cannot be continued; a new game starts.", ostrel::ELL_ERROR);
    // On failure the match is rebuilt from the play setting and a normal start follows, which also
    // drops the kept slot unless in the tutorial.
    DeletePlayersAndPieces();
    delete m_pBoard;
    m_nCurPlayer = 0;
    m_nOverNum = 0;
    const int mode = PlaySetting().m_eGameMode;
    m_eGameMode = static_cast<GameMode>(mode >= 0 && mode <= 3 ? mode : 0);
    m_nPlayerNum = m_eGameMode == GAMEMODE_SMALL_BOARD ? 2 : 4;
    CBoard::SetBoardType(m_eGameMode != GAMEMODE_SMALL_BOARD);
    m_pBoard = new CBoard(this);
    StartGame();
}

bool CTessimSingleGame::LoadSlot()
{
    CTessimApp* app = App();
    if (!app || !app->m_pSaveLoad) return false;
    const ostrel::u8* slot = app->m_pSaveLoad->GetGameSlot(app->m_nPlayType);
    const int timer = savebytes::GetS32(slot + kSlotPieceTimer);
    const int cur = savebytes::GetS32(slot + kSlotCurPlayer);
    const int mode = savebytes::GetS32(slot + kSlotMode);
    const int players = savebytes::GetS32(slot + kSlotPlayerNum);
    const int level = savebytes::GetS32(slot + kSlotLevel);
    // Header checks: small board needs exactly 2 players and a current player 0 or 1; other modes
    // need 4. The timer must lie in 0..99.
    if (slot[0] != 1 || timer < 0 || timer > 99 || mode < 0 || mode > 3 || level < 0 || level > 2 ||
        players != (mode == GAMEMODE_SMALL_BOARD ? 2 : 4) || cur < 0 || cur >= players)
        return false;
    // Every block is read and checked before anything of the match changes.
    BoardSave* boardSave = new BoardSave();
    // Only the first `players` entries are filled and used.
    PlayerSave playerSave[kMaxPlayer];
    PieceSave pieceSave[kMaxPlayer][kPieceTypeNum];
    bool ok = boardSave->ReadBytes(slot + kSlotBoard, BoardSave::kSize);
    for (int i = 0; ok && i < players; ++i)
    {
        ok = playerSave[i].ReadBytes(slot + kSlotPlayers + PlayerSave::kSize * i, PlayerSave::kSize);
        for (int t = 0; ok && t < kPieceTypeNum; ++t)
            ok = pieceSave[i][t].ReadBytes(slot + kSlotPieces + PieceSave::kSize * (kPieceTypeNum * i + t),
                                           PieceSave::kSize);
        // Colours of the mode, each seat once.
        const int colour = playerSave[i].color;
        // Small-board players must be colour 4 or 5; otherwise player i must be colour i. Each
        // player must differ in colour and seat from every earlier one.
        ok = ok && (mode == GAMEMODE_SMALL_BOARD ? (colour == 4 || colour == 5) : colour == i);
        for (int j = 0; ok && j < i; ++j)
            ok = playerSave[j].color != colour && playerSave[j].seat != playerSave[i].seat;
    }
    if (!ok)
    {
        delete boardSave;
        return false;
    }
    // The board is loaded into a new board under the slot's mode; on failure the mode, player
    // count and board type are put back, so the running match is left as it was.
    CBoard::SetBoardType(mode != GAMEMODE_SMALL_BOARD);
    const GameMode oldMode = m_eGameMode;
    m_eGameMode = static_cast<GameMode>(mode);
    const int oldPlayers = m_nPlayerNum;
    m_nPlayerNum = players;
    CBoard* board = new CBoard(this);
    if (!board->Load(boardSave))
    {
        delete board;
        delete boardSave;
        m_eGameMode = oldMode;
        m_nPlayerNum = oldPlayers;
        CBoard::SetBoardType(oldMode != GAMEMODE_SMALL_BOARD);
        return false;
    }
    delete boardSave;
    // From here the running match is replaced; nothing below can fail back.
    DeletePlayersAndPieces();
    delete m_pBoard;
    m_pBoard = board;
    m_nPieceTimer = timer;
    m_nCurPlayer = cur;
    m_nOverNum = 0;
    // The slot's level is written into the setting so that SettingLevel agrees with the loaded
    // match.
    if (app->m_nPlayType >= 0 && app->m_nPlayType < PLAYTYPE_NUM)
        app->m_ModeSetting[app->m_nPlayType].m_eGameLevel = level;
    for (int i = 0; i < players; ++i)
    {
        CTessimPlayer* p = new CTessimPlayer(this);
        m_players[i] = p;
        p->Load(&playerSave[i]);
        p->InitAI(static_cast<GameLevel>(level));
        if (p->m_bOver) ++m_nOverNum;
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            CPiece* piece = new CPiece(p);
            piece->Load(&pieceSave[i][t]);
            piece->SetColor(p->m_eColor);
            m_pieces[i][t] = piece;
        }
        // Rebuilds the hand: hand position k gets the first piece whose type equals the saved type
        // k, for the first m_nRemain positions.
        for (int k = 0; k < p->m_nRemain && k < kPieceTypeNum; ++k)
            for (int t = 0; t < kPieceTypeNum; ++t)
                if (m_pieces[i][t]->GetType() == playerSave[i].types[k])
                {
                    p->SetPiece(m_pieces[i][t], k);
                    break;
                }
    }
    // The slot keeps no scores: each player's is what its colour covers on the board, plus the bonus once
    // every piece is down (5 more when the last laid was the single square).
    for (int i = 0; i < players; ++i)
    {
        CTessimPlayerBase* p = m_players[i];
        int squares = 0;
        for (int y = 0; y < m_pBoard->GetHeight(); ++y)
            for (int x = 0; x < m_pBoard->GetWidth(); ++x)
                if (m_pBoard->GetCell(x, y) == p->m_eColor) ++squares;
        p->m_nScore = squares;
        if (p->m_nRemain == 0)
        {
            p->m_nScore += CTessimPlayerBase::kAllPiecesBonus;
            // With no records the frame is -1 and no single-square bonus is given.
            const int records = m_pBoard->GetRecordNum(p->m_nSeat);
            const int frame =
                records > 0 ? m_pBoard->GetRecordFrame(p->m_nSeat, records - 1) % kVariantNum : -1;
            if (frame >= 0 && frame == kTypeVariant2Frame[CTessimPlayerBase::kSingleSquareType][0])
                p->m_nScore += CTessimPlayerBase::kSingleLastBonus;
        }
    }
    // The slot keeps no icons either: the people show the profile's icon, each computer one beside it.
    const int icon = HumanIcon();
    for (int i = 0; i < players; ++i)
    {
        CTessimPlayerBase* p = m_players[i];
        // A computer at seat s takes (s + 1 + icon) mod 16, with a negative icon counted as 0;
        // icon 5 at seat 1 gives 7, icon -1 at seat 2 gives 3.
        p->m_nIcon = !p->m_bCpu ? icon : (p->m_nSeat + 1 + (icon > 0 ? icon : 0)) % 16;
    }
    if (CTessimPlayerBase* current = GetCurPlayer())
    {
        // The current player's pieces are reordered and the choose state is set, as a fresh start
        // does.
        current->ReOrgnizePiece();
        current->SetPlayerState(PLAYER_CHOOSE);
    }
    return true;
}

void CTessimSingleGame::SetCurTutorial(Tutorial step)
{
    // Setting the same step again does nothing, so the pane does not reopen.
    if (step == m_nCurTutorial) return;
    m_nCurTutorial = step;
    // The tutorial state lays the new step's text out and opens its pane again.
    if (m_pStateTutorial) static_cast<CSingleGSTutorial*>(m_pStateTutorial)->OnStepChanged(step);
}

void CTessimSingleGame::Update()
{
    CTessimApp* app = App();
    CMusicBox* musicBox = app ? app->m_pMusicBox : nullptr;
    const bool listOpen = musicBox && musicBox->IsListOpen();
    const bool endOrScore = m_pCurState && (m_pCurState == m_pStateEnd || m_pCurState == m_pStateScore);
    // The pause button is read only outside the end and score states, while running and with the
    // song list closed.
    if (!endOrScore && !m_bPaused && !listOpen) CheckPauseButton();
    if (m_bPaused && !listOpen)
    {
        // Paused without the song list, only the menu updates.
        if (Root::Get() && Root::Get()->m_pMenuFactory) Root::Get()->m_pMenuFactory->UpdateMenu();
        return;
    }
    const int dt = GetTimeDiff();
    // The music box runs while its song list holds the match paused, too.
    if (!endOrScore && musicBox) musicBox->update(dt);
    if (m_bPaused) return;
    // While an achievement or a notice shows, the match holds.
    CMessageCenter* messages = app ? app->m_pMessageCenter : nullptr;
    // A true result from the message center holds the whole match for that frame.
    if (messages && messages->Update(static_cast<unsigned int>(dt))) return;
    // The choose panel is checked only in the play state and never in the tutorial.
    if (!m_bTutorial && m_pCurState == m_pStatePlay) CheckChoosePanel();
    CStateMachine::Update();
    // The tutorial offer is shown once: the match pauses, opens the confirm menu, clears the flag
    // and saves the settings.
    if (app && app->m_bOfferTutorial && !m_bTutorial)
    {
        Pause();
        if (Root::Get() && Root::Get()->m_pMenuFactory)
            Root::Get()->m_pMenuFactory->DoChangeMenu(MenuTutorialConfirm, 0);
        app->m_bOfferTutorial = 0;
        app->SaveGameSetting();
    }
}

void CTessimSingleGame::Render()
{
    CMenuFactory* menus = Root::Get() ? Root::Get()->m_pMenuFactory : nullptr;
    CMusicBox* musicBox = App() ? App()->m_pMusicBox : nullptr;
    // The song list pauses the match but stands over it: the match, its messages and the list's back
    // control are drawn under the list.
    const bool listOpen = musicBox && musicBox->IsListOpen();
    if (m_bPaused && !listOpen)
    {
        // Under the tutorial confirm menu the paused match is still drawn; under other menus only
        // the menu is drawn.
        if (menus && menus->GetMenuType() == MenuTutorialConfirm) CStateMachine::Render();
        if (menus) menus->PaintMenu();
        return;
    }
    CStateMachine::Render();
    if (CMessageCenter* messages = App() ? App()->m_pMessageCenter : nullptr) messages->Render();
    // The end and score states draw no control plate and no music box.
    if (m_pCurState && (m_pCurState == m_pStateEnd || m_pCurState == m_pStateScore)) return;
    IGamePlayHost& host = GetGamePlayHost();
    if (!listOpen)
        host.PaintSpriteFrame(Root::SPRITE_BUTTON_CONTROL, m_bTutorial ? 30 : 23, 103, 345, 0, 1.0f);
    if (IsMusicBoxNeeded())
    {
        // The music box's corner: the list's back control while the list is open, else the note button.
        if (listOpen)
            host.PaintSpriteFrame(Root::SPRITE_IN_GAME_RES, 5, MenuUiViewMusicBox::kBackControlX,
                                  MenuUiViewMusicBox::kBackControlY, 0, 1.0f);
        else
            host.PaintSpriteFrame(Root::SPRITE_BUTTON_CONTROL, 21, 103, 345, 0, 1.0f);
    }
    // The music box draws last, on top of the match and its messages.
    if (musicBox) musicBox->draw();
}
