// Two game processes play an online match on one machine against the loopback web service, lobby server and
// match server, which the test starts. Each process is the whole application on a headless screen, started
// by an invitation as the community overlay starts it: from the main menu the menus go on by themselves, the
// login menu logs in with the stored login, one player creates a room and the other finds it by the
// inviter's name and joins; in the waiting rooms the guest declares ready by itself and the creator touches
// the launch button, the lobby hands both the match server's address, and the connect screen (menu 36)
// announces the device, takes the server's greeting, makes the seats (GameMode 1: two a device, with the
// creator's and the guest's connection ids) and sends the ready record; the match state then plays to the
// end, where a tap opens the score screen. The computer plays the devices' colours. Every board a process
// showed must be the match server's board with as many squares, both processes end on the same board, and
// every placement passes the independent rules checker.
// "idle": the creator is invited to choose the room's settings and sets the shortest turn time in the room
// menu; the guest takes it from the room list and never places: his turns time out at that time on the game's
// clock, a placement is made for him, and the match goes on to the score screen.
// "road": the services come from scripts/online-services.sh (its printed settings are the games' whole
// configuration besides the bundle). After the score screen the score is uploaded and the game-end menu's
// Main Menu button leads to the main menu, from which each player goes into the community the way a new
// player does: registers, accepts the terms, reaches the hub through the chat, and opens the profile and the
// trophies. Then the two meet: dana (the creator) asks eric to be her friend, eric accepts the request from
// his mailbox, dana writes him a message from his page among her friends and eric reads it, dana invites him
// into her chat room, eric accepts the invitation, and each sees what the other says there. Then, in the same
// run of the services, both go back to Multiplayer > Online, which logs them in as dana and eric with the
// logins the community remembered: dana makes a room, eric finds it alone in the room list (the first match's
// room is gone), joins it and is ready; both rooms show dana and eric by name, eric's own row its ready tick,
// and the second match, whose players show by name, is played to the score screen. The processes wait for
// each other through marks in their output files.
#include "../GLAppFixture.h"
#include <algorithm>
#include "GameState/SingleGSScore.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateChat.h"
#include "NEW_STYLE_Game/OrvaneStateChatInvitation.h"
#include "NEW_STYLE_Game/OrvaneStateFriends.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"
#include "NEW_STYLE_Game/OrvaneStateMessage.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUserFriend.h"
#include "AppState/AppStateGame.h"
#include "Common/TolvexSettings.h"
#include "PackLive/CPackLive.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Pyrell/PyrellManager.h"
#include "menus/OnlineRoomMenus.h"
#include "menus/OnlineUploadScoreMenu.h"
#include "menus/OnlineWaitMenus.h"
#include "SeatMatchSupport.h"
#include "../Pyrell/AwaitingReply.h"
#include "HeldFrames.h"
#include "TolvexLobbyServer.h"
#include "TolvexMatchServer.h"
#include "TolvexWebService.h"
#include "NetTransportTestSupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRealTimeoutS = 240;

class GLOnlineMatchDevice : public tessim_test::GLAppFixture
{
protected:
    // The overlay lies landscape on the portrait view: its (x, y) is the view's (320 - y, x).
    static COrvane* Overlay() { return g_pOrvaneInstance; }
    static int Top()
    {
        return Overlay() && Overlay()->GetCurState() ? Overlay()->GetCurState()->State() : -1;
    }
    void OverlayTap(int x, int y)
    {
        Overlay()->handleTouch(320.0f - y, static_cast<float>(x), true);
        Frames(2);
        Overlay()->handleTouch(320.0f - y, static_cast<float>(x), false);
        Frames(12);
    }
    // A tap that opens the text entry, the text typed, and Return (or, where Return starts a new line, the
    // entry's OK button); the screen below comes back.
    void OverlayType(int x, int y, const std::string& text, int back = kOvnScreenLogin, bool lines = false)
    {
        OverlayTap(x, y);
        ASSERT_EQ(Top(), kOvnScreenTextEntry);
        for (char c : text)
        {
            platform::KeyInput typed;
            typed.character = static_cast<char32_t>(c);
            Overlay()->handleKey(typed);
        }
        if (lines)
            OverlayTap(440, 115);
        else
        {
            platform::KeyInput enter;
            enter.key = platform::KeyReturn;
            Overlay()->handleKey(enter);
        }
        Frames(3);
        ASSERT_EQ(Top(), back);
    }
    template <class Screen> Screen* On() { return static_cast<Screen*>(Overlay()->GetCurState()); }
    // The hub, idle, on top.
    bool AtHub()
    {
        return Top() == kOvnScreenHub && On<OrvaneStateMenu>()->GetHubState() == OrvaneStateMenu::HUB_MAIN &&
               !Overlay()->GetCurState()->IsProcess();
    }
    // Back from the screen on top to the hub by the screens' back buttons.
    void BackToHub()
    {
        ASSERT_TRUE(RealUntil(
            [&]
            {
                if (AtHub()) return true;
                if (Top() != kOvnScreenHub && !Overlay()->GetCurState()->IsProcess())
                    Overlay()->GetCurState()->OnMenuItemClicked(0);
                return false;
            }))
            << "top " << Top();
    }
    // Marks in the output files: this process's steps, and a wait (with the overlay running) for the
    // other's.
    void Mark(const std::string& step)
    {
        std::ofstream(std::getenv("TESSIM_E2E_OUT"), std::ios::app) << "step " << step << "\n";
    }
    bool WaitFor(const std::string& step, int realSeconds = 60)
    {
        return RealUntil(
            [&]
            {
                std::ifstream in(std::getenv("TESSIM_E2E_PEER"));
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                return text.find("step " + step + "\n") != std::string::npos;
            },
            realSeconds);
    }
    int FriendIndex(const char* name)
    {
        for (int i = 0; i < OrvaneState::m_vn_userFriend->GetFriendsCount(); ++i)
            if (std::strcmp(OrvaneState::m_vn_userFriend->GetName(i), name) == 0) return i;
        return -1;
    }
    // From the hub to the friends list, shown with its latest state.
    void OpenFriends()
    {
        ASSERT_TRUE(AtHub());
        On<OrvaneStateMenu>()->OnMenuItemClicked(OrvaneStateMenu::kButtonFriends);
        ASSERT_TRUE(RealUntil(
            [&]
            {
                return Top() == kOvnScreenFriends &&
                       On<OrvaneStateFriends>()->GetSubState() == OrvaneStateFriends::SUB_LIST;
            }))
            << "top " << Top();
    }
    // From the hub to the mailbox, and the newest message from the sender opened.
    void ReadMessageFrom(const char* sender, int type)
    {
        ASSERT_TRUE(AtHub());
        On<OrvaneStateMenu>()->OnMenuItemClicked(OrvaneStateMenu::kButtonMessages);
        ASSERT_TRUE(RealUntil(
            [&]
            {
                return Top() == kOvnScreenMessages &&
                       On<OrvaneStateMessage>()->GetSubState() == OrvaneStateMessage::SUB_RECEIVED;
            }))
            << "top " << Top();
        orvane::TolvexMessage* mail = OrvaneState::m_vn_message;
        int row = -1;
        for (int i = 0; i < mail->getMsgListCount(); ++i)
            if (std::strcmp(mail->getMsgSender(i), sender) == 0 && mail->getMsgType(i) == type) row = i;
        ASSERT_GE(row, 0) << "no message of type " << type << " from " << sender << " among "
                          << mail->getMsgListCount();
        ASSERT_LT(row, 4);
        // A first tap selects the row, a second opens it.
        if (On<OrvaneStateMessage>()->GetSelected() != row) OverlayTap(200, 50 + 46 * row + 10);
        OverlayTap(200, 50 + 46 * row + 10);
    }
    // The messages of the chat screen's current room from someone, as shown.
    std::string ChatLinesFrom(const std::string& sender)
    {
        if (Top() != kOvnScreenChat) return "";
        OrvaneStateChat* chat = On<OrvaneStateChat>();
        if (!chat->GetCurRoom()) return "";
        OrvaneStateChat::ChatRoomInfo* info = chat->GetRoomInfo(chat->GetCurRoom()->GetRoomAddress().c_str());
        std::string lines;
        for (const auto& m : info ? info->messages : std::vector<OrvaneStateChat::MsgRecord>())
            if (!m.notice && strcasecmp(m.sender.c_str(), sender.c_str()) == 0) lines += m.text + "\n";
        return lines;
    }
    // The user's own line typed into the chat and sent; it comes back from the room.
    void Say(const std::string& text, const std::string& me)
    {
        ASSERT_TRUE(RealUntil(
            [&] {
                return Top() == kOvnScreenChat &&
                       On<OrvaneStateChat>()->GetSubState() == OrvaneStateChat::SUB_CHAT;
            }))
            << "top " << Top();
        ASSERT_NO_FATAL_FAILURE(OverlayType(230, 292, text, kOvnScreenChat, true));
        ASSERT_TRUE(RealUntil([&] { return ChatLinesFrom(me).find(text + "\n") != std::string::npos; }))
            << "own lines: " << ChatLinesFrom(me);
    }
    // The two players meet in the community: friends, a message, the chat.
    void MeetTheOther(bool creator)
    {
        ASSERT_NO_FATAL_FAILURE(BackToHub());
        const char* me = creator ? "dana" : "eric";
        const char* other = creator ? "eric" : "dana";
        if (creator)
        {
            // dana asks eric to be her friend: he is listed as not yet confirmed.
            ASSERT_TRUE(WaitFor("at the hub"));
            ASSERT_NO_FATAL_FAILURE(OpenFriends());
            ASSERT_NO_FATAL_FAILURE(OverlayType(437, 32, other, kOvnScreenFriends));
            ASSERT_TRUE(RealUntil(
                [&]
                {
                    return On<OrvaneStateFriends>()->GetSubState() == OrvaneStateFriends::SUB_LIST &&
                           FriendIndex(other) >= 0;
                }))
                << "friends sub-state " << On<OrvaneStateFriends>()->GetSubState();
            EXPECT_EQ(OrvaneState::m_vn_userFriend->GetState(FriendIndex(other)), 4);
            Mark("asked");
            // Once he has accepted, he is an online friend; his page, and from there a message to him.
            ASSERT_TRUE(WaitFor("accepted"));
            ASSERT_NO_FATAL_FAILURE(BackToHub());
            ASSERT_NO_FATAL_FAILURE(OpenFriends());
            const int row = FriendIndex(other);
            ASSERT_GE(row, 0);
            ASSERT_LT(row, 4);
            EXPECT_EQ(OrvaneState::m_vn_userFriend->GetState(row), 2);
            OverlayTap(200, 58 + 50 * row + 10);
            ASSERT_EQ(On<OrvaneStateFriends>()->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
            On<OrvaneStateFriends>()->OnMenuItemClicked(1539);
            ASSERT_EQ(Top(), kOvnScreenMessages);
            ASSERT_EQ(On<OrvaneStateMessage>()->GetSubState(), OrvaneStateMessage::SUB_WRITE);
            EXPECT_STREQ(On<OrvaneStateMessage>()->GetRecipient(), other);
            ASSERT_NO_FATAL_FAILURE(
                OverlayType(240, 180, "Good game, see you in the chat", kOvnScreenMessages, true));
            On<OrvaneStateMessage>()->OnMenuItemClicked(1);
            // Sent: the notice, whose closing leads back to his page.
            ASSERT_TRUE(RealUntil(
                [&]
                {
                    return Top() == kOvnScreenMessages &&
                           On<OrvaneStateMessage>()->GetSubState() == OrvaneStateMessage::SUB_BOX;
                }));
            OverlayTap(240, 160);
            ASSERT_TRUE(RealUntil(
                [&]
                {
                    return Top() == kOvnScreenFriends &&
                           On<OrvaneStateFriends>()->GetSubState() == OrvaneStateFriends::SUB_DETAIL;
                }))
                << "top " << Top();
            Mark("mailed");
            // Once he has read it: into a chat room with him; he joins it.
            ASSERT_TRUE(WaitFor("read"));
            On<OrvaneStateFriends>()->OnMenuItemClicked(1538);
            ASSERT_TRUE(RealUntil(
                [&] {
                    return Top() == kOvnScreenChat &&
                           On<OrvaneStateChat>()->GetSubState() == OrvaneStateChat::SUB_CHAT;
                }))
                << "top " << Top();
            EXPECT_EQ(On<OrvaneStateChat>()->GetCurRoom()->GetRoomAddress().compare(0, 7, "1-dana@"), 0)
                << On<OrvaneStateChat>()->GetCurRoom()->GetRoomAddress();
            ASSERT_TRUE(WaitFor("said"));
            ASSERT_TRUE(RealUntil([&] { return ChatLinesFrom(other) == "hello dana\n"; }))
                << "from " << other << ": " << ChatLinesFrom(other);
            ASSERT_NO_FATAL_FAILURE(Say("hello eric", me));
            Mark("answered");
            ASSERT_TRUE(WaitFor("heard"));
        }
        else
        {
            Mark("at the hub");
            // dana's friend request is in the mailbox: opened, it asks, and yes accepts it.
            ASSERT_TRUE(WaitFor("asked"));
            ASSERT_NO_FATAL_FAILURE(ReadMessageFrom(other, 4));
            ASSERT_TRUE(RealUntil(
                [&] { return On<OrvaneStateMessage>()->GetSubState() == OrvaneStateMessage::SUB_BOX; }))
                << "messages sub-state " << On<OrvaneStateMessage>()->GetSubState();
            ASSERT_TRUE(On<OrvaneStateMessage>()->IsConfirm());
            On<OrvaneStateMessage>()->OnMenuItemClicked(COrvaneMessageBox::kConfirmYes);
            ASSERT_TRUE(RealUntil(
                [&] { return On<OrvaneStateMessage>()->GetSubState() == OrvaneStateMessage::SUB_RECEIVED; }))
                << "messages sub-state " << On<OrvaneStateMessage>()->GetSubState();
            // She is now among his friends, online.
            ASSERT_NO_FATAL_FAILURE(BackToHub());
            ASSERT_NO_FATAL_FAILURE(OpenFriends());
            ASSERT_GE(FriendIndex(other), 0);
            EXPECT_EQ(OrvaneState::m_vn_userFriend->GetState(FriendIndex(other)), 2);
            ASSERT_NO_FATAL_FAILURE(BackToHub());
            Mark("accepted");
            // Her message, read.
            ASSERT_TRUE(WaitFor("mailed"));
            ASSERT_NO_FATAL_FAILURE(ReadMessageFrom(other, 2));
            ASSERT_TRUE(RealUntil(
                [&] { return On<OrvaneStateMessage>()->GetSubState() == OrvaneStateMessage::SUB_READ; }))
                << "messages sub-state " << On<OrvaneStateMessage>()->GetSubState();
            EXPECT_STREQ(OrvaneState::m_vn_message->getMsgBody(), "Good game, see you in the chat");
            ASSERT_NO_FATAL_FAILURE(BackToHub());
            Mark("read");
            // Her invitation comes over the hub: accepted, he is in her room.
            ASSERT_TRUE(RealUntil([&] { return Top() == kOvnScreenInvitation; }, 30)) << "top " << Top();
            const OrvaneInvitation* invitation = On<OrvaneStateChatInvitation>()->GetNewest();
            ASSERT_NE(invitation, nullptr);
            EXPECT_EQ(std::string(invitation->room).compare(0, 7, "1-dana@"), 0) << invitation->room;
            EXPECT_STREQ(invitation->inviterName, other);
            OverlayTap(345, 245);
            ASSERT_NO_FATAL_FAILURE(Say("hello dana", me));
            Mark("said");
            ASSERT_TRUE(WaitFor("answered"));
            ASSERT_TRUE(RealUntil([&] { return ChatLinesFrom(other) == "hello eric\n"; }))
                << "from " << other << ": " << ChatLinesFrom(other);
            Mark("heard");
        }
    }
    // A line in this process's output file, which the two-process test reads at the end.
    void Note(const std::string& line)
    {
        std::ofstream(std::getenv("TESSIM_E2E_OUT"), std::ios::app) << line << "\n";
    }
    // A touch on a menu's area, again while it is not taken (a menu fading in takes none), until done.
    bool TapUntil(int area, int value, const std::function<bool()>& done, int realSeconds = 15)
    {
        int frames = 0;
        return RealUntil(
            [&]
            {
                if (done()) return true;
                if (frames++ % 10 == 0) Tap(area, value);
                return done();
            },
            realSeconds);
    }
    static std::string RoomNames(const PyrellManager& pm)
    {
        std::string names;
        for (const _PLAYER* p : pm.m_roomPlayers)
            names += std::string(names.empty() ? "" : " ") + (p->name ? p->name : "(none)");
        return names;
    }
    // After the community the two go back to Multiplayer > Online, which logs each in at once with the login
    // the community remembered, and play a second online match in the same run of the services: dana makes a
    // room, eric finds it in the room list (the first match's room is no longer there), joins it and says he
    // is ready; the room shows both by name and eric his own ready tick, and the match is played to the score
    // screen.
    void PlayAgainOnline(bool creator)
    {
        const std::string me = creator ? "dana" : "eric";
        // Out of the community by the hub's back button, and Multiplayer > Online.
        ASSERT_NO_FATAL_FAILURE(BackToHub());
        On<OrvaneStateMenu>()->OnMenuItemClicked(0);
        ASSERT_TRUE(RealUntil(
            [&] { return app->m_nAppState == CTessimApp::APPSTATE_MENU && Menu() == MenuMain; }, 20))
            << "application state " << app->m_nAppState << ", menu " << Menu() << ", top " << Top();
        ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 2, [&] { return Menu() == MenuMPSetting; }));
        ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 1, [&] { return Menu() == MenuOrvaneLogin; }));
        PyrellManager* pm = Manager();
        ASSERT_TRUE(RealUntil([&] { return Menu() == MenuOnlineItem; }, 30))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        EXPECT_EQ(std::string(pm->m_szUserName), me) << "the community's remembered login";
        ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 4, [&] { return Menu() == MenuOnlineCreateJoin; }));
        if (creator)
        {
            ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 0, [&] { return Menu() == MenuOnlineCreateRoom; }));
            ASSERT_TRUE(TapUntil(
                CMenu::AREA_ITEM, 2, [&] { return Menu() == MenuOnlineCreateWait; }, 30))
                << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error "
                << pm->m_nErrorCode;
            Mark("room made");
            // eric in and ready: both by name, and the launch.
            ASSERT_TRUE(RealUntil([&] { return COnlineCreateWaitMenu::CanLaunch(); }, 120))
                << "room: " << RoomNames(*pm);
            Note("room " + RoomNames(*pm));
            ASSERT_TRUE(
                TapUntil(CMenu::AREA_ITEM, 1,
                         [&]
                         {
                             return Menu() != MenuOnlineCreateWait ||
                                    static_cast<COnlineCreateWaitMenu*>(menus->GetCurMenu())->m_bLaunchSent;
                         }));
        }
        else
        {
            ASSERT_TRUE(WaitFor("room made", 120));
            ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 1, [&] { return Menu() == MenuOnlineJoin; }));
            auto* list = static_cast<COnlineJoinMenu*>(menus->GetCurMenu());
            ASSERT_TRUE(RealUntil([&] { return !list->m_bWaitingList; }, 30));
            // The rooms listed: dana's alone.
            std::string rooms;
            for (const _LOBBY* room : pm->m_lobbyList)
                rooms += " " + std::string(room->name ? room->name : "(none)") + "/" +
                         std::to_string(room->players);
            Note("rooms" + rooms);
            int row = -1;
            for (int r = 0; r < COnlineJoinMenu::kRows && row < 0; ++r)
                if (list->RoomOfRow(r) && list->RoomOfRow(r)->name &&
                    std::string(list->RoomOfRow(r)->name) == "dana")
                    row = r;
            ASSERT_GE(row, 0) << "rooms:" << rooms;
            ASSERT_TRUE(TapUntil(CMenu::AREA_PRESS, row, [&] { return list->m_nSelectedRow == row; }));
            ASSERT_TRUE(TapUntil(
                CMenu::AREA_ITEM, 4, [&] { return Menu() == MenuOnlineJoinWait; }, 30))
                << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error "
                << pm->m_nErrorCode;
            auto* room = static_cast<COnlineJoinWaitMenu*>(menus->GetCurMenu());
            // Ready, by hand; the own row, found by name, shows the tick.
            ASSERT_TRUE(TapUntil(CMenu::AREA_ITEM, 0, [&] { return !room->m_bReadyPending; }));
            auto ownRow = [&]() -> const _PLAYER*
            {
                if (Menu() != MenuOnlineJoinWait || room->m_nOwnIndex < 0) return nullptr;
                int i = room->m_nOwnIndex;
                for (const _PLAYER* p : pm->m_roomPlayers)
                    if (i-- == 0) return p;
                return nullptr;
            };
            const bool ticked = RealUntil(
                [&] { return Menu() != MenuOnlineJoinWait || (ownRow() && ownRow()->status == 3); }, 30);
            Note("room " + RoomNames(*pm));
            Note(ticked && ownRow() ? "own row " + std::string(ownRow()->name) + " ready"
                                    : "own row " + std::to_string(room->m_nOwnIndex) + " not ready");
        }
        // The lobby hands both the match server; the connect screen, the seats and the match to the score
        // screen, whose players are the two by name and the match server's computers.
        ASSERT_TRUE(RealUntil([&] { return Menu() == MenuTestServerJoinRoom; }, 120))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        StartPacing();
        ASSERT_TRUE(Until(
            [&]
            {
                Pace();
                return app->GetHumanClient(0) != nullptr;
            },
            60));
        std::vector<CTessimClient*> seats = {app->GetHumanClient(0)};
        if (app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode == GAMEMODE_TWO_PLAYERS)
        {
            ASSERT_NE(app->GetHumanClient(1), nullptr);
            seats.push_back(app->GetHumanClient(1));
        }
        // The computer plays each device's player, which keeps its name: taken over once the match has made
        // it (a seat given to the computer before would announce itself as a computer player).
        std::string names;
        bool tapped = false;
        const bool scored =
            Until(
                [&]
                {
                    Pace();
                    if (CAppStateGame::m_bStartGameFailed) return true;
                    bool ended = true, atScore = true;
                    for (CTessimClient* s : seats)
                    {
                        CTessimGameClient* copy = s->GetGame();
                        if (!copy || !s->IsGameInited())
                        {
                            ended = atScore = false;
                            continue;
                        }
                        if (copy->GetOwnPlayer() && copy->GetOwnPlayer()->m_bCpu == 0)
                            copy->GetOwnPlayer()->m_bCpu = 1;
                        if (names.empty())
                            for (int i = 0; i < copy->m_nPlayerNum; ++i)
                                if (copy->m_players[i] && copy->m_players[i]->GetName())
                                {
                                    std::string n;
                                    for (const unsigned short* c = copy->m_players[i]->GetName(); *c; ++c)
                                        n += *c < 128 ? static_cast<char>(*c) : '?';
                                    names += " " + n;
                                }
                        ended = ended && copy->GetCurStateId() >= 3;
                        atScore = atScore && copy->GetCurStateId() == 4;
                    }
                    if (ended && !atScore && !tapped)
                    {
                        Frames(5);
                        TapAt(160, 240);
                        tapped = true;
                    }
                    return atScore;
                },
                kRealTimeoutS - 60) &&
            !CAppStateGame::m_bStartGameFailed;
        Note("match players" + names);
        ASSERT_TRUE(scored) << "start failed " << CAppStateGame::m_bStartGameFailed << ", app state "
                            << app->m_nAppState;
        Note("scored again");
        // Neither leaves before the other has seen the end.
        Mark("scored again");
        ASSERT_TRUE(WaitFor("scored again"));
        Frames(20);
    }
    std::string ScorePage()
    {
        CTessimGameClient* game = app->GetHumanClient(0) ? app->GetHumanClient(0)->GetGame() : nullptr;
        CSingleGSScore* score = game ? game->m_pStateScore : nullptr;
        if (!score) return "none";
        return "ranking " + std::to_string(score->m_bRanking) + " buttons " +
               std::to_string(score->m_bButtons) + " rows " + std::to_string(score->m_bRowsDone) + " slide " +
               std::to_string(score->m_nSlideState) + " areas " +
               std::to_string(menus->GetTouchList(MenuScore, 0).m_nCount) + " current " +
               std::to_string(game->GetCurStateId());
    }
    OrvaneStateLogin* LoginScreen() { return static_cast<OrvaneStateLogin*>(Overlay()->GetCurState()); }
    // From the score screen back to the main menu and into the community, where a new player registers,
    // accepts the terms and arrives at the hub through the chat, with the profile on top; then the trophies.
    // Frames until the predicate holds, the game's clock kept near the real one (the community's
    // services answer in real time and its screens time out on the game's clock).
    bool RealUntil(const std::function<bool()>& done, int realSeconds = 15)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
        }
        return true;
    }
    void IntoTheCommunity(bool creator)
    {
        // The score screen's details, then its ranking, whose next step hands the score to the upload menu.
        // The computer played for the player: the score to upload is his own.
        ASSERT_TRUE(Until(
            [&]
            {
                if (Menu() == MenuOnlineUploadScore || Menu() == MenuOnlineGameEnd) return true;
                CTessimGameClient* game = app->GetHumanClient(0) ? app->GetHumanClient(0)->GetGame() : nullptr;
                if (game && game->GetOwnPlayer()) game->GetOwnPlayer()->m_bCpu = 0;
                Frames(10);
                const STouchList& l = menus->GetTouchList(MenuScore, 0);
                for (int i = 0; i < l.m_nCount; ++i)
                    if (l.m_Areas[i].value == 0)
                        TapAt(l.m_Areas[i].x + l.m_Areas[i].w / 2, l.m_Areas[i].y + l.m_Areas[i].h / 2);
                return false;
            },
            60))
            << "application state " << app->m_nAppState << ", menu " << Menu() << ", score page "
            << ScorePage();
        // The score is uploaded; the game-end menu follows, whose Main Menu button leaves the match.
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineGameEnd; }, 30))
            << "upload state "
            << (Menu() == MenuOnlineUploadScore
                    ? static_cast<COnlineUploadScoreMenu*>(menus->GetCurMenu())->m_nState
                    : -1)
            << ", score " << (Manager() ? Manager()->m_nScoreToUpload : -1) << ", menu " << Menu();
        Frames(10);
        TapAt(155, 258);
        ASSERT_TRUE(
            Until([&] { return Menu() == MenuMain && app->m_nAppState == CTessimApp::APPSTATE_MENU; }, 10))
            << "application state " << app->m_nAppState << ", menu " << Menu();
        Frames(5);
        // A new player on this device: no stored login for the community to log in with by itself.
        ASSERT_TRUE(CPackLive::SaveVnUserInfo(false, "", ""));
        // The game's own profile (name and icon), which the main menu asks for before the community.
        const char* shown = creator ? "Dana" : "Eric";
        for (int i = 0; i < 5; ++i)
            app->m_OptionItems.m_szName[i] = static_cast<ostrel::u16>(shown[i]);
        app->m_nIcon = 0;
        Tap(CMenu::AREA_ITEM, 3);
        ASSERT_TRUE(Until([&] { return Top() == kOvnScreenLogin; }, 20))
            << "application state " << app->m_nAppState << ", menu " << Menu();
        const std::string user = creator ? "dana" : "eric";
        // Remembered: the next visit, and Multiplayer > Online, log in with it at once.
        OverlayTap(100, 222);
        ASSERT_TRUE(OrvaneState::m_bAutoLogin);
        OverlayTap(370, 280); // register: the terms first
        ASSERT_TRUE(RealUntil([&] { return LoginScreen()->GetSubState() == OrvaneStateLogin::SUB_PROTOCOL; }))
            << "page " << LoginScreen()->GetSubState() << ", error " << LoginScreen()->GetErrorCode();
        OverlayTap(100, 250);
        OverlayTap(400, 290); // accept
        ASSERT_EQ(LoginScreen()->GetSubState(), OrvaneStateLogin::SUB_REGISTER);
        ASSERT_NO_FATAL_FAILURE(OverlayType(130, 120, user));
        ASSERT_NO_FATAL_FAILURE(OverlayType(340, 120, user + "@mail.test"));
        ASSERT_NO_FATAL_FAILURE(OverlayType(130, 180, "pw" + user));
        ASSERT_NO_FATAL_FAILURE(OverlayType(340, 180, "pw" + user));
        OverlayTap(430, 280);
        ASSERT_TRUE(RealUntil([&] { return LoginScreen()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }));
        OverlayTap(300, 200); // yes, log in now
        auto chatUser = []
        {
            return OrvaneState::m_vn_chat && OrvaneState::m_vn_chat->m_client
                       ? OrvaneState::m_vn_chat->m_client->jid().bare()
                       : std::string("(none)");
        };
        ASSERT_TRUE(RealUntil([&] { return Top() == kOvnScreenProfile; }, 30))
            << "top " << Top() << ", error " << (Top() == kOvnScreenLogin ? LoginScreen()->GetErrorCode() : 0)
            << ", chat user " << chatUser();
        EXPECT_TRUE(OrvaneState::m_vn_chat && OrvaneState::m_vn_chat->m_connected);
        EXPECT_EQ(chatUser(), user + "@chat.tolvex.invalid");
        // Back from the profile to the hub, and on to the trophies.
        Overlay()->PopOrvaneState(true);
        ASSERT_TRUE(RealUntil(
            [&]
            {
                return Top() == kOvnScreenHub &&
                       static_cast<OrvaneStateMenu*>(Overlay()->GetCurState())->GetHubState() ==
                           OrvaneStateMenu::HUB_MAIN;
            }));
        Frames(3);
        OverlayTap(360, 45);
        // A new account is asked whether the game's trophies are to go to it: yes.
        ASSERT_TRUE(RealUntil(
            [&]
            {
                return Top() == kOvnScreenHub && static_cast<OrvaneStateMenu*>(Overlay()->GetCurState())
                                                         ->GetHubState() == OrvaneStateMenu::HUB_TROPHY_ASK;
            }));
        OverlayTap(300, 200);
        ASSERT_TRUE(RealUntil([&] { return Top() == kOvnScreenTrophies; }))
            << "top " << Top() << ", hub state "
            << (Top() == kOvnScreenHub ? static_cast<OrvaneStateMenu*>(Overlay()->GetCurState())->GetHubState()
                                       : -1);
    }
    PyrellManager* Manager() const { return app->m_pOnlineManager; }
    // The game's clock held back to the real one from now until the match has started (see the match's
    // connect screen below).
    void StartPacing()
    {
        pacedFrom = clock.monotonicMs();
        realFrom = std::chrono::steady_clock::now();
    }
    void Pace()
    {
        // The flag is left set by an earlier match until the next one's game state begins.
        if (app->m_nAppState == CTessimApp::APPSTATE_GAME && CAppStateGame::m_bGameStarted) return;
        const int64_t real =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realFrom)
                .count();
        const int64_t ahead = clock.monotonicMs() - pacedFrom - real;
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ahead));
    }
    int64_t pacedFrom = 0;
    std::chrono::steady_clock::time_point realFrom;
    // The device waits on another process: a reply of the web service or the lobby, or, in the match, the
    // match server's answer to a seat link's keep-alive for longer than a loaded machine's usual delay.
    // Both time out on the game's clock, which the frames below then hold to the real one.
    static constexpr int kLinkHeldAfterMs = 4000;
    bool AwaitingPeer()
    {
        if (Manager() && pyrell_test::AwaitingReply(*Manager())) return true;
        for (int i = 0; i < 2; ++i)
        {
            CTessimClient* seat = app->GetHumanClient(i);
            CConnection* link = seat ? seat->GetConnection() : nullptr;
            if (link && link->GetWaitTime() > kLinkHeldAfterMs) return true;
        }
        return false;
    }
    // Frames until the predicate holds, within a few real seconds; the game's clock runs ahead of the real
    // one but while the device waits on another process.
    bool Until(const std::function<bool()>& done, int realSeconds = 15)
    {
        return tessim_test::HeldUntil(done, [&] { return AwaitingPeer(); }, [&] { Frame(); }, frameMs,
                                      realSeconds);
    }
};

std::string BoardLine(const CBoard& b, int quartersBack)
{
    std::string line;
    const int n = b.GetWidth();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const SquerePos v = seat_test::Turn(SquerePos(x, y), quartersBack, n);
            const int c = b.GetCell(v.x, v.y);
            line += c < 0 ? '.' : static_cast<char>('0' + c);
        }
    return line;
}
} // namespace

// One device; runs only when the two-process test starts it.
TEST_F(GLOnlineMatchDevice, Device)
{
    const char* out = std::getenv("TESSIM_E2E_OUT");
    const char* role = std::getenv("TESSIM_E2E_ROLE");
    if (!out || !role) GTEST_SKIP() << "started by GLOnlineMatchTwoProcesses only";
    const bool creator = std::string(role) == "creator";
    const char* name = creator ? "alice" : "bob";
    const std::string flow = std::getenv("TESSIM_E2E_FLOW") ? std::getenv("TESSIM_E2E_FLOW") : "";
    const bool road = flow == "road";
    // "idle": the creator chooses the room's turn time in the room settings; the guest never places.
    const bool idle = flow == "idle";
    // "quit": as "invitation", but both players leave the match half-way from the pause menu.
    const bool quits = flow == "quit";
    // "stall": as "invitation"; the match server stops for a while in the middle of the match.
    const bool stalls = flow == "stall";
    constexpr int kIdleTimer = 1;
    // The service's local configuration file, as the game ships one (on the road, the bundle's own).
    tessim_test::TempDir config;
    const char local[] = "QVD: 1234\r\n";
    ASSERT_TRUE(tessim_test::writeAll(config.file("oconf.bar"), local, sizeof local - 1));
    if (!road) tolvex::settings().configDir = config.path();
    Start(Options(true), "en");
    // The logo, then a tap: the main menu.
    Frames(170);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(menus->GetMenuType(), MenuMain);
    // The game's own profile has a name of its own; the online match shows the login name.
    const char* profile = creator ? "Anna" : "Bob";
    for (int i = 0; i < 5; ++i)
        app->m_OptionItems.m_szName[i] = static_cast<ostrel::u16>(i < 4 ? profile[i] : 0);
    PyrellManager* pm = Manager();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(Until([&] { return pm->m_nConfigState == 2; }));

    ASSERT_TRUE(pm->SetLoginCredentials(name, creator ? "secret" : "hunter2"));
    const bool invitation = flow == "invitation" || road || idle || quits || stalls;
    if (invitation)
    {
        // The stored login is there; an invitation starts each game: the creator invites bob into a new room
        // (start mode 1), bob joins alice's room (start mode 2). The menus go on by themselves: multiplayer
        // kind (which sets GameMode 0), login, hub, create or join, the new room or the room search by
        // name, the waiting rooms.
        // The stored login of an earlier visit, with "remember" on.
        ASSERT_TRUE(CPackLive::SaveVnUserInfo(true, name, creator ? "secret" : "hunter2"));
        // What the overlay's invitation call does in the menus (this fixture's application has no GL view
        // that owns it, where the call finds it).
        // An idle flow's creator is invited to choose the room's settings (start mode 3).
        app->m_nAutoStartMode = creator ? (idle ? 3 : 1) : 2;
        delete[] app->m_pInviterName;
        app->m_pInviterName = new char[16];
        std::snprintf(app->m_pInviterName, 16, "%s", creator ? "bob" : "alice");
        menus->DoChangeMenu(MenuMain, 0);
    }
    else
    {
        // The online manager logs in and makes or joins a GameMode 1 room as the login and room menus do.
        ASSERT_EQ(pm->SendLogin(), 1);
        ASSERT_TRUE(Until([&] { return pm->m_bLobbyLoggedIn != 0; }));
        app->m_pNetworkEngine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
        app->m_bHost = creator ? 1 : 0;
        app->m_nPlayType = PLAYTYPE_MULTI;
        app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = GAMEMODE_TWO_PLAYERS;
        app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 1;
        if (creator)
        {
            const char description[] = "alice&1&2&dabc";
            ASSERT_EQ(pm->m_lobby->mpSendCreateLobby(name, 1, 1, 2, description, sizeof description - 1,
                                                     nullptr, 0, nullptr),
                      1);
            ASSERT_TRUE(Until([&] { return pm->m_bRoomCreated != 0; }));
            menus->DoChangeMenu(MenuOnlineCreateWait, 0);
        }
        else
        {
            // The room list until the creator's room is in it, then a join.
            ASSERT_TRUE(Until(
                [&]
                {
                    if (pm->m_bListReceived && !pm->m_lobbyList.empty()) return true;
                    pm->m_bListReceived = 0;
                    pm->m_lobby->mpSendGetLobbyListWithGameParam(0, 0, 100, nullptr, 0);
                    for (int i = 0; i < 10 && !pm->m_bListReceived; ++i)
                        Frame();
                    return pm->m_bListReceived && !pm->m_lobbyList.empty();
                },
                60));
            ASSERT_EQ(pm->m_lobby->mpSendJoinLobby(pm->m_lobbyList.front()->id, 0, "", 0), 1);
            ASSERT_TRUE(Until([&] { return pm->m_bRoomJoined != 0; }));
            menus->DoChangeMenu(MenuOnlineJoinWait, 0);
        }
    }
    if (creator && idle)
    {
        // The room settings: the turn time row until it shows the shortest, then the create button.
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineCreateRoom; }, 60))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        Frames(5);
        for (int i = 0; i < 7 && app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer != kIdleTimer; ++i)
        {
            TapAt(160, 266);
            Frames(8);
        }
        ASSERT_EQ(app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer, kIdleTimer);
        TapAt(160, 345);
        Frames(8);
    }
    if (creator)
    {
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineCreateWait; }, 60))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        EXPECT_EQ(app->m_bHost, 1);
        // Once the guest is in and ready, a touch on the launch button.
        ASSERT_TRUE(Until([&] { return COnlineCreateWaitMenu::CanLaunch(); }, 120));
        Tap(CMenu::AREA_ITEM, 1);
    }
    else
    {
        // The guest's waiting room declares ready by itself after its wait.
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineJoinWait; }, 90))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        EXPECT_EQ(app->m_bHost, 0);
        // The guest knows the room's turn time from the room list.
        if (idle)
        {
            EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer, kIdleTimer);
        }
    }
    EXPECT_TRUE(pm->m_bLobbyLoggedIn);
    // The lobby's push 50 hands the match server to the engine, and the waiting room opens the connect
    // screen.
    ASSERT_TRUE(Until([&] { return Menu() == MenuTestServerJoinRoom; }, 120));
    EXPECT_EQ(app->m_pNetworkEngine->m_bMatchServerSet, 1);
    // From the connect screen to the match's first turn the game's clock runs no faster than the real one.
    // The connect screen's time limit and the start's time-out count on the game's clock, while the other
    // device, the match server (which may first wait for a room left without a word to fall silent) and the
    // messages between them go at the real clock's pace; a frame here takes less real time than it adds to
    // the game's clock, so on a busy machine this device would count a whole time-out in a few real seconds
    // while the other is still loading, and its start would fail.
    StartPacing();
    auto pace = [&] { Pace(); };
    // The seats appear when the server greets the device (two in GameMode 1); the computer plays them.
    ASSERT_TRUE(Until(
        [&]
        {
            pace();
            return app->GetHumanClient(0) != nullptr;
        },
        60));
    const int mode = app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
    EXPECT_EQ(mode, invitation ? GAMEMODE_FOUR_COLORS : GAMEMODE_TWO_PLAYERS);
    std::vector<CTessimClient*> seats = {app->GetHumanClient(0)};
    if (mode == GAMEMODE_TWO_PLAYERS)
    {
        ASSERT_NE(app->GetHumanClient(1), nullptr);
        ASSERT_NE(app->GetHumanClient(1), app->GetHumanClient(0));
        seats.push_back(app->GetHumanClient(1));
        EXPECT_EQ(seats[0]->GetConnection()->GetConnectionId(), creator ? 0 : 1);
        EXPECT_EQ(seats[1]->GetConnection()->GetConnectionId(), creator ? 2 : 3);
    }
    // The computer plays the devices' colours, but an idle guest's, which are left to the turn time.
    const bool idlePlayer = idle && !creator;
    for (CTessimClient* s : seats)
        if (!idlePlayer) s->SetPlayerType(1);
    ASSERT_TRUE(Until(
        [&]
        {
            pace();
            return app->m_nAppState == CTessimApp::APPSTATE_GAME;
        },
        30));

    // The colours the waiting room showed this player (its seat's, and in GameMode 1 the one two further on).
    std::vector<int> roomColours;
    for (size_t k = 0; k < seats.size(); ++k)
    {
        const int roomSeat = pm->m_nOwnSeat + 2 * static_cast<int>(k);
        roomColours.push_back(roomSeat >= 0 && roomSeat < 4 ? pm->m_nSeatColour[roomSeat] : -1);
    }
    // The colour each seat's match copy gave its own player, and the name it shows for the guest's colour.
    std::vector<int> playedColours(seats.size(), -2);
    std::vector<std::u16string> guestNames(seats.size());

    // The match; each seat's board is kept as it changes, turned back to the server's orientation.
    std::map<int, std::string> boards;
    bool tapped = false;
    // The idle player's turns: the game's clock at his turn's start, and how long each lasted until it
    // timed out and a placement was chosen for him.
    int64_t idleTurnStart = -1;
    std::vector<int64_t> idleTurns;
    int pieceTimer = -1;
    bool halfway = false;
    bool stallMarked = false;
    const bool scored = Until(
        [&]
        {
            pace();
            if (stalls && !stallMarked && boards.size() >= 8)
            {
                Mark("stall");
                stallMarked = true;
            }
            if (quits && boards.size() >= 8)
            {
                halfway = true;
                return true;
            }
            // A start that failed waits for a touch on its notice; nothing more will come.
            if (CAppStateGame::m_bStartGameFailed) return true;
            bool ended = true, atScore = true;
            for (size_t k = 0; k < seats.size(); ++k)
            {
                CTessimClient* s = seats[k];
                CTessimGameClient* copy = s->GetGame();
                if (!copy || !s->IsGameInited())
                {
                    ended = atScore = false;
                    continue;
                }
                if (playedColours[k] == -2 && copy->GetOwnPlayer())
                {
                    playedColours[k] = copy->GetOwnPlayer()->m_eColor;
                    for (int i = 0; i < copy->m_nPlayerNum; ++i)
                        if (copy->m_players[i] && copy->m_players[i]->m_eColor == pm->m_nSeatColour[1] &&
                            copy->m_players[i]->GetName())
                            guestNames[k] = reinterpret_cast<const char16_t*>(copy->m_players[i]->GetName());
                }
                // A loaded machine can take the server's greeting and the match start in one frame, before
                // the computer was given the seat above: it takes the device's player over then.
                if (!idlePlayer && copy->GetOwnPlayer() && copy->GetOwnPlayer()->m_bCpu == 0)
                    copy->GetOwnPlayer()->m_bCpu = 1;
                if (idlePlayer)
                {
                    pieceTimer = copy->m_nPieceTimer;
                    CTessimPlayerBase* cur = copy->GetCurPlayer();
                    const bool mine = cur && cur->IsHumanOperate() && copy->GetCurStateId() < 3;
                    if (!mine)
                        idleTurnStart = -1;
                    else if (idleTurnStart < 0)
                        idleTurnStart = clock.monotonicMs();
                    else if (idleTurnStart > 0 && cur->m_ePlayerState == PLAYER_AUTO_CHOOSE)
                    {
                        idleTurns.push_back(clock.monotonicMs() - idleTurnStart);
                        idleTurnStart = 0; // counted; the next turn starts when another player's ends
                    }
                    // Six timed-out turns tell enough; the computer plays the rest, so that the match ends
                    // in good time on a busy machine too.
                    if (idleTurns.size() >= 6 && copy->GetOwnPlayer() && copy->GetOwnPlayer()->m_bCpu == 0)
                        copy->GetOwnPlayer()->m_bCpu = 1;
                }
                boards[seat_test::UsedCells(*copy->m_pBoard)] = BoardLine(*copy->m_pBoard, copy->m_nRotation);
                ended = ended && copy->GetCurStateId() >= 3;
                atScore = atScore && copy->GetCurStateId() == 4;
            }
            if (ended && !atScore && !tapped)
            {
                Frames(5);
                TapAt(160, 240);
                tapped = true;
            }
            return atScore;
        },
        kRealTimeoutS - 60) && !CAppStateGame::m_bStartGameFailed;
    if (quits)
    {
        ASSERT_TRUE(halfway) << boards.size() << " boards seen";
        // Both half-way, then each leaves: the pause button, the in-game menu's quit and yes. A player whose
        // match already ended because the other left first taps his notice away instead.
        Mark("halfway");
        ASSERT_TRUE(WaitFor("halfway"));
        // A tap that comes while the menu still fades in is not taken: the step is tried again.
        ASSERT_TRUE(Until(
            [&]
            {
                if (app->m_nAppState == CTessimApp::APPSTATE_MENU) return true;
                if (Menu() == MenuInGameMenu)
                {
                    CMenu* m = menus->GetCurMenu();
                    if (m && m->m_nTouchList == 1)
                        Tap(CMenu::AREA_ITEM, 0);
                    else
                        TapAt(160, 110 + 60 + 30);
                    Frames(8);
                }
                else
                {
                    // The pause button; on a match that ended because the other left first, a tap on its
                    // notice.
                    CTessimClient* seat = app->GetHumanClient(0);
                    CTessimGameClient* copy = seat ? seat->GetGame() : nullptr;
                    if (copy && copy->GetCurStateId() >= 3)
                        TapAt(160, 240);
                    else
                        TapAt(18, 465);
                    Frames(10);
                }
                return app->m_nAppState == CTessimApp::APPSTATE_MENU;
            },
            30))
            << "menu " << Menu() << ", app state " << app->m_nAppState;
        EXPECT_EQ(app->GetHumanClient(0), nullptr) << "the seats went with the match";
        // A little longer, so the server hears the goodbyes.
        Frames(20);
        std::ofstream(out, std::ios::app) << "left\n";
        return;
    }
    EXPECT_TRUE(scored) << "the seats reached the score screen; " << [&]
    {
        std::string d = "net game loaded " + std::to_string(app->m_bNetGameLoaded) + " started " +
                        std::to_string(CAppStateGame::m_bGameStarted) + " start failed " +
                        std::to_string(CAppStateGame::m_bStartGameFailed);
        for (CTessimClient* s : seats)
        {
            CTessimGameClient* copy = s->GetGame();
            CTessimPlayerBase* cur = copy ? copy->GetCurPlayer() : nullptr;
            d += "; seat " + std::to_string(s->GetSelfId()) + " state " + std::to_string(s->GetState()) +
                 " inited " + std::to_string(s->IsGameInited()) + " game " +
                 std::to_string(copy ? copy->GetCurStateId() : -1) + " turn " +
                 std::to_string(cur ? static_cast<int>(cur->m_eColor) : -1) + " player state " +
                 std::to_string(cur ? static_cast<int>(cur->m_ePlayerState) : -1);
        }
        return d;
    }();
    // The room the menus made showed each player's colours; the match gave him those. The idle guest plays
    // his seat himself (the computer plays the others, under its own name): both games show him by his login
    // name, not by his profile's.
    for (size_t k = 0; k < seats.size(); ++k)
    {
        SCOPED_TRACE("seat " + std::to_string(k));
        if (invitation)
        {
            EXPECT_EQ(playedColours[k], roomColours[k]);
        }
        if (idle)
        {
            EXPECT_EQ(guestNames[k], u"bob");
        }
    }
    if (idlePlayer)
    {
        EXPECT_EQ(pieceTimer, kIdleTimer);
        // Each of the idle player's turns ran at least the room's turn time on the game's clock. A turn is
        // seen from when it passes to him, a little before its clock starts (the turn's opening takes frames,
        // which a busy machine makes longer), so only the shortest is held to the time itself.
        EXPECT_GE(idleTurns.size(), 5u);
        for (int64_t t : idleTurns)
            EXPECT_GE(t, kIdleTimer * 10000);
        if (!idleTurns.empty()) {
            EXPECT_LE(*std::min_element(idleTurns.begin(), idleTurns.end()), kIdleTimer * 10000 + 1000);
        }
    }
    // A little longer, so the server hears the last answers.
    Frames(20);
    {
        std::ofstream f(out);
        for (const auto& b : boards)
            f << "B " << b.first << " " << b.second << "\n";
        f << (scored ? "scored\n" : "not scored\n");
    }
    if (!road || !scored) return;
    ASSERT_NO_FATAL_FAILURE(IntoTheCommunity(creator));
    ASSERT_NO_FATAL_FAILURE(MeetTheOther(creator));
    std::ofstream(out, std::ios::app) << "community\n";
    ASSERT_NO_FATAL_FAILURE(PlayAgainOnline(creator));
}

// scripts/online-services.sh for the test's life: its printed settings, the common ones and each game's.
class OnlineServicesScript
{
public:
    explicit OnlineServicesScript(const std::string& folder)
    {
        int out[2];
        if (pipe(out) != 0) return;
        Pid = fork();
        if (Pid == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            const std::string script = std::string(TESSIM_SOURCE_DIR) + "/scripts/online-services.sh";
            execl(script.c_str(), script.c_str(), "--bundle", TESSIM_BUNDLE_DIR, "--match-server",
                  TESSIM_MATCH_SERVER, "--folder", folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[1024];
        while (in && std::fgets(line, sizeof line, in))
        {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            Output += l + "\n";
            if (l == "ready")
            {
                Ready = true;
                break;
            }
            if (l.compare(0, 7, "export ") == 0)
                Common.push_back(Pair(l.substr(7)));
            else if (!l.empty() && l[0] != '#')
            {
                // "NAME=VALUE ... program": one game's own settings.
                std::istringstream words(l);
                std::vector<std::pair<std::string, std::string>> own;
                for (std::string w; words >> w;)
                    if (w.find('=') != std::string::npos) own.push_back(Pair(w));
                Games.push_back(own);
            }
        }
        // The rest of its output is not read; the pipe stays open so that it never writes into a closed one.
        Pipe = in;
    }
    ~OnlineServicesScript()
    {
        if (Pid > 0)
        {
            kill(Pid, SIGTERM);
            int status = 0;
            waitpid(Pid, &status, 0);
        }
        if (Pipe) std::fclose(Pipe);
    }
    static std::pair<std::string, std::string> Pair(const std::string& assignment)
    {
        const size_t eq = assignment.find('=');
        return {assignment.substr(0, eq), eq == std::string::npos ? "" : assignment.substr(eq + 1)};
    }

    pid_t Pid = -1;
    FILE* Pipe = nullptr;
    bool Ready = false;
    std::string Output;
    std::vector<std::pair<std::string, std::string>> Common;
    std::vector<std::vector<std::pair<std::string, std::string>>> Games;
};

// "invitation": both games start from an invitation and go through the menus by themselves (GameMode 0, the
// match server's computers in the two other seats); "lobby": the online managers make and join a GameMode 1
// room, then the waiting rooms and the connect screen; "idle": as "invitation", with a turn time chosen in the
// room menu and a guest who never places; "again": two games leave their "invitation" match half-way from the
// pause menu and end, then two new ones play an "invitation" match to the end through the same match server;
// "stall": as "invitation", but the match server process is stopped for eight real seconds in the middle of
// the match (as a loaded machine may starve it), after which the match goes on to its end.
class GLOnlineMatchTwoProcesses : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GLOnlineMatchTwoProcesses, TwoGamesLogInMeetInALobbyRoomAndPlayThroughTheMatchServer)
{
    const std::string flow = GetParam();
    const bool road = flow == "road";
    const int mode = flow == "lobby" ? GAMEMODE_TWO_PLAYERS : GAMEMODE_FOUR_COLORS;
    if (road && (access("/usr/bin/prosody", X_OK) != 0 || access("/usr/bin/openssl", X_OK) != 0))
        GTEST_SKIP() << "prosody or openssl is not installed";
    tessim_test::TempDir dir;
    std::unique_ptr<OnlineServicesScript> services;
    std::unique_ptr<tessim_test::TolvexWebService> webService;
    std::unique_ptr<tessim_test::TolvexLobbyServer> lobbyServer;
    std::unique_ptr<tessim_test::TolvexMatchServer> server;
    if (road)
    {
        services.reset(new OnlineServicesScript(dir.file("services")));
        ASSERT_TRUE(services->Ready) << services->Output;
        ASSERT_EQ(services->Games.size(), 2u) << services->Output;
    }
    else
    {
        webService.reset(new tessim_test::TolvexWebService);
        lobbyServer.reset(new tessim_test::TolvexLobbyServer);
        server.reset(new tessim_test::TolvexMatchServer);
        ASSERT_GT(webService->port(), 0);
        ASSERT_GT(lobbyServer->port(), 0);
        ASSERT_GT(server->port(), 0);
        webService->command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobbyServer->port()) + "|");
        lobbyServer->command("match-server 127.0.0.1:" + std::to_string(server->port()));
    }

    const char* roles[2] = {"creator", "guest"};
    // Two game processes playing the flow, their files named with the prefix, until both have ended.
    auto PlayGames = [&](const std::string& gameFlow, const std::string& prefix,
                         const std::function<void()>& meanwhile = nullptr)
    {
        pid_t children[2] = {-1, -1};
        for (int k = 0; k < 2; ++k)
        {
            const int port = net_test::FreeUdpPort();
            const int discovery = net_test::FreeUdpPort();
            children[k] = fork();
            if (children[k] < 0) break;
            if (children[k] == 0)
            {
                setenv("TESSIM_E2E_OUT", dir.file(prefix + roles[k] + ".txt").c_str(), 1);
                setenv("TESSIM_E2E_ROLE", roles[k], 1);
                setenv("TESSIM_E2E_PEER", dir.file(prefix + roles[1 - k] + ".txt").c_str(), 1);
                setenv("TESSIM_E2E_FLOW", gameFlow.c_str(), 1);
                if (road)
                {
                    // Everything the script printed, but the Documents folder (the fixture has its own).
                    for (const auto& kv : services->Common)
                        setenv(kv.first.c_str(), kv.second.c_str(), 1);
                    for (const auto& kv : services->Games[static_cast<size_t>(k)])
                        if (kv.first != "TESSIM_DOCUMENTS") setenv(kv.first.c_str(), kv.second.c_str(), 1);
                }
                else
                {
                    setenv("TESSIM_ONLINE_HOST", ("127.0.0.1:" + std::to_string(webService->port())).c_str(), 1);
                    setenv("TESSIM_NET_PORT", std::to_string(port).c_str(), 1);
                    setenv("TESSIM_NET_DISCOVERY_PORT", std::to_string(discovery).c_str(), 1);
                    setenv("TESSIM_NET_BROADCAST", "127.255.255.255", 1);
                    setenv("TESSIM_NET_LOCAL_IP", "127.0.0.1", 1);
                }
                setenv("EGL_PLATFORM", "surfaceless", 1);
                setenv("ALSOFT_DRIVERS", "null", 1);
                // A normal start: the console is read below, after the match.
                unsetenv("TESSIM_ONLINE_TRACE");
                const std::string consoleFile = dir.file(prefix + roles[k] + "-console.txt");
                const int console = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (console >= 0) dup2(console, 1);
                execl("/proc/self/exe", "tessim_game_tests", "--gtest_filter=GLOnlineMatchDevice.Device",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        // Each process ends by its own waits' limits; one that is still there well after them is stopped.
        // Both are reaped before anything is judged, whichever ends first and however.
        const int limitS = road ? 1200 : 600;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitS);
        int status[2] = {0, 0};
        bool ended[2] = {children[0] < 0, children[1] < 0}, stopped[2] = {false, false};
        while (!ended[0] || !ended[1])
        {
            for (int k = 0; k < 2; ++k)
                if (!ended[k])
                {
                    const pid_t r = waitpid(children[k], &status[k], WNOHANG);
                    if (r < 0) status[k] = -1; // not an exit
                    ended[k] = r != 0;
                }
            if (std::chrono::steady_clock::now() > end)
                for (int k = 0; k < 2; ++k)
                    if (!ended[k])
                    {
                        kill(children[k], SIGKILL);
                        waitpid(children[k], &status[k], 0);
                        ended[k] = stopped[k] = true;
                    }
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(roles[k]);
            ASSERT_GT(children[k], 0) << "not started";
            ASSERT_FALSE(stopped[k]) << "still running after " << limitS << " s";
            ASSERT_TRUE(WIFEXITED(status[k]));
            EXPECT_EQ(WEXITSTATUS(status[k]), 0) << "a game process's checks failed (its output is above)";
        }
    };
    // "again": a first pair of games leaves its match half-way, then a second pair plays a match through the
    // same match server.
    const bool again = flow == "again";
    if (again)
    {
        ASSERT_NO_FATAL_FAILURE(PlayGames("quit", "first-"));
        for (const char* role : roles)
        {
            const std::vector<unsigned char> console =
                tessim_test::readAll(dir.file(std::string("first-") + role + "-console.txt"));
            std::fwrite(console.data(), 1, console.size(), stdout);
            const std::vector<unsigned char> text =
                tessim_test::readAll(dir.file(std::string("first-") + role + ".txt"));
            EXPECT_NE(std::string(text.begin(), text.end()).find("left\n"), std::string::npos) << role;
        }
        std::printf("match server after the first match: %s\n", server->stateLine("room 1 ").c_str());
        // The lobby sends a launched room only to a match server that plays none (a launch finds it busy and is
        // refused), and this one is busy until the room the first pair left without a word falls silent: the
        // second pair's host launches once it is over, as a player would after the refusal.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::string first;
        while ((first = server->stateLine("room 1 ")).find(" over: ") == std::string::npos &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_NE(first.find(" over: "), std::string::npos) << "the left room never ended: " << first;
        std::printf("match server before the second match: %s\n", first.c_str());
    }
    // "stall": once the creator has seen eight boards, the match server is stopped for eight real seconds.
    struct Stall
    {
        pid_t pid = -1;
        std::chrono::steady_clock::time_point from;
        bool over = false;
        ~Stall()
        {
            if (pid > 0 && !over) kill(pid, SIGCONT);
        }
    } stall;
    const auto stallServer = [&]
    {
        if (stall.over) return;
        if (stall.pid < 0)
        {
            const std::vector<unsigned char> text = tessim_test::readAll(dir.file("creator.txt"));
            if (std::string(text.begin(), text.end()).find("step stall\n") == std::string::npos) return;
            stall.pid = server->pid();
            stall.from = std::chrono::steady_clock::now();
            kill(stall.pid, SIGSTOP);
        }
        else if (std::chrono::steady_clock::now() - stall.from > std::chrono::seconds(8))
        {
            kill(stall.pid, SIGCONT);
            stall.over = true;
        }
    };
    ASSERT_NO_FATAL_FAILURE(PlayGames(again ? "invitation" : flow, "",
                                      flow == "stall" ? std::function<void()>(stallServer) : nullptr));
    if (flow == "stall")
    {
        EXPECT_TRUE(stall.over) << "the match server was never stopped";
    }
    // What each game printed: real warnings and the test's own lines, no trace of the game's sockets (an
    // online match used to print thousands of lines of them) and no debug line of the community's (a picture
    // not in its cache yet is no failure).
    for (const char* role : roles)
    {
        const std::vector<unsigned char> console =
            tessim_test::readAll(dir.file(std::string(role) + "-console.txt"));
        const std::string text(console.begin(), console.end());
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::istringstream lines(text);
        int traces = 0;
        for (std::string line; std::getline(lines, line);)
            for (const char* trace :
                 {"CMyIPhoneSocket::", "CWin32Socket::", "XSocket::", "CMyPlayerSocket::", "CloseSocket() [",
                  "GetHostByName() ", "LoadFile(), "})
                if (line.find(trace) != std::string::npos)
                {
                    ++traces;
                    break;
                }
        EXPECT_EQ(traces, 0) << role << ": trace and debug lines on a normal start";
    }
    if (road)
    {
        for (const char* role : roles)
        {
            const std::vector<unsigned char> text = tessim_test::readAll(dir.file(std::string(role) + ".txt"));
            const std::string got(text.begin(), text.end());
            // Its marks and notes (not the boards).
            std::printf("%s's output file:\n", role);
            std::istringstream lines(got);
            for (std::string line; std::getline(lines, line);)
                if (line.compare(0, 2, "B ") != 0) std::printf("  %s\n", line.c_str());
            EXPECT_NE(got.find("scored\n"), std::string::npos) << role;
            EXPECT_NE(got.find("community\n"), std::string::npos) << role;
            // The second match, dana's and eric's: the room shows both by name, eric's own row its ready
            // tick, the room list dana's room alone, and the match reaches the score screen.
            EXPECT_NE(got.find("room dana eric\n"), std::string::npos) << role;
            EXPECT_NE(got.find("scored again\n"), std::string::npos) << role;
            const size_t players = got.find("match players ");
            ASSERT_NE(players, std::string::npos) << role;
            const std::string shown = got.substr(players, got.find('\n', players) - players) + " ";
            EXPECT_NE(shown.find(" dana "), std::string::npos) << role << ": " << shown;
            EXPECT_NE(shown.find(" eric "), std::string::npos) << role << ": " << shown;
        }
        const std::vector<unsigned char> guest = tessim_test::readAll(dir.file("guest.txt"));
        const std::string got(guest.begin(), guest.end());
        EXPECT_NE(got.find("own row eric ready\n"), std::string::npos);
        EXPECT_NE(got.find("rooms dana/1\n"), std::string::npos);
        return;
    }
    tessim_test::TolvexMatchServer& matchServer = *server;
    for (const std::string& l : matchServer.state())
        std::printf("match server: %s\n", l.c_str());
    // The second room of "again" is the one that played to the end.
    const std::string room = again ? "room 2 " : "room 1 ";
    ASSERT_NE(matchServer.stateLine(room + "mode " + std::to_string(mode) + " "), "");
    EXPECT_NE(matchServer.stateLine(room).find("started 1 ended 1"), std::string::npos);

    // Each process's boards against the match server's with as many squares; both end on its last one.
    std::map<int, std::string> serverBoards;
    for (const std::string& l : matchServer.command("boards"))
    {
        std::istringstream in(l);
        std::string b, board;
        int count = 0;
        in >> b >> count >> board;
        serverBoards[count] = board;
    }
    ASSERT_GT(serverBoards.size(), 40u);
    for (const char* role : roles)
    {
        std::ifstream in(dir.file(std::string(role) + ".txt"));
        std::string kind, last;
        int compared = 0;
        bool scored = false;
        while (in >> kind)
        {
            if (kind == "scored")
            {
                scored = true;
                continue;
            }
            if (kind != "B")
            {
                std::getline(in, kind);
                continue;
            }
            int count = 0;
            std::string line;
            in >> count >> line;
            ASSERT_TRUE(serverBoards.count(count)) << role << " showed a board the server never had";
            EXPECT_EQ(line, serverBoards[count]) << role << ", " << count << " squares";
            last = line;
            ++compared;
        }
        EXPECT_TRUE(scored) << role;
        EXPECT_GT(compared, 40) << role;
        EXPECT_EQ(last, serverBoards.rbegin()->second) << role << " ends on the server's last board";
    }
    const std::string text = matchServer.moves();
    ASSERT_TRUE(tessim_test::writeAll(dir.file("moves.txt"), text.data(), text.size()));
    const std::string run = tessim_test::pythonCommand() + " " + std::string(TESSIM_SOURCE_DIR) +
                            "/bench/game/check_moves.py " + dir.file("moves.txt") + " > " +
                            dir.file("check.txt");
    EXPECT_EQ(std::system(run.c_str()), 0) << text;
    const std::vector<unsigned char> check = tessim_test::readAll(dir.file("check.txt"));
    EXPECT_EQ(std::string(check.begin(), check.end()), "ok: 1 matches\n");
}

INSTANTIATE_TEST_SUITE_P(GLFlows, GLOnlineMatchTwoProcesses,
                         ::testing::Values("invitation", "lobby", "idle", "again", "stall"));
INSTANTIATE_TEST_SUITE_P(GLRoad, GLOnlineMatchTwoProcesses, ::testing::Values("road"));
