#pragma once
// The overlay's texts by number, one table per overlay language, read from the ".off" and ".bin" records
// of "ovn_str.pak" (or plain files of those names).
#include <cstdint>
#include <vector>

namespace orvane
{
constexpr int kOvnLanguageCount = 6;
// Texts 0 to 244 are the overlay's; any other number is shown as "?".
constexpr int kOvnMaxTextId = 244;

class StringManager
{
public:
    // Loads every language; the result of the first that fails, else 0.
    int load();
    // 0 when loaded; -2 when its records are missing or malformed (its texts then read "?"); -1 for a
    // language number out of range.
    int load(int language);
    // Takes the two records as read; the same checks as load.
    int loadFromMemory(int language, const unsigned char* off, int offLength, const unsigned char* bin,
                       int binLength);
    // The text, or "?" for an id out of range or beyond the language's table.
    const char* get(int id, int language) const;
    int count = 0;

private:
    struct Table
    {
        int count = -1; // -1 while not loaded
        std::vector<uint16_t> offsets;
        std::vector<char> texts; // always ends in a NUL
    };
    Table m_tables[kOvnLanguageCount];
};

// The language prefix of an overlay language number ("EN", "EN", "DE", "FR", "IT", "SP").
const char* OvnLanguagePrefix(int language);

// The host's string table and language, used by GetString; the host sets them while it lives.
void SetStringSource(const StringManager* strings, int language);

// The host's language, as SetStringSource last gave it (0 before).
int GetHostLanguage();

// language -1 stands for the host's language.
const char* GetString(int id, int language = -1);
} // namespace orvane
