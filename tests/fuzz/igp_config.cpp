// The catalogue's configuration, shipped or downloaded: any bytes give at most 100 whole game records whose
// texts fit their fields, and names that could leave the Documents folder are refused. Bytes taken as a whole
// configuration (what a download must be to replace the one held) read every record they count, at least one,
// and at least one of them would be listed. A download's check for a record's game data and the catalogue's
// status check of the game read from it find the data in the same places.
#include "IGP.h"
#include "IGPConfig.h"
#include "IGPFuzzFolders.h"
#include "IGPGame.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 200000) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    // A bundle with two packs and one data file of a game's own, in the language and country the games'
    // built pack names carry.
    static IGPPackEntry packs[2] = {{"PACK_EN_US.IGP", 0}, {"LANG_EN.IGP", 0}};
    static const bool placed = []
    {
        const uint8_t own[] = "own data";
        return igp_fuzz::WriteFile("OWN.IGP", own, sizeof own);
    }();
    (void)placed;
    IGPGame::s_packs = packs;
    IGPGame::s_packCount = 2;
    std::memcpy(IGP::s_igpDataLang, "EN", 3);
    std::memcpy(IGP::s_igpDataLocale, "US", 3);
    IGPDataPlaces places;
    places.packs = {packs[0].name, packs[1].name};
    places.lang = "EN";
    places.country = "US";
    const int count = IGPReadConfigHeader(f);
    if (count > 100) __builtin_trap();
    const bool whole = IGPIsWholeConfig(data, size);
    if (whole && count < 1) __builtin_trap();
    if (IGPIsWholeConfig(data, size, nullptr, &places) && !whole) __builtin_trap();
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
        // Data the game would read are data the download finds; a refused name finds none.
        game.CheckForStatus();
        const bool found = IGPRecordDataFound(record, places);
        if ((game.m_available && !found) || (game.m_refusedName && found)) __builtin_trap();
    }
    IGPGame::s_packs = nullptr;
    IGPGame::s_packCount = 0;
    if (whole && (read != count || !listed)) __builtin_trap();
    std::fclose(f);
    return 0;
}
