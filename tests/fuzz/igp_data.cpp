// The catalogue's identity file: any bytes read or are refused, the language code is two characters at most.
#include "IGPConfig.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    IGPDataInfo info;
    if (IGPReadIGPData(f, data[0] % 8, info))
        if (std::strlen(info.lang) > 2 || std::strlen(info.game) > 4 || std::strlen(info.version) > 5 ||
            info.langs < 0)
            __builtin_trap();
    std::fclose(f);
    return 0;
}
