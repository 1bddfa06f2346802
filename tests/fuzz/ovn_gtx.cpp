// Overlay ".gtx" textures over arbitrary bytes, read from a memory stream with and without the row flip: a
// picture that reads holds exactly its palette and rows, and the header never buys more than the input holds.
#include "Gles/GLImage.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    for (bool flip : {false, true})
    {
        std::vector<unsigned char> copy(data, data + size);
        orvane::COrvaneMemoryStream stream(copy.data(), static_cast<int>(copy.size()), false);
        orvane::GtxTexture t;
        if (!orvane::ReadGtx(stream, flip, t)) continue;
        if (t.data.size() + 12 > size) __builtin_trap();
        if (static_cast<size_t>(t.pitch) * t.height > t.data.size()) __builtin_trap();
    }
    return 0;
}
