#pragma once
// Readers of the catalogue's small data files: the identity file, the configuration's game records with their
// per-country lists, and the demo data. Every length and count read is checked against its field and the
// file; a file that breaks off ends reading at the last whole record.
#include <cstdio>
#include <string>
#include <vector>

class IGPGame;

constexpr int IGP_LIST_MAX_BYTES = 1022;
constexpr int IGP_LIST_MAX_PAIRS = 200;

// The value of the country's pair in a list of "CC:value;" pairs; false when no whole pair matches.
bool IGPCountryValue(const char* list, int length, const char* country, std::string& value);

// The identity file: this game's code, the data version, the language count and the code at the language
// index. False when the file is shorter than its fields.
struct IGPDataInfo
{
    char game[5] = {};
    char version[6] = {};
    signed char langs = 0;
    char lang[3] = {};
};
bool IGPReadIGPData(FILE* file, int language, IGPDataInfo& info);

// One game record of the configuration as read.
struct IGPConfigRecord
{
    char code[5] = {};
    char demoCode[5] = {};
    int priority[4] = {};
    int lengths[6] = {};
    int reviewCount = 0, rating = 0, freeReviewCount = 0, freeRating = 0;
    std::string freePrice, price;
    bool pricePairs = false; // the price list holds at least one whole pair
    char md5[33] = {};
    std::string url;
    std::string fileName;
};
// Reads the version and the count: the count (at most the number of game records), or -1 for another version
// or a file too short.
int IGPReadConfigHeader(FILE* file);
bool IGPReadConfigRecord(FILE* file, const char* country, IGPConfigRecord& record);
// Whether a record would be listed once its game's data can be read: its code names a game (four printable
// characters) and at least one of its four list priorities is above 0.
bool IGPIsListedRecord(const IGPConfigRecord& record);
// Where the data of a configuration's games would be looked for once it is applied: the names of the
// bundle's pack index and the catalogue language and country that the built pack names carry.
struct IGPDataPlaces
{
    std::vector<std::string> packs;
    std::string lang;
    std::string country;
};
// Whether a record's game data would be read once the configuration is applied, as the game's status check
// looks for them (the bundle's packs, or its own data file in the bundle or the Documents folder), or
// fetched by the updater (a usable name and an address it takes).
bool IGPRecordDataFound(const IGPConfigRecord& record, const IGPDataPlaces& places);
// Whether bytes are a whole configuration that lists a game: the version, a count of at least one game, every
// record the count announces read whole, nothing after the last one, and at least one listed record (with
// places given, one whose data are found there too). A download replaces the configuration held only then;
// otherwise why (when given) says what is wrong.
bool IGPIsWholeConfig(const void* data, size_t size, const char** why = nullptr,
                      const IGPDataPlaces* places = nullptr);
// Fills a game from a record; the hide-rating flag as the shipped configuration or the lengths ask.
void IGPApplyConfigRecord(const IGPConfigRecord& record, bool shipped, IGPGame& game);

// Unpacks the demo data into the Documents folder through scratch; the number of files written, -1 when the
// file breaks off or holds a length beyond its field.
int IGPUnpackDemoData(FILE* file, int languages, char* scratch);
