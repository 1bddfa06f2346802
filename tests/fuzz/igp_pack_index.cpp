// The bundle's pack index "textures": the count is believed only as far as the file backs it, names are
// compared whole and stay within their 15 bytes.
#include "IGPFuzzFolders.h"
#include "IGPGame.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 50000) return 0;
    if (!igp_fuzz::WriteFile("textures", data, size)) return 0;
    IGPGame::ReadPackIndex();
    // An empty index may come from a file shorter than its count.
    if (IGPGame::s_packCount < 0 ||
        (IGPGame::s_packCount > 0 && static_cast<size_t>(IGPGame::s_packCount) * 19 + 4 > size))
        __builtin_trap();
    for (int i = 0; i < IGPGame::s_packCount; ++i)
        if (IGPGame::FindPack(IGPGame::s_packs[i].name) > i || std::strlen(IGPGame::s_packs[i].name) > 14)
            __builtin_trap();
    IGPGame::FindPack("ORBG_EN.IGP");
    IGPGame::FreePackIndex();
    return 0;
}
