// Packets, frames, descriptors and records, byte for byte.
#include "NetTestBytes.h"
#include "Network/DataPacket.h"
#include "Network/MessageData.h"
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace net_test;

TEST(Packet, TypedWritesAreBigEndianExceptFloats)
{
    struct Case
    {
        const char* what;
        // Each case writes into a fresh packet, so Body(p) holds only the bytes of that one call.
        void (*write)(MyDefaultDataPacket&);
        const char* bytes;
    };
    // Ints and shorts come out most significant byte first, but floats come out in IEEE order with
    // the low byte first: 1.0f is 0x3F800000 and is written 00 00 80 3F. Strings are a one-byte
    // length and then the raw chars. Wide strings are a length byte and then four little-endian
    // bytes per character, so L"A\x20AC" becomes 02, 41 00 00 00, AC 20 00 00.
    const Case cases[] = {
        {"int 1", [](MyDefaultDataPacket& p) { p.addInt(1); }, "00 00 00 01"},
        {"int -2", [](MyDefaultDataPacket& p) { p.addInt(-2); }, "FF FF FF FE"},
        {"int 0x12345678", [](MyDefaultDataPacket& p) { p.addInt(0x12345678); }, "12 34 56 78"},
        {"float 1.0", [](MyDefaultDataPacket& p) { p.addFloat(1.0f); }, "00 00 80 3F"},
        {"float -2.5", [](MyDefaultDataPacket& p) { p.addFloat(-2.5f); }, "00 00 20 C0"},
        {"short -2", [](MyDefaultDataPacket& p) { p.addShort(-2); }, "FF FE"},
        {"short 0x0102", [](MyDefaultDataPacket& p) { p.addShort(0x0102); }, "01 02"},
        {"byte", [](MyDefaultDataPacket& p) { p.addByte(0xAB); }, "AB"},
        {"string", [](MyDefaultDataPacket& p) { p.addString("abc", 3); }, "03 61 62 63"},
        {"null string", [](MyDefaultDataPacket& p) { p.addString(nullptr, 0); }, "00"},
        {"wide string", [](MyDefaultDataPacket& p) { p.addWideString(L"A\x20AC", 2); },
         "02 41 00 00 00 AC 20 00 00"},
    };
    for (const Case& c : cases)
    {
        MyDefaultDataPacket p;
        c.write(p);
        EXPECT_EQ(Body(p), Hex(c.bytes)) << c.what;
    }
}

// Reads go in the same order as the writes, because each get advances a shared read position.
TEST(Packet, ReadsGiveBackWhatWasWrittenAndRefuseReadingPastTheEnd)
{
    MyDefaultDataPacket p;
    p.addByte(7);
    p.addShort(-300);
    p.addInt(-123456789);
    p.addFloat(3.25f);
    p.addString("hello", 5);
    // The first character is outside the 16-bit range, so this line only holds where wchar_t is
    // four bytes, which matches the four bytes per character in the write test.
    p.addWideString(L"\x1F600z", 2);
    unsigned char b;
    short s;
    int i;
    float f;
    char* text = nullptr;
    unsigned char n = 0;
    wchar_t* wide = nullptr;
    ASSERT_TRUE(p.getByte(b) && p.getShort(s) && p.getInt(i) && p.getFloat(f));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(i, -123456789);
    EXPECT_EQ(f, 3.25f);
    // getString allocates the returned text, and the caller frees it with delete[].
    ASSERT_TRUE(p.getString(text, n));
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(text, "hello");
    delete[] text;
    ASSERT_TRUE(p.getWideString(wide, n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(wide[0], static_cast<wchar_t>(0x1F600));
    // The buffer holds n + 1 characters, and the last one is a terminating zero.
    EXPECT_EQ(wide[2], 0);
    delete[] wide;
    // The preset 99 and 9 show that a failed read past the end zeroes its output instead of
    // leaving it unchanged.
    i = 99;
    EXPECT_FALSE(p.getInt(i));
    EXPECT_EQ(i, 0);
    b = 9;
    EXPECT_FALSE(p.getByte(b));
    EXPECT_EQ(b, 0);
}

// The 4092 filler bytes plus one 4-byte int reach the 4096 limit exactly. After that, even a
// one-byte write is refused.
TEST(Packet, BodyHoldsAtMost4096Bytes)
{
    MyDefaultDataPacket p;
    std::vector<unsigned char> fill(4092, 0x11);
    ASSERT_TRUE(p.addBytes(fill.data(), 4092));
    EXPECT_TRUE(p.addInt(5));
    EXPECT_EQ(p.getMessageLen(), 4096);
    EXPECT_FALSE(p.addByte(1));
    EXPECT_FALSE(p.addShort(1));
    EXPECT_EQ(p.getMessageLen(), 4096);

    MyDefaultDataPacket q;
    std::vector<char> text(96, 'x');
    ASSERT_TRUE(q.addBytes(fill.data(), 4000));
    // A string costs one length byte plus its chars: 4000 + 1 + 96 = 4097 is one byte too many,
    // while 4000 + 1 + 95 = 4096 fits.
    EXPECT_FALSE(q.addString(text.data(), 96)) << "97 bytes do not fit into 96";
    EXPECT_EQ(q.getMessageLen(), 4000) << "a refused write writes nothing";
    EXPECT_TRUE(q.addString(text.data(), 95));
    EXPECT_EQ(q.getMessageLen(), 4096);
}

TEST(Packet, StringAnnouncingMoreThanFollowsFails)
{
    MyDefaultDataPacket p;
    const auto bytes = Hex("05 61 62");
    // The length byte says 5, but only two bytes follow it.
    p.setMessageBody(bytes.data(), 3);
    // The sentinel 1 proves that a failed getString resets the pointer to null, so the caller has
    // nothing to free.
    char* text = reinterpret_cast<char*>(1);
    unsigned char n = 0;
    EXPECT_FALSE(p.getString(text, n));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(p.getReadPos(), 1) << "the length byte is consumed";
}

TEST(Packet, NestedPacketsCarryTheirLengthAndTheSourceAddress)
{
    MyDefaultDataPacket inner;
    inner.addInt(0x01020304);
    MyDefaultDataPacket outer;
    // A nested packet is a two-byte big-endian length and then the inner body; here 00 04 is
    // followed by four bytes.
    outer.addPacket(&inner);
    EXPECT_EQ(Body(outer), Hex("00 04 01 02 03 04"));

    // These address fields are set on the outer packet after nesting, and getPacket copies them to
    // the packet it creates.
    outer.setIP("127.0.0.5");
    outer.setPort(4000);
    outer.setPeerId(9);
    outer.setDataType(4);
    CDataPacketBase* got = nullptr;
    ASSERT_TRUE(outer.getPacket(got));
    // getPacket allocates the returned packet, and the caller owns it.
    std::unique_ptr<CDataPacketBase> owned(got);
    EXPECT_EQ(Body(*got), Hex("01 02 03 04"));
    EXPECT_STREQ(got->getIP(), "127.0.0.5");
    EXPECT_EQ(got->getPort(), 4000);
    EXPECT_EQ(got->getPeerId(), 9);
    // The data type is not copied: the outer packet has type 4, but the extracted one reports 1.
    EXPECT_EQ(got->getDataType(), 1);
}

TEST(Packet, NestedPacketWithABadLengthComesBackEmptyAndLeavesTheReadPosition)
{
    // The cases are: length 9 with three bytes left, FF FE read as negative, and 80 00, which is
    // either negative or far beyond the bytes left.
    for (const char* bytes : {"00 09 01 02 03", "FF FE 01 02 03", "80 00 01"})
    {
        MyDefaultDataPacket p;
        const auto b = Hex(bytes);
        p.setMessageBody(b.data(), static_cast<int>(b.size()));
        CDataPacketBase* got = nullptr;
        EXPECT_FALSE(p.getPacket(got)) << bytes;
        // Even on failure a bad length still yields an allocated empty packet, and the read
        // position rewinds to before the length.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->getMessageLen(), 0) << bytes;
        EXPECT_EQ(p.getReadPos(), 0) << bytes;
        delete got;
    }
    MyDefaultDataPacket one;
    const auto b = Hex("00");
    one.setMessageBody(b.data(), 1);
    // With only one byte, not even the two-byte length can be read, so the output is set to null,
    // overwriting the sentinel.
    CDataPacketBase* got = reinterpret_cast<CDataPacketBase*>(1);
    EXPECT_FALSE(one.getPacket(got));
    EXPECT_EQ(got, nullptr);
}

TEST(Packet, FrameIsFFFDTypeLengthBody)
{
    MyDefaultDataPacket p;
    p.addString("ab", 2);
    char out[MyDefaultDataPacket::kMaxFrame];
    int len = 0;
    // The frame is the FF FD marker, a type byte of 1, a big-endian two-byte body length of 3, and
    // then the body 02 61 62. That gives 5 + 3 = 8 bytes, which is both the return value and len.
    EXPECT_EQ(p.Packet2String(out, len), 8);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(Bytes(out, out + len), Hex("FF FD 01 00 03 02 61 62"));
}

TEST(Packet, FramesAreReadOrRefused)
{
    struct Case
    {
        const char* bytes;
        int cut; // bytes offered, -1 all
        int result;
        const char* body;
        int type;
    };
    // The accepted cases return the number of bytes consumed, so trailing bytes beyond the
    // declared body are ignored. Refused cases return -1: a body cut short by one byte, a wrong
    // second marker byte, a header with no length, a length of FF FF, and 10 01 = 4097.
    const Case cases[] = {
        {"FF FD 01 00 03 61 62 63", -1, 8, "61 62 63", 1},
        {"FF FD 01 00 03 61 62 63 99 99", -1, 8, "61 62 63", 1},
        {"FF FD 04 00 00", -1, 5, "", 4},
        {"FF FD 01 00 03 61 62 63", 7, -1, "", 1},
        {"FF FE 01 00 03 61 62 63", -1, -1, "", 1},
        {"FF FD 01 00", -1, -1, "", 1},
        // A negative declared length, and one past the 4,096-byte body.
        {"FF FD 01 FF FF 61", -1, -1, "", 1},
        {"FF FD 01 10 01 61", -1, -1, "", 1},
    };
    for (const Case& c : cases)
    {
        const auto b = Hex(c.bytes);
        MyDefaultDataPacket p;
        const int n = c.cut < 0 ? static_cast<int>(b.size()) : c.cut;
        EXPECT_EQ(p.String2Packet(reinterpret_cast<const char*>(b.data()), n), c.result) << c.bytes;
        // The body and type are only checked when a frame was accepted.
        if (c.result > 0)
        {
            EXPECT_EQ(Body(p), Hex(c.body)) << c.bytes;
            EXPECT_EQ(p.getDataType(), c.type) << c.bytes;
        }
    }
    // The largest frame there is.
    std::vector<char> big(MyDefaultDataPacket::kMaxFrame, 0x22);
    big[0] = static_cast<char>(0xFF);
    big[1] = static_cast<char>(0xFD);
    big[2] = 1;
    // Length 0x1000 = 4096, so the frame is the 5-byte header plus a full body, which makes
    // kMaxFrame 4101 bytes.
    big[3] = 0x10;
    big[4] = 0x00;
    MyDefaultDataPacket p;
    EXPECT_EQ(p.String2Packet(big.data(), static_cast<int>(big.size())), MyDefaultDataPacket::kMaxFrame);
    EXPECT_EQ(p.getMessageLen(), 4096);
}

TEST(Packet, CopiesKeepTypeBodyAndAddress)
{
    MyDefaultDataPacket p;
    p.addInt(42);
    p.setDataType(4);
    p.setIP("127.0.0.9");
    p.setPort(77);
    p.setPeerId(3);
    // The copy constructor takes the body, type and address from the source, but it starts reading
    // from offset 0 and has no chained next packet.
    ContentDataPacket c(&p);
    EXPECT_EQ(Body(c), Body(p));
    EXPECT_EQ(c.getDataType(), 4);
    EXPECT_STREQ(c.getIP(), "127.0.0.9");
    EXPECT_EQ(c.getPort(), 77);
    EXPECT_EQ(c.getPeerId(), 3);
    EXPECT_EQ(c.getReadPos(), 0);
    EXPECT_EQ(c.getNextPacket(), nullptr);
    // A default-constructed packet reports that it is sent over TCP.
    EXPECT_TRUE(MyDefaultDataPacket().IsSendByTcp());
}

TEST(Record, DescriptorsAreByteForByte)
{
    // Each descriptor is a list of one-byte field codes, and the comparison length includes the
    // final FE byte of each.
    EXPECT_EQ(Bytes(TMessageHeadDesc, TMessageHeadDesc + 9), Hex("04 04 04 04 01 01 01 01 FE"));
    EXPECT_EQ(Bytes(DMessageType::TSendClientIpDesc, DMessageType::TSendClientIpDesc + 14),
              Hex("07 04 04 04 04 04 04 04 04 04 04 04 02 FE"));
    EXPECT_EQ(Bytes(DMessageType::TBroadCastServerInfoDesc, DMessageType::TBroadCastServerInfoDesc + 10),
              Hex("07 07 07 04 04 04 04 04 02 FE"));
    EXPECT_EQ(Bytes(DMessageType::TGameDataDesc, DMessageType::TGameDataDesc + 2), Hex("04 FE"));
}

// The descriptor codes four ints and then four single bytes, so the head is 4 × 4 + 4 = 20 bytes.
// Here nIndex -1 becomes FF FF FF FF and byChannel 30 becomes 1E.
TEST(Record, MessageHeadIs20BytesAndTheDirectWriterMatchesTheDescriptor)
{
    TMessageHead h;
    h.nMsgId = 7;
    h.nIndex = -1;
    h.nSendTime = 0x01020304;
    h.nEchoTime = 0;
    h.byType = 1;
    h.bySendCount = 2;
    h.byChannel = 30;
    h.byFlags = 7;
    ContentDataPacket byDesc;
    ASSERT_TRUE(byDesc.addDataContent(&h, TMessageHeadDesc));
    const Bytes golden = Hex("00 00 00 07 FF FF FF FF 01 02 03 04 00 00 00 00 01 02 1E 07");
    EXPECT_EQ(Body(byDesc), golden);
    ContentDataPacket direct;
    // WriteMessageHead writes the head directly instead of through the descriptor, and it must
    // produce the same golden bytes. The reads below cross over, decoding each packet with the
    // other path.
    ASSERT_TRUE(WriteMessageHead(direct, h));
    EXPECT_EQ(Body(direct), golden);
    TMessageHead back;
    ASSERT_TRUE(direct.getDataContent(&back, TMessageHeadDesc));
    EXPECT_EQ(back.nSendTime, h.nSendTime);
    EXPECT_EQ(back.byChannel, 30);
    TMessageHead back2;
    ASSERT_TRUE(ReadMessageHead(byDesc, back2));
    EXPECT_EQ(back2.nIndex, -1);
    EXPECT_EQ(back2.byFlags, 7);
}

TEST(Record, ClientInfoAndRoomAnnouncementGoldenBytes)
{
    DMessageType::TSendClientIp ip;
    ip.strAddress = "127.0.0.2";
    ip.nInt1 = 31020;
    ip.nInt2 = 0;
    ip.nInt3 = 2;
    ip.nInt4 = 0;
    ip.nInt6 = -1;
    ip.nInt11 = 5;
    ip.bFlag = true;
    ContentDataPacket p;
    p.addInt(PACKET_CLIENT_INFO);
    ASSERT_TRUE(p.addDataContent(&ip, DMessageType::TSendClientIpDesc));
    // After the leading type int 1 comes the address as length 9 plus its chars. Then come eleven
    // big-endian ints, where nInt1 31020 is 00 00 79 2C and nInt6 is FF FF FF FF. The bool true is
    // the last byte.
    EXPECT_EQ(Body(p),
              Hex("00 00 00 01 09 31 32 37 2E 30 2E 30 2E 32 00 00 79 2C 00 00 00 00 00 00 00 02 "
                  "00 00 00 00 00 00 00 00 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 00 05 01"));
    int type = -1;
    ASSERT_TRUE(p.getInt(type));
    DMessageType::TSendClientIp back;
    ASSERT_TRUE(p.getDataContent(&back, DMessageType::TSendClientIpDesc));
    EXPECT_EQ(back.strAddress, "127.0.0.2");
    EXPECT_EQ(back.nInt1, 31020);
    EXPECT_EQ(back.nInt3, 2);
    EXPECT_EQ(back.nInt6, -1);
    EXPECT_EQ(back.nInt11, 5);
    EXPECT_TRUE(back.bFlag);

    DMessageType::TBroadCastServerInfo room;
    room.strRoomName = "Ann";
    room.strIp = "10.0.0.1";
    room.nUdpPort = 31020;
    room.nGameMode = 3;
    room.nPieceTimer = 2;
    room.nPlayerCount = 1;
    ContentDataPacket r;
    r.addInt(PACKET_ROOM_ANNOUNCE);
    ASSERT_TRUE(r.addDataContent(&room, DMessageType::TBroadCastServerInfoDesc));
    // The room record is three length-prefixed strings, with the empty strReserved written as a
    // lone 00. Five ints and a zero bool byte follow.
    EXPECT_EQ(Body(r), Hex("00 00 00 00 03 41 6E 6E 00 08 31 30 2E 30 2E 30 2E 31 00 00 79 2C 00 00 00 00 "
                           "00 00 00 03 00 00 00 02 00 00 00 01 00"));
    r.getInt(type);
    DMessageType::TBroadCastServerInfo roomBack;
    // Presetting bClosed to true shows that reading really stores the false from the packet.
    roomBack.bClosed = true;
    ASSERT_TRUE(r.getDataContent(&roomBack, DMessageType::TBroadCastServerInfoDesc));
    EXPECT_EQ(roomBack.strRoomName, "Ann");
    EXPECT_EQ(roomBack.strReserved, "");
    EXPECT_EQ(roomBack.strIp, "10.0.0.1");
    EXPECT_EQ(roomBack.nPlayerCount, 1);
    EXPECT_FALSE(roomBack.bClosed);
}

TEST(Record, UnknownCodesAreSkippedAndFailuresStopAtTheField)
{
    struct TwoInts
    {
        int a = 0;
        int b = 0;
    } two;
    ContentDataPacket p;
    p.addInt(11);
    p.addInt(22);
    // Code 9 is not a known field code; it neither reads nor moves the destination, so the second
    // 4 still fills the second int.
    const unsigned char desc[] = {4, 9, 4, DESC_END};
    ASSERT_TRUE(p.getDataContent(&two, desc));
    EXPECT_EQ(two.a, 11);
    EXPECT_EQ(two.b, 22);

    struct Mixed
    {
        unsigned char byte = 0;
        bool flag = false;
        short s = 0;
        float f = 0;
        std::wstring w;
        int last = 0;
    } in, out;
    in.byte = 200;
    in.flag = true;
    in.s = -5;
    in.f = 0.5f;
    in.w = L"xy";
    in.last = 77;
    // The codes take one byte, one bool byte, a big-endian short, a little-endian float, a wide
    // string and a final 4-byte int, giving 1 + 1 + 2 + 4 + 9 + 4 = 21 bytes.
    const unsigned char mixed[] = {1, 2, 3, 6, 8, 5, DESC_END};
    ContentDataPacket m;
    ASSERT_TRUE(m.addDataContent(&in, mixed));
    EXPECT_EQ(Body(m), Hex("C8 01 FF FB 00 00 00 3F 02 78 00 00 00 79 00 00 00 00 00 00 4D"));
    ASSERT_TRUE(m.getDataContent(&out, mixed));
    EXPECT_EQ(out.byte, 200);
    EXPECT_TRUE(out.flag);
    EXPECT_EQ(out.s, -5);
    EXPECT_EQ(out.f, 0.5f);
    EXPECT_EQ(out.w, L"xy");
    EXPECT_EQ(out.last, 77);

    // Cut after the short: the byte, bool and short are read, the float fails.
    ContentDataPacket cut;
    // Five bytes cover the byte, bool and short (4 bytes) and leave one byte, which is too few for
    // the float.
    cut.setMessageBody(m.getMessageBody(), 5);
    Mixed partial;
    EXPECT_FALSE(cut.getDataContent(&partial, mixed));
    EXPECT_EQ(partial.s, -5);
    // The fields before the failure keep what was read, and the float stays at its default of 0.
    EXPECT_EQ(partial.f, 0.0f);

    // A bool reads back true for any nonzero byte.
    ContentDataPacket b;
    b.addByte(0x80);
    bool flag = false;
    const unsigned char boolDesc[] = {2, DESC_END};
    ASSERT_TRUE(b.getDataContent(&flag, boolDesc));
    EXPECT_TRUE(flag);
}

TEST(Record, TextsLongerThan255BytesAreCutToTheirLengthModulo256)
{
    DMessageType::TSendClientIp ip;
    ip.strAddress = std::string(260, 'q');
    ContentDataPacket p;
    ASSERT_TRUE(p.addDataContent(&ip, DMessageType::TSendClientIpDesc));
    // A 260-char text is written with length byte 260 mod 256 = 4 and only four chars.
    EXPECT_EQ(p.getMessageBody()[0], 4);
    // That gives one length byte, the 4 chars, the eleven ints and the bool: 50 bytes.
    EXPECT_EQ(p.getMessageLen(), 1 + 4 + 11 * 4 + 1);
}

TEST(GamePacket, Is52BytesOfBodyAnd57AsAFrame)
{
    SMessageData msg = SMessageData::Make(MSG_PUT_PIECE_C1, 2);
    SMsgPutPiece put;
    put.color = 2;
    put.x = 19;
    put.y = 0;
    put.type = 20;
    put.variant = 7;
    put.squares = 5;
    put.Write(msg.payload);
    msg.connectionId = 3;
    ContentDataPacket p;
    ASSERT_TRUE(WriteGamePacket(p, msg));
    // The body is the type int 2 and the int 43, followed by a 43-byte text with its length byte
    // 2B. That makes 4 + 4 + 1 + 43 = 52 bytes, zero-padded, and the connection id 3 sits in the
    // final byte.
    Bytes golden = Hex("00 00 00 02 00 00 00 2B 2B 10 02 02 13 00 14 07 05");
    golden.resize(52, 0);
    golden[51] = 3;
    EXPECT_EQ(Body(p), golden);
    char frame[MyDefaultDataPacket::kMaxFrame];
    int len = 0;
    p.Packet2String(frame, len);
    EXPECT_EQ(len, 57);
    // The header announces a body of 0x34 = 52 bytes, so the frame is 52 + 5 = 57.
    EXPECT_EQ(Bytes(frame, frame + 5), Hex("FF FD 01 00 34"));

    ContentDataPacket in;
    ASSERT_EQ(in.String2Packet(frame, len), 57);
    int type = -1;
    ASSERT_TRUE(in.getInt(type));
    EXPECT_EQ(type, PACKET_GAME_DATA);
    SMessageData back;
    ASSERT_TRUE(ReadGameData(in, back));
    EXPECT_EQ(back.id, MSG_PUT_PIECE_C1);
    EXPECT_EQ(back.seat, 2);
    EXPECT_EQ(back.connectionId, 3);
    SMsgPutPiece putBack;
    putBack.Read(back.payload);
    EXPECT_EQ(putBack.x, 19);
    EXPECT_EQ(putBack.type, 20);

    // The in-process form: the int and the text only.
    ContentDataPacket direct;
    ASSERT_TRUE(WriteGameData(direct, msg));
    // WriteGameData leaves out the leading type int, giving 4 + 1 + 43 = 48 bytes, and
    // ReadGameData accepts this form too.
    EXPECT_EQ(direct.getMessageLen(), 48);
    EXPECT_TRUE(ReadGameData(direct, back));
}

TEST(GamePacket, AWrongLengthIsRefused)
{
    // The first case has an int of 42, the second has a length byte of 42 after an int of 43, and
    // the third announces 43 bytes but only 42 follow. The padding of 41 zeros is what makes each
    // case exactly that short.
    for (const char* bytes : {"00 00 00 2A 2A", "00 00 00 2B 2A", "00 00 00 2B 2B 01"})
    {
        auto b = Hex(bytes);
        b.resize(b.size() + 41, 0);
        ContentDataPacket p;
        p.setMessageBody(b.data(), static_cast<int>(b.size()));
        SMessageData msg;
        EXPECT_FALSE(ReadGameData(p, msg)) << bytes;
    }
}
