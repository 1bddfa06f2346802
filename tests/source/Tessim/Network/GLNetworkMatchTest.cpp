// A local multiplayer match through the application itself on the headless screen: the device hosts a room
// with its person's seat, computers fill the free seats at the start, the application enters its
// network-match state when the host starts, loads the match's resources, and the person plays the first turn
// by touch (the others by the turn's time limit) until the end screen, where a tap opens the score screen.
#include "../GLAppFixture.h"
#include "../ShotProbe.h"
#include "TestSupport.h"
#include "Media/MusicBox.h"
#include "iPhone/DeviceServices.h"
#include "AppState/AppStateGame.h"
#include "Network/NetworkHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGame.h"
#include "Network/TessimGameClient.h"
#include "Network/TessimServer.h"
#include "Pyrell/PyrellManager.h"

namespace
{
class GLNetworkMatch : public tessim_test::GLAppFixture
{
protected:
    // What the room menus do while the room is shown: the host and the seats run once a frame.
    void RoomFrames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            if (app->m_nAppState != CTessimApp::APPSTATE_GAME)
            {
                app->ServerUpdate();
                app->ClientUpdate();
            }
            Frame();
        }
    }
    // Hosts a room with the person's seat, fills it with computers and starts the match: the application
    // switches to its network-match state and the copy's first turn comes.
    // With musicBox, the device offers the music box, as the game's own view decides for a phone of today.
    void StartHostedMatch(bool musicBox = false)
    {
        ASSERT_NO_FATAL_FAILURE(Start(Options(true), "en"));
        if (musicBox)
        {
            DecideDeviceCapabilities();
            ASSERT_TRUE(IsMusicBoxNeeded());
        }
        app->m_bHost = 1;
        app->m_nPlayType = PLAYTYPE_MULTI;
        ModeSetting& multi = app->m_ModeSetting[PLAYTYPE_MULTI];
        multi.m_eGameMode = GAMEMODE_FOUR_COLORS;
        multi.m_ePieceTimer = 1;
        multi.m_eGameLevel = 0;
        // A room is opened from the menus, whose shared sheets are loaded by then.
        Frames(170, 40);
        TapAt(160, 240);
        Frames(3);
        ASSERT_EQ(Menu(), MenuMain);

        app->ServerStart();
        app->ClientStart();
        ASSERT_NE(app->m_pClients[0], nullptr);
        EXPECT_TRUE(app->m_pClients[0]->MustRender());
        RoomFrames(4);
        EXPECT_TRUE(app->m_pClients[0]->IsRoomState());
        CTessimServer* server = app->GetServer();
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(server->HasLink(0));
        // The person's seat waits in the room on this link.
        EXPECT_TRUE(GetNetworkHost().IsHumanClientInRoom(app->m_pClients[0]->GetConnection()));

        // Start: computers on the free seats, then what the room menu does once every seat has answered.
        app->ClientStartCpu();
        EXPECT_NE(app->m_pClients[1], nullptr);
        EXPECT_NE(app->m_pClients[3], nullptr);
        EXPECT_EQ(app->m_pClients[2], nullptr) << "two computers at most";
        server->m_bRoomLocked = 1;
        RoomFrames(10);
        // Three seats only, so the start waits; with nobody else in the room the test seats a third computer.
        EXPECT_FALSE(server->IsAllClientConnection());
        app->m_pClients[2] = app->NewCpuClient(2);
        app->m_pClients[2]->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        int frames = 0;
        while (!(server->IsAllClientConnection() && server->IsServerReadyToStartGame()) && frames++ < 100)
            RoomFrames(1);
        ASSERT_LT(frames, 100);
        server->StartGame();
        const int c0 = server->m_RoomPlayers[0].m_nColor;
        for (int i = 0; i < 4; ++i)
        {
            const int c = server->m_RoomPlayers[i].m_nColor;
            server->SetClientColorSeat(i, c, (c - c0 + 7) % 4);
            server->SetPlayerInfo(i, server->m_RoomPlayers[i]);
        }
        server->SetState(CTessimServer::SERVER_STATE_STARTGAME);
        RoomFrames(3);
        EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_GAME)
            << "the start message switched the application";

        // The match's resources load, every seat sets its copy up, and the first turn comes.
        ASSERT_TRUE(
            WaitFor([&] { return Copy() && Copy()->m_nTurnState != CTessimGameClient::TURN_NOT_YET; }, 600));
        EXPECT_TRUE(app->m_bNetGameLoaded);
        EXPECT_TRUE(app->m_bNetGameRunning);
        EXPECT_TRUE(CAppStateGame::m_bGameStarted);
        EXPECT_EQ(app->GetCurGame(), Copy());
    }
    CTessimGameClient* Copy() const { return app->m_pClients[0] ? app->m_pClients[0]->GetGame() : nullptr; }
};
} // namespace

TEST_F(GLNetworkMatch, AHostedRoomWithComputersPlaysToTheScoreScreen)
{
    tessim_test::RecordingLogger log;
    ASSERT_NO_FATAL_FAILURE(StartHostedMatch());
    CTessimServer* server = app->GetServer();
    CTessimPlayerBase* own = Copy()->GetOwnPlayer();
    ASSERT_TRUE(WaitFor([&] { return own->m_ePlayerState == PLAYER_CHOOSE; }, 3000));

    // The first turn by touch: the tray's first piece flies onto the start corner; the confirm button lays
    // it.
    TapAt(30, 380);
    Frames(20);
    ASSERT_EQ(own->m_ePlayerState, PLAYER_CONFIRM);
    TapAt(250, 400);
    CTessimPlayerBase* hostOwn = server->GetGame()->GetPlayerByColor(own->m_eColor);
    ASSERT_TRUE(WaitFor([&] { return hostOwn->m_nRemain == kPieceTypeNum - 1; }, 100));
    EXPECT_FALSE(own->m_bAutoChoose);
    // Every element of the match screen has its picture (the corner buttons are frames of the board's sheet).
    EXPECT_FALSE(log.contains("has no frame")) << log.text();

    // The rest of the match; then a tap on the end screen opens the score screen.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Frame(160);
            return Copy()->GetCurStateId() >= 3;
        },
        20000));
    Frames(10);
    TapAt(160, 240);
    Frames(3);
    EXPECT_EQ(Copy()->GetCurStateId(), 4);
    for (int i = 0; i < 4; ++i)
    {
        CTessimPlayerBase* h = server->GetGame()->m_players[i];
        EXPECT_EQ(Copy()->GetPlayerByColor(h->m_eColor)->m_nScore, h->m_nScore);
    }
    // Leaving the match takes the seats and the host with it, and ends a lobby login (every match does).
    if (app->m_pOnlineManager) app->m_pOnlineManager->m_bLobbyLoggedIn = 1;
    app->SetState(CTessimApp::APPSTATE_MENU);
    Frames(2);
    EXPECT_EQ(app->GetServer(), nullptr);
    for (CTessimClient* c : app->m_pClients)
        EXPECT_EQ(c, nullptr);
    ASSERT_NE(app->m_pOnlineManager, nullptr);
    EXPECT_EQ(app->m_pOnlineManager->m_bLobbyLoggedIn, 0);
}

// The notices that end a local match (a player left, the host left, the link was lost) and the network's
// pause stand on their notice panel over the board: behind their text lies the panel, and nothing else of the
// hint sheet (a tutorial pointer) is drawn beside it.
TEST_F(GLNetworkMatch, GLTheEndNoticesAndTheNetworksPauseStandOnTheirPanel)
{
    ASSERT_NO_FATAL_FAILURE(StartHostedMatch());
    CTessimGameClient* copy = Copy();
    ASSERT_TRUE(WaitFor([&] { return copy->GetOwnPlayer()->m_ePlayerState == PLAYER_CHOOSE; }, 3000));
    const struct
    {
        const char* what;
        bool hosting;
        bool shutDown;
        bool pause;
    } cases[] = {
        {"a player has left the game", true, false, false},
        {"the host has left the game", false, true, false},
        {"the connection was lost", false, false, false},
        {"the network's pause", true, false, true},
    };
    ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        app->m_bHost = c.hosting;
        copy->m_bDisconnected = !c.pause;
        copy->m_nDisconnectStyle = ENV::MULTI_PLAYER_STYLE_WIFI;
        copy->m_bServerShutdown = c.shutDown;
        // The host's notice names the player who left.
        copy->m_bPlayerLost = c.hosting && !c.pause;
        copy->m_pLostPlayer = copy->m_players[1];
        copy->m_bPaused = c.pause;
        copy->m_bNetPause = c.pause;
        Frame();
        const std::string file = docs.file("notice_" + std::to_string(&c - cases) + ".png");
        std::string error;
        ASSERT_TRUE(screen->captureFrame(file, &error)) << error;
        ostrel::video::IImage* shot = tm.createImageFromFile(file.c_str());
        ASSERT_NE(shot, nullptr);
        // The panel's inside, from above the pause text to below the notices' lines: the panel's dark blue
        // wherever the text's glyphs are not.
        int inside = 0, panel = 0;
        for (int y = 136; y < 300; ++y)
            for (int x = 36; x < 284; ++x)
            {
                const ostrel::video::SColor p = shot->getPixel(x, y);
                ++inside;
                panel += p.r < 110 && p.g < 120 && p.b < 150 && p.b >= p.r + 12;
            }
        EXPECT_GE(panel * 10, inside * 8) << panel << " of " << inside << " pixels are the panel's";
        // Left of the panel, where a tutorial pointer painted at the panel's place would stand: nothing
        // yellow.
        int yellow = 0;
        for (int y = 90; y < 150; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const ostrel::video::SColor p = shot->getPixel(x, y);
                yellow += p.r > 190 && p.g > 130 && p.b < 110 && p.r > p.b + 100;
            }
        EXPECT_EQ(yellow, 0);
        // The panel ends above the score strip under the board (from y 306), whose coloured cells show
        // whole: the panel's own blue is not on the strip's upper rows (where the strip's dark edges and
        // gaps make a few percent; a panel over them makes three quarters).
        const int onStrip = tessim_test::CountPixels(shot, 40, 306, 280, 319,
                                                     [](const ostrel::video::SColor& p)
                                                     {
                                                         return p.r >= 30 && p.r <= 60 && p.g >= 42 && p.g <= 72 &&
                                                                p.b >= 70 && p.b <= 100 && p.b >= p.r + 30;
                                                     });
        EXPECT_LT(onStrip * 5, 240 * 13) << onStrip << " pixels of the panel on the strip";
        shot->drop();
    }
    app->m_bHost = 1;
}

// The song list opened from the music box over a network match: the match stays drawn around it, and its
// back control stands in the bottom-right corner.
TEST_F(GLNetworkMatch, GLTheSongListOverTheMatchShowsItsBackControl)
{
    ASSERT_NO_FATAL_FAILURE(StartHostedMatch(true));
    CTessimGameClient* copy = Copy();
    ASSERT_TRUE(WaitFor([&] { return copy->GetOwnPlayer()->m_ePlayerState == PLAYER_CHOOSE; }, 3000));
    CMusicBox* box = app->m_pMusicBox;
    ASSERT_NE(box, nullptr);
    TapAt(300, 452);
    ASSERT_TRUE(WaitFor([&] { return box->IsBarShown() && !box->IsBarMoving(); }, 60));
    TapAt(60, 88);
    ASSERT_TRUE(WaitFor([&] { return box->IsListOpen(); }, 20));
    Frames(3);
    ostrel::video::IImage* shot = tessim_test::CaptureShot(*screen, docs.file("net_list_open.png"));
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(tessim_test::BackControlTenths(shot), 8);
    shot->drop();
}
