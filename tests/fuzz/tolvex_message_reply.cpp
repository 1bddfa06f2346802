// Message payloads (counters, received and sent headers, texts): the first byte picks the function.
#include "Account/TolvexSocial.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int functions[] = {74, 75, 92, 76, 93, 91};
    if (size < 1 || size > 70000) return 0;
    TolvexMessage messages;
    messages.StorePayload(functions[data[0] % 6], reinterpret_cast<const char*>(data + 1), size - 1);
    if (messages.GetHeaders().size() > size) __builtin_trap();
    for (const TolvexMessageHeader& h : messages.GetHeaders())
        for (const char* t : h.text)
            if (std::strlen(t) >= 128) __builtin_trap();
    return 0;
}
