// The catalogue object's data: the identity file, the configuration, the demo data, the five game lists and
// the price states.
#include "IGP.h"
#include "IGPConfig.h"
#include "IGPUtil.h"

#include <cstring>

// Fills the static identity fields from the "igpdata" file for m_language. A missing or short file
// is only warned about, and the fields are then copied from whatever IGPReadIGPData left in info.
void IGP::InitIGPData()
{
    IGPDataInfo info;
    FILE* f = openFile("igpdata");
    const bool ok = f && IGPReadIGPData(f, m_language, info);
    if (f) std::fclose(f);
    if (!ok) IGPWarn("The catalogue's identity file is missing or short\n");
    std::memcpy(s_igpDataGame, info.game, sizeof(s_igpDataGame));
    std::memcpy(s_igpDataVersion, info.version, sizeof(s_igpDataVersion));
    std::memcpy(s_igpDataLang, info.lang, sizeof(s_igpDataLang));
    s_igpDataLangs = info.langs;
    // The locale is the environment's country only when it is exactly two characters. Anything
    // else, empty included, becomes "XX", so names such as "IGPCFG_EN_XX" keep a fixed shape.
    std::snprintf(s_igpDataLocale, sizeof(s_igpDataLocale), "%s",
                  m_env.country.size() == 2 ? m_env.country.c_str() : "XX");
}

// Loads the game records from the language-and-country configuration, e.g. "IGPCFG_EN_US". When
// that file does not exist it falls back to "IGPConfig", and shipped is then passed to every
// record's apply step.
void IGP::ReadConfig()
{
    char name[64];
    std::snprintf(name, sizeof(name), "IGPCFG_%s_%s", s_igpDataLang, s_igpDataLocale);
    bool shipped = false;
    if (!fileExists(name))
    {
        std::snprintf(name, sizeof(name), "IGPConfig");
        shipped = true;
    }
    trace(32, "Opened pack: %s\n", name);
    // The count is cleared before the file is opened, so a missing or invalid file leaves an empty
    // catalogue rather than the previous count.
    m_gameCount = 0;
    FILE* f = openFile(name);
    if (!f) return;
    const int count = IGPReadConfigHeader(f);
    if (count < 0)
    {
        IGPWarn("Old or invalid config file, version:\n");
        std::fclose(f);
        return;
    }
    trace(32, "Loading %d games from %s\n", count, name);
    IGPConfigRecord record;
    for (int i = 0; i < count; ++i)
    {
        // Game objects are created on first need and reused by later loads.
        if (!m_games[i]) m_games[i] = new IGPGame;
        // A record that breaks off ends the configuration; the records before it stand.
        if (!IGPReadConfigRecord(f, s_igpDataLocale, record))
        {
            IGPWarn("The configuration breaks off at game %d\n", i);
            break;
        }
        IGPApplyConfigRecord(record, shipped, *m_games[i]);
        // The count follows the last applied record, so a break at record 3 of 10 leaves 3 games.
        m_gameCount = i + 1;
    }
    std::fclose(f);
}

// The Documents marker "first_run" records that the demo data were unpacked. Only its existence is
// checked, so its five bytes of content do not matter here.
void IGP::UnpackDemoFiles()
{
    char path[256];
    GetFileName("first_run", true, path);
    if (FILE* done = std::fopen(path, "rb"))
    {
        std::fclose(done);
        return;
    }
    char bundlePath[256];
    std::snprintf(bundlePath, sizeof(bundlePath), "%s/demodata", IGPBundleDir().c_str());
    FILE* f = std::fopen(bundlePath, "rb");
    if (!f) return;
    const int written = IGPUnpackDemoData(f, s_igpDataLangs, Scratch());
    std::fclose(f);
    // No marker is written on failure, so the next call unpacks again from the start.
    if (written < 0)
    {
        IGPWarn("The demo data break off; they are unpacked again next time\n");
        return;
    }
    writeDocumentsFile("first_run", "peace", 5);
}

// Hands back, through count, a pointer to the chosen list's own count field. The views are 0 best
// sellers, 1 what's new, 2 catalogue and 4 for you; every other id gets the name-sorted list.
IGPGame** IGP::ListOfView(int viewId, int*& count)
{
    switch (viewId)
    {
    case 0:
        count = &m_bestSellerCount;
        return m_bestSellerGames;
    case 1:
        count = &m_whatsNewCount;
        return m_whatsNewGames;
    case 4:
        count = &m_forYouCount;
        return m_forYouGames;
    case 2:
        count = &m_catalogCount;
        return m_catalogGames;
    default:
        count = &m_sortedCount;
        return m_sortedGames;
    }
}

// The slots match the selectionIndex values BuildLists passes: what's new 0, best sellers 1, for
// you 2. Every other view gets null.
int* IGP::SelectedOfView(int viewId)
{
    switch (viewId)
    {
    case 1:
        return &m_selected[0];
    case 0:
        return &m_selected[1];
    case 4:
        return &m_selected[2];
    default:
        return nullptr;
    }
}

IGPGame** IGP::GetGameList()
{
    int* count = nullptr;
    return ListOfView(m_currentViewId, count);
}

int IGP::GetGameListCount()
{
    int* count = nullptr;
    ListOfView(m_currentViewId, count);
    return *count;
}

// Views without a selection slot report index 0.
int IGP::GetGameIndex()
{
    const int* s = SelectedOfView(m_currentViewId);
    return s ? *s : 0;
}

void IGP::MakeListOfGamesAccordingToPrio(IGPGame** source, int sourceCount, IGPGame** list, int& listCount,
                                         int slot, bool centred, int selectionIndex)
{
    // Clamped so the stack array work cannot be overrun.
    if (sourceCount > MaxGames) sourceCount = MaxGames;
    listCount = 0;
    for (int i = 0; i < sourceCount; ++i)
        list[i] = nullptr;
    IGPGame* work[MaxGames];
    int c = 0;
    for (int i = 0; i < sourceCount; ++i)
        if (source[i] && source[i]->GetPriority(slot) > 0) work[c++] = source[i];
    listCount = c;
    int remaining = c;
    for (int k = 0; k < c; ++k)
    {
        // Picks the smallest remaining priority. The strict comparison keeps the earliest of equal
        // priorities, so the source order breaks ties.
        int best = 0;
        for (int i = 1; i < remaining; ++i)
            if (work[i]->GetPriority(slot) < work[best]->GetPriority(slot)) best = i;
        IGPGame* game = work[best];
        // Shifting closes the gap so the remaining games keep their order.
        for (int i = best; i + 1 < remaining; ++i)
            work[i] = work[i + 1];
        --remaining;
        int p = k;
        if (centred)
        {
            const int sign = k % 2 == 0 ? 1 : -1;
            // With c = 5 (centre 2), k = 0..4 give p = 2, 1, 3, 0, 4. The lowest priority sits in
            // the middle and the next ones alternate left and right. sign*(k+1) is even whenever
            // it is negative, so the division never rounds.
            p = c / 2 + sign * (k + 1) / 2;
        }
        list[p] = game;
    }
    // Centred lists start on their centre entry (c / 2), while best sellers (index 1) start on
    // entry 0. A value of -1 leaves every selection alone.
    if (selectionIndex >= 0 && selectionIndex <= 2)
    {
        m_selected[selectionIndex] = c / 2;
        if (selectionIndex == 1) m_selected[1] = 0;
    }
}

namespace
{
// Ascending by std::string byte order: for each i, every earlier entry larger than games[i] is
// swapped out, which keeps the prefix 0..i sorted.
void sortByName(IGPGame** games, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            if (games[i]->GetName() < games[j]->GetName()) std::swap(games[i], games[j]);
}
} // namespace

void IGP::BuildLists(bool sortGames)
{
    // Sorting the source first makes equal priorities fall in name order in every list.
    if (sortGames) sortByName(m_games, m_gameCount);
    MakeListOfGamesAccordingToPrio(m_games, m_gameCount, m_whatsNewGames, m_whatsNewCount, 1, true, 0);
    MakeListOfGamesAccordingToPrio(m_games, m_gameCount, m_bestSellerGames, m_bestSellerCount, 2, false, 1);
    MakeListOfGamesAccordingToPrio(m_games, m_gameCount, m_forYouGames, m_forYouCount, 3, true, 2);
    MakeListOfGamesAccordingToPrio(m_games, m_gameCount, m_catalogGames, m_catalogCount, 0, false, -1);
    // Catalogue and sorted list both take slot 0; only the second is then reordered by name.
    MakeListOfGamesAccordingToPrio(m_games, m_gameCount, m_sortedGames, m_sortedCount, 0, false, -1);
    sortByName(m_sortedGames, m_sortedCount);
}

void IGP::savePricesStates()
{
    m_badgeCount = 0;
    std::string text;
    for (int i = 0; i < m_gameCount; ++i)
    {
        IGPGame* g = m_games[i];
        // Codes are written without separators, e.g. "ABCD" with a new price and "EFGH" without
        // give "ABCD1EFGH0".
        text.append(g->m_code, std::strlen(g->m_code));
        text += g->m_newPrice ? '1' : '0';
        // The badge counts what a page can clear: a game in no list (its data missing or unreadable, or no
        // priority above 0) has no page to open, and its marks wait until it is listed.
        const bool listed =
            g->GetPriority(0) > 0 || g->GetPriority(1) > 0 || g->GetPriority(2) > 0 || g->GetPriority(3) > 0;
        if (g->m_newPrice && listed) ++m_badgeCount;
        // m_isNew is recomputed each time and set only while "<code>_<lang>_save" exists. A listed
        // game with both a new price and a marker adds 2 to the badge.
        g->m_isNew = false;
        char marker[64];
        std::snprintf(marker, sizeof(marker), "%s_%s_save", g->m_code, s_igpDataLang);
        char path[256];
        GetFileName(marker, true, path);
        if (IGPIsPlainFileName(marker))
            if (FILE* f = std::fopen(path, "rb"))
            {
                std::fclose(f);
                g->m_isNew = true;
                if (listed) ++m_badgeCount;
            }
    }
    char name[64];
    std::snprintf(name, sizeof(name), "priceUpdate_%s_%s", s_igpDataLang, s_igpDataLocale);
    writeDocumentsFile(name, text.data(), text.size());
    // Without a tab bar the count is kept only in m_badgeCount.
    if (m_tabs) m_tabs->setBadge(m_badgeCount);
}

// Clears the new-price flag of each game that the previous configuration
// ("IGPCFG_<lang>_<locale>_old", else "IGPConfig") already lists with prices.
void IGP::setPriceUpdatedValues()
{
    char name[64];
    std::snprintf(name, sizeof(name), "IGPCFG_%s_%s_old", s_igpDataLang, s_igpDataLocale);
    if (!fileExists(name)) std::snprintf(name, sizeof(name), "IGPConfig");
    FILE* f = openFile(name);
    if (!f) return;
    // A negative header count makes the loop run zero times, and a record that breaks off ends the
    // pass.
    const int count = IGPReadConfigHeader(f);
    IGPConfigRecord record;
    for (int i = 0; i < count; ++i)
    {
        if (!IGPReadConfigRecord(f, s_igpDataLocale, record)) break;
        if (!record.pricePairs) continue;
        // Codes are matched on their first four characters, searching from the last game. Only the
        // first match found is cleared.
        for (int k = m_gameCount - 1; k >= 0; --k)
            if (std::strncmp(m_games[k]->m_code, record.code, 4) == 0)
            {
                m_games[k]->m_newPrice = false;
                break;
            }
    }
    std::fclose(f);
}
