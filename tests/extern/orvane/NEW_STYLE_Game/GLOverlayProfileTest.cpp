// The profile screen as the player meets it: its pages driven by touches and typed keys over the real host,
// the change chain and the avatar requests answered by the loopback web service.
#include "NEW_STYLE_Game/OrvaneStateProfile.h"
#include "Online/TolvexChat.h"
#include "Online/ZP_API.h"
#include "OverlayScreenFixture.h"
#include "ProsodyServer.h"

#include <sys/stat.h>

namespace
{
// Test fixture that builds the profile screen on the shared overlay host and keeps a pointer to
// it, so each test can drive pages with touches and typed keys and read state back through the
// screen's getters.
class GLOverlayProfile : public orvane_test::OverlayScreen
{
protected:
    // Creates the screen on the fixture's host, pushes it and runs one host update before
    // returning, so the first frame has been processed before a test taps or reads anything.
    OrvaneStateProfile* Open()
    {
        profile = new OrvaneStateProfile(host.get());
        Push(profile);
        host->Update();
        return profile;
    }
    // GetText may yield null, so that case becomes an empty string; the result can then be
    // compared with a std::string from GetString.
    std::string BoxText()
    {
        const char* text = profile->GetMessageBox()->GetText();
        return text ? text : "";
    }
    // A press and release at the centre dismisses the message box; the tests check that the page
    // returns to the one behind it.
    void Release()
    {
        Touch(240, 160, true);
        Touch(240, 160, false);
    }
    // Opens the avatar grid and waits until every picture of the list is there.
    void OpenAvatars()
    {
        Tap(180, 92);
        ASSERT_TRUE(UpdateUntil(
            [&]
            {
                // The wait passes only on the avatar page, with a picture for every listed avatar
                // and a negative download index, which the tests read as no transfer still
                // running.
                if (profile->GetPage() != OrvaneStateProfile::PAGE_AVATAR) return false;
                for (int i = 0; i < profile->GetAvatarCount(); ++i)
                    if (!profile->GetAvatarPicture(i)) return false;
                return profile->GetDownloadIndex() < 0;
            }));
    }
    // ItemPosition reports a cell's corner, so the tap is offset by 28 pixels to land inside the
    // cell; ten updates give the screen time to act on it.
    void TapItem(int item)
    {
        int x = 0, y = 0;
        profile->ItemPosition(item, x, y);
        Tap(x + 28, y + 28);
        for (int i = 0; i < 10; ++i)
            host->Update();
    }
    static bool Exists(const std::string& path)
    {
        // stat succeeding is enough here: any directory entry at the path counts as present.
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    // A picture file of the desktop, made by ImageMagick.
    std::string PictureFile()
    {
        const std::string path = docs.file("picked.png");
        // A non-zero exit from convert only marks the test failed; the path is returned either
        // way.
        EXPECT_EQ(std::system(("convert -size 80x60 xc:orange " + path + " 2>/dev/null").c_str()), 0);
        return path;
    }

    // Null until Open runs; every helper except Exists and PictureFile dereferences it.
    OrvaneStateProfile* profile = nullptr;
};
} // namespace

TEST_F(GLOverlayProfile, ConfirmingWithNothingChangedOnlyRefreshesAndReturnsToTheHub)
{
    Open();
    EXPECT_STREQ(profile->GetUserName(), "alice");
    EXPECT_EQ(profile->GetCountryIndex(), OrvaneState::CountryToIndex("DE"));
    Tap(430, 280);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenHub; }));
    // Sent lists request codes separated by spaces; with no edits only 81 goes out.
    EXPECT_EQ(Sent(), "81");
}

TEST_F(GLOverlayProfile, NameAndEmailChangesAreSentInOrderAndTheLoginFollowsTheNewName)
{
    // Records an accepted terms version under the old name, so the test can check it is copied to
    // the new name's file and that the old file keeps only "g".
    std::ofstream(docs.file("gctime_alice")) << "g1";
    Open();
    Type(420, 151, "alicia", 5);
    Type(420, 219, "new@mail.loopback", 40);
    EXPECT_STREQ(profile->GetUserName(), "alicia");
    Tap(430, 280);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenHub; }));
    // The name change (14) goes first, then 82 carrying the email, then the refresh 81.
    EXPECT_EQ(Sent(), "14 82 81");
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "nu|alicia|"));
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "email|new@mail.loopback|"));
    char name[16], password[16];
    int time = 0;
    // The stored login must already hold the new name with the old password.
    ASSERT_TRUE(COrvane::ReadUserInfo(name, 16, password, 16, &time));
    EXPECT_STREQ(name, "alicia");
    EXPECT_STREQ(password, "secret");
    // The accepted terms version moved to the new name.
    std::string moved, left;
    std::ifstream(docs.file("gctime_alicia")) >> moved;
    std::ifstream(docs.file("gctime_alice")) >> left;
    EXPECT_EQ(moved, "g1");
    EXPECT_EQ(left, "g");
}

TEST_F(GLOverlayProfile, ANewNameLogsTheChatInAgainBeforeTheScreenCloses)
{
    // Both names are registered, so the chat can log in again after the rename; without a working
    // server the test is skipped.
    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}, {"alicia", "secret"}}};
    if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
    // These settings are shared, so the end of the test restores the defaults and logs the chat
    // out.
    orvane::onlineSettings().chatPort = xmpp.port();
    orvane::onlineSettings().chatCaFiles = {xmpp.caFile()};
    orvane::TolvexChat* chat = OrvaneState::m_vn_chat;
    chat->SetDomains("localhost", "rooms.localhost", "127.0.0.1");
    Open();
    Type(420, 151, "alicia", 5);
    Tap(430, 280);
    // The user information came back: the screen waits for the chat.
    ASSERT_TRUE(UpdateUntil([&] { return orvane_test::contains(Sent(), "81"); }));
    // After 81 the screen is still current, waiting for the chat login under the new name.
    EXPECT_EQ(host->GetCurState(), profile);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenHub; }));
    // The email was not edited, so no 82 is sent.
    EXPECT_EQ(Sent(), "14 81");
    chat->Logout();
    orvane::onlineSettings() = orvane::OnlineSettings();
}

TEST_F(GLOverlayProfile, MainPageChecksShowTheirTextsAndSendNothing)
{
    struct Case
    {
        const char* name;
        const char* email;
        int text;
    } cases[] = {{"", "a@b", 138}, {"bob", "", 184}, {"bob", "a b@c", 18}, {"bo-b", "a@b", 190}};
    Open();
    // The news option starts set for this account.
    EXPECT_TRUE(profile->GetEmailFlag());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Type(420, 151, c.name, 20);
        Type(420, 219, c.email, 40);
        Tap(430, 280);
        ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MESSAGE);
        EXPECT_EQ(BoxText(), orvane::GetString(c.text));
        Release();
        EXPECT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MAIN);
    }
    // The news option is cleared with the address and needs one to be set again.
    Type(420, 219, "", 40);
    EXPECT_FALSE(profile->GetEmailFlag());
    // Tapping the option with an empty address leaves it cleared.
    Tap(150, 265);
    EXPECT_FALSE(profile->GetEmailFlag());
    Type(420, 219, "a@b");
    Tap(150, 265);
    EXPECT_TRUE(profile->GetEmailFlag());
    // No check failure sends any request.
    EXPECT_EQ(Sent(), "");
}

TEST_F(GLOverlayProfile, PasswordChecksThenAChangeThatIsStored)
{
    struct Case
    {
        const char* old;
        const char* fresh;
        const char* repeat;
        int text;
    } cases[] = {{"", "", "", 154},           {"wrong", "x", "x", 142},
                 {"secret", "", "", 155},     {"secret", "n-w", "n-w", 190},
                 {"secret", "ab", "ac", 149}, {"secret", "secret", "secret", 191}};
    Open();
    Tap(420, 185);
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_PASSWORD);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Some cases close the password page when their box is released, so the page is reopened
        // from the main page before typing.
        if (profile->GetPage() == OrvaneStateProfile::PAGE_MAIN) Tap(420, 185);
        Type(240, 100, c.old, 20);
        Type(240, 157, c.fresh, 20);
        Type(240, 213, c.repeat, 20);
        Tap(420, 295);
        ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MESSAGE);
        EXPECT_EQ(BoxText(), orvane::GetString(c.text));
        Release();
    }
    // The same old and new password closed the page as a change would, with nothing sent.
    EXPECT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MAIN);
    EXPECT_EQ(Sent(), "");
    Tap(420, 185);
    Type(240, 100, "secret");
    Type(240, 157, "fresh");
    Type(240, 213, "fresh");
    Tap(420, 295);
    ASSERT_TRUE(UpdateUntil([&] { return profile->GetPage() == OrvaneStateProfile::PAGE_MESSAGE; }));
    // Only the real change sends a request, code 50, and it shows the same text (191) as the
    // unchanged case.
    EXPECT_EQ(Sent(), "50");
    EXPECT_EQ(BoxText(), orvane::GetString(191));
    char name[16], password[16];
    int time = 0;
    ASSERT_TRUE(COrvane::ReadUserInfo(name, 16, password, 16, &time));
    // The new password must reach both the stored login file and the in-memory user.
    EXPECT_STREQ(password, "fresh");
    EXPECT_STREQ(OrvaneState::m_vn_user->getPassword(), "fresh");
    Release();
    EXPECT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MAIN);
    EXPECT_TRUE(profile->GetMenu()->GetItem(1)->IsVisible());
}

TEST_F(GLOverlayProfile, AvatarGridDownloadsAndCachesPicturesAndAChosenAvatarIsSent)
{
    // Each picture file name comes from the list entry: "s1:2^a^1" gives "s1@2-a.png" (the colon
    // becomes @ and the second field follows a hyphen), while "c9^^2" with an empty second field
    // gives just "c9.png".
    service.command("set avatar_list s1:2^a^1,s3^b^0,s5^c^0,c9^^2");
    Open();
    OpenAvatars();
    // One 103 for the list, then one 101 per picture, four in all.
    EXPECT_EQ(Sent(), "103 101 101 101 101");
    for (const char* file : {"s1@2-a.png", "s3-b.png", "s5-c.png", "c9.png"})
        EXPECT_TRUE(Exists(docs.file(file))) << file;
    // The user's avatar is the highlighted one.
    EXPECT_STREQ(profile->GetHighlightedAvatar(), "s3-b");
    // Cell 0 is the add cell, so s3, the second listed avatar, is cell 2.
    EXPECT_EQ(profile->GetGrid().highlight, 2);
    // Avatars waiting or refused cannot be chosen.
    TapItem(1);
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MESSAGE);
    EXPECT_EQ(BoxText(), orvane::GetString(212));
    Release();
    TapItem(4);
    EXPECT_EQ(BoxText(), orvane::GetString(213));
    Release();
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_AVATAR);
    TapItem(3);
    EXPECT_FALSE(profile->GetGrid().flying);
    EXPECT_EQ(profile->GetGrid().highlight, 3);
    EXPECT_STREQ(profile->GetHighlightedAvatar(), "s5-c");
    ExpectPicture("ovn_profile_avatars.png");
    // Confirming the grid only records the choice; the request goes out when the main page is
    // confirmed.
    Tap(430, 280);
    EXPECT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_MAIN);
    EXPECT_STREQ(profile->GetChosenAvatar(), "s5-c");
    // Clearing the service's record makes Sent count only what follows.
    service.command("clear");
    // A second visit finds every picture in the cache.
    Tap(180, 92);
    ASSERT_TRUE(UpdateUntil([&] { return profile->GetPage() == OrvaneStateProfile::PAGE_AVATAR; }));
    for (int i = 0; i < 20; ++i)
        host->Update();
    EXPECT_EQ(Sent(), "103");
    Tap(40, 280);
    service.command("clear");
    Tap(430, 280);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenHub; }));
    // 71 sets the avatar, with its id sent as "s5" without the "-c" part, then 81 refreshes.
    EXPECT_EQ(Sent(), "71 81");
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "f|71|i|1234|u|77|d|s5|"));
    EXPECT_NE(g_pAvatarImage, nullptr);
}

TEST_F(GLOverlayProfile, AnEleventhCustomAvatarReplacesTheOneChosenOnTheReplacePage)
{
    // One stock avatar plus ten custom ones c1 to c10, so adding a picture asks which custom
    // avatar to replace.
    std::string list = "s3^b^0";
    for (int i = 1; i <= 10; ++i)
        list += ",c" + std::to_string(i) + "^^0";
    service.command("set avatar_list " + list);
    const std::string picture = PictureFile();
    orvane::SetPhotoChooser([picture] { return picture; });
    Open();
    OpenAvatars();
    TapItem(0);
    ASSERT_TRUE(UpdateUntil([&] { return profile->GetPage() == OrvaneStateProfile::PAGE_QUESTION; }));
    EXPECT_EQ(BoxText(), orvane::GetString(215));
    Tap(300, 200); // yes
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_REPLACE);
    // Every one of the ten custom avatars is offered; the stock one is not.
    EXPECT_EQ(profile->ReplaceCandidates().size(), 10u);
    ExpectPicture("ovn_profile_replace.png");
    service.command("clear");
    // The third shown (column 1, row 0) is c3.
    Touch(160, 120, true);
    Touch(160, 120, false);
    ASSERT_TRUE(UpdateUntil(
        [&] { return profile->GetPage() == OrvaneStateProfile::PAGE_AVATAR && Sent() == "102 71 103"; }));
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "f|102|i|1234|u|77|d|c3|"));
    // The list stays at eleven entries: c3 is gone and the new c100 sits last.
    ASSERT_EQ(OrvaneState::m_vn_user->getNumberAvatarList(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_STRNE(OrvaneState::m_vn_user->getUserAvatarId(i), "c3");
    EXPECT_STREQ(OrvaneState::m_vn_user->getUserAvatarId(10), "c100");
}

TEST_F(GLOverlayProfile, APickedPictureIsAddedAfterTheNotice)
{
    const std::string picture = PictureFile();
    orvane::SetPhotoChooser([picture] { return picture; });
    Open();
    OpenAvatars();
    TapItem(0);
    ASSERT_TRUE(UpdateUntil([&] { return profile->GetPage() == OrvaneStateProfile::PAGE_MESSAGE; }));
    // The notice text is prefixed with a newline.
    EXPECT_EQ(BoxText(), "\n" + std::string(orvane::GetString(211)));
    service.command("clear");
    Release();
    ASSERT_TRUE(UpdateUntil(
        [&] {
            return profile->GetPage() == OrvaneStateProfile::PAGE_AVATAR &&
                   orvane_test::contains(Sent(), "103");
        }));
    EXPECT_EQ(Sent().substr(0, 6), "71 103");
    EXPECT_EQ(OrvaneState::m_vn_user->getNumberAvatarList(), 4);
    // The static changed flag is left clear after the add.
    EXPECT_FALSE(OrvaneStateProfile::isAvatarChanged);
}

TEST_F(GLOverlayProfile, EditModeDeletesACustomAvatarAndItsAddCellDoesNothing)
{
    service.command("set avatar_list s3^b^0,c7^^0");
    // Records whether the photo chooser was called; in edit mode the add cell must not call it.
    bool asked = false;
    orvane::SetPhotoChooser(
        [&asked]
        {
            asked = true;
            return std::string();
        });
    Open();
    OpenAvatars();
    int x = 0, y = 0;
    profile->ItemPosition(2, x, y);
    Touch(x + 20, y + 20, true);
    // Holding the press past kEditPressFrames turns on edit mode.
    for (int i = 0; i < OrvaneStateProfile::kEditPressFrames + 2; ++i)
        host->Update();
    Touch(x + 20, y + 20, false);
    ASSERT_TRUE(profile->GetGrid().editMode);
    TapItem(0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_AVATAR);
    // Cell 2 is c7 (cell 0 is the add cell, cell 1 is s3); deleting it asks question 214.
    TapItem(2);
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_QUESTION);
    EXPECT_EQ(BoxText(), orvane::GetString(214));
    service.command("clear");
    Tap(300, 200);
    ASSERT_TRUE(UpdateUntil(
        [&] { return Sent() == "102 103" && profile->GetPage() == OrvaneStateProfile::PAGE_AVATAR; }));
    EXPECT_EQ(profile->GetAvatarCount(), 1);
    // A press outside the grid's area and its release end edit mode.
    Touch(240, 20, true);
    Touch(240, 20, false);
    EXPECT_FALSE(profile->GetGrid().editMode);
}

TEST_F(GLOverlayProfile, CountryGridPagesStayInRangeAndAChosenCountryIsSent)
{
    Open();
    Tap(420, 92);
    ASSERT_EQ(profile->GetPage(), OrvaneStateProfile::PAGE_COUNTRY);
    // The grid highlight is zero-based and CountryToIndex is one-based, hence the +1.
    EXPECT_EQ(profile->GetGrid().highlight + 1, OrvaneState::CountryToIndex("DE"));
    ExpectPicture("ovn_profile_countries.png");
    for (int i = 0; i < 12; ++i)
        Swipe(400, 100, 150);
    EXPECT_EQ(profile->GetGrid().page, 10);
    EXPECT_EQ(profile->GetGrid().scroll, -10 * 438);
    for (int i = 0; i < 12; ++i)
        Swipe(100, 400, 150);
    EXPECT_EQ(profile->GetGrid().page, 0);
    EXPECT_EQ(profile->GetGrid().scroll, 0);
    // A tap that moves more than a pixel selects nothing.
    Touch(90, 130, true);
    Touch(95, 130, true);
    Touch(95, 130, false);
    for (int i = 0; i < 20; ++i)
        host->Update();
    EXPECT_EQ(profile->GetGrid().highlight + 1, OrvaneState::CountryToIndex("DE"));
    TapItem(1); // item 1 of page 0: Argentina
    // Highlight 1 maps to country index 2, which is sent as "AR".
    EXPECT_EQ(profile->GetGrid().highlight, 1);
    Tap(430, 280);
    EXPECT_EQ(profile->GetCountryIndex(), 2);
    Tap(430, 280);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenHub; }));
    // The country travels in 82, then 81 refreshes.
    EXPECT_EQ(Sent(), "82 81");
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "country|AR|"));
}

TEST_F(GLOverlayProfile, MainPageMatchesItsReferencePicture)
{
    Open();
    ExpectPicture("ovn_profile_main.png");
}

TEST(OverlayProfileText, Base64EncodeRoundTrips)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"i", "aQ=="}, {"ic", "aWM="}, {"icon", "aWNvbg=="}, {"avatar", "YXZhdGFy"}};
    for (const auto& c : cases)
        EXPECT_EQ(OrvaneStateProfile::base64_encode(reinterpret_cast<const unsigned char*>(c.in),
                                                    static_cast<int>(std::strlen(c.in))),
                  c.out);
}
