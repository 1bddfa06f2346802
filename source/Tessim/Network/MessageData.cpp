/*
 * Converts the 43-byte game message and the records inside its payload to and from wire bytes, and
 * names and logs messages for the console. ToBytes and FromBytes place id, seat, the 40 payload
 * bytes and the connection id at offsets 0, 1, 2-41 and 42. SMsgPutPiece and the room record are
 * written into and read from that payload by their own functions. GetMessageConsoleName feeds
 * FormatMessageLog, and receivers pair IsHandledMessageId with LogUnhandledMessage to take and
 * drop ids that no state handles.
 */
#include "Network/MessageData.h"
#include "Network/NetworkHost.h"
#include "GameSetting.h"
#include <cstdio>
#include <cstring>

void SMessageData::Reset()
{
    // -1 in a signed char goes out as byte 255, the kNoSeat value.
    id = -1;
    seat = -1;
    std::memset(payload, 0, sizeof payload);
    connectionId = 0;
}

SMessageData SMessageData::Make(int msgId, int msgSeat)
{
    SMessageData m;
    // Only the low 8 bits survive the cast, so an id of 300 would be stored as 44.
    m.id = static_cast<signed char>(msgId);
    m.seat = static_cast<signed char>(msgSeat);
    return m;
}

void SMessageData::ToBytes(unsigned char* out) const
{
    out[0] = static_cast<unsigned char>(id);
    out[1] = static_cast<unsigned char>(seat);
    std::memcpy(out + 2, payload, kPayloadSize);
    // 42 is 2 + kPayloadSize, the last of the kSize bytes.
    out[42] = connectionId;
}

void SMessageData::FromBytes(const unsigned char* in)
{
    id = static_cast<signed char>(in[0]);
    seat = static_cast<signed char>(in[1]);
    std::memcpy(payload, in + 2, kPayloadSize);
    connectionId = in[42];
}

void SMsgPutPiece::Write(unsigned char* out) const
{
    out[0] = color;
    out[1] = x;
    out[2] = y;
    out[3] = type;
    out[4] = variant;
    out[5] = squares;
    // Zeroing the tail keeps bytes left in out from an earlier message out of the record.
    std::memset(out + 6, 0, kSize - 6);
}

void SMsgPutPiece::Read(const unsigned char* in)
{
    color = in[0];
    x = in[1];
    y = in[2];
    type = in[3];
    variant = in[4];
    squares = in[5];
}

void WriteRoomRecord(const CRoomPlayerInfo& info, unsigned char* out)
{
    // out needs 37 bytes: five single bytes, then 16 name units of 2 bytes each.
    out[0] = static_cast<unsigned char>(info.m_nColor);
    out[1] = info.m_bFlag1; // ready
    out[2] = static_cast<unsigned char>(info.m_nIcon);
    out[3] = info.m_bFlag0; // present
    out[4] = static_cast<unsigned char>(info.m_nPlayerType);
    for (int i = 0; i < 16; ++i)
    {
        // Low byte first: the unit 0x0041 is written as 41 then 00.
        out[5 + 2 * i] = static_cast<unsigned char>(info.m_szName[i] & 0xFF);
        out[6 + 2 * i] = static_cast<unsigned char>(info.m_szName[i] >> 8);
    }
}

void ReadRoomRecord(const unsigned char* in, CRoomPlayerInfo& info)
{
    // A colour byte of 255 is a seat leaving the choice to the host; it reads back as -1 like an empty cell.
    info.m_nColor = static_cast<signed char>(in[0]);
    info.m_bFlag1 = in[1];
    // The icon and type are read as unsigned, so 200 stays 200, unlike the colour byte.
    info.m_nIcon = in[2];
    info.m_bFlag0 = in[3];
    info.m_nPlayerType = in[4];
    for (int i = 0; i < 16; ++i)
        info.m_szName[i] = static_cast<ostrel::u16>(in[5 + 2 * i] | (in[6 + 2 * i] << 8));
    // The name travels without room for an end: keep the last unit as one, so every reader sees a
    // terminated text.
    info.m_szName[15] = 0;
}

const char* GetMessageConsoleName(int id)
{
    // Indexed by id. Entries without an initializer (ids 35 to 43) are null, like the listed
    // nulls, and print no name line.
    static const char* const kNames[MSG_ID_LAST + 1] = {
        nullptr,
        "MSG_SELF_ID_S1",
        "MSG_PLAY_ROOM_INFO_S1",
        "MSG_PLAY_ROOM_INFO_C1",
        nullptr,
        "MSG_PALMUS_SEND",
        "MSG_PALMUS_BACK",
        "MSG_SERVER_LEAVE",
        "MSG_CLIENT_LEAVE",
        "MSG_SET_READY_C1",
        "MSG_START_GAME_S1",
        "MSG_START_GAME_C1",
        nullptr,
        nullptr,
        nullptr,
        "MSG_CLIENT_COLOR_SEAT",
        "MSG_PUT_PIECE_C1",
        "MSG_PUT_PIECE_S1",
        "MSG_PUT_END_C1",
        "MSG_PUT_PIECE_OTHER_S1",
        "MSG_PLAYER_DISPLAY_FINISH_C1",
        "MSG_SET_PLAYER_STATE_S1",
        "MSG_SET_PLAYER_STATE_C1",
        "MSG_PLAYER_TURN_S1",
        "MSG_PLAYER_TURN_C1",
        nullptr,
        nullptr,
        "MSG_PLAYER_PAUSE_S1",
        "MSG_PLAYER_PAUSE_C1",
        "MSG_PLAYER_RESUME_S1",
        "MSG_PLAYER_RESUME_C1",
        "MSG_PLAYER_LOST_S1",
        "MSG_PLAYER_LOST_C1",
        "MSG_GAME_OVER_S1",
        "MSG_GAME_OVER_C1",
    };
    // The range check keeps negative and too-large ids from indexing past the table.
    return id >= 0 && id <= MSG_ID_LAST ? kNames[id] : nullptr;
}

bool IsHandledMessageId(int id)
{
    return id >= MSG_ID_FIRST && id <= MSG_ID_LAST && id != MSG_UNUSED_38;
}

void LogUnhandledMessage(const char* receiver, const SMessageData& msg, int fromSeat)
{
    static int dropped = 0;
    // The counter is read before it is incremented. The 1st to 4th calls log, then the 257th to
    // 260th, and so on. The count printed includes the current message.
    if (dropped++ % 256 < 4)
        NetWarning("%s: a message with id %d from seat %d, which nothing handles, is dropped (%d so far)",
                   receiver, static_cast<int>(msg.id), fromSeat, dropped);
}

int FormatMessageLog(const SMessageData& msg, bool sent, char* out, size_t size)
{
    // A null or empty buffer gets nothing, not even a terminator.
    if (!out || size == 0) return 0;
    const char* name = GetMessageConsoleName(msg.id);
    // For a sent id 1 from seat 2 this writes the send line, "MSG_SELF_ID_S1" with a newline, then
    // "SELF_ID 2 ". An id without a name skips the middle line.
    int n = std::snprintf(out, size, "%s\n%s%sSELF_ID %d \n",
                          sent ? "Send Game Messae " : "Receive Game Message ", name ? name : "",
                          name ? "\n" : "", static_cast<int>(msg.seat));
    if (n < 0) return 0;
    // snprintf returns the length it would have written. When that does not fit, the buffer holds
    // size - 1 characters and its terminator, and that shorter length is returned.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}
