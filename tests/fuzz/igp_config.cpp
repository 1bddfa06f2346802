// The catalogue's configuration, shipped or downloaded: any bytes give at most 100 whole game records whose
// texts fit their fields, and names that could leave the Documents folder are refused. Bytes taken as a whole
// configuration (what a download must be to replace the one held) read every record they count, at least one,
// and at least one of them would be listed.
#include "IGPConfig.h"
#include "IGPGame.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 200000) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    const int count = IGPReadConfigHeader(f);
    if (count > 100) __builtin_trap();
    const bool whole = IGPIsWholeConfig(data, size);
    if (whole && count < 1) __builtin_trap();
    IGPConfigRecord record;
    int read = 0;
    bool listed = false;
    for (int i = 0; i < count && IGPReadConfigRecord(f, "US", record); ++i, ++read)
    {
        listed = listed || IGPIsListedRecord(record);
        IGPGame game;
        IGPApplyConfigRecord(record, i % 2 == 0, game);
        if (std::strlen(game.m_fileName) > 14 || std::strlen(game.m_url) > 254 ||
            std::strlen(game.m_md5) > 32)
            __builtin_trap();
        if (!game.m_refusedName &&
            (std::strchr(game.m_fileName, '/') || std::strcmp(game.m_fileName, "..") == 0))
            __builtin_trap();
    }
    if (whole && (read != count || !listed)) __builtin_trap();
    std::fclose(f);
    return 0;
}
