/*
 * Loads one text table per overlay language from the ".off" and ".bin" records, and serves texts
 * by number. The ".off" record holds a little-endian 16-bit count followed by that many 16-bit
 * offsets into ".bin". Text 0 starts at byte 0, and text id > 0 starts at offsets[id - 1]. The
 * host registers its table and language through SetStringSource, and GetString reads them.
 */
#include "System/StringManager.h"
#include "System/OrvaneStream.h"

#include <string>

namespace orvane
{
namespace
{
// Languages 0 and 1 share the "EN" prefix, so both load the same records.
const char* const kPrefixes[kOvnLanguageCount] = {"EN", "EN", "DE", "FR", "IT", "SP"};
const StringManager* s_strings = nullptr;
int s_language = 0;
} // namespace

const char* OvnLanguagePrefix(int language)
{
    return language >= 0 && language < kOvnLanguageCount ? kPrefixes[language] : nullptr;
}

int StringManager::load()
{
    int result = 0;
    for (int language = 0; language < kOvnLanguageCount; ++language)
    {
        const int r = load(language);
        // A failure is remembered, but the remaining languages are still loaded.
        if (r != 0 && result == 0) result = r;
    }
    return result;
}

int StringManager::load(int language)
{
    const char* prefix = OvnLanguagePrefix(language);
    if (!prefix) return -1;
    COrvaneMemoryStream off((std::string(prefix) + ".off").c_str());
    COrvaneMemoryStream bin((std::string(prefix) + ".bin").c_str());
    return loadFromMemory(language, off.GetBuffer(), off.GetLength(), bin.GetBuffer(), bin.GetLength());
}

int StringManager::loadFromMemory(int language, const unsigned char* off, int offLength,
                                  const unsigned char* bin, int binLength)
{
    if (!OvnLanguagePrefix(language)) return -1;
    Table& table = m_tables[language];
    // The table is reset before any check, so a failed load leaves it at count -1 and get then
    // gives "?".
    table = Table();
    if (!off || !bin || offLength < 2 || binLength < 1) return -2;
    // The count is read as a signed 16-bit value, so a count word of 0x8000 or more becomes
    // negative and is refused.
    const int c = static_cast<int16_t>(off[0] | (off[1] << 8));
    if (c < 0 || 2 + 2 * c > offLength) return -2;
    std::vector<uint16_t> offsets(c);
    for (int k = 0; k < c; ++k)
    {
        offsets[k] = static_cast<uint16_t>(off[2 + 2 * k] | (off[3 + 2 * k] << 8));
        // Every text must start inside the texts; the NUL added below ends the last one.
        if (offsets[k] >= binLength) return -2;
    }
    std::vector<char> texts(bin, bin + binLength);
    texts.push_back('\0');
    for (char& ch : texts)
        if (ch == '|') ch = '\n';
    table.count = c;
    table.offsets.swap(offsets);
    table.texts.swap(texts);
    // The public count is set by whichever language loaded last; it is not kept per language.
    count = c;
    return 0;
}

const char* StringManager::get(int id, int language) const
{
    if (id < 0 || id > kOvnMaxTextId || language < 0 || language >= kOvnLanguageCount) return "?";
    const Table& table = m_tables[language];
    // An id equal to table.count is allowed, because c offsets describe c + 1 texts. With c = 3,
    // ids 0 to 3 are valid and id 3 uses offsets[2].
    if (table.count < 0 || id > table.count) return "?";
    return table.texts.data() + (id == 0 ? 0 : table.offsets[id - 1]);
}

void SetStringSource(const StringManager* strings, int language)
{
    s_strings = strings;
    s_language = language;
}

int GetHostLanguage()
{
    return s_language;
}

const char* GetString(int id, int language)
{
    if (!s_strings) return "?";
    // A language of -1 takes the language given by SetStringSource.
    return s_strings->get(id, language == -1 ? s_language : language);
}
} // namespace orvane
