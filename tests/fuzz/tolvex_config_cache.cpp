// The cached server configuration ("serverConfig.sav") and the shipped "oconf.bar": any bytes are read line
// by line; only allowed, non-empty values enter the configuration, and the date stays in range.
#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    ZP_DEBUG_SET_OUTPUT(nullptr);
    TolvexSereverConfig::Reset();
    const char* text = reinterpret_cast<const char*>(data);
    GameDate date;
    const bool usable = TolvexSereverConfig::ParseConfigCache(text, size, &date);
    if (usable != TolvexSereverConfig::HasRequiredKeys()) __builtin_trap();
    if (date.year < 0 || date.day < 0 || date.day > 365) __builtin_trap();
    for (const auto& pair : TolvexSereverConfig::GetMap())
        if (pair.second.empty() || !TolvexSereverConfig::IsAllowedValue(pair.first, pair.second))
            __builtin_trap();
    size_t lines = 0;
    TolvexSereverConfig::ForEachConfigLine(text, size,
                                           [&](const std::string& k, const std::string& v)
                                           {
                                               if (k.size() + v.size() > size) __builtin_trap();
                                               ++lines;
                                           });
    if (lines > size) __builtin_trap();
    TolvexSereverConfig::Reset();
    return 0;
}
