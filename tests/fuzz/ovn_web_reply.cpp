// Replies to the overlay's web requests: the first byte picks the service, the rest is the reply body as it
// arrives. The head is checked, the service reads its fields cut to their sizes, and every getter answers
// within the lists it read.
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"

#include <cstdint>
#include <cstring>

namespace
{
// Observer registered with each service: the parse reports through OnRequestSuccess, and this
// traps when the reported length is negative or a nonzero length comes without text.
struct Quiet : orvane::TolvexObserver
{
    void OnRequestSuccess(int, char* text, int length) override
    {
        if (length < 0 || (length > 0 && !text)) __builtin_trap();
    }
};

// Traps when a non-null text has limit or more characters, so the limit includes the terminating
// NUL; check(x, 16) allows at most 15. A null answer passes.
void check(const char* text, size_t limit)
{
    if (text && std::strlen(text) >= limit) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000) return 0;
    Quiet quiet;
    // The reply is not NUL-terminated and goes out with its explicit length; the 70000 cap keeps
    // that length within int.
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    // The first byte picks the service: 0 login, 1 user, 2 friends, 3 messages; a first byte of 6
    // gives 2, the friends list.
    switch (data[0] % 4)
    {
    case 0:
    {
        orvane::TolvexLogin login;
        login.RegisterObserver(&quiet);
        // The body must be set as the HTTP response before OnUpdateParse, which reads it from
        // there.
        login.GetHttp()->SetResponseData(reply, length);
        login.OnUpdateParse();
        check(login.GetUID(), 256);
        break;
    }
    case 1:
    {
        orvane::TolvexUser user;
        user.RegisterObserver(&quiet);
        user.GetHttp()->SetResponseData(reply, length);
        user.OnUpdateParse();
        check(user.getUserName(), 16);
        check(user.getOtherUserName(), 16);
        check(user.getEmail(), 128);
        check(user.getCountry(), 128);
        check(user.getAvatarId(), 64);
        check(user.getOtherUserAvatar(), 64);
        check(user.getGameIconType(), 8);
        check(user.getNameOfError48(), 17);
        // Indices run from -1 through the count itself, so one below and one past the list are
        // asked too; each answer must be null or within its limit.
        for (int i = -1; i <= user.getNumberUserGameList(); ++i)
        {
            check(user.getUserGamePID(i), 128);
            check(user.getUserGameName(i), 128);
        }
        for (int i = -1; i <= user.getNumberAvatarList(); ++i)
            check(user.getUserAvatarId(i), 128);
        break;
    }
    case 2:
    {
        orvane::TolvexUserFriend friends;
        friends.RegisterObserver(&quiet);
        friends.GetHttp()->SetResponseData(reply, length);
        friends.OnUpdateParse();
        // The listed friends may not outnumber the reported total, unless that total is negative.
        if (friends.GetListedCount() > friends.GetFriendsCount() && friends.GetFriendsCount() >= 0)
            __builtin_trap();
        for (int i = -1; i <= friends.GetListedCount(); ++i)
        {
            check(friends.GetName(i), 128);
            check(friends.GetCurrentLanguage(i), 10);
            check(friends.GetAvatarId(i), 64);
        }
        break;
    }
    default:
    {
        orvane::TolvexMessage messages;
        messages.RegisterObserver(&quiet);
        messages.GetHttp()->SetResponseData(reply, length);
        messages.OnUpdateParse();
        for (int i = -1; i <= messages.getMsgListCount(); ++i)
        {
            check(messages.getMsgTitle(i), 256);
            check(messages.getMsgCreatedTime(i), 128);
        }
        // Only the lookup itself is exercised for types 0 to 64, each paired with type % 4; the
        // counts are discarded.
        for (int type = 0; type <= 64; ++type)
            (void)messages.getMsgCount(type, type % 4);
        (void)messages.getCurrentMsgPosition();
        break;
    }
    }
    return 0;
}
