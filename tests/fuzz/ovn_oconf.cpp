// The overlay's configuration file "oconf.bar": any text reads as keys and values within their sizes, with
// or without the carriage-return reading of the first byte's choice.
#include "Online/TolvexComponent.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    orvane::ParseOverlayConfig(text.c_str(), data[0] & 1,
                               [](const char* key, const char* value)
                               {
                                   if (std::strlen(key) > 31 || std::strlen(value) > 255 || !*value)
                                       __builtin_trap();
                               });
    return 0;
}
