// Overlay string tables over arbitrary bytes: the input is a 16-bit length, that many bytes of ".off" record
// and the rest as the ".bin" record; every text id of every language that loads must be a NUL-ended text
// inside its table, or "?".
#include "System/StringManager.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 70000) return 0;
    size_t offLength = data[0] | (data[1] << 8);
    if (offLength > size - 2) offLength = size - 2;
    const uint8_t* off = data + 2;
    const uint8_t* bin = off + offLength;
    const size_t binLength = size - 2 - offLength;
    orvane::StringManager strings;
    strings.loadFromMemory(0, off, static_cast<int>(offLength), bin, static_cast<int>(binLength));
    size_t total = 0;
    for (int id = -2; id <= 246; ++id)
        total += std::strlen(strings.get(id, 0));
    return total == static_cast<size_t>(-1);
}
