// The catalogue's window file: a sequence of length-prefixed pictures; lengths beyond the scratch buffer or
// the file end the walk, and what is read decodes or is refused.
#include "IGPResource.h"
#include "IGPUtil.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 100000) return 0;
    static std::vector<char> scratch(IGP_SCRATCH_SIZE);
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    int length = 0;
    for (int i = 0; i < 35 && bufferFromFile(f, scratch.data(), &length); ++i)
    {
        if (length < 0 || length > IGP_SCRATCH_SIZE) __builtin_trap();
        // Decoding is the image loaders' own target; a few pictures keep each input quick.
        if (i < 3) (void)imageFromBuffer(scratch.data(), length);
    }
    std::fclose(f);
    return 0;
}
