// Replies of the community service as the friends screen and the mailbox read them: trophy lists, game icon
// replies, Base64 titles and bodies, links and dates in message texts, the mailbox's header lists and bodies,
// and the comparison's chain of game and trophy lists. The first byte picks the reply; every read stays
// within the reply and the screens' fixed fields stay terminated.
#include "NEW_STYLE_Game/OrvaneStateFriends.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "NEW_STYLE_Game/OrvaneStateMessage.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "System/OrvanePlatform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Traps on a false condition so the fuzzer records a crash; every invariant in this file is
// checked through it.
void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// A host without graphics: the screens read replies and change pages, nothing is drawn.
class NoScreen : public OrvaneStateHandler
{
public:
    // The handler deletes each screen pushed to it and reports success, so a screen that a reply
    // opens is freed at once and never run.
    bool PushOrvaneState(OrvaneState* state) override
    {
        delete state;
        return true;
    }
    bool PopOrvaneState(bool) override { return true; }
    OrvaneState* GetCurState() override { return nullptr; }
    void TerminateGame() override {}
    void ClearScreen() override {}
    orvane::COrvaneFont* GetFont(int) override { return nullptr; }
    orvane::COrvaneGraphics* GetGraphics() override { return nullptr; }
    orvane::COrvaneASprite* GetASprite(int) override { return nullptr; }
    void DrawButton(orvane::_TouchRect) override {}
    void DrawImage(orvane::COrvaneImage*, int, int, int) override {}
};

void Folder()
{
    // The static lambda runs once per process: mkdtemp makes a fresh directory, "/tmp" is used if
    // that fails, and the save path always ends in '/'.
    static const bool made = []
    {
        char path[] = "/tmp/tessim-fuzz-friends-XXXXXX";
        const char* dir = mkdtemp(path);
        orvane::g_ovnSavePath = std::string(dir ? dir : "/tmp") + "/";
        return true;
    }();
    (void)made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Folder();
    // Kinds 0 to 3 test standalone parsers, 4 and 5 drive the mailbox, and 6 drives the friends
    // chain; for example, a first byte of 13 gives 6.
    const int kind = data[0] % 7;
    std::vector<char> reply(reinterpret_cast<const char*>(data) + 1,
                            reinterpret_cast<const char*>(data) + size);
    // The length is taken before the NUL is appended, so length-based readers never see the
    // terminator, while strlen readers stop at it or at an earlier NUL.
    const int length = static_cast<int>(reply.size());
    reply.push_back(0);
    switch (kind)
    {
    case 0:
    {
        for (const OrvaneTrophyRecord& t : OrvaneStateFriends::ParseTrophyList(reply.data(), length))
            check(t.name.size() < 128 && t.desc.size() < 128 && t.extra.size() < 128);
        return 0;
    }
    case 1:
    {
        std::string bytes;
        // Every 4 input characters decode to at most 3 bytes, plus 2 bytes of slack; a 10-byte
        // reply allows at most 8.
        if (OrvaneStateFriends::GameIconBytes(reply.data(), length, bytes))
            check(bytes.size() <= static_cast<size_t>(length) / 4 * 3 + 2);
        return 0;
    }
    case 2:
    {
        char* out = nullptr;
        int n = 0;
        OrvaneStateMessage::base64_decode(reply.data(), length, out, n);
        // A null result must come with n == -1; otherwise n stays within the decoded bound and the
        // buffer is terminated at n.
        check(out ? n >= 0 && n <= length / 4 * 3 + 3 && out[n] == 0 : n == -1);
        char* again = nullptr;
        int m = 0;
        OrvaneStateMessage::base64_encode(reply.data(), length, again, m);
        check(again && static_cast<int>(std::strlen(again)) == m);
        delete[] out;
        delete[] again;
        return 0;
    }
    case 3:
    {
        int start = 0, end = 0;
        OrvaneStateMessage::checkHttpLink(reply.data(), start, end);
        const int text = static_cast<int>(std::strlen(reply.data()));
        // -1 in start means no link was found; otherwise end is at least start + 7 and does not
        // pass the text's terminator.
        check(start == -1 ? end == -1 : start >= 0 && start + 7 < end + 1 && end <= text);
        char date[32];
        // The buffer is a terminated 31-character string before the call, so the check fails only
        // if the call leaves no NUL within the 32 bytes.
        std::memset(date, 'x', sizeof date);
        date[31] = 0;
        // The same first byte also picks the language: 10 gives kind 3 and language 2.
        OrvaneStateMessage::GetDateTimeStrByLang(reply.data(), date, sizeof date, data[0] % 8);
        check(std::strlen(date) < sizeof date);
        char title[32];
        OrvaneStateMessage::TitleFromBody(reply.data(), title, sizeof title);
        check(std::strlen(title) < sizeof title);
        return 0;
    }
    default:
        break;
    }
    NoScreen screen;
    if (kind == 4 || kind == 5)
    {
        // A header list (received or sent) and a body, read by the mailbox.
        OrvaneStateMessage* mail = new OrvaneStateMessage(&screen, nullptr);
        // Kind 4 reads lists 75 and then 76; kind 5 reads 92 and then 93. The service object reads
        // each reply before the screen does.
        const int list = kind == 4 ? 75 : 92;
        OrvaneState::m_vn_message->ReadReply(list, reply.data(), reply.size() - 1);
        // Replies with more than 64 headers skip the screen steps; the body request uses the first
        // header's id.
        if (OrvaneState::m_vn_message->getMsgListCount() <= 64)
        {
            mail->OnRequestSuccess(list, reply.data(), length);
            OrvaneState::m_vn_message->SendReadMessage(OrvaneState::m_vn_message->getMsgID(0));
            OrvaneState::m_vn_message->ReadReply(kind == 4 ? 76 : 93, reply.data(), reply.size() - 1);
            mail->OnRequestSuccess(kind == 4 ? 76 : 93, reply.data(), length);
            const char* link = mail->GetLinkText();
            check(!link || std::strlen(link) <= std::strlen(OrvaneState::m_vn_message->getMsgBody()));
            // After the click, the recipient field must still be a terminated string shorter than
            // kRecipientSize.
            mail->OnMenuItemClicked(2304);
            check(std::strlen(mail->GetRecipient()) < OrvaneStateMessage::kRecipientSize);
        }
        delete mail;
        return 0;
    }
    // The comparison's chain with this reply as every game list and trophy list.
    OrvaneStateFriends* friends = new OrvaneStateFriends(&screen, nullptr);
    OrvaneState::m_vn_user->ReadReply(63, reply.data(), reply.size() - 1);
    // The screen chain runs only when the reply lists at most 8 games.
    if (OrvaneState::m_vn_user->getNumberUserGameList() <= 8)
    {
        friends->OnRequestSuccess(63, reply.data(), length);
        friends->OnRequestSuccess(63, reply.data(), length);
        // With 3 common games, this makes 6 calls with 87 and then 3 with 86, all fed the same
        // reply.
        for (int i = 0; i < 2 * friends->GetCommonCount(); ++i)
            friends->OnRequestSuccess(87, reply.data(), length);
        for (int i = 0; i < friends->GetCommonCount(); ++i)
            friends->OnRequestSuccess(86, reply.data(), length);
        for (int i = 0; i < friends->GetCommonCount(); ++i)
        {
            const OrvaneGameEntry* game = friends->GetCommonGame(i);
            check(game && std::strlen(game->name) < sizeof game->name);
            // Each common game must exist, keep its name terminated, and show no more trophies
            // than it holds.
            check(friends->GetShownTrophies(i) <= game->trophyCount);
        }
    }
    delete friends;
    return 0;
}
