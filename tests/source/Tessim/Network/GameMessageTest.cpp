// The 43-byte game messages, their payload records and their console trace.
#include "GameSetting.h"
#include "NetTestBytes.h"
#include "Network/MessageData.h"
#include <cstring>
#include <gtest/gtest.h>

using namespace net_test;

namespace
{
// Serializes a message into a fresh kSize-byte vector through ToBytes. Each test compares messages
// in this wire form, including the FromBytes round trip.
Bytes Wire(const SMessageData& m)
{
    Bytes b(SMessageData::kSize);
    m.ToBytes(b.data());
    return b;
}

// 43 bytes: the given start, zero to byte 41, then the connection id.
Bytes Expected(const char* start, unsigned char connection)
{
    Bytes b = Hex(start);
    // resize pads with zeros up to 43 bytes, so any byte that start does not name must be zero on
    // the wire.
    b.resize(SMessageData::kSize, 0);
    // The last byte holds the connection id. The wire layout these tests pin down is: byte 0 is
    // the id, byte 1 is the seat, the payload runs from byte 2, and byte 42 is the connection.
    b[42] = connection;
    return b;
}
} // namespace

// A default-constructed message writes id -1 and seat -1 as FF FF, then zeros, with connection
// byte 0.
TEST(GameMessage, ResetMessageIsIdAndSeat255AndZeroes)
{
    SMessageData m;
    EXPECT_EQ(Wire(m), Expected("FF FF", 0));
    EXPECT_EQ(m.id, -1);
}

// For each of ids 1 to 43, this builds the message with Make, copies the payload in from byte 2
// and sets a connection byte. It then checks the 43 wire bytes, the console name and a FromBytes
// round trip.
TEST(GameMessage, EveryIdWithItsNameAndPayloadLayout)
{
    struct Case
    {
        int id;
        const char* name; // console name, or null
        // A negative seat is written as one byte: -1 appears as FF (ids 7 and 36), and 100 appears
        // as 64.
        int seat;
        const char* payload; // payload bytes from byte 2
        const char* wire;    // expected start of the 43 bytes
    };
    // Trailing zero payload bytes disappear into the zero padding. For example, id 3 with payload
    // "FF 00 02 00 00" expects only "03 03 FF 00 02".
    const Case cases[] = {
        {1, "MSG_SELF_ID_S1", 2, "03 02", "01 02 03 02"},
        {2, "MSG_PLAY_ROOM_INFO_S1", 1, "01 01 05 01 00 41 00", "02 01 01 01 05 01 00 41 00"},
        {3, "MSG_PLAY_ROOM_INFO_C1", 3, "FF 00 02 00 00", "03 03 FF 00 02"},
        {4, nullptr, 0, "", "04 00"},
        {5, "MSG_PALMUS_SEND", 100, "", "05 64"},
        {6, "MSG_PALMUS_BACK", 100, "", "06 64"},
        {7, "MSG_SERVER_LEAVE", -1, "", "07 FF"},
        {8, "MSG_CLIENT_LEAVE", 1, "", "08 01"},
        {9, "MSG_SET_READY_C1", 1, "", "09 01"},
        {10, "MSG_START_GAME_S1", 2, "", "0A 02"},
        {11, "MSG_START_GAME_C1", 2, "", "0B 02"},
        {12, nullptr, 3, "", "0C 03"},
        {13, nullptr, 3, "", "0D 03"},
        {14, nullptr, 3, "", "0E 03"},
        {15, "MSG_CLIENT_COLOR_SEAT", 1, "02 03", "0F 01 02 03"},
        {16, "MSG_PUT_PIECE_C1", 0, "00 05 06 0C 03 04", "10 00 00 05 06 0C 03 04"},
        {17, "MSG_PUT_PIECE_S1", 0, "00 05 06 0C 03 04", "11 00 00 05 06 0C 03 04"},
        {18, "MSG_PUT_END_C1", 0, "", "12 00"},
        {19, "MSG_PUT_PIECE_OTHER_S1", 0, "00 05 06 0C 03 04", "13 00 00 05 06 0C 03 04"},
        {20, "MSG_PLAYER_DISPLAY_FINISH_C1", 1, "", "14 01"},
        {21, "MSG_SET_PLAYER_STATE_S1", 1, "01", "15 01 01"},
        {22, "MSG_SET_PLAYER_STATE_C1", 1, "01", "16 01 01"},
        {23, "MSG_PLAYER_TURN_S1", 2, "01 03", "17 02 01 03"},
        {24, "MSG_PLAYER_TURN_C1", 2, "", "18 02"},
        {25, nullptr, 2, "01 03", "19 02 01 03"},
        {26, nullptr, 2, "", "1A 02"},
        {27, "MSG_PLAYER_PAUSE_S1", 0, "", "1B 00"},
        {28, "MSG_PLAYER_PAUSE_C1", 0, "", "1C 00"},
        {29, "MSG_PLAYER_RESUME_S1", 1, "", "1D 01"},
        {30, "MSG_PLAYER_RESUME_C1", 1, "", "1E 01"},
        {31, "MSG_PLAYER_LOST_S1", 3, "02", "1F 03 02"},
        {32, "MSG_PLAYER_LOST_C1", 3, "", "20 03"},
        {33, "MSG_GAME_OVER_S1", 0, "00 00", "21 00 00 00"},
        {34, "MSG_GAME_OVER_C1", 0, "", "22 00"},
        {35, nullptr, 1, "", "23 01"},
        {36, nullptr, -1, "", "24 FF"},
        {37, nullptr, 0, "", "25 00"},
        {38, nullptr, 0, "", "26 00"},
        {39, nullptr, 2, "", "27 02"},
        {40, nullptr, 0, "", "28 00"},
        {41, nullptr, 1, "", "29 01"},
        {42, nullptr, 1, "", "2A 01"},
        {43, nullptr, 2, "01", "2B 02 01"},
    };
    // This guards the table at exactly one row per id. Adding an id to the protocol needs a new
    // row here.
    ASSERT_EQ(sizeof cases / sizeof cases[0], 43u);
    for (const Case& c : cases)
    {
        SMessageData m = SMessageData::Make(c.id, c.seat);
        const Bytes payload = Hex(c.payload);
        std::memcpy(m.payload, payload.data(), payload.size());
        // id % 4 varies byte 42 over 0 to 3 across the table. For example, id 43 gives 3 and id 16
        // gives 0.
        m.connectionId = static_cast<unsigned char>(c.id % 4);
        EXPECT_EQ(Wire(m), Expected(c.wire, static_cast<unsigned char>(c.id % 4))) << "id " << c.id;
        // Rows with a null name (4, 12 to 14, 25, 26 and 35 to 43) expect GetMessageConsoleName to
        // return null rather than an empty string.
        const char* name = GetMessageConsoleName(c.id);
        if (c.name)
            EXPECT_STREQ(name, c.name) << "id " << c.id;
        else
            EXPECT_EQ(name, nullptr) << "id " << c.id;
        SMessageData back;
        // Reading the wire back and writing it again must give the same 43 bytes, so no field is
        // dropped or moved by FromBytes.
        back.FromBytes(Wire(m).data());
        EXPECT_EQ(Wire(back), Wire(m)) << "id " << c.id;
    }
    // Ids just outside 1 to 43, and -1, have no console name.
    EXPECT_EQ(GetMessageConsoleName(0), nullptr);
    EXPECT_EQ(GetMessageConsoleName(44), nullptr);
    EXPECT_EQ(GetMessageConsoleName(-1), nullptr);
}

TEST(GameMessage, PutPieceRecordIs16BytesAndReceiversReadBytes1To4)
{
    SMsgPutPiece p;
    p.color = 1;
    p.x = 13;
    p.y = 0;
    p.type = 20;
    p.variant = 7;
    p.squares = 5;
    unsigned char out[SMsgPutPiece::kSize];
    // Prefilling with 0xEE proves that Write itself zeroes bytes 6 to 15 instead of leaving them
    // untouched.
    std::memset(out, 0xEE, sizeof out);
    p.Write(out);
    // The record bytes are color 1, x 13 (0D), y 0, type 20 (14), variant 7 and squares 5,
    // followed by ten zero bytes.
    EXPECT_EQ(Bytes(out, out + 16), Hex("01 0D 00 14 07 05 00 00 00 00 00 00 00 00 00 00"));
    out[10] = 0x55; // a sender's bytes 6-15 mean nothing
    SMsgPutPiece back;
    // Read still yields x 13 and variant 7 after byte 10 was changed, so Read takes its fields
    // from the leading bytes.
    back.Read(out);
    EXPECT_EQ(back.x, 13);
    EXPECT_EQ(back.variant, 7);
}

TEST(GameMessage, RoomRecordIs37Bytes)
{
    CRoomPlayerInfo info;
    info.Init();
    info.m_nColor = 3;
    info.m_bFlag1 = 1;  // ready
    // 260 does not fit in one byte: 260 - 256 = 4, so the golden has 04 at the icon position and
    // the read-back icon is 4.
    info.m_nIcon = 260; // cut to 8 bits
    info.m_bFlag0 = 1;  // present
    info.m_nPlayerType = 0;
    const char16_t name[] = u"Zo\u00E9";
    for (int i = 0; i < 3; ++i)
        info.m_szName[i] = name[i];
    SMessageData m = SMessageData::Make(MSG_PLAY_ROOM_INFO_S1, 1);
    WriteRoomRecord(info, m.payload);
    // Wire order: id 02 and seat 01, then color 03, ready 01, icon 04, present 01 and type 00. The
    // name follows as 16-bit units, low byte first ('Z' is 5A 00).
    Bytes golden = Hex("02 01 03 01 04 01 00 5A 00 6F 00 E9 00");
    golden.resize(SMessageData::kSize, 0);
    EXPECT_EQ(Wire(m), golden);
    EXPECT_EQ(kRoomRecordSize, 37);

    CRoomPlayerInfo back;
    back.Init();
    back.m_bFlag2 = 1; // joined is not carried
    // ReadRoomRecord overwrites color, icon, present flag, type and name, but m_bFlag2 keeps the 1
    // set above.
    ReadRoomRecord(m.payload, back);
    EXPECT_EQ(back.m_nColor, 3);
    EXPECT_EQ(back.m_nIcon, 4);
    EXPECT_EQ(back.m_bFlag0, 1);
    EXPECT_EQ(back.m_nPlayerType, 0);
    EXPECT_EQ(back.m_szName[2], 0xE9);
    EXPECT_EQ(back.m_bFlag2, 1);

    // A seat's own record leaves the colour to the host.
    unsigned char own[kRoomRecordSize] = {0xFF};
    // Only byte 0 of own is FF and the rest are zero. A color byte of FF reads back as m_nColor
    // -1, not 255.
    ReadRoomRecord(own, back);
    EXPECT_EQ(back.m_nColor, -1);
}

TEST(GameMessage, ReceivedRoomNameIsAlwaysTerminated)
{
    unsigned char record[kRoomRecordSize];
    // Every byte is 0x41, so the record holds no zero name unit. Each name unit reads as 0x4141.
    std::memset(record, 0x41, sizeof record);
    CRoomPlayerInfo info;
    info.Init();
    ReadRoomRecord(record, info);
    // Units up to index 14 come from the record, and index 15 is forced to 0. A received name
    // therefore holds at most 15 units and stays terminated.
    EXPECT_EQ(info.m_szName[14], 0x4141);
    EXPECT_EQ(info.m_szName[15], 0);
}

TEST(GameMessage, TraceShowsDirectionNameAndSeat)
{
    char out[128];
    SMessageData m = SMessageData::Make(MSG_GAME_BEGIN_S1, 2);
    // In the send direction the trace is a header line and then the SELF_ID line with the seat. No
    // message-name line appears for this id.
    FormatMessageLog(m, true, out, sizeof out);
    EXPECT_STREQ(out, "Send Game Messae \nSELF_ID 2 \n");
    m = SMessageData::Make(MSG_SELF_ID_S1, -1);
    FormatMessageLog(m, false, out, sizeof out);
    // The receive direction adds the console name on its own line, and seat -1 prints as -1.
    EXPECT_STREQ(out, "Receive Game Message \nMSG_SELF_ID_S1\nSELF_ID -1 \n");
    char tiny[8];
    // With an 8-byte buffer the return is 7: one byte is kept for the terminator, and the count is
    // bounded by the buffer rather than the full text length.
    EXPECT_EQ(FormatMessageLog(m, false, tiny, sizeof tiny), 7);
}
