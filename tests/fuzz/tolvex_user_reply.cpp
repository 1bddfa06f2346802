// Success payloads of the user's services: the first byte picks the function, the rest is the payload. Every
// field is cut to its buffer and a feed of any shape is read or refused.
#include "Account/TolvexUser.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int functions[] = {53, 58, 63, 64, 65, 67, 69,  70,  81,
                                    84, 88, 89, 90, 98, 99, 101, 103, 111};
    if (size < 1 || size > 70000) return 0;
    const int function = functions[data[0] % (sizeof functions / sizeof functions[0])];
    TolvexUser user;
    user.StorePayload(function, reinterpret_cast<const char*>(data + 1), size - 1);
    if (std::strlen(user.n) >= sizeof user.n || std::strlen(user.stateText) >= sizeof user.stateText ||
        std::strlen(user.info.text15) >= sizeof user.info.text15)
        __builtin_trap();
    for (const TolvexGameEntry& g : user.games)
        if (std::strlen(g.name) >= sizeof g.name) __builtin_trap();
    return 0;
}
