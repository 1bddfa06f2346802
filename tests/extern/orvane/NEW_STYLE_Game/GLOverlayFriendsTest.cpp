// The friends screen, the game comparison and the mailbox drawn by the real host from the generated bundle
// on Mesa, driven by touches against the loopback web service. Reference pictures: tests/golden/ovn_*.png
// (TESSIM_UPDATE_GOLDEN=1 writes them anew, after checking them by eye).
#include "OverlayMesaFixture.h"
#include "OverlayPicture.h"
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateFriends.h"
#include "NEW_STYLE_Game/OrvaneStateMessage.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "System/OrvanePlatform.h"
#include "TolvexWebService.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
std::string B64(const char* text)
{
    char* out = nullptr;
    int n = 0;
    OrvaneStateMessage::base64_encode(text, static_cast<int>(std::strlen(text)), out, n);
    std::string s = out;
    delete[] out;
    return s;
}

class GLOverlayFriends : public orvane_test::OverlayMesa
{
protected:
    void SetUp() override
    {
        SetUpOverlay();
        // bob's picture is in the cache: an orange square with a dark frame.
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool edge = x < 4 || y < 4 || x > 59 || y > 59;
                unsigned char* p = &pixels[(y * 64 + x) * 4];
                p[0] = edge ? 40 : 240;
                p[1] = edge ? 50 : 138;
                p[2] = edge ? 80 : 36;
                p[3] = 255;
            }
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = 64;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(
            png_image_write_to_file(&image, (docs.path() + "/c5.png").c_str(), 0, pixels.data(), 0, nullptr));
        service.command("reply 61 f|61|r|s|" + std::string(kFriends));
    }
    // Opens the host on the given first screen, logged in as alice with the friend list known.
    void Open(const std::function<OrvaneState*(OrvaneStateHandler*)>& first)
    {
        GetOrvaneScreenMakers().first = [&](OrvaneStateHandler* h)
        {
            OrvaneState* s = first(h);
            for (orvane::TolvexComponent* c : std::initializer_list<orvane::TolvexComponent*>{
                     OrvaneState::m_vn_login, OrvaneState::m_vn_message, OrvaneState::m_vn_user,
                     OrvaneState::m_vn_userFriend})
                c->SetUID("77");
            const char me[] = "un|77|name|alice|";
            OrvaneState::m_vn_user->ReadReply(81, me, sizeof me - 1);
            OrvaneState::m_vn_userFriend->ReadReply(61, kFriends, std::strlen(kFriends));
            return s;
        };
        host.reset(new COrvane(nullptr, nullptr, nullptr, 0, nullptr, true));
        ASSERT_FALSE(host->Update());
    }
    void Tap(int x, int y)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), true);
        host->Update();
        host->handleTouch(320.0f - y, static_cast<float>(x), false);
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            host->Update();
    }
    bool UpdateUntil(const std::function<bool()>& done)
    {
        return orvane_test::pumpUntil(
            [&]()
            {
                if (host->Update()) return true;
                return done();
            });
    }
    void ExpectPicture(const char* name)
    {
        // Waiting wheels turn with the frame count: every picture shows their first step.
        OrvaneState::m_frameCount = 0;
        host->Paint();
        orvane_test::ExpectFrameMatchesGolden(name);
    }

    static constexpr const char* kFriends = "x|3|y|b^bob^DE^2.5,1,4^120^2^^0^DE^c5^|"
                                            "c^carol^FR^4.0,0,9^80^3^Tessim^0^FR^^|"
                                            "d^dave^US^0,0,0^0^4^^0^EN^^|";
};
} // namespace

TEST_F(GLOverlayFriends, FriendListAndDetailPageMatchTheirReferencePictures)
{
    OrvaneStateFriends* friends = nullptr;
    Open(
        [&](OrvaneStateHandler* h)
        {
            friends = new OrvaneStateFriends(h, nullptr);
            return friends;
        });
    // The list arrived after the screen was made: as a reply, it brings the pictures.
    friends->OnRequestSuccess(61, nullptr, 0);
    ASSERT_EQ(friends->GetSubState(), OrvaneStateFriends::SUB_LIST);
    ExpectPicture("ovn_friends.png");
    Tap(200, 58 + 10);
    ASSERT_EQ(friends->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
    ExpectPicture("ovn_friend_detail.png");
}

TEST_F(GLOverlayFriends, MailboxListAndReadPageMatchTheirReferencePictures)
{
    const std::string body = "Hello alice,\nthe new board is up: http://tessim.example/board\nSee you!";
    service.command("reply 75 f|75|r|s|x|2|y|4^2^" + B64("Game tonight?") +
                    "^bob^x^2026-03-07 09:05:02^0|5^4^Friend request^erin^x^2026-11-23 18:45:30^1|");
    service.command("reply 76 f|76|r|s|" + B64(body.c_str()));
    OrvaneStateMessage* mail = nullptr;
    Open(
        [&](OrvaneStateHandler* h)
        {
            mail = new OrvaneStateMessage(h, nullptr);
            return mail;
        });
    Tap(437, 30); // fetch the list
    ASSERT_TRUE(UpdateUntil([&] { return mail->GetSubState() == OrvaneStateMessage::SUB_RECEIVED; }));
    ExpectPicture("ovn_mailbox.png");
    Tap(200, 60);
    ASSERT_TRUE(UpdateUntil([&] { return mail->GetSubState() == OrvaneStateMessage::SUB_READ; }));
    host->Update(); // the first paint places the link
    host->Paint();
    mail->ChangeOffset(0);
    ExpectPicture("ovn_mail_read.png");
    // Touching the underlined link opens it through the platform's opener.
    static std::string opened;
    OrvaneStateMessage::s_openLink = [](const char* url)
    {
        opened = url;
        return true;
    };
    const int* at = mail->GetLinkPos();
    Tap(at[0] + 20, at[1] + 5);
    OrvaneStateMessage::s_openLink = orvane::OVNGoToLink;
    EXPECT_EQ(opened, "http://tessim.example/board");
}

TEST_F(GLOverlayFriends, APlayerMessageShowsTheServicesNoticeBelowItsBody)
{
    service.command("reply 75 f|75|r|s|x|1|y|4^2^" + B64("Game tonight?") + "^bob^x^2026-03-07 09:05:02^0|");
    service.command("reply 76 f|76|r|s|" + B64("See you at eight!"));
    OrvaneStateMessage* mail = nullptr;
    Open(
        [&](OrvaneStateHandler* h)
        {
            mail = new OrvaneStateMessage(h, nullptr);
            return mail;
        });
    // The notice as the login fetches it from the web service: the reply's whole payload is its text.
    ASSERT_EQ(OrvaneState::m_vn_user->sendGetAttention(), 1);
    ASSERT_TRUE(UpdateUntil([&] { return !OrvaneState::m_vn_user->IsBusy(); }));
    const char* notice = OrvaneState::m_vn_user->getNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice, "Maintenance tonight at ten.");
    EXPECT_EQ(std::strchr(notice, '|'), nullptr) << "the page shows the text as it stands";
    Tap(437, 30); // fetch the list
    ASSERT_TRUE(UpdateUntil([&] { return mail->GetSubState() == OrvaneStateMessage::SUB_RECEIVED; }));
    Tap(200, 60);
    ASSERT_TRUE(UpdateUntil([&] { return mail->GetSubState() == OrvaneStateMessage::SUB_READ; }));
    ExpectPicture("ovn_mail_notice.png");
}

TEST_F(GLOverlayFriends, ComparisonPagesMatchTheirReferencePicturesAndCacheTheIcons)
{
    std::ifstream file(docs.path() + "/c5.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    char* encoded = nullptr;
    int n = 0;
    OrvaneStateMessage::base64_encode(png.data(), static_cast<int>(png.size()), encoded, n);
    const std::string icon = encoded;
    delete[] encoded;
    service.command("reply 63 f|63|r|s|5^Tessim^40|7^Solo^1|9^Quadro^25|");
    service.command("reply 87 f|87|r|s|1^First win^a^10^x|3^Corner master^c^30^x|");
    service.command(
        "reply 86 f|86|r|s|1^First win^a^10^x|2^Second^b^20^x|3^Corner master^c^30^x|4^Last^d^5^x|");
    service.command("reply 90 f|90|r|s|i|" + icon + "|t|png");
    service.command("reply 84 f|84|r|s|" + icon);
    OrvaneStateFriends* friends = nullptr;
    Open(
        [&](OrvaneStateHandler* h)
        {
            friends = new OrvaneStateFriends(h, nullptr);
            return friends;
        });
    friends->OnRequestSuccess(61, nullptr, 0);
    Tap(200, 58 + 10);
    Tap(360, 270); // compare
    ASSERT_TRUE(UpdateUntil([&] { return friends->GetSubState() == OrvaneStateFriends::SUB_COMPARE; }));
    ASSERT_TRUE(UpdateUntil(
        [&]
        {
            for (int i = 0; i < friends->GetCommonCount(); ++i)
                if (!friends->GetCommonGame(i)->icon) return false;
            return true;
        }));
    ExpectPicture("ovn_compare.png");
    for (int id : {5, 7, 9})
        EXPECT_TRUE(std::filesystem::exists(docs.path() + "/game-" + std::to_string(id) + ".png")) << id;
    Tap(200, 169 + 5);
    ASSERT_EQ(friends->GetSubState(), OrvaneStateFriends::SUB_COMPARE_DETAIL);
    ASSERT_TRUE(UpdateUntil([&] { return std::filesystem::exists(docs.path() + "/trophy-3.png"); }));
    for (int i = 0; i < 20; ++i)
        host->Update();
    ExpectPicture("ovn_compare_game.png");
}

TEST_F(GLOverlayFriends, KeysTypedOnTheWritingPageGoIntoTheBodyWhereTheCaretIs)
{
    OrvaneStateMessage* mail = nullptr;
    Open(
        [&](OrvaneStateHandler* h)
        {
            mail = new OrvaneStateMessage(h, nullptr);
            return mail;
        });
    auto type = [&](const std::string& text)
    {
        for (char c : text)
        {
            platform::KeyInput key;
            if (c == '\b')
                key.key = platform::KeyBack;
            else
                key.character = static_cast<char32_t>(c);
            host->handleKey(key);
        }
    };
    // The received list has no caret: it wants no text, and a key there goes nowhere.
    EXPECT_FALSE(host->WantsText());
    type("x");
    EXPECT_EQ(host->GetCurState(), mail);
    Tap(285, 280); // write a new message
    ASSERT_EQ(mail->GetSubState(), OrvaneStateMessage::SUB_WRITE);
    EXPECT_TRUE(host->WantsText());
    type("Hi\bo bob");
    ASSERT_EQ(host->GetCurState()->State(), kOvnScreenTextEntry);
    Tap(440, 115); // OK
    ASSERT_EQ(host->GetCurState(), mail);
    EXPECT_STREQ(mail->GetBody(), "Ho bob");
    // Typing on goes on after what the body holds.
    type("!");
    Tap(440, 115);
    EXPECT_STREQ(mail->GetBody(), "Ho bob!");
}

TEST_F(GLOverlayFriends, MailboxTitlesStayInsideTheirRows)
{
    // Four rows in view (the first selected); each title is drawn alone in a row and compared with the list
    // without it: the pixels that differ are that title's. Unread rows write titles in the large font, read
    // rows in the small one. A row shows one line: a title that wraps shows its first line and "...", drawn
    // as that text would be.
    const struct
    {
        const char* title;
        bool read;
        int minHeight;       // of what the title covers
        const char* shownAs; // the text the row shows in its place, or null for the title itself
    } rows[] = {
        {"Short one", false, 8, nullptr},
        {"Game tonight? Bring dice", false, 8, nullptr},                   // two lines of the large font
        {"Game tonight? Bring the dice and the board", false, 8, nullptr}, // three
        {"Lunch on Friday at noon, the usual place", true, 8, "Lunch on Friday at noon, the usual..."},
        {"Hello Amira, good game today! S", true, 8, "Hello Amira, good game..."}, // a body's first 31 bytes
    };
    // The list with one title in row `row` (none when null), every other row unread and untitled.
    auto listWithTitle = [&](int row, bool read, const char* title)
    {
        std::string reply = "f|75|r|s|x|4|y|";
        for (int i = 0; i < 4; ++i)
            reply += std::to_string(4 + i) + "^2^" + B64(i == row && title ? title : "") +
                     "^bob^x^2026-03-07 09:05:02^" + (i == row && read ? "1" : "0") + "|";
        service.command("reply 75 " + reply);
        OrvaneStateMessage* mail = nullptr;
        Open(
            [&](OrvaneStateHandler* h)
            {
                mail = new OrvaneStateMessage(h, nullptr);
                return mail;
            });
        Tap(437, 30); // fetch the list
        EXPECT_TRUE(UpdateUntil([&] { return mail->GetSubState() == OrvaneStateMessage::SUB_RECEIVED; }));
        OrvaneState::m_frameCount = 0;
        host->Paint();
        std::vector<unsigned char> layout = orvane_test::ReadLayout();
        host.reset();
        return layout;
    };
    for (size_t c = 0; c < sizeof rows / sizeof rows[0]; ++c)
    {
        SCOPED_TRACE(rows[c].title);
        const int i = static_cast<int>(c % 4);
        const std::vector<unsigned char> without = listWithTitle(i, rows[c].read, nullptr);
        const std::vector<unsigned char> with = listWithTitle(i, rows[c].read, rows[c].title);
        // Row i: its picture from y 50 + 46 i, its separator 43 pixels further down.
        const int top = 50 + 46 * i, separator = top + 43;
        int first = -1, last = -1;
        for (int y = 50; y < 234; ++y) // the list's clip
            for (int x = 160; x < 372; ++x)
                if (orvane_test::LayoutPixelsDiffer(with, without, x, y))
                {
                    if (first < 0) first = y;
                    last = y;
                }
        ASSERT_GE(first, 0) << "the title is drawn";
        EXPECT_GT(first, top) << "above the row";
        EXPECT_LT(last, separator) << "cut by the row's separator";
        EXPECT_GE(last - first, rows[c].minHeight);
        if (!rows[c].shownAs) continue;
        const std::vector<unsigned char> shown = listWithTitle(i, rows[c].read, rows[c].shownAs);
        int differ = 0;
        for (int y = 50; y < 234; ++y)
            for (int x = 0; x < 480; ++x)
                differ += orvane_test::LayoutPixelsDiffer(with, shown, x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "drawn as \"" << rows[c].shownAs << "\"";
    }
}
