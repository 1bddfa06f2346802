#pragma once
// The game messages between a multiplayer match host and its seats: one fixed 43-byte record each, the same
// in-process, over the reliable-UDP transports and to the online match server.
#include <cstddef>

// Message ids (byte 0).
enum
{
    MSG_SELF_ID_S1 = 1,
    MSG_PLAY_ROOM_INFO_S1 = 2,
    MSG_PLAY_ROOM_INFO_C1 = 3,
    MSG_ROOM_INFO_DONE_C1 = 4,
    MSG_PALMUS_SEND = 5,
    MSG_PALMUS_BACK = 6,
    MSG_SERVER_LEAVE = 7,
    MSG_CLIENT_LEAVE = 8,
    MSG_SET_READY_C1 = 9,
    MSG_START_GAME_S1 = 10,
    MSG_START_GAME_C1 = 11,
    MSG_GAME_BEGIN_S1 = 12,
    MSG_GAME_INITED_C1 = 13,
    MSG_GAME_RUNNING_C1 = 14,
    MSG_CLIENT_COLOR_SEAT = 15,
    MSG_PUT_PIECE_C1 = 16,
    MSG_PUT_PIECE_S1 = 17,
    MSG_PUT_END_C1 = 18,
    MSG_PUT_PIECE_OTHER_S1 = 19,
    MSG_PLAYER_DISPLAY_FINISH_C1 = 20,
    MSG_SET_PLAYER_STATE_S1 = 21,
    MSG_SET_PLAYER_STATE_C1 = 22,
    MSG_PLAYER_TURN_S1 = 23,
    MSG_PLAYER_TURN_C1 = 24,
    MSG_PLAYER_OVER_S1 = 25,
    MSG_PLAYER_OVER_C1 = 26,
    MSG_PLAYER_PAUSE_S1 = 27,
    MSG_PLAYER_PAUSE_C1 = 28,
    MSG_PLAYER_RESUME_S1 = 29,
    MSG_PLAYER_RESUME_C1 = 30,
    MSG_PLAYER_LOST_S1 = 31,
    MSG_PLAYER_LOST_C1 = 32,
    MSG_GAME_OVER_S1 = 33,
    MSG_GAME_OVER_C1 = 34,
    MSG_PALMUS_STOP_C1 = 35,
    MSG_PALMUS_STOP_S1 = 36,
    MSG_NOP_C1 = 37,
    MSG_UNUSED_38 = 38,
    MSG_CLIENT_QUIT_C1 = 39,
    MSG_SERVER_SHUTDOWN_S1 = 40,
    MSG_PLAYER_NO_RESPONSE_S1 = 41,
    MSG_CLIENT_JOINED = 42,
    MSG_CONNECTION_LOST_S1 = 43,
    MSG_ID_FIRST = MSG_SELF_ID_S1,
    MSG_ID_LAST = MSG_CONNECTION_LOST_S1,
};

// The 43-byte game message. Every field is a byte, so the record has no padding and its bytes are the wire
// bytes.
struct SMessageData
{
    static constexpr int kSize = 43;
    static constexpr int kPayloadSize = 40;
    static constexpr unsigned char kNoSeat = 255;

    signed char id;
    signed char seat;
    unsigned char payload[kPayloadSize];
    unsigned char connectionId;

    SMessageData() { Reset(); }
    // id and seat 255, payload and connection id 0: the start of every message.
    void Reset();
    // A reset message with the given id and seat.
    static SMessageData Make(int id, int seat);

    void ToBytes(unsigned char* out) const;
    void FromBytes(const unsigned char* in);
};
static_assert(sizeof(SMessageData) == SMessageData::kSize, "the game message is 43 bytes");

// The placement record, payload bytes 0-15 of messages 16, 17 and 19.
struct SMsgPutPiece
{
    static constexpr int kSize = 16;
    unsigned char color = 0;
    unsigned char x = 0;
    unsigned char y = 0;
    unsigned char type = 0;
    unsigned char variant = 0;
    unsigned char squares = 0;

    // Bytes 6-15 are written as 0.
    void Write(unsigned char* out16) const;
    void Read(const unsigned char* in16);
};

struct CRoomPlayerInfo;
// The room record, payload bytes 0-36 of messages 2 and 3: colour, ready, icon, present, type, and the name
// as 16 UTF-16 little-endian units. Wider values are cut to their low 8 bits.
constexpr int kRoomRecordSize = 37;
void WriteRoomRecord(const CRoomPlayerInfo& info, unsigned char* out37);
// Reads colour, ready, icon, present, type and name; the joined flag is not carried and stays as it was.
void ReadRoomRecord(const unsigned char* in37, CRoomPlayerInfo& info);

// False for an id outside the protocol (0, 38, and 44 up, negative ones included), which no receiver
// handles in any state: such a message would wait at the head of its link for ever.
bool IsHandledMessageId(int id);
// Logs a received message of such an id, which the receiver then takes and drops (four in every 256, so that
// a flood does not fill the console).
void LogUnhandledMessage(const char* receiver, const SMessageData& msg, int fromSeat);

// The console name of a message id ("MSG_SELF_ID_S1"), or null for ids that print none.
const char* GetMessageConsoleName(int id);
// The message trace of a seat endpoint: the direction line, the name line when the id has a console name,
// and "SELF_ID %d \n" with byte 1. Returns the length written (cut to size).
int FormatMessageLog(const SMessageData& msg, bool sent, char* out, size_t size);
