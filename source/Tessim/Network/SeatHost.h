#pragma once
// What a seat endpoint and its match copy need of the application around them: the multiplayer settings
// (which the host's first message overwrites), whether this device hosts, the network engine and the
// match host, the player's name and icon, the message centre, the flags of the network-match state, the
// switches of application state and menu, the device's other seats, the pause menu and the music box.
// The application installs its implementation; until then an idle one keeps the settings in itself, has
// no engine, no host, no menus and nothing to load, so seats also run in tests and tools without one.
#include "Network/NetworkStyle.h"

class CMusicBox;
class CNetworkEngine;
class CTessimClient;
class CTessimServer;

class ISeatHost
{
public:
    virtual ~ISeatHost() {}

    // GameMode and PieceTimer of the multiplayer setting (play type 2), read and written.
    virtual int GetMultiGameMode() = 0;
    virtual void SetMultiGameMode(int mode) = 0;
    virtual int GetMultiPieceTimer() = 0;
    virtual void SetMultiPieceTimer(int timer) = 0;
    // GameMode and GameLevel of the current play type.
    virtual int GetCurGameMode() = 0;
    virtual int GetCurGameLevel() = 0;
    // CTessimApp::m_bHost.
    virtual bool IsHost() = 0;
    virtual CNetworkEngine* GetNetworkEngine() = 0;
    // The engine's style, NONE without an engine.
    ENV::MULTI_PLAYER_STYLE GetStyle();
    virtual CTessimServer* GetServer() = 0;

    // The player's icon and name (16 UTF-16 units with the terminator) from the settings; in online style
    // the login name instead.
    virtual int GetPlayerIcon() = 0;
    virtual void GetPlayerName(unsigned short out[16]) = 0;

    // The message centre: whether its queue is empty, emptying it, its frame step and drawing.
    virtual bool IsMessageQueueEmpty() = 0;
    virtual void ClearMessages() = 0;
    virtual void UpdateMessages(unsigned int ms) = 0;
    virtual void RenderMessages() = 0;

    // The network-match state's flags: resources loaded, play begun, the match started in time.
    virtual bool IsNetGameLoaded() = 0;
    virtual bool IsNetGameRunning() = 0;
    virtual void SetNetGameRunning() = 0;
    virtual void SetGameStarted() = 0;
    // The last application state requested, and a request.
    virtual int GetLastAppState() = 0;
    virtual void SetAppState(int state) = 0;
    // The menu factory: a switch, and the current menu's frame step and painting (the pause menu).
    virtual void ChangeMenu(int id, int arg) = 0;
    virtual void UpdateMenu() = 0;
    virtual void PaintMenu() = 0;

    // The device's seats: its human seat n, picking the one drawn, the host's keep-alives.
    virtual CTessimClient* GetHumanClient(int n) = 0;
    virtual void ResetClientRender() = 0;
    virtual void StartServerConnectionPalmus() = 0;

    // Touch slot 0 went down this frame.
    virtual bool IsTapped() = 0;
    // The music box of the match, null when none; whether the device offers one.
    virtual CMusicBox* GetMusicBox() = 0;
    virtual bool IsMusicBoxNeeded() = 0;
    // The multiplayer frame time in ms (0 while paused).
    virtual unsigned int GetFrameTime() = 0;
};

ISeatHost& GetSeatHost();
// Null puts the idle host back.
void SetSeatHost(ISeatHost* host);

// The idle host, also the base of the tests' hosts: settings and flags are plain fields.
class CIdleSeatHost : public ISeatHost
{
public:
    int GetMultiGameMode() override { return m_nMode; }
    void SetMultiGameMode(int mode) override { m_nMode = mode; }
    int GetMultiPieceTimer() override { return m_nPieceTimer; }
    void SetMultiPieceTimer(int timer) override { m_nPieceTimer = timer; }
    int GetCurGameMode() override { return m_nMode; }
    int GetCurGameLevel() override { return m_nLevel; }
    bool IsHost() override { return m_bHost; }
    CNetworkEngine* GetNetworkEngine() override { return m_pEngine; }
    CTessimServer* GetServer() override { return m_pServer; }
    int GetPlayerIcon() override { return m_nIcon; }
    void GetPlayerName(unsigned short out[16]) override;
    bool IsMessageQueueEmpty() override { return true; }
    void ClearMessages() override {}
    void UpdateMessages(unsigned int) override {}
    void RenderMessages() override {}
    bool IsNetGameLoaded() override { return m_bLoaded; }
    bool IsNetGameRunning() override { return m_bRunning; }
    void SetNetGameRunning() override { m_bRunning = true; }
    void SetGameStarted() override { m_bGameStarted = true; }
    int GetLastAppState() override { return m_nAppState; }
    void SetAppState(int state) override { m_nAppState = state; }
    void ChangeMenu(int, int) override {}
    void UpdateMenu() override {}
    void PaintMenu() override {}
    CTessimClient* GetHumanClient(int) override { return nullptr; }
    void ResetClientRender() override {}
    void StartServerConnectionPalmus() override {}
    bool IsTapped() override { return false; }
    CMusicBox* GetMusicBox() override { return nullptr; }
    bool IsMusicBoxNeeded() override { return false; }
    unsigned int GetFrameTime() override { return 0; }

    int m_nMode = 0;
    int m_nPieceTimer = 0;
    int m_nLevel = 0;
    bool m_bHost = false;
    CNetworkEngine* m_pEngine = nullptr;
    CTessimServer* m_pServer = nullptr;
    int m_nIcon = 0;
    bool m_bLoaded = true;
    bool m_bRunning = false;
    bool m_bGameStarted = false;
    int m_nAppState = 0;
};
