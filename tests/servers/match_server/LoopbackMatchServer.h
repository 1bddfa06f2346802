#pragma once
// Our stand-in for the online service's match server, built from the game's own multiplayer code: the same
// UDP framing and reliable peer (a network engine), and the game's match host running the match. What the
// online service adds on top is done here:
// - A device announces itself with a client record (packet type 1: players of the room, GameMode, piece
//   timer, the room's seat colours and the device's own seat in the room, whether it created the room). The
//   first announcement fixes the room; each new device's announcement starts the reliable handshake towards
//   it.
// - Once its peer is connected, the device gets one game message whose payload byte 0 is the GameMode and
//   whose byte 42 is 255, the connection id of a device's first link.
// - The device answers with the ready record (int 1 -1, int 2 973). Its links are then seated under the
//   connection ids the device gave them: in GameMode 1, 0 and 2 on the room's creator and 1 and 3 on the
//   other device; in the other modes the device's one link keeps -1 or becomes 0, which the server learns
//   from the device's first message (until then it speaks under both). From there the match host's own
//   protocol runs (seat ids, room records, the start handshake, the match), with computer seats in the seats
//   no device takes in GameMode 0 and 3.
// - The match's colours are the room's: each seat plays the colour its room seat showed in the waiting room.
//   In GameMode 0 and 3 a device is seated where the match host finds room, so its seat takes the colour of
//   the room seat it announced; the computers play the colours left. A colour table the room's GameMode
//   cannot have leaves the match host's own draw.
// One room at a time. A room is over, and forgotten, when its match has ended, when its players have left (a
// device's quit, or its announcement for a room of its own), when its devices have fallen silent for the online
// link's time-out, or when it did not start in time; the next creator's announcement then opens a new one. A
// second room's devices are turned away while one is open (their connect screens give up at their own time
// limit). What the tests ask of a room (state, moves, boards) stays on hand after it is over, until the next
// opens. Main thread only.
#include "Network/Connection.h"
#include "Network/MessageData.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkEngine.h"
#include "Network/SeatHost.h"
#include "Network/TessimServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTessimClient;

class CLoopbackMatchServer : public CPacketObserver, public IMatchHostServices
{
public:
    // The ready record's mark (int 2) beside int 1 = -1.
    static constexpr int kReadyMark = 973;
    // Devices in one room at most (one per seat).
    static constexpr int kMaxDevices = 4;
    // A room that has not started this long after its first announcement is given up.
    static constexpr unsigned kRoomLimitMs = 120000;
    // A device not seated this long after its first announcement is forgotten (an address that never
    // answers, a forged one, a device that went away during its handshake), whether or not a room is open; a
    // room left without devices before its start goes with them.
    static constexpr unsigned kHandshakeLimitMs = 20000;
    // A seated device not heard this long has gone: the online link's time-out. The server asks each seated
    // device for an answer every kProbeEveryMs, so a device that lives is heard.
    static constexpr unsigned kSilenceLimitMs = CConnection::kDeathOnlineMs;
    static constexpr unsigned kProbeEveryMs = CConnection::kPalmusIntervalMs;
    // The sequence number of the server's own probes, which no keep-alive of a link uses.
    static constexpr int kProbeSeq = 127;

    // The engine is the caller's, initialised for UDP; null runs the server without sending anything
    // (fuzzing).
    explicit CLoopbackMatchServer(CNetworkEngine* engine);
    ~CLoopbackMatchServer() override;
    CLoopbackMatchServer(const CLoopbackMatchServer&) = delete;
    CLoopbackMatchServer& operator=(const CLoopbackMatchServer&) = delete;

    // A client record (packet type 1) from the engine, read position after the packet type.
    void OnReceivePacket(ContentDataPacket* packet) override;
    // One frame: greetings, seating, the start, the match host and the computer seats, the room's end.
    void Update();
    // Forgets the room (the match host says goodbye to whoever is still linked).
    void ResetRoom();

    // IMatchHostServices: the room's settings; the server is the host of every room it runs.
    int GetGameMode() override { return m_nMode < 0 ? 0 : m_nMode; }
    int GetPieceTimer() override { return m_nPieceTimer; }
    int GetGameLevel() override;
    bool IsHost() override { return true; }
    bool IsRoomOpen() override { return false; }
    CNetworkEngine* GetNetworkEngine() override { return m_pEngine; }
    void PlayJoinSound() override {}
    ITessimSeatEndpoint* NewCpuClient(int seat) override;

    // What the tests ask: a few lines on the room, the placements in the rules checker's form, the board.
    std::vector<std::string> Describe() const;
    std::string MovesText() const;
    std::string BoardLine() const;
    // Every board the match host had, "B <squares in use> <board>", fewest squares first.
    std::vector<std::string> BoardHistory() const;

    int GetMode() const { return m_nMode; }
    bool IsStarted() const { return m_bStarted; }
    bool IsEnded() const;
    // A room is open or forming (a device has announced itself): no other room can play here now.
    bool IsBusy() const { return m_pHost || !m_Devices.empty(); }
    CTessimServer* GetHost() const { return m_pHost.get(); }
    size_t GetDeviceCount() const { return m_Devices.size(); }
    int GetRoomCount() const { return m_nRooms; }

protected:
    // Whether the reliable peer of a device is connected (the engine's view).
    virtual bool IsPeerUp(const MyIPAddress& address) const
    {
        return m_pEngine && m_pEngine->IsConnection(address);
    }

private:
    struct SDevice
    {
        MyIPAddress address;
        bool creator = false;
        bool greeted = false;
        bool ready = false;
        bool seated = false;
        bool refused = false;
        // When it first announced itself.
        unsigned since = 0;
        // Its links' connection ids, -1 where none.
        int ids[2] = {-1, -1};
        // Its seat in the room as it announced it (-1: not told).
        int roomSeat = -1;
        // When anything of it was last heard, and when the server last asked it for an answer.
        unsigned heard = 0;
        unsigned probed = 0;
        // It quit the room, or announced itself for another.
        bool left = false;
    };
    // A link to a device that keeps the placements the host tells it of.
    class CRecordingLink;
    // Hears every game packet, for the devices' last word and their quits.
    class CDeviceWatch : public CPacketObserver
    {
    public:
        explicit CDeviceWatch(CLoopbackMatchServer& server) : CPacketObserver(PACKET_GAME_DATA), m_Server(server) {}
        void OnReceivePacket(ContentDataPacket* packet) override;

    private:
        CLoopbackMatchServer& m_Server;
    };
    // What the tests ask of the last room that was over.
    struct SRoomRecord
    {
        std::vector<std::string> state;
        std::string moves;
        std::string board;
        std::vector<std::string> boards;
    };

    SDevice* FindDevice(const MyIPAddress& address);
    void OpenRoom(const DMessageType::TSendClientIp& record);
    // Whether the announced colour table is one the room's GameMode can have.
    bool IsRoomColourTable() const;
    // The colour of room seat `roomSeat` to the match seat `seat`, by a swap with the seat that holds it.
    void GiveRoomColour(int seat, int roomSeat);
    void Announced(const MyIPAddress& from, const DMessageType::TSendClientIp& record);
    void ReadyReceived(const MyIPAddress& from, const DMessageType::TSendClientIp& record);
    void Greet(SDevice& device);
    void Seat(SDevice& device);
    bool SeatLink(const SDevice& device, int connectionId);
    int DeviceLimit() const;
    int ExpectedDevices() const;
    void FillComputers();
    void ForgetStalledDevices();
    void StartMatch();
    // A game message from a device's address (its id).
    void Heard(const MyIPAddress& from, int id);
    // Asks every seated device for an answer now and then (a ping under its link's id).
    void ProbeDevices();
    // Why the room is over, null while it is not.
    const char* RoomOver() const;
    void EndRoom(const char* why);

    CNetworkEngine* m_pEngine;
    int m_nObserverId;
    CDeviceWatch m_Watch;
    int m_nWatchId;
    CIdleSeatHost m_SeatHost;
    // The room.
    int m_nMode;
    int m_nPieceTimer;
    int m_nPlayers;
    int m_nColours[5];
    // The match seats play the room's colours; the seats whose colour a device has taken.
    bool m_bRoomColours;
    bool m_bColourGiven[CTessimServer::kSeatNum];
    unsigned m_nOpened;
    std::vector<SDevice> m_Devices;
    std::unique_ptr<CTessimServer> m_pHost;
    std::vector<std::unique_ptr<CTessimClient>> m_Computers;
    std::vector<std::unique_ptr<CConnection>> m_Refused;
    bool m_bComputersAdded;
    bool m_bStarted;
    int m_nRooms;
    std::map<int, std::string> m_Boards;
    SRoomRecord m_Last;
};
