// Replies of the community service as the hub reads them: a message list whose private titles it decodes
// from Base64 in place, and a game list whose first game's name fills the trophy question (the name comes
// from the service and must never act as a format). The first byte picks the reply and the bound account.
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// A host without graphics: the hub reads replies and changes its state, nothing is drawn or pushed.
class NoScreen : public OrvaneStateHandler
{
public:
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
    static const std::string folder = []
    {
        char path[] = "/tmp/tessim-fuzz-hub-XXXXXX";
        const char* made = mkdtemp(path);
        std::string f(made ? made : "/tmp");
        COrvane::SetSaveFolder(f);
        return f;
    }();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Folder();
    const bool messages = data[0] & 1;
    // No account bound, or another one: both questions are formatted. The file is written only on a change.
    static int bound = -2;
    const int account = (data[0] & 2) ? 5 : -1;
    if (account != bound) COrvane::BindTrophyAccount(bound = account);
    std::vector<char> reply(reinterpret_cast<const char*>(data) + 1,
                            reinterpret_cast<const char*>(data) + size);
    const int length = static_cast<int>(reply.size());
    reply.push_back(0);
    // One hub for every input, as it lives on the stack: the online objects it shares are made once.
    static NoScreen screen;
    static OrvaneStateMenu* hub = new OrvaneStateMenu(&screen);
    if (messages)
    {
        OrvaneState::m_vn_message->ReadReply(75, reply.data(), reply.size() - 1);
        hub->OnRequestSuccess(75, reply.data(), length);
        for (int i = 0; i < OrvaneState::m_vn_message->getMsgListCount(); ++i)
        {
            const char* title = OrvaneState::m_vn_message->getMsgTitle(i);
            check(!title || std::strlen(title) <= 256);
        }
    }
    else
    {
        OrvaneState::m_vn_user->ReadReply(63, reply.data(), reply.size() - 1);
        hub->OnRequestSuccess(63, reply.data(), length);
        const char* text = hub->GetMessageBox()->GetText();
        check(hub->GetHubState() == OrvaneStateMenu::HUB_TROPHY_ASK && text != nullptr);
    }
    return 0;
}
