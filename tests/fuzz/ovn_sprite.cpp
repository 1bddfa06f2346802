// Overlay ".bsprite" descriptions over arbitrary bytes: a sheet either loads with every frame module and
// animation frame it names inside its tables, or stays empty.
#include "Gles/OrvaneASprite.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    const std::vector<unsigned char> copy(data, data + size);
    orvane::COrvaneASprite sheet;
    if (!sheet.Load(copy.data(), static_cast<int>(copy.size()), 0))
    {
        if (!sheet.IsEmpty()) __builtin_trap();
        return 0;
    }
    long sum = 0;
    for (int f = 0; f < sheet.GetFrameCount(); ++f)
        for (int i = 0; i < sheet.GetFrameModuleCount(f); ++i)
        {
            const orvane::OrvaneFModule* fm = sheet.GetFrameModule(f, i);
            if (!fm || fm->Module() >= sheet.GetModuleCount()) __builtin_trap();
            sum += sheet.GetModuleWidth(fm->Module()) + sheet.GetFrameModuleHeight(f, i);
        }
    for (int a = 0; a < sheet.GetAnimCount(); ++a)
        for (int i = 0; i < sheet.GetAFrameCount(a); ++i)
        {
            const orvane::OrvaneAFrame* af = sheet.GetAFrame(a, i);
            if (!af || af->frame >= sheet.GetFrameCount()) __builtin_trap();
            sum += af->time;
        }
    return sum == -1;
}
