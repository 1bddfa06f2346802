// Replies the trophy and profile screens read: a trophy list on its own, the trophy screen's chain (game
// icons, earned and full lists, trophy icons) and the profile's avatar list with its pictures. The first
// byte picks the reader; the rest is the reply. No request leaves the process: without a configured service
// every send is refused at once, which the screens must survive as well.
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "NEW_STYLE_Game/OrvaneStateProfile.h"
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"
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
    static const bool made = []
    {
        char path[] = "/tmp/tessim-fuzz-trophy-XXXXXX";
        const char* dir = mkdtemp(path);
        COrvane::SetSaveFolder(dir ? dir : "/tmp");
        return true;
    }();
    (void)made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 16384) return 0;
    Folder();
    const int kind = data[0] % 3;
    std::vector<char> reply(reinterpret_cast<const char*>(data) + 1,
                            reinterpret_cast<const char*>(data) + size);
    const int length = static_cast<int>(reply.size());
    reply.push_back(0);
    if (kind == 0)
    {
        int count = -1;
        TrophyInfo* list = OrvaneStateTrophy::processTrophyList(reply.data(), length, count);
        check(count >= 0 && count <= length + 1 && (count == 0) == (list == nullptr));
        for (int i = 0; i < count; ++i)
            check(std::strlen(list[i].name) < OrvaneStateTrophy::kFieldSize &&
                  std::strlen(list[i].desc) < OrvaneStateTrophy::kFieldSize &&
                  std::strlen(list[i].extra) < OrvaneStateTrophy::kFieldSize);
        OrvaneStateTrophy::FreeTrophyList(list, count);
        return 0;
    }
    NoScreen screen;
    if (kind == 1)
    {
        OrvaneStateTrophy* trophy = nullptr;
        {
            // Two games, so the chain walks from one to the next.
            OrvaneStateTrophy probe(&screen);
            const char games[] = "5^A^10|6^B^20|";
            OrvaneState::m_vn_user->ReadReply(63, games, sizeof(games) - 1);
            trophy = new OrvaneStateTrophy(&screen);
        }
        trophy->UpdateAnimation();
        OrvaneState::m_vn_user->ReadReply(90, reply.data(), static_cast<size_t>(length));
        for (int request : {90, 87, 87, 86, 86, 84, 84})
        {
            trophy->OnRequestSuccess(request, reply.data(), length);
            check(trophy->GetGameCount() == 2);
        }
        delete trophy;
        return 0;
    }
    OrvaneStateProfile* profile = new OrvaneStateProfile(&screen);
    OrvaneState::m_vn_user->ReadReply(103, reply.data(), static_cast<size_t>(length));
    profile->OnRequestSuccess(103, reply.data(), length);
    for (int i = 0; i < 4 && profile->GetDownloadIndex() >= 0; ++i)
        profile->OnRequestSuccess(101, reply.data(), length);
    check(std::strlen(profile->GetHighlightedAvatar()) < 32 && std::strlen(profile->GetChosenAvatar()) < 32);
    delete profile;
    return 0;
}
