// Friend-list payloads (functions 61 and 73): any counts and fields, read without going past the reply.
#include "Account/TolvexSocial.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000) return 0;
    TolvexUserFriend friends;
    friends.StorePayload((data[0] & 1) ? 73 : 61, reinterpret_cast<const char*>(data + 1), size - 1);
    if (friends.GetFriends().size() > size) __builtin_trap();
    for (const TolvexFriend& f : friends.GetFriends())
        if (std::strlen(f.name) >= sizeof f.name || std::strlen(f.flag) >= sizeof f.flag) __builtin_trap();
    return 0;
}
