// The glyph font readers on arbitrary bytes: the first two bytes give the length of the metrics (".bin"),
// the rest is the code map (".map"). An accepted map never names a glyph the metrics lack, and every
// lookup ends with an index inside the map.
#include "CGLFont.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20) return 0;
    size_t binSize = data[0] | (data[1] << 8);
    if (binSize > size - 2) binSize = size - 2;
    CCustomFont font(0, 0);
    if (font.LoadMetrics(data + 2, binSize) && font.LoadTextMap(data + 2 + binSize, size - 2 - binSize))
    {
        if (font.GetMapCount() > font.GetGlyphCount()) std::abort();
        for (unsigned c = 0; c < 0x10000; c += 97)
        {
            const int index = font.GetCharIndex(static_cast<unsigned short>(c));
            if (index < 0 || (index > 0 && index >= font.GetMapCount())) std::abort();
            font.GetCharWidth(static_cast<unsigned short>(c));
        }
        for (size_t i = 2; i + 1 < size && i < 66; i += 2)
            font.GetCharWidth(static_cast<unsigned short>(data[i] | (data[i + 1] << 8)));
    }
    return 0;
}
