// Replies of the community service as the login screen reads them: a login reply's fields, a terms reply,
// a trophy list against a stored trophy record, an advertisement record, and the Base64 of an avatar. The
// first byte picks the reply; every read stays within the reply and the fixed fields stay terminated.
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"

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

// A host without graphics: the screen reads replies and changes pages, nothing is drawn.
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

const std::string& Folder()
{
    static const std::string folder = []
    {
        char path[] = "/tmp/tessim-fuzz-replies-XXXXXX";
        const char* made = mkdtemp(path);
        std::string f(made ? made : "/tmp");
        COrvane::SetSaveFolder(f);
        // Every trophy earned offline, so that a trophy list is walked whole.
        COrvane::BindTrophyAccount(0);
        for (int i = 0; i < 64; ++i)
            COrvane::NotifyTrophy(i);
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Folder();
    const int kind = data[0] % 5;
    std::vector<char> reply(reinterpret_cast<const char*>(data) + 1,
                            reinterpret_cast<const char*>(data) + size);
    const int length = static_cast<int>(reply.size());
    reply.push_back(0);
    if (kind == 3)
    {
        OrvaneAdInfo ad = {};
        OrvaneStateLogin::ReadAdvertisement(reply.data(), ad);
        check(std::strlen(ad.title) < sizeof(ad.title) && std::strlen(ad.fileType) < sizeof(ad.fileType));
        char small[8];
        OrvaneStateLogin::getXMLContent(small, sizeof(small), reply.data(), "item");
        check(std::strlen(small) < sizeof(small));
        return 0;
    }
    if (kind == 4)
    {
        int n = -1;
        unsigned char* bytes = OrvaneStateLogin::base64_decode(reply.data(), length, &n);
        check(bytes ? n >= 0 && n <= length / 4 * 3 + 2 : n == 0);
        delete[] bytes;
        return 0;
    }
    NoScreen screen;
    OrvaneState::m_bAutoLogin = false;
    OrvaneStateLogin* login = new OrvaneStateLogin(&screen);
    // A request under way, as after the register button.
    login->OnMenuItemClicked(258);
    static const int kReplies[] = {15, 98, 86};
    login->OnRequestSuccess(kReplies[kind], reply.data(), length);
    check(std::strlen(login->GetUserName()) < OrvaneStateLogin::kNameSize);
    delete login;
    return 0;
}
