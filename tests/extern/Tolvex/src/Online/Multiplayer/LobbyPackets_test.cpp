// The lobby's packets, its parameter block and the lobby client's handling of every reply and push, without a
// network: packets are fed to the client as the connection would hand them over.
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "LobbyTestSupport.h"
#include "TestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using lobby_test::hex;
using lobby_test::RecordingLobbyObserver;
using lobby_test::StagedLobby;

namespace
{
// Packs the message and gives its bytes as hex, the form the cases compare against.
std::string packed(DataPacketLobby& p)
{
    p.packMessage();
    return hex(p.getMessageBody(), p.getMessageLen());
}

// One write into an empty packet, with its return value and the packed bytes expected.
struct EncodingCase
{
    const char* what;
    std::function<int(DataPacketLobby&)> write;
    int result;
    const char* bytes;
};

TEST(LobbyPacket, FieldsAreWrittenInTheLobbyEncoding)
{
    char abc[] = "abc";
    // Each case packs one write into an empty packet. A null blob, or one with a negative length,
    // writes an empty field and still returns 1, like the empty text. addQueryString with null,
    // and addByteLenString on this packet type, write nothing and return 0.
    const EncodingCase cases[] = {
        {"keep-alive",
         [](DataPacketLobby& p)
         {
             // A keep-alive is only the header InitMessage writes, with no fields after it.
             p.InitMessage(9);
             return 1;
         },
         1, "0006010200000009"},
        {"int32", [](DataPacketLobby& p) { return p.addInt(-2); }, 1, "0004fffffffe"},
        {"int16", [](DataPacketLobby& p) { return p.addShort(0x1234); }, 1, "00021234"},
        {"float 1.0", [](DataPacketLobby& p) { return p.addFloat(1.0f); }, 1, "00040000803f"},
        {"string", [](DataPacketLobby& p) { return p.addShortLenString("ab", 2); }, 1, "000400026162"},
        // An empty text is an empty field, so the fields after it stay in place.
        {"empty string", [](DataPacketLobby& p) { return p.addShortLenString("", 0); }, 1, "00020000"},
        {"null string", [](DataPacketLobby& p) { return p.addShortLenString(nullptr, 5); }, 1, "00020000"},
        {"blob", [&](DataPacketLobby& p) { return p.addBlob(abc, 3); }, 1, "00050003616263"},
        {"negative blob", [&](DataPacketLobby& p) { return p.addBlob(abc, -4); }, 1, "00020000"},
        {"null blob", [](DataPacketLobby& p) { return p.addBlob(nullptr, 3); }, 1, "00020000"},
        {"raw bytes", [](DataPacketLobby& p) { return p.addQueryString("xy", 2); }, 1, "00027879"},
        {"no raw bytes", [](DataPacketLobby& p) { return p.addQueryString(nullptr, 2); }, 0, "0000"},
        {"byte-length text", [](DataPacketLobby& p) { return p.addByteLenString("ab", 2); }, 0, "0000"},
        {"nested",
         [](DataPacketLobby& p)
         {
             // The inner packet is packed before it is added, so its finished message goes in as
             // one field.
             DataPacketLobby inner;
             inner.InitMessage(35);
             inner.packMessage();
             p.addPacket(&inner);
             return 1;
         },
         1, "000a00080006010200000023"},
    };
    for (const EncodingCase& c : cases)
    {
        // A fresh packet per case, so each expected byte string holds that one write alone.
        DataPacketLobby p;
        EXPECT_EQ(c.write(p), c.result) << c.what;
        EXPECT_EQ(packed(p), c.bytes) << c.what;
    }
}

TEST(LobbyPacket, ReadsStopAtTheEndOfTheMessage)
{
    // 01 02, type 6, a 2-letter string, an empty string, a string longer than the rest, then 3 bytes.
    std::unique_ptr<DataPacketLobby> p(lobby_test::received("0102 00000006 0002 6869 0000 0009 6162 0003"));
    unsigned char b = 9;
    // The two leading bytes are read one at a time before the type is asked for.
    ASSERT_TRUE(p->getByte(b) && p->getByte(b));
    EXPECT_EQ(p->GetMessageType(), 6);
    char* text = nullptr;
    short n = 0;
    ASSERT_EQ(p->getShortLenString(text, n), 1);
    EXPECT_STREQ(text, "hi");
    delete[] text;
    // A non-null sentinel shows that a failed read sets the pointer to nullptr.
    text = reinterpret_cast<char*>(1);
    // The empty string reads as a failure, yet the cursor still moves past its length field, to 2
    // + 4 + 2 + 2 + 2 = 12.
    EXPECT_EQ(p->getShortLenString(text, n), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(p->getCursor(), 12);
    text = nullptr;
    // A length of 9 with 4 bytes behind it fails: the length field is consumed, but those 4 bytes
    // stay for the next read.
    EXPECT_EQ(p->getShortLenString(text, n), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(p->remaining(), 4);
    int i = 7;
    EXPECT_EQ(p->getInt(i), 1); // 61 62 00 03: the bytes the string could not take
    // With nothing left a read returns 0 and zeroes its output.
    EXPECT_EQ(p->getInt(i), 0);
    EXPECT_EQ(i, 0);
    short s = 5;
    EXPECT_EQ(p->getShort(s), 0);
    char* blob = reinterpret_cast<char*>(1);
    EXPECT_EQ(p->getBlob(blob, s), 0);
    EXPECT_EQ(blob, nullptr);

    // A negative blob length, an empty blob, a nested packet longer than the message.
    std::unique_ptr<DataPacketLobby> q(lobby_test::received("ffff 0000 0004 6162"));
    EXPECT_EQ(q->getBlob(blob, s), 0);
    EXPECT_EQ(blob, nullptr);
    q.reset(lobby_test::received("0000 0004 6162"));
    // A zero-length blob succeeds with an allocated buffer whose first byte is 0, which the caller
    // frees.
    ASSERT_EQ(q->getBlob(blob, s), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(blob[0], 0);
    delete[] blob;
    DataPacket* nested = reinterpret_cast<DataPacket*>(1);
    // The bytes left claim a 4-byte packet with only 2 behind them, so getPacket gives nullptr.
    q->getPacket(nested);
    EXPECT_EQ(nested, nullptr);
}

TEST(LobbyPacket, APacketNeverGrowsPastTheLargestMessage)
{
    DataPacketLobby p;
    std::string big(4090, 'x');
    EXPECT_EQ(p.addShortLenString(big.c_str(), static_cast<short>(big.size())), 1); // 2 + 2 + 4,090
    EXPECT_EQ(p.addShort(1), 1);                                                    // 4,096
    // An int would pass 4,096 and is refused, while the short after it still fits, so a refused
    // write adds nothing.
    EXPECT_EQ(p.addInt(1), 0);
    EXPECT_EQ(p.addShort(1), 1); // 4,098: a message of 4,096 bytes
    // Once the message is full, even one more byte is refused.
    EXPECT_EQ(p.addByte(1), 0);
    p.packMessage();
    EXPECT_EQ(p.getMessageLen(), DataPacketLobby::kMaxPacketBytes);
    // The first two bytes, 0x10 0x00, hold 4,096, the length of the full message.
    EXPECT_EQ(p.getMessageBody()[0], 0x10);
    EXPECT_EQ(p.getMessageBody()[1], 0x00);

    std::vector<unsigned char> huge(DataPacketLobby::kMaxPacketBytes + 1, 1);
    DataPacketLobby q;
    // A body one byte over the largest message is rejected and leaves the packet empty.
    EXPECT_EQ(q.setMessageBody(huge.data(), static_cast<int>(huge.size())), 0);
    EXPECT_EQ(q.getMessageLen(), 0);

    char text[8];
    int n = 0;
    DataPacketLobby r;
    r.InitMessage(9);
    r.packMessage();
    // The text form carries the message length, which counts the prefix bytes of the packet itself.
    r.Packet2String(text, n);
    EXPECT_EQ(n, 10);
    DataPacketLobby back;
    // A text shorter than the length it carries is refused with -1; the full 10 characters rebuild
    // the same message.
    EXPECT_EQ(back.String2Packet(text, 9), -1);
    EXPECT_EQ(back.String2Packet(text, n), 10);
    EXPECT_EQ(hex(back.getMessageBody(), back.getMessageLen()), "0006010200000009");
}

TEST(LobbyPacket, TheDefaultPacketIsBoundedByItsBody)
{
    DefaultDataPacket p;
    // This packet type has its own bound: 4,093 bytes fit and an int would reach 4,097 and is
    // refused. A short then brings the length to 4,095, and a 2-byte text would again pass 4,096.
    for (int i = 0; i < 4093; ++i)
        ASSERT_EQ(p.addByte(static_cast<unsigned char>(i)), 1);
    EXPECT_EQ(p.addInt(1), 0);
    EXPECT_EQ(p.addShort(0x0102), 1);
    EXPECT_EQ(p.addByteLenString("a", 1), 0);
    EXPECT_EQ(p.getMessageLen(), 4095);

    DefaultDataPacket q;
    const wchar_t wide[] = L"hé";
    ASSERT_EQ(q.addByteLenString("ok", 2), 1);
    ASSERT_EQ(q.addByteLenWideString(wide, 2), 1);
    ASSERT_EQ(q.addFloat(1.0f), 1);
    // The packed bytes fix the layout of a count-prefixed text, a wide text and a float written
    // one after another.
    EXPECT_EQ(hex(q.getMessageBody(), q.getMessageLen()), "026f6b0268000000e90000000000803f");
    DefaultDataPacket r;
    // A second packet reads the same bytes back in the order they were written.
    r.setMessageBody(q.getMessageBody(), q.getMessageLen());
    char* text = nullptr;
    unsigned char n = 0;
    ASSERT_EQ(r.getByteLenString(text, n), 1);
    EXPECT_STREQ(text, "ok");
    delete[] text;
    wchar_t* w = nullptr;
    ASSERT_EQ(r.getByteLenWideString(w, n), 1);
    EXPECT_EQ(std::wstring(w), L"hé");
    delete[] w;
    float f = 0;
    ASSERT_EQ(r.getFloat(f), 1);
    EXPECT_EQ(f, 1.0f);
    // A length byte past the rest reads nothing.
    const unsigned char shortText[] = {5, 'a'};
    r.setMessageBody(shortText, 2);
    EXPECT_EQ(r.getByteLenString(text, n), 0);
    EXPECT_EQ(text, nullptr);
}

// Fixture that points the configuration folder at a temporary one holding oconf.bar and silences
// debug output for each test, putting both back afterwards.
class LobbyConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = tolvex::settings();
        tolvex::settings().configDir = bundle.path();
        ZP_DEBUG_SET_OUTPUT(nullptr);
    }
    void TearDown() override
    {
        tolvex::settings() = saved;
        ZP_DEBUG_SET_OUTPUT(stdout);
    }
    void write(const std::string& text)
    {
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), text.data(), text.size()));
    }
    tolvex::Settings saved;
    tessim_test::TempDir bundle;
};

TEST_F(LobbyConfig, ParametersAreTypedByTheConfigurationAndPackedInIndexOrder)
{
    // The parameter block takes GAME_PARAM_COUNT and the '|'-separated types from oconf.bar, and
    // indices without a listed type get 0.
    write("QVD: 77\r\nGAME_PARAM_COUNT: 10\r\nGAME_PARAM_TYPE: 2|0|1|3\r\n");
    CLobbyParameterAndQuery set;
    EXPECT_EQ(set.GetCount(), 10);
    EXPECT_EQ(set.GetType(0), 2);
    EXPECT_EQ(set.GetType(2), 1);
    EXPECT_EQ(set.GetType(4), 0);
    int length = -1;
    // With no value set, packing gives nullptr and a length of 0.
    EXPECT_EQ(set.PackParameter(length), nullptr);
    EXPECT_EQ(length, 0);
    // Index 10 is past the count of 10 and -1 is negative, so both are ignored, as is a null
    // value.
    set.SetParameterValue(10, "x");
    set.SetParameterValue(-1, "x");
    set.SetParameterValue(1, nullptr);
    EXPECT_EQ(set.PackParameter(length), nullptr);

    set.SetParameterValue(2, "zz");
    set.SetParameterValue(0, "old");
    // Setting index 0 twice keeps only the later value.
    set.SetParameterValue(0, "abc");
    const unsigned char* entry = set.GetEntry(0, &length);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(hex(entry, length), "00020003616263");
    unsigned char* block = set.PackParameter(length);
    ASSERT_NE(block, nullptr);
    // The leading 02 matches the two values set, and the entries follow in index order, index 0
    // before index 2.
    EXPECT_EQ(hex(block, length), "02"
                                  "00020003616263"
                                  "020100027a7a");
    delete[] block;
    // The condition on index 2 takes the place of the value set for it in the packed block.
    set.AddQueryCondition(2, COMPARE_GREATER, "5");
    block = set.PackParameter(length);
    EXPECT_EQ(hex(block, length), "02"
                                  "00020003616263"
                                  "0204000135");
    delete[] block;

    // The lobby client takes its game id from the same file, and its address from the one it is given.
    RecordingLobbyObserver observer;
    // The address given to the constructor is split into host and port, while the game id is QVD
    // from oconf.bar.
    TolvexMPLobby client(&observer, "socket://lobby.example:4321");
    EXPECT_EQ(client.GetGameId(), 77);
    EXPECT_STREQ(client.GetHost(), "lobby.example");
    EXPECT_EQ(client.GetPort(), 4321);
}

TEST_F(LobbyConfig, CountsAreClampedAndTheFileMayNameTheLobby)
{
    // The count of 40 is clamped to 10. QVD comes after the blank line, so it is not read.
    write("GAME_PARAM_TYPE: 9|9\nGAME_PARAM_COUNT: 40\nDravoMPURL: socket://10.1.2.3:5000\n\nQVD: 5\n");
    CLobbyParameterAndQuery set;
    EXPECT_EQ(set.GetCount(), 10);
    // The types came before the count, so none was taken.
    EXPECT_EQ(set.GetType(0), 0);
    RecordingLobbyObserver observer;
    // With a null address the lobby address comes from DravoMPURL in the file.
    TolvexMPLobby fromFile(&observer, nullptr);
    EXPECT_STREQ(fromFile.GetHost(), "10.1.2.3");
    EXPECT_EQ(fromFile.GetPort(), 5000);
    EXPECT_EQ(fromFile.GetGameId(), 0); // after the empty line
    TolvexMPLobby given(&observer, "socket://127.0.0.1:6000");
    EXPECT_STREQ(given.GetHost(), "127.0.0.1");
    EXPECT_EQ(given.GetPort(), 6000);

    // Without the file the count is 0, LoadConfig returns 0 and no host is set.
    std::remove(bundle.file("oconf.bar").c_str());
    CLobbyParameterAndQuery none;
    EXPECT_EQ(none.GetCount(), 0);
    TolvexMPLobby missing(&observer, nullptr);
    EXPECT_EQ(missing.LoadConfig(), 0);
    EXPECT_EQ(missing.GetHost(), nullptr);
}

// A lobby status and awaited reply type staged before one packet is fed. It also gives the single
// observer event expected, or none, and the status, awaited reply and waiting flag after the
// packet.
struct ReplyCase
{
    const char* what;
    unsigned char status;
    int expected;
    const char* packet;
    const char* event; // "" for none
    unsigned char statusAfter;
    int expectedAfter;
    bool waitingAfter;
};

TEST(LobbyClient, EveryReplyAndPushIsHandledByTheCatalogue)
{
    // A reply of the awaited type clears waiting and sets the awaited type to 20, the value rows
    // start from when nothing in particular is awaited. Keep-alives, pushes, unknown types and
    // replies of another type leave waiting set. Successful replies move the status 1 to 2 on
    // login, 2 to 3 on create or join, 3 to 2 on leave and 3 to 5 on launch, and push 44 moves it
    // to 5 only from 3. A refused reply reports its function code, and a reply too short for its
    // fields reports network 40.
    const ReplyCase cases[] = {
        {"establish", 0, 20, "0102 00000002", "established", 1, 20, false},
        {"login", 1, 1, "0102 00000006 00000000 0001 78 0009 414243444546474849", "login ABCDEFG", 2, 20,
         false},
        {"refused login", 1, 1, "0102 00000006 00000005", "function 5", 1, 20, false},
        {"login without result", 1, 1, "0102 00000006 0000", "network 40", 1, 20, false},
        {"keep-alive", 2, 20, "0102 0000000a 00000000", "", 2, 20, true},
        {"keep-alive without number", 2, 20, "0102 0000000a", "network 40", 2, 20, true},
        {"create", 2, 4, "0102 0000000c 00000000 000003f1", "created 1009", 3, 20, false},
        {"join", 2, 13, "0102 00000010 00000000 00000002 0001 61 0001 41 00 0001 31 0001 62 0000 01 0000",
         "joined a/A b/", 3, 20, false},
        {"join with a count past the records", 2, 13,
         "0102 00000010 00000000 00000005 0001 61 0001 41 00 0000", "joined (short) a/A", 3, 20, false},
        {"leave", 3, 2, "0102 00000014 00000000", "left", 2, 20, false},
        {"set parameter", 3, 6, "0102 00000025 00000000", "param 37", 3, 20, false},
        {"set status", 3, 3, "0102 00000028 00000000", "param 40", 3, 20, false},
        {"launch", 3, 8, "0102 0000002b 00000000", "started", 5, 20, false},
        {"launch outside a lobby", 2, 8, "0102 0000002b 00000000", "", 2, 20, false},
        {"rejoin", 2, 14,
         "0102 0000002e 00000000 0001 6e 01 02 03 0000 00 0005 6869 3a 3130 0000 0000 00000000",
         "rejoined false n hi:10 0", 2, 20, false},
        {"list", 2, 18,
         "0102 00000061 00000000 00000001 000003e9 0002 726d 0000 00000000 00000002 00000000 0003 342f34",
         "list 1001:rm:2:4/4", 2, 20, false},
        {"lobby for name", 2, 17, "0102 00000062 00000000 00000000", "list", 2, 20, false},
        {"join reply while a list is awaited", 2, 18, "0102 00000010 00000000 00000000", "", 2, 18, true},
        {"finish while not awaited", 2, 20, "0102 00000004", "", 2, 20, true},
        {"push 17", 3, 20, "0102 00000011 0003 626f62 0002 4242 01 0001 32", "push 17 bob/BB/1/2", 3, 20,
         true},
        {"push 18", 3, 20, "0102 00000012 0001 63 0000 00 0000", "push 18 c//0/", 3, 20, true},
        {"push 21", 3, 20, "0102 00000015 0001 4c 0003 626f62", "push 21 bob", 3, 20, true},
        {"push 32", 3, 20, "0102 00000020 0000 0001 63", "push 32 c", 3, 20, true},
        {"push 35", 3, 20, "0102 00000023", "push 35", 3, 20, true},
        {"push 38", 3, 20, "0102 00000026 0001 63 0000 0001 37", "push 38 c=7", 3, 20, true},
        {"push 41", 3, 20, "0102 00000029 0001 63 0000 02", "push 41 c=2", 3, 20, true},
        {"push 47", 3, 20, "0102 0000002f 0001 64 0001 44 01 0001 34", "push 47 d/D/1/4", 3, 20, true},
        {"push 80", 2, 20, "0102 00000050", "push 80", 2, 20, true},
        {"push 44 in a lobby", 3, 20, "0102 0000002c", "push 44", 5, 20, true},
        {"push 44 outside a lobby", 2, 20, "0102 0000002c", "", 2, 20, true},
        {"push 50 in game", 5, 20, "0102 00000032 0009 3132372e302e302e31 0000 7cc8 00000000",
         "push 50 127.0.0.1:31944", 5, 20, true},
        {"push 50 before the launch", 3, 20, "0102 00000032 0001 68 0000 0001 00000000", "", 3, 20, true},
        {"unknown type", 3, 20, "0102 00000063 00000000", "", 3, 20, true},
        {"no type", 3, 4, "0102 0000", "", 3, 4, true},
    };
    for (const ReplyCase& c : cases)
    {
        // A fresh observer and client for every row.
        RecordingLobbyObserver observer;
        StagedLobby client(&observer);
        client.stage(c.status, c.expected, true);
        client.feed(c.packet);
        EXPECT_EQ(observer.events.size(), c.event[0] ? 1u : 0u) << c.what;
        EXPECT_EQ(observer.last(), c.event) << c.what;
        EXPECT_EQ(client.GetLobbyStatus(), c.statusAfter) << c.what;
        EXPECT_EQ(client.GetExpectedReply(), c.expectedAfter) << c.what;
        EXPECT_EQ(client.IsWaiting(), c.waitingAfter) << c.what;
    }
}

TEST(LobbyClient, AnErrorReplyCarriesTheWholeMessage)
{
    RecordingLobbyObserver observer;
    StagedLobby client(&observer);
    client.stage(2, 4, true);
    // The reply's result field is nonzero, 0x11, so the create is reported as function error 17.
    client.feed("0102 0000000c 00000011 4142");
    ASSERT_EQ(observer.events, std::vector<std::string>{"function 17"});
    EXPECT_EQ(client.GetErrorCode(), 17);
    // The error text is the whole received packet, 12 bytes, with a zero after it.
    ASSERT_EQ(client.GetErrorTextLength(), 12);
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(client.GetErrorText()), 12),
              "01020000000c000000114142");
    EXPECT_EQ(client.GetErrorText()[12], 0);
    // A failed create leaves the client neither in a room nor its master.
    EXPECT_FALSE(client.mpIsInRoom());
    EXPECT_FALSE(client.mpIsMaster());
}

TEST(LobbyClient, RequestsBeforeTheLobbyLoginAreRefused)
{
    RecordingLobbyObserver observer;
    StagedLobby client(&observer);
    // Status 1 is before the lobby login, so lobby requests fail with network error 50 each time
    // and nothing is left awaited.
    client.stage(1, 20, false);
    EXPECT_EQ(client.mpSendJoinLobby(3, 2, "pw", 2), 0);
    EXPECT_EQ(client.mpSendGetLobbyListWithGameParam(1, 0, 1, nullptr, 1), 0);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"network 50", "network 50"}));
    EXPECT_EQ(client.GetErrorCode(), 50);
    EXPECT_FALSE(client.IsWaiting());
    // The login needs the connection that establishing makes; without it nothing goes.
    EXPECT_EQ(client.mpSendLobbyLogin(7, "ab", 2, 0), 0);
}
} // namespace
