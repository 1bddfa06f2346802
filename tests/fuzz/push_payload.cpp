// Push payloads from a file or the push service: any bytes parse or are refused without reading past the
// input, nesting and size stay bounded, and the texts the delegate reads come out as valid lookups.
#include "platform/Shell.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    platform::PushPayload payload;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (payload.parse(text, &error))
    {
        for (auto path : {std::initializer_list<const char*>{"type"},
                          {"fromQVD"},
                          {"username"},
                          {"aps", "alert", "body"},
                          {"button_ok"}})
            if (const std::string* s = payload.text(path)) (void)platform::utf8ToUtf16(*s).size();
    }
    else if (error.empty())
        __builtin_trap();
    return 0;
}
