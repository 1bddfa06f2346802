/*
 * Holds one advertised game's identity, list priorities and loaded content, and finds and reads
 * its data. ReadPackIndex reads the bundle's "textures" index into s_packs. CheckForStatus then
 * uses that index to decide whether the data come from a file of the game's own or a pack, setting
 * m_available, m_packIndex and m_updated. LoadRes and the screenshot loaders read that source in
 * record order: splash, icon, three texts, then three screenshots. A failed read marks the game
 * unreadable, which drops its priorities to 0. BuildLink and the open methods turn the game's
 * codes and the catalogue's identity into redirect links.
 */
#include "IGPGame.h"

#include "IGP.h"
#include "IGPResource.h"
#include "IGPTexture.h"
#include "IGPUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int IGPGame::s_packCount = 0;
IGPPackEntry* IGPGame::s_packs = nullptr;

namespace
{
void copyText(char* field, size_t size, const char* text)
{
    // Copies at most size - 1 bytes and always terminates, so "ABCDEF" in a 5-byte field becomes
    // "ABCD". A null text gives an empty field.
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

void replaceAll(std::string& s, const std::string& what, const std::string& with)
{
    // Only the first occurrence is replaced; each placeholder in BuildLink's templates appears
    // once.
    size_t at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
}

int randomPriority()
{
    // One engine, seeded once from std::random_device, serves all games. Each call gives 0 to 9.
    static std::minstd_rand engine(std::random_device{}());
    return static_cast<int>(engine() % 10);
}
} // namespace

IGPGame::IGPGame()
{
    // Each slot starts with a random priority, and a 0 leaves the game out of that slot's list.
    for (int& p : m_priority)
        p = randomPriority();
}

IGPGame::~IGPGame()
{
    if (m_code[0]) trace(64, "Releasing %s\n", m_code);
    // The splash is a raw owned pointer, while the images are released by their unique_ptrs.
    delete m_splash;
}

const platform::Image* IGPGame::GetScreenshot(int i) const
{
    return i >= 0 && i < 3 ? m_screenshots[i].get() : nullptr;
}

int IGPGame::GetPriority(int slot) const
{
    // Out-of-range slots, missing data and unreadable data all read as 0, which the list builder
    // treats as not listed.
    if (slot < 0 || slot > 3 || !m_available || m_unreadable) return 0;
    return m_priority[slot];
}

void IGPGame::SetPriority(int value, int slot)
{
    if (slot >= 0 && slot <= 3) m_priority[slot] = value;
}

void IGPGame::SetCode(const char* code)
{
    copyText(m_code, sizeof(m_code), code);
}

void IGPGame::SetDemoCode(const char* code)
{
    copyText(m_demoCode, sizeof(m_demoCode), code);
}

void IGPGame::SetMD5(const char* md5)
{
    copyText(m_md5, sizeof(m_md5), md5);
}

bool IGPGame::SetFileName(const char* name)
{
    m_fileName[0] = 0;
    // Clearing first means a refused name leaves the field empty instead of an older name. A null
    // or empty name is accepted as no file.
    if (!name || !*name) return true;
    // The field holds 14 characters; a longer name, or one that leaves the Documents folder, is refused.
    if (std::strlen(name) > 14 || !IGPIsPlainFileName(name, 14)) return false;
    copyText(m_fileName, sizeof(m_fileName), name);
    return true;
}

void IGPGame::SetURL(const char* url)
{
    copyText(m_url, sizeof(m_url), url);
}

bool IGPGame::IsLandscape(int i) const
{
    const platform::Image* s = GetScreenshot(i);
    return s && s->width > s->height;
}

bool IGPGame::hasDemo() const
{
    // "XXXX" as demo code marks a game without a demo.
    return std::strcmp(m_demoCode, "XXXX") != 0;
}

bool IGPGame::hasDemoAndFilesSlow() const
{
    // Checks the filesystem for the demo's icon, title and description on each call.
    // hasDemoAndFiles reads the result LoadRes cached in m_demoStatus instead.
    if (!hasDemo()) return false;
    const std::string code = m_demoCode;
    const std::string lang = IGP::s_igpDataLang;
    return fileExists((code + "_icon.png").c_str()) &&
           fileExists((code + "_gametitle_" + lang + ".txt").c_str()) &&
           fileExists((code + "_gamedescription_" + lang + ".txt").c_str());
}

int IGPGame::FindPack(const char* name)
{
    for (int i = 0; i < s_packCount; ++i)
        if (std::strncmp(s_packs[i].name, name, sizeof(s_packs[i].name)) == 0) return i;
    return -1;
}

bool IGPReadPackEntries(std::vector<IGPPackEntry>& entries)
{
    entries.clear();
    FILE* f = openFile("textures");
    if (!f) return false;
    // The index is a 4-byte little-endian count followed by 19-byte entries. Each entry is a
    // 15-byte name, whose last byte is forced to 0, and a 4-byte little-endian offset.
    unsigned char b[19];
    bool ok = std::fread(b, 1, 4, f) == 4;
    uint32_t count = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    // No more entries than the file can hold.
    long size = 0;
    if (ok && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // Example: a 61-byte file holds at most (61 - 4) / 19 = 3 entries, so a header claiming 4 is
    // refused before anything is sized from it.
    ok =
        ok && size >= 4 && count <= static_cast<uint32_t>((size - 4) / 19) && std::fseek(f, 4, SEEK_SET) == 0;
    if (ok) entries.resize(count);
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        ok = std::fread(b, 1, 19, f) == 19;
        std::memcpy(entries[i].name, b, 15);
        entries[i].name[14] = 0;
        entries[i].offset = b[15] | (b[16] << 8) | (b[17] << 16) | (static_cast<uint32_t>(b[18]) << 24);
    }
    // A partial read keeps no entries.
    if (!ok) entries.clear();
    std::fclose(f);
    return ok;
}

bool IGPGame::ReadPackIndex()
{
    // Freeing first means a failed read leaves the count at 0.
    FreePackIndex();
    std::vector<IGPPackEntry> entries;
    const bool ok = IGPReadPackEntries(entries);
    // entries is non-empty only after a whole read, so the array is built only then.
    if (!entries.empty())
    {
        s_packs = new IGPPackEntry[entries.size()];
        std::copy(entries.begin(), entries.end(), s_packs);
        s_packCount = static_cast<int>(entries.size());
    }
    return ok;
}

void IGPGame::FreePackIndex()
{
    delete[] s_packs;
    s_packs = nullptr;
    s_packCount = 0;
}

IGPGameDataPlace IGPFindGameData(const std::string& code, const std::string& fileName,
                                 const std::string& lang, const std::string& country,
                                 const std::function<int(const std::string&)>& findPack)
{
    IGPGameDataPlace place;
    if (fileName.empty())
    {
        // With code "ABCD", lang "EN" and country "US", "ABCD_EN_US.IGP" is tried, then
        // "ABCD_EN.IGP". When neither exists, name stays the language's pack and packIndex is -1.
        place.name = code + "_" + lang + "_" + country + ".IGP";
        place.packIndex = findPack(place.name);
        if (place.packIndex >= 0) return place;
        place.name = code + "_" + lang + ".IGP";
        place.packIndex = findPack(place.name);
        return place;
    }
    place.name = fileName;
    place.ownFile = fileExists(fileName.c_str());
    // A pack of the same name is searched only when the game's own file is absent.
    if (!place.ownFile) place.packIndex = findPack(fileName);
    return place;
}

bool IGPRefusesDataFileName(const std::string& name)
{
    // std::string can carry a zero byte that a C-string check would stop at, so it is tested
    // before the plain-name check.
    return !name.empty() && (name.size() > 14 || name.find('\0') != std::string::npos ||
                             !IGPIsPlainFileName(name.c_str(), 14));
}

void IGPGame::CheckForStatus()
{
    if (m_refusedName)
    {
        // A refused name short-circuits everything: the game is unavailable and has no pack.
        m_available = m_updated = false;
        m_packIndex = -1;
        trace(16, "Game %s is not available\n", m_code);
        return;
    }
    const bool ownName = m_fileName[0] != 0;
    const IGPGameDataPlace place =
        IGPFindGameData(m_code, m_fileName, IGP::s_igpDataLang, IGP::s_igpDataLocale,
                        [](const std::string& name) { return FindPack(name.c_str()); });
    m_packIndex = place.packIndex;
    m_available = place.found();
    // A game without its own name has the found pack name stored into m_fileName. It counts as
    // updated exactly when a pack was found.
    if (!ownName)
    {
        // A built name always fits: 4 + 1 + 2 + 1 + 2 + 4 characters.
        copyText(m_fileName, sizeof(m_fileName), place.name.c_str());
        m_updated = m_available;
        if (m_available)
            trace(16, "Game %s is available at original files at index %d\n", m_code, m_packIndex);
        else
            trace(16,
                  "Game %s is not available at original files, but original config was loaded... This "
                  "shouldn't ever happen report please!\n",
                  m_code);
        return;
    }
    if (place.ownFile)
    {
        // An own file counts as updated only when its MD5 matches the configured one.
        m_updated = MD5Matches(m_fileName, m_md5, IGP::MainScratch());
        trace(16,
              m_updated ? "Game %s is available at it's own file and updated\n"
                        : "Game %s is available at it's own file but not updated\n",
              m_code);
        return;
    }
    trace(16, "Game %s is not available at it's own file... Checking original files\n", m_code);
    // A named file found only as a bundle pack is available but never counts as updated.
    m_updated = false;
    if (m_available)
        trace(16, "Game %s is available at original files at index %d\n", m_code, m_packIndex);
    else
        trace(16, "Game %s is not available\n", m_code);
}

bool IGPGame::PackSource(IGPPackSource& source) const
{
    if (!m_available) return false;
    // A negative index on an available game means its own file, read from its start.
    if (m_packIndex < 0)
    {
        source.file = m_fileName;
        source.offset = 0;
        return true;
    }
    // An index beyond the current pack count, after the index was freed or reread, yields no
    // source.
    if (m_packIndex >= s_packCount) return false;
    source.file = "textures";
    source.offset = static_cast<long>(s_packs[m_packIndex].offset);
    return true;
}

namespace
{
FILE* openSource(const IGPPackSource& source)
{
    FILE* f = openFile(source.file.c_str());
    // The caller owns the returned file. A seek that fails closes it and returns null.
    if (f && std::fseek(f, source.offset, SEEK_SET) != 0)
    {
        std::fclose(f);
        return nullptr;
    }
    return f;
}
} // namespace

FILE* IGPGame::OpenData() const
{
    IGPPackSource source;
    return PackSource(source) ? openSource(source) : nullptr;
}

void IGPGame::LoadRes()
{
    if (!m_available || m_resLoaded) return;
    FILE* f = OpenData();
    // An open that fails marks the game unreadable at once, dropping all its priorities to 0.
    m_unreadable = f == nullptr;
    if (!f) return;
    char* scratch = IGP::MainScratch();
    // Earlier content is dropped so that a retry after a failure starts empty.
    delete m_splash;
    m_splash = nullptr;
    m_icon.reset();
    m_demoIcon.reset();
    m_name.clear();
    m_secondText.clear();
    m_description.clear();
    bool ok;
    // The splash must still be stepped over, since the icon and texts follow it. The raw
    // priorities are tested, so a game listed only in slot 0 gets no splash.
    if (m_priority[1] == 0 && m_priority[2] == 0 && m_priority[3] == 0)
    {
        trace(16, "Skipping splash for %s\n", m_code);
        ok = skipTexture(f);
    }
    else
    {
        trace(16, "Loading splash for %s\n", m_code);
        int length = 0;
        ok = readPictureRecord(f, scratch, &length);
        if (ok)
        {
            m_splash = new IGPTexture(scratch, length, false, 0);
            // A cover that does not decode is absent: nothing is drawn or hit for it.
            if (!m_splash->IsValid())
            {
                delete m_splash;
                m_splash = nullptr;
            }
        }
    }
    // The icon is read only after the splash step succeeded. The texts follow in fixed order, and
    // any failure stops the rest.
    if (ok) m_icon = loadImage(f, scratch);
    ok = ok && readPackText(f, scratch, m_name) && readPackText(f, scratch, m_secondText) &&
         readPackText(f, scratch, m_description);
    std::fclose(f);
    // m_resLoaded stays false, so a later call reads again; meanwhile the unreadable mark keeps
    // the game out of every list.
    if (!ok)
    {
        IGPWarn("Game %s could not be read from its pack\n", m_code);
        m_unreadable = true;
        return;
    }
    m_resLoaded = true;
    trace(16, "Game %s was succesfully loaded!\n", m_code);
    // m_demoStatus is 1 when the demo's files were found, 2 when not, and 0 until a load succeeds.
    // hasDemoAndFiles tests for 1.
    if (hasDemoAndFilesSlow())
    {
        m_demoIcon = loadDemoIcon(m_demoCode);
        m_demoTitle = loadDemoTitle(m_demoCode, IGP::s_igpDataLang);
        m_demoDescription = loadDemoDescription(m_demoCode, IGP::s_igpDataLang);
        m_demoStatus = 1;
    }
    else
        m_demoStatus = 2;
}

bool IGPGame::ReadScreenshots(const IGPPackSource& source, char* scratch, IGPScreenshots& out)
{
    FILE* f = openSource(source);
    if (!f) return false;
    std::string text;
    // The splash, the icon and the three texts are stepped over to reach the three screenshots.
    bool ok = skipTexture(f) && skipTexture(f);
    for (int i = 0; i < 3 && ok; ++i)
        ok = readPackText(f, scratch, text);
    for (int i = 0; i < 3 && ok; ++i)
    {
        out.images[i] = loadImage(f, scratch);
        // One image that fails fails the whole read. out may then hold earlier images, which
        // LoadScreenshots discards with shots.
        ok = out.images[i] != nullptr;
    }
    std::fclose(f);
    return ok;
}

void IGPGame::SetScreenshots(IGPScreenshots& shots)
{
    for (int i = 0; i < 3; ++i)
        m_screenshots[i] = std::move(shots.images[i]);
    m_screenshotsLoaded = true;
    trace(16, "Screenshots for game %s were succesfully loaded!\n", m_code);
}

void IGPGame::LoadScreenshots()
{
    if (!m_available || m_screenshotsLoaded) return;
    IGPPackSource source;
    if (!PackSource(source)) return;
    // Uses a buffer of its own rather than the main scratch. A failed read leaves
    // m_screenshotsLoaded false, so the next call tries again.
    std::vector<char> scratch(IGP_SCRATCH_SIZE);
    IGPScreenshots shots;
    if (ReadScreenshots(source, scratch.data(), shots)) SetScreenshots(shots);
}

void IGPGame::ReleaseScreenshots()
{
    if (m_screenshots[0] || m_screenshots[1] || m_screenshots[2])
        trace(16, "Releasing screenshots for %s\n", m_code);
    for (auto& s : m_screenshots)
        s.reset();
    // Clearing the flag lets LoadScreenshots read them again.
    m_screenshotsLoaded = false;
}

std::string IGPGame::BuildLink(bool video, const char* specCategory) const
{
    std::string link = IGP::s_redirectBase;
    link += video ? "/redir/?from=FROM&op=IPHO&pp=1&t=video&game=GAME&ver=VERSION&lg=LANG&country=COUNTRY&d="
                    "DEVICE&f=FIRMWARE&udid=UDIDPHONE"
                  : "/redir/?from=FROM&op=IPHO&pp=1&game=GAME&ver=VERSION&lg=LANG&country=COUNTRY&d=DEVICE&"
                    "f=FIRMWARE&udid=UDIDPHONE";
    IGP* igp = IGP::s_igpInstance;
    // Without a catalogue instance the paid side is assumed and the link carries m_code. The free
    // side carries m_demoCode.
    const bool paid = !igp || igp->m_catalogPaidSide;
    const platform::DeviceInfo device = igp ? igp->Environment().device : platform::DeviceInfo();
    // The template's own texts are replaced first, in this order, so a replacement is never replaced again.
    replaceAll(link, "GAME", paid ? m_code : m_demoCode);
    replaceAll(link, "VERSION", IGP::s_igpDataVersion);
    replaceAll(link, "FROM", IGP::s_igpDataGame);
    replaceAll(link, "LANG", IGP::s_igpDataLang);
    replaceAll(link, "COUNTRY", IGP::s_igpDataLocale);
    replaceAll(link, "DEVICE", device.machine);
    replaceAll(link, "FIRMWARE", device.systemVersion);
    replaceAll(link, "UDIDPHONE", igp ? igp->Environment().udid : std::string());
    // The category is appended after all placeholders are filled, e.g. code "ABCD" and category
    // "x" give "...game=ABCD...&spec_cat=x".
    if (specCategory && *specCategory) link += std::string("&spec_cat=") + specCategory;
    return link;
}

void IGPGame::OpenBuyLink(const char* specCategory)
{
    const std::string link = BuildLink(false, specCategory);
    trace(16, "BuyLink: %s\n", link.c_str());
    // Without a catalogue instance the link is only traced, never opened.
    if (IGP* igp = IGP::s_igpInstance) igp->openUrl(link.c_str(), igp->getCheatState() != 0, 11);
}

void IGPGame::OpenVideoLink(const char* specCategory)
{
    const std::string link = BuildLink(true, specCategory);
    trace(16, "VideoLink: %s\n", link.c_str());
    if (IGP* igp = IGP::s_igpInstance) igp->openUrl(link.c_str(), igp->getCheatState() != 0, 12);
}
