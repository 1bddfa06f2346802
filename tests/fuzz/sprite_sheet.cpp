// The sprite sheet reader on arbitrary bytes: a sheet it accepts answers every query of the records its
// animations reach, and any index the input names, without reading outside the file; loading takes time in
// proportion to the file, however much its records are shared (the replay of the kept inputs has a time
// limit).
#include "ASprite.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    ASprite* sheet = new ASprite();
    if (sheet->LoadFromMemory(data, size, "fuzz.bsprite"))
    {
        const int anims = sheet->GetNumberOfAnims();
        if (anims < 0) std::abort();
        long long total = 0;
        // Animations may all show the same long run of frames: the walk below is bounded so that the
        // reader's own cost, not this loop's, is what the fuzzer measures.
        long long budget = 1 << 16;
        for (int a = 0; a < anims && budget > 0; ++a)
        {
            const int n = sheet->GetNumberOfAFrames(a);
            budget -= 2LL * (n > 0 ? n : 0) + 1;
            for (int j = 0; j < n; ++j)
            {
                const ASprite::SFrame f = sheet->GetFrame(sheet->GetFrameFromAFrame(a, j));
                total += static_cast<long long>(f.moduleCount) + sheet->GetAFrameTime(a, j);
            }
            total += sheet->GetAnimDuration(a);
        }
        // Indices taken from the input itself, as a caller with a wrong index would pass them.
        for (size_t i = 0; i + 1 < size && i < 64; i += 2)
        {
            const int index = data[i] | (data[i + 1] << 8);
            // Summed as long long: the fields themselves may hold any int.
            total += static_cast<long long>(sheet->GetModuleHeight(index)) + sheet->GetModuleWidth(index);
            total += static_cast<long long>(sheet->GetFrameBoundingRect(index).right) +
                     sheet->GetFrame(index).moduleCount;
            total += static_cast<long long>(sheet->GetAFrameTime(index % (anims + 1), index)) +
                     sheet->GetNumberOfAFrames(index);
        }
        if (total == 0x7FFFFFFFFFFFLL) std::abort(); // keeps the reads from being optimised away
    }
    else if (sheet->IsLoaded())
        std::abort();
    sheet->drop();
    return 0;
}
