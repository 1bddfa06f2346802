// The overlay's porting functions, its packing and its reading of "oconf.bar".
#include "Online/TolvexComponent.h"
#include "Online/TolvexReply.h"
#include "Online/ZP_API.h"
#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace orvane;

// Each case packs its bytes, checks the text length and unpacks it back; the expected lengths are
// one character per started six bits, so 4 bytes (32 bits) give 6 characters and 1 byte gives 2.
TEST(OverlayPacking, LengthsGoldenTextAndRoundTrip)
{
    struct Case
    {
        std::string bytes;
        size_t chars;
    } cases[] = {{"", 0}, {"a", 2}, {"ab", 3}, {"abc", 4}, {"abcd", 6}, {std::string("\xff\x00\x80", 3), 4}};
    for (const Case& c : cases)
    {
        char* packed = SSEncDec_ByteArray2Blob(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                               static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::strlen(packed), c.chars) << c.bytes;
        unsigned char back[8] = {0};
        EXPECT_EQ(SSEncDec_Blob2ByteArray(packed, back, sizeof back), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), c.bytes.size()), c.bytes);
        delete[] packed;
    }
    // The same text the loopback service's own test packs: both sides share the alphabet and bit order.
    char* golden = SSEncDec_String2Blob("f|1|i|1234|v|1.0|");
    EXPECT_STREQ(golden, "mxXM8lGfxIzM0wnd8FjLwwH");
    delete[] golden;
    // Bits go least significant first: 0x01 is group values 1 and 0.
    golden = SSEncDec_String2Blob("\x01");
    EXPECT_STREQ(golden, "BA");
    delete[] golden;
}

TEST(OverlayPortingFunctions, FieldsAreCopiedWithinTheirBuffers)
{
    char out[4];
    // Field 1 is "cdefgh" but out holds four bytes, so three characters and a terminator are
    // copied and 3 returned; field 2 is empty and field 5 does not exist, both giving -1, the
    // empty field also leaving out empty.
    EXPECT_EQ(ZP_API_PARSE_DATA_N("ab|cdefgh||x", out, sizeof out, 1, '|'), 3);
    EXPECT_STREQ(out, "cde");
    EXPECT_EQ(ZP_API_PARSE_DATA_N("ab|cdefgh||x", out, sizeof out, 2, '|'), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ZP_API_PARSE_DATA_N("ab", out, sizeof out, 5, '|'), -1);
    char* whole = nullptr;
    // This variant allocates room for the whole field; the caller frees it with delete[].
    EXPECT_EQ(ZP_API_PARSE_DATA_NEW("ab|cdefgh", &whole, 1, '|'), 3);
    EXPECT_STREQ(whole, "cdefgh");
    delete[] whole;

    // With -1 whole strings are compared without case; a count compares that many characters, so 2
    // sees "Al" against "al" and 3 reaches 'i' against 'x'; a null string gives -1.
    EXPECT_EQ(ZP_API_STRICMP("Alice", "aLICE", -1), 0);
    EXPECT_EQ(ZP_API_STRICMP("Alice", "alx", 2), 0);
    EXPECT_NE(ZP_API_STRICMP("Alice", "alx", 3), 0);
    EXPECT_EQ(ZP_API_STRICMP(nullptr, "a", -1), -1);
    // An overflowing number is clamped to the largest int, and null reads as 0.
    EXPECT_EQ(ZP_API_ATOI("99999999999"), 2147483647);
    EXPECT_EQ(ZP_API_ATOI(nullptr), 0);
    char trimmed[] = "   x y";
    ZP_API_STRTRIM(trimmed);
    EXPECT_STREQ(trimmed, "x y");
    // A nonzero third argument finds the first '-', zero the last.
    EXPECT_STREQ(ZP_API_STRCHR("a-b-c", '-', 1), "-b-c");
    EXPECT_STREQ(ZP_API_STRCHR("a-b-c", '-', 0), "-c");
}

// Handles are numbered 1 to 8, and a ninth open gets 0 while all eight are in use.
TEST(OverlayPortingFunctions, FileSlotsRunOutAtEight)
{
    tessim_test::TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << "hello";
    int handles[9];
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(handles[i] = ZP_API_FILE_OPEN(path.c_str(), "rb"), i + 1);
    EXPECT_EQ(ZP_API_FILE_OPEN(path.c_str(), "rb"), 0);
    EXPECT_EQ(ZP_API_FILE_GET_LENGTH(handles[0]), 5);
    char text[6] = {0};
    EXPECT_EQ(ZP_API_FILE_READ(text, 1, 5, handles[0]), 5);
    EXPECT_STREQ(text, "hello");
    // All slots are freed before the last open, so its 0 comes from the missing file and not from
    // a full table.
    for (int i = 0; i < 8; ++i)
        ZP_API_FILE_CLOSE(handles[i]);
    EXPECT_EQ(ZP_API_FILE_OPEN(dir.file("missing").c_str(), "rb"), 0);
}

TEST(OverlayConfigFile, LinesKeysAndValues)
{
    struct Case
    {
        const char* text;
        // Whether a text whose first line is empty is split at carriage returns instead.
        bool crFallback;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"QVD:12\r\nPyrellURI: http://h:1/a/b\nZPPHPVerNo:1.0",
         true,
         {{"QVD", "12"}, {"PyrellURI", "http://h:1/a/b"}, {"ZPPHPVerNo", "1.0"}}},
        // Reading stops at the first empty line; a line without a value is skipped; colons stay in values.
        {"A:1\nB:\nC:x:y\n\nD:4", true, {{"A", "1"}, {"C", "x:y"}}},
        // Keys are cut to 31 characters, values to 255.
        {"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK:v", true, {{"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", "v"}}},
        // An empty first line: the text is split at carriage returns instead, unless that is turned off.
        {"\nA:1\rB:2", true, {{"A", "1"}, {"B", "2"}}},
        {"\nA:1\rB:2", false, {}},
    };
    // The first case also shows a "\r\n" line end and a space after the colon both left out of the
    // value.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::map<std::string, std::string> got;
        ParseOverlayConfig(c.text, c.crFallback, [&](const char* k, const char* v) { got[k] = v; });
        EXPECT_EQ(got, c.expected);
    }
    std::map<std::string, std::string> got;
    ParseOverlayConfig(("V:" + std::string(400, 'x')).c_str(), true,
                       [&](const char* k, const char* v) { got[k] = v; });
    EXPECT_EQ(got["V"].size(), 255u);
}

TEST(OverlayConfigFile, TheWebComponentTakesItsServiceFromIt)
{
    // The folder points the resource path at its file for its lifetime; GetHost keeps the port,
    // while the socket holds name and port apart.
    orvane_test::OverlayConfigFolder folder(
        "QVD:77\nPyrellURI:http://svc.test:8080/ope/x.php\nZPPHPVerNo:3\nGameVer:1.2\n");
    TolvexWebComponent c;
    EXPECT_EQ(c.GetQVD(), 77);
    EXPECT_STREQ(c.GetServiceURL(), "http://svc.test:8080/ope/x.php");
    EXPECT_STREQ(c.GetHost(), "svc.test:8080");
    EXPECT_STREQ(c.GetScriptVersion(), "3");
    EXPECT_STREQ(c.GetGameVersion(), "1.2");
    EXPECT_EQ(c.GetHttp()->GetSocket()->GetPort(), 8080);
    EXPECT_STREQ(c.GetHttp()->GetSocket()->GetHost(), "svc.test");

    // Without a file nothing is configured, and a request fails as one to no configured service without
    // sending.
    orvane_test::OverlayConfigFolder empty("");
    // The empty folder writes no file and replaces the resource path, so this component finds
    // nothing to read.
    TolvexWebComponent bare;
    orvane_test::RecordingObserver observer;
    bare.RegisterObserver(&observer);
    EXPECT_EQ(bare.GetServiceURL(), nullptr);
    char text[32] = "f|1|i|0|u||";
    EXPECT_EQ(bare.SendByGet(text), 0);
    EXPECT_EQ(observer.events,
              std::vector<std::string>{"failure 1 " + std::to_string(orvane::TOLVEX_ERROR_NO_SERVICE)});
    EXPECT_FALSE(bare.IsBusy());
}

// Ids starting with 's' get '@' for ':' and the text after '-', ids starting with 'c' stay as they
// are, and both helpers cap results at 63 characters.
TEST(OverlayReplyHelpers, AvatarIdsAndTypeLists)
{
    EXPECT_EQ(CompleteAvatarId("s1:2", "x", 64), "s1@2-x");
    EXPECT_EQ(CompleteAvatarId("c5:1", "x", 64), "c5:1");
    EXPECT_EQ(CompleteAvatarId("s1", std::string(100, 'y'), 64).size(), 63u);
    EXPECT_EQ(CutAvatarId("s12-abc"), "s12");
    EXPECT_EQ(CutAvatarId("c12-abc"), "c12-abc");
    EXPECT_EQ(CutAvatarId(std::string(100, 'c').c_str()).size(), 63u);
    // TypeList names the set bit values not above the limit: 5 is 1+4, and 63 with limit 16 stops
    // before 32.
    EXPECT_EQ(TypeList(5, 32), "1,4");
    EXPECT_EQ(TypeList(63, 16), "1,2,4,8,16");
    EXPECT_EQ(TypeList(0, 32), "");
    // A trailing separator adds no empty field, while an empty field between two separators is
    // kept.
    EXPECT_EQ(SplitReply("a|b|", 4, '|'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitReply("a||b", 4, '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitReply("", 0, '|').empty());
}
