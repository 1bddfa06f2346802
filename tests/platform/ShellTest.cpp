// The shell services of the platform: push payloads, link checks, alerts taking the touches, text fields
// under a tap, and the UTF conversions of their texts.
#include "TestSupport.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>

using namespace platform;

TEST(ShellPush, PayloadsParseIntoTexts)
{
    PushPayload p;
    std::string error;
    ASSERT_TRUE(p.parse(R"( {"type":"play","fromQVD":1234,"aps":{"alert":{"body":"Hi \u00e9\n"}},
                            "x":[1]} )",
                        &error) == false);
    EXPECT_NE(error.find("arrays"), std::string::npos);
    ASSERT_TRUE(p.parse(
        R"({"type":"play","fromQVD":1234,"aps":{"alert":{"body":"Hi \u00e9\n\ud83d\ude00"}}})", &error))
        << error;
    EXPECT_EQ(*p.text({"type"}), "play");
    // Numbers read back as their written text.
    EXPECT_EQ(*p.text({"fromQVD"}), "1234");
    EXPECT_EQ(*p.text({"aps", "alert", "body"}), "Hi \xC3\xA9\n\xF0\x9F\x98\x80");
    // text gives null for an object, for a missing key, and for a path that runs through a string.
    EXPECT_EQ(p.text({"aps"}), nullptr);
    EXPECT_EQ(p.text({"username"}), nullptr);
    EXPECT_EQ(p.text({"type", "x"}), nullptr);
    // Malformed or oversized input is refused with a reason and leaves the payload empty.
    for (const char* bad :
         {"", "{", "{\"a\"}", "{\"a\":\"b\",}", "[]", "{\"a\":\"\x01\"}", "{} x", "{\"a\":\"\\u12\"}",
          "{\"a\":{\"b\":{\"c\":{\"d\":{\"e\":{\"f\":{\"g\":{\"h\":{\"i\":1}}}}}}}}}"})
    {
        EXPECT_FALSE(p.parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(p.empty());
    }
    // A 70000-character string is refused as oversized.
    EXPECT_FALSE(p.parse("{\"a\":\"" + std::string(70000, 'x') + "\"}", &error));
}

// Values other than strings and objects are JSON's three literals and its numbers, kept as written; runs
// of their characters that are neither ("nulltruefalse", "1-2", "+1", ".5", "01") are refused.
TEST(ShellPush, OnlyJsonLiteralsAndNumbersAreValues)
{
    PushPayload p;
    std::string error;
    const char* good[][2] = {{"true", "true"}, {"false", "false"}, {"null", "null"}, {"0", "0"},
                             {"-12", "-12"},   {"1.5", "1.5"},     {"2e10", "2e10"}, {"-0.5E-3", "-0.5E-3"},
                             {" 7 ", "7"},     {"1234", "1234"}};
    for (const auto& g : good)
    {
        ASSERT_TRUE(p.parse(std::string(R"({"a":)") + g[0] + "}", &error)) << g[0] << ": " << error;
        EXPECT_EQ(*p.text({"a"}), g[1]);
    }
    for (const char* bad : {"nulltruefalse", "truex", "nul", "tru", "1-2", "+1", ".5", "01", "1.", "1e",
                            "1e+", "--1", "-", "eE", "12abc", "NaN", "Infinity", "TRUE"})
    {
        EXPECT_FALSE(p.parse(std::string(R"({"a":)") + bad + "}", &error)) << bad;
        EXPECT_TRUE(p.empty());
    }
}

TEST(ShellLinks, OnlyWebAddressesOpenAndNeverThroughAShell)
{
    // Only lowercase http and https with a host pass. Uppercase schemes, spaces, newlines, a
    // leading dash and other schemes fail.
    EXPECT_TRUE(isOpenableLink("https://example.com/a?b=c"));
    EXPECT_TRUE(isOpenableLink("http://127.0.0.1:8080/"));
    for (const char* bad : {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "ftp://x",
                            "http://a b", "http://x\n--help", "HTTP://x", "-http://x"})
        EXPECT_FALSE(isOpenableLink(bad)) << bad;
    Shell shell;
    std::vector<std::string> opened;
    shell.setLinkOpener(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    // openURL hands only openable links to the injected opener, so the file URL never reaches it.
    EXPECT_FALSE(shell.openURL("file:///tmp/x"));
    EXPECT_TRUE(shell.openURL("https://example.com/"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/"}));
}

TEST(ShellUtf, ConversionsRoundTrip)
{
    const std::string s = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";
    EXPECT_EQ(utf8ToUtf16(s), u"a\u00e9\u3042\U0001F600");
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s);
    // A stray continuation byte gives U+FFFD, and the truncated three-byte sequence E3 81 gives
    // two of them, one per byte.
    EXPECT_EQ(utf8ToUtf16("\x80x\xE3\x81"), u"\uFFFDx\uFFFD\uFFFD");
}

namespace
{
// Counts touches per phase, so the test can tell whether any touch reached the root view.
struct Recorder : Responder
{
    int began = 0, ended = 0;
    void touchesBegan(const TouchList& t) override { began += static_cast<int>(t.size()); }
    void touchesEnded(const TouchList& t) override { ended += static_cast<int>(t.size()); }
};
} // namespace

TEST(ShellInput, AlertsAndFieldsTakeTheirTouches)
{
    tessim_test::TempDir docs;
    PlatformOptions options;
    options.documentsDir = docs.path();
    std::string error;
    auto screen = Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    Recorder view;
    screen->setRootView(&view);
    screen->launch();

    // A text field under the finger takes the touch; the view hears of touches elsewhere.
    TextField field;
    field.bounds = {40, 100, 200, 30};
    screen->shell().addTextField(&field);
    screen->shell().addTextField(&field);
    // Adding the same field twice keeps a single entry.
    EXPECT_EQ(screen->shell().textFields().size(), 1u);
    // (50, 110) lies inside the field's bounds of x 40–240 and y 100–130, so the field becomes
    // first responder and the view hears nothing. (10, 10) lies outside and reaches the view.
    screen->touchDown(0, 50, 110);
    screen->step();
    EXPECT_EQ(view.began, 0);
    EXPECT_EQ(screen->shell().firstResponder(), &field);
    screen->touchUp(0, 50, 110);
    screen->touchDown(1, 10, 10);
    screen->step();
    EXPECT_EQ(view.began, 1);
    screen->touchUp(1, 10, 10);
    screen->step();

    // An alert is modal: touches go to its buttons only.
    int answer = -1;
    screen->shell().showAlert({"T", "M", {"No", "Yes"}, [&](int b) { answer = b; }});
    // (10, 10) misses both rects, so answer stays -1. (200, 320) falls in the second rect, x
    // 180–280 and y 300–340, so the callback gets 1, the alert closes, and the view's ended count
    // never moves.
    screen->shell().setAlertButtonRects({{20, 300, 100, 40}, {180, 300, 100, 40}});
    const int endedBefore = view.ended;
    screen->touchDown(0, 10, 10);
    screen->touchUp(0, 10, 10);
    screen->step();
    EXPECT_EQ(answer, -1);
    screen->touchDown(0, 200, 320);
    screen->touchUp(0, 200, 320);
    screen->step();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(screen->shell().topAlert(), nullptr);
    EXPECT_EQ(view.ended, endedBefore);
    // With no alert showing there is nothing to answer.
    EXPECT_FALSE(screen->shell().answerAlert(0));

    screen->shell().removeTextField(&field);
    // Removing the focused field clears the first responder.
    EXPECT_EQ(screen->shell().firstResponder(), nullptr);
    screen->terminate();
    // The root view is a local Recorder, so it is detached before it goes out of scope.
    screen->setRootView(nullptr);
}
