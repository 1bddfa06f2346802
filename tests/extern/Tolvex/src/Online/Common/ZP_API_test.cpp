/*
 * Exercises the ZP_API helper layer: field splitting by separator count, bounded and allocated
 * field copies, integer formatting, trimming and lowercasing, and a small debug formatter. It also
 * covers the packed text form of byte arrays, field escaping, an eight-slot file handle table, a
 * wrapping millisecond clock, and paths and settings built from the global settings or the
 * environment. The clock test installs a fake clock only for its own scope, and the path test
 * restores the settings it changes, so later tests see the usual ones.
 */
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "TestSupport.h"
#include "platform/Clock.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Field n of text split at separator, with the field text and start index expected; an empty
// field, or one past the end, gives an empty string and -1.
struct FieldCase
{
    const char* text;
    int n;
    char separator;
    const char* field;
    int index;
};

TEST(ZpApi, FieldSplittingFollowsTheSeparatorCount)
{
    // In "a|b||d" the separators sit at 1, 3 and 4, so field 3 is "d" at index 5, while field 2,
    // between the adjacent separators, is empty and yields -1.
    const FieldCase cases[] = {
        {"a|b||d", 0, '|', "a", 0}, {"a|b||d", 1, '|', "b", 2},  {"a|b||d", 2, '|', "", -1},
        {"a|b||d", 3, '|', "d", 5}, {"a|b||d", 4, '|', "", -1},  {"|x", 0, '|', "", -1},
        {"|x", 1, '|', "x", 1},     {"x://h/p", 2, '/', "h", 4}, {"x://h/p", 3, '/', "p", 6},
        {"k:v:w", 1, ':', "v", 2},  {"", 0, '|', "", -1},        {"abc", 0, '|', "abc", 0},
        {"a^bc^", 1, '^', "bc", 2},
    };
    for (const FieldCase& c : cases)
    {
        char out[64];
        // Filling the buffer with 'z' first shows that the output is terminated in every case,
        // empty fields included.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(ZP_API_PARSE_DATA(c.text, out, c.n, c.separator), c.index) << c.text << " field " << c.n;
        EXPECT_STREQ(out, c.field) << c.text << " field " << c.n;
        std::memset(out, 'z', sizeof out);
        // getValue fills the same field but returns 0 in each case, whether the field exists or
        // not.
        EXPECT_EQ(getValue(c.text, out, c.n, c.separator), 0);
        EXPECT_STREQ(out, c.field);
    }
}

TEST(ZpApi, ParseDataNewGivesTheWholeFieldInANewText)
{
    // The field is given exactly, also when it ends the text or more separators follow.
    const FieldCase cases[] = {{"a^bc", 1, '^', "bc", 2},
                               {"a^bc^", 1, '^', "bc", 2},
                               {"a^b^^", 1, '^', "b", 2},
                               {"a^bc", 5, '^', "", -1},
                               {"a^^c", 1, '^', "", -1}};
    for (const FieldCase& c : cases)
    {
        char* out = nullptr;
        // The result is allocated with new[] in each case, even for a missing field, so the caller
        // deletes it every time.
        EXPECT_EQ(ZP_API_PARSE_DATA_NEW(c.text, &out, c.n, c.separator), c.index) << c.text;
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.field) << c.text;
        delete[] out;
    }
}

TEST(ZpApi, BoundedFieldCopiesStopAtTheBuffer)
{
    char out[4];
    // Only 3 characters and the terminator fit in the 4-byte buffer; the index of field 1 is still
    // 2.
    EXPECT_EQ(ZP_API_PARSE_DATA_N("f|abcdefgh|x", out, sizeof out, 1, '|'), 2);
    EXPECT_STREQ(out, "abc");
    // getValueN truncates the same way and returns 0.
    EXPECT_EQ(getValueN("abcdef", out, sizeof out, 0, '|'), 0);
    EXPECT_STREQ(out, "abc");
}

TEST(ZpApi, ItoaTrimLowerAndStrchr)
{
    char out[40];
    // Digits past 9 are upper-case letters, the sign is kept in any base, and base 1 gives an
    // empty string.
    EXPECT_STREQ(ZP_API_ITOA(-255, out, 16), "-FF");
    EXPECT_STREQ(ZP_API_ITOA(0, out, 10), "0");
    EXPECT_STREQ(ZP_API_ITOA(35, out, 36), "Z");
    // The most negative int formats correctly even though its magnitude does not fit in an int.
    EXPECT_STREQ(ZP_API_ITOA(-2147483647 - 1, out, 10), "-2147483648");
    EXPECT_STREQ(ZP_API_ITOA(5, out, 1), "");

    char text[] = "  a b ";
    // Only leading blanks are removed; the trailing space stays.
    ZP_API_STRTRIM(text);
    EXPECT_STREQ(text, "a b ");

    char lower[16];
    ZP_API_TOLOWER("AbC-Z", lower);
    EXPECT_STREQ(lower, "abc-z");
    // A null source must be tolerated.
    ZP_API_TOLOWER(nullptr, lower);

    const char* s = "a|b|c";
    // A count of 1 finds the first '|'; here a count of 0 lands on the second and last '|', at
    // offset 3.
    EXPECT_EQ(ZP_API_STRCHR(s, '|', 1), s + 1);
    EXPECT_EQ(ZP_API_STRCHR(s, '|', 0), s + 3);

    // The copy is allocated with new[] and released by unique_ptr<char[]>.
    std::unique_ptr<char[]> copy(ZP_API_STRNEW("copy"));
    EXPECT_STREQ(copy.get(), "copy");
}

TEST(ZpApi, DebugFormatKnowsOnlyDecimalsAndTexts)
{
    const tessim_test::TempDir dir;
    FILE* f = std::fopen(dir.file("out.txt").c_str(), "w+");
    ASSERT_NE(f, nullptr);
    ZP_DEBUG_SET_OUTPUT(f);
    // %d and %s are substituted and the unknown %q prints just its letter. In the next call "%%d"
    // still takes the 7 as a decimal, and a null text prints nothing.
    ZP_DEBUG_OUT("x=%d %s %q", 5, "t");
    ZP_DEBUG_OUT("|%%d|%s|", 7, static_cast<const char*>(nullptr));
    // Output goes back to stdout before the file is closed, so later debug output does not use a
    // closed FILE.
    ZP_DEBUG_SET_OUTPUT(stdout);
    std::fflush(f);
    std::rewind(f);
    char got[64] = {0};
    std::fread(got, 1, sizeof got - 1, f);
    std::fclose(f);
    EXPECT_STREQ(got, "x=5 t q|7||");
}

TEST(ZpApi, PackedLengthsAndRoundTrip)
{
    const struct
    {
        int bytes;
        size_t chars;
    } lengths[] = {{0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 6}, {5, 7}, {6, 9}};
    // Each full group of 3 bytes packs into 4 characters, and a remainder of r bytes takes r + 1
    // more: 4 bytes give 6 and 5 give 7. An exact multiple of 3 still gets one extra character, so
    // 3 give 5 and 6 give 9.
    for (const auto& l : lengths)
    {
        std::vector<unsigned char> data(static_cast<size_t>(l.bytes));
        // Distinct byte values that wrap past 255, so the round trip covers varied bits rather
        // than a single pattern.
        for (int i = 0; i < l.bytes; ++i)
            data[static_cast<size_t>(i)] = static_cast<unsigned char>(0x5A + 37 * i);
        std::unique_ptr<char[]> packed(SSEncDec_ByteArray2Blob(data.data(), l.bytes));
        EXPECT_EQ(std::strlen(packed.get()), l.chars) << l.bytes << " bytes";
        if (l.bytes != 0 && l.bytes % 3 == 0)
        {
            // That extra final character on an exact multiple of 3 is the first letter of the
            // alphabet.
            EXPECT_EQ(packed[l.chars - 1], SSEncDec_Alphabet[0]);
        }
        unsigned char back[16];
        // Decoding returns the byte count and restores the bytes exactly.
        EXPECT_EQ(SSEncDec_Blob2ByteArray(packed.get(), back, sizeof back), l.bytes);
        EXPECT_EQ(std::memcmp(back, data.data(), static_cast<size_t>(l.bytes)), 0);
    }
    // Golden: the same bytes the service's pack() gives (tests/servers/tolvex_web_service.py).
    std::unique_ptr<char[]> golden(SSEncDec_String2Blob("f|1|i|1234|v|1.0|"));
    EXPECT_STREQ(golden.get(), "mxXM8lGfxIzM0wnd8FjLwwH");
    // The alphabet has 64 letters, each a letter, digit, '-' or '_'.
    EXPECT_EQ(std::strlen(SSEncDec_Alphabet), 64u);
    for (const char* c = SSEncDec_Alphabet; *c; ++c)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '_') << *c;
}

TEST(ZpApi, EscapedFieldsCannotStartAField)
{
    char out[32];
    // Each '|' and '%' becomes a 3-character percent escape, so the 10-character input grows to 16
    // and no '|' is left to split on.
    EXPECT_EQ(ZP_API_ESCAPE_FIELD("a|u|admin%", out, sizeof out), 16);
    EXPECT_STREQ(out, "a%7Cu%7Cadmin%25");
    // Twelve escapes need 36 characters plus the terminator, more than the 32-byte buffer, so the
    // call fails with -1 and leaves an empty string.
    EXPECT_EQ(ZP_API_ESCAPE_FIELD("||||||||||||", out, sizeof out), -1);
    EXPECT_STREQ(out, "");
}

TEST(ZpApi, FileTableHasEightSlots)
{
    const tessim_test::TempDir dir;
    int handles[8];
    for (int i = 0; i < 8; ++i)
    {
        // Handles are slot numbers counted from 1, and 0 means failure.
        handles[i] = ZP_API_FILE_OPEN(dir.file("f" + std::to_string(i)).c_str(), "wb+");
        EXPECT_EQ(handles[i], i + 1);
    }
    // A ninth open finds every slot taken and returns 0.
    EXPECT_EQ(ZP_API_FILE_OPEN(dir.file("ninth").c_str(), "wb+"), 0);
    EXPECT_EQ(ZP_API_FILE_WRITE("hello", 1, 5, handles[2]), 5);
    EXPECT_EQ(ZP_API_FILE_GET_LENGTH(handles[2]), 5);
    char back[8] = {0};
    EXPECT_EQ(ZP_API_FILE_READ(back, 1, 5, handles[2]), 5);
    EXPECT_STREQ(back, "hello");
    // Closing returns 0 and frees slot 3, which the next open reuses.
    EXPECT_EQ(ZP_API_FILE_CLOSE(handles[2]), 0);
    // The lowest free slot comes back first.
    EXPECT_EQ(ZP_API_FILE_OPEN(dir.file("again").c_str(), "wb+"), 3);
    // Closes all eight slots, including handle 3 reopened above.
    for (int i = 0; i < 8; ++i)
        ZP_API_FILE_CLOSE(i + 1);
    // Opening in a missing folder returns 0, and handle 9 lies outside the table, so reading from
    // it gives 0.
    EXPECT_EQ(ZP_API_FILE_OPEN(dir.file("missing/x").c_str(), "r"), 0);
    EXPECT_EQ(ZP_API_FILE_READ(back, 1, 1, 9), 0);
}

TEST(ZpApi, ClockWrapsEvery65536SecondsAndElapsedSpansTheWrap)
{
    platform::FakeClock clock;
    platform::ScopedClock use(clock);
    // 65535 seconds and 999 ms is one millisecond before the wrap, the largest value GetMSTime
    // gives.
    clock.setTimeOfDayMs(65535LL * 1000 + 999);
    EXPECT_EQ(GetMSTime(), 65535999);
    EXPECT_EQ(ZP_API_GET_TIME(), 65535999);
    const int before = GetMSTime();
    clock.advance(1);
    EXPECT_EQ(GetMSTime(), 0);
    // Three whole wraps plus 1234 ms land at 1234.
    clock.advance(65536LL * 1000 * 3 + 1234);
    EXPECT_EQ(GetMSTime(), 1234);
    // Across the wrap the elapsed time is the real one, neither negative nor huge.
    EXPECT_EQ(ZP_API_ELAPSED_MS(before, GetMSTime()), 1235);
    EXPECT_EQ(ZP_API_ELAPSED_MS(100, 100), 0);
    EXPECT_EQ(ZP_API_ELAPSED_MS(100, 18101), 18001);
}

TEST(ZpApi, PathsAndDeviceInfo)
{
    tolvex::Settings saved = tolvex::settings();
    tolvex::settings().documentsDir = "/tmp/docs";
    tolvex::settings().configDir = "/tmp/bundle";
    char path[ZP_MAX_PATH];
    // Paths join the directory and the name with '/' and return a positive length.
    EXPECT_GT(GetSaveFilePath(path, "serverConfig.sav"), 0);
    EXPECT_STREQ(path, "/tmp/docs/serverConfig.sav");
    EXPECT_GT(GetConfigFilePath(path, "oconf.bar"), 0);
    EXPECT_STREQ(path, "/tmp/bundle/oconf.bar");
    tolvex::settings().documentsDir = std::string(2000, 'd');
    // A directory far longer than ZP_MAX_PATH makes the call return -1 and leave an empty path.
    EXPECT_EQ(GetSaveFilePath(path, "x"), -1);
    EXPECT_STREQ(path, "");
    tolvex::settings() = saved;

    char* machine = nullptr;
    char* version = nullptr;
    // Both texts come back allocated with new[] and are freed here.
    GetSystemInfo(&machine, &version);
    ASSERT_TRUE(machine && version);
    EXPECT_GT(std::strlen(machine), 0u);
    EXPECT_GT(std::strlen(version), 0u);
    delete[] machine;
    delete[] version;
}

TEST(ZpApi, SettingsFromTheEnvironment)
{
    tolvex::Settings s;
    // A "host:port" value sets both the host and the port.
    tolvex::applyEnvironment(s,
                             [](const char* name) -> const char* {
                                 return std::string(name) == "TESSIM_ONLINE_HOST" ? "127.0.0.1:8123"
                                                                                  : nullptr;
                             });
    EXPECT_EQ(s.configHost, "127.0.0.1");
    EXPECT_EQ(s.configPort, 8123);
    tolvex::Settings t;
    tolvex::applyEnvironment(t,
                             [](const char* name) -> const char*
                             { return std::string(name) == "TESSIM_ONLINE_PORT" ? "99999" : nullptr; });
    // A port out of range is ignored, leaving the default of 80.
    EXPECT_EQ(t.configPort, 80);
}
} // namespace
