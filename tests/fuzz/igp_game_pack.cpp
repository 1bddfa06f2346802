// A game's pack (a downloaded data file): picture records of either kind, texts and screenshots read within
// the scratch buffer and the file; a reference to a reference or outside the file is refused.
#include "IGP.h"
#include "IGPFuzzFolders.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 100000) return 0;
    if (!igp_fuzz::WriteFile("FUZZ.IGP", data, size)) return 0;
    IGPGame game;
    game.SetCode("FUZZ");
    game.SetDemoCode("XXXX");
    // In no cover list: the cover is skipped rather than made a GL texture.
    for (int slot = 1; slot < 4; ++slot)
        game.SetPriority(0, slot);
    game.SetFileName("FUZZ.IGP");
    game.CheckForStatus();
    game.LoadRes();
    game.LoadScreenshots();
    (void)game.GetName().size();
    game.ReleaseScreenshots();
    return 0;
}
