/*
 * Reads the catalogue's binary files through FILE handles, where an integer is four little-endian
 * bytes and any short read fails the field. A configuration is a version tag and a record count,
 * then records. Each record holds two codes, four priorities, six length-prefixed per-country
 * lists, a digest and two short strings, and the country's values are pulled out of the lists as
 * the record is read. IGPIsWholeConfig runs the same record reader over bytes in memory, and
 * IGPApplyConfigRecord copies a read record into a game. Demo data are written to the Documents
 * folder one file at a time through the caller's scratch buffer.
 */
#include "IGPConfig.h"

#include "IGP.h"
#include "IGPGame.h"
#include "IGPHttp.h"
#include "IGPUtil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
bool readBytes(FILE* f, void* out, size_t n)
{
    // Zero bytes succeed without reading; otherwise every requested byte must arrive.
    return n == 0 || std::fread(out, 1, n, f) == n;
}

bool readU32(FILE* f, uint32_t& v)
{
    unsigned char b[4];
    if (!readBytes(f, b, 4)) return false;
    // Little-endian: the bytes 01 02 00 00 give 0x0201, that is 513.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool skipBytes(FILE* f, uint32_t n)
{
    char buf[1024];
    while (n > 0)
    {
        const size_t step = n < sizeof(buf) ? n : sizeof(buf);
        if (std::fread(buf, 1, step, f) != step) return false;
        n -= static_cast<uint32_t>(step);
    }
    return true;
}

// A list's bytes: at most the list buffer's size is kept, the rest of a longer list is skipped.
bool readList(FILE* f, uint32_t length, std::string& out)
{
    // A 1500-byte list keeps 1022 bytes and skips the other 478, so the file is left at the next
    // field.
    const uint32_t kept = length < IGP_LIST_MAX_BYTES ? length : IGP_LIST_MAX_BYTES;
    out.assign(kept, '\0');
    return readBytes(f, &out[0], kept) && skipBytes(f, length - kept);
}

int toInt(const std::string& s)
{
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}
} // namespace

// Walks the pairs from the start. With "US:3;FR:4;" and country FR, the key US fails, pos moves
// past that pair's ';' to 5, and the second pair gives "4". A pair without a colon ends the search
// with false, as does a tail without ';'. At most 1022 bytes and 200 pairs are looked at.
bool IGPCountryValue(const char* list, int length, const char* country, std::string& value)
{
    value.clear();
    if (!list || length <= 0) return false;
    if (length > IGP_LIST_MAX_BYTES) length = IGP_LIST_MAX_BYTES;
    int pos = 0;
    for (int pairs = 0; pairs < IGP_LIST_MAX_PAIRS && pos < length; ++pairs)
    {
        const char* start = list + pos;
        const char* end =
            static_cast<const char*>(std::memchr(start, ';', static_cast<size_t>(length - pos)));
        // Only a pair followed by its ';' counts.
        if (!end) return false;
        const char* colon =
            static_cast<const char*>(std::memchr(start, ':', static_cast<size_t>(end - start)));
        if (!colon) return false;
        if (std::string(start, colon) == country)
        {
            value.assign(colon + 1, end);
            return true;
        }
        pos = static_cast<int>(end - list) + 1;
    }
    return false;
}

bool IGPReadIGPData(FILE* file, int language, IGPDataInfo& info)
{
    info = IGPDataInfo();
    unsigned char head[12];
    if (!file || !readBytes(file, head, sizeof(head))) return false;
    // Bytes 4 and 10 of the head are not kept; each array's extra zeroed byte ends its string.
    std::memcpy(info.game, head, 4);
    std::memcpy(info.version, head + 5, 5);
    info.langs = static_cast<signed char>(head[11]);
    // A negative count reads as no languages.
    if (info.langs < 0) info.langs = 0;
    for (int i = 0; i < info.langs; ++i)
    {
        char code[2];
        if (!readBytes(file, code, 2)) return false;
        // Every code is read so the file position stays right, but only the one at the language
        // index is kept.
        if (i == language)
        {
            info.lang[0] = code[0];
            info.lang[1] = code[1];
        }
    }
    return true;
}

int IGPReadConfigHeader(FILE* file)
{
    char version[6];
    uint32_t count = 0;
    if (!file || !readBytes(file, version, 6) || std::memcmp(version, "v1.4.0", 6) != 0) return -1;
    if (!readU32(file, count)) return -1;
    // The catalogue keeps 100 game records; a larger count reads the first 100.
    return count > static_cast<uint32_t>(IGP::MaxGames) ? IGP::MaxGames : static_cast<int>(count);
}

// Reads the fields in file order: codes, priorities, the six list lengths, the lists, the digest,
// then the address and the file name, each behind a one-byte length.
bool IGPReadConfigRecord(FILE* file, const char* country, IGPConfigRecord& r)
{
    r = IGPConfigRecord();
    if (!readBytes(file, r.code, 4) || !readBytes(file, r.demoCode, 4)) return false;
    for (int& p : r.priority)
    {
        uint32_t v;
        if (!readU32(file, v)) return false;
        p = static_cast<int>(v);
    }
    for (int& l : r.lengths)
    {
        uint32_t v;
        // Lengths above 0x7FFFFFFF are refused so each fits an int; readList still caps what is
        // kept.
        if (!readU32(file, v) || v > 0x7FFFFFFF) return false;
        l = static_cast<int>(v);
    }
    std::string lists[6];
    for (int i = 0; i < 6; ++i)
        if (!readList(file, static_cast<uint32_t>(r.lengths[i]), lists[i])) return false;
    std::string v;
    // Lists 0 to 5 give the review count, rating, free review count, free rating, free price and
    // price; a field keeps its zero or empty value when the country has no pair.
    if (IGPCountryValue(lists[0].data(), static_cast<int>(lists[0].size()), country, v))
        r.reviewCount = toInt(v);
    if (IGPCountryValue(lists[1].data(), static_cast<int>(lists[1].size()), country, v)) r.rating = toInt(v);
    if (IGPCountryValue(lists[2].data(), static_cast<int>(lists[2].size()), country, v))
        r.freeReviewCount = toInt(v);
    if (IGPCountryValue(lists[3].data(), static_cast<int>(lists[3].size()), country, v))
        r.freeRating = toInt(v);
    if (IGPCountryValue(lists[4].data(), static_cast<int>(lists[4].size()), country, v)) r.freePrice = v;
    if (IGPCountryValue(lists[5].data(), static_cast<int>(lists[5].size()), country, v)) r.price = v;
    // True when the price list's first ':' comes before its first ';'. With no ':', find returns
    // npos, which is never before a found ';'.
    r.pricePairs = !lists[5].empty() && lists[5].find(';') != std::string::npos &&
                   lists[5].find(':') < lists[5].find(';');
    if (!readBytes(file, r.md5, 32)) return false;
    signed char len;
    char text[128];
    // A length from 0 to 127 fits text; a negative one fails the record.
    if (!readBytes(file, &len, 1) || len < 0 || !readBytes(file, text, static_cast<size_t>(len)))
        return false;
    r.url.assign(text, static_cast<size_t>(len));
    if (!readBytes(file, &len, 1) || len < 0 || !readBytes(file, text, static_cast<size_t>(len)))
        return false;
    r.fileName.assign(text, static_cast<size_t>(len));
    return true;
}

bool IGPIsListedRecord(const IGPConfigRecord& record)
{
    // A space, a control byte, DEL or anything above it, or a zero ending the code within its four
    // bytes, leaves the record unlisted.
    for (int i = 0; i < 4; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(record.code[i]);
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    for (int p : record.priority)
        if (p > 0) return true;
    return false;
}

bool IGPRecordDataFound(const IGPConfigRecord& record, const IGPDataPlaces& places)
{
    // A name the game refuses is never looked for.
    if (IGPRefusesDataFileName(record.fileName)) return false;
    // The code passes at most four bytes, and the lookup maps a pack name to its index in
    // places.packs, or to -1 when it is absent.
    const IGPGameDataPlace place = IGPFindGameData(
        std::string(record.code, strnlen(record.code, 4)), record.fileName, places.lang, places.country,
        [&](const std::string& name)
        {
            const auto at = std::find(places.packs.begin(), places.packs.end(), name);
            return at == places.packs.end() ? -1 : static_cast<int>(at - places.packs.begin());
        });
    if (place.found()) return true;
    IGPUrl url;
    // Data not found locally still count when the place's name passes IGPIsPlainFileName with 14
    // and the record's address parses.
    return IGPIsPlainFileName(place.name.c_str(), 14) && IGPParseUrl(record.url, url);
}

bool IGPIsWholeConfig(const void* data, size_t size, const char** why, const IGPDataPlaces* places)
{
    const char* reason = "not a whole configuration";
    if (why) *why = reason;
    // Ten bytes hold only the version and the count.
    if (!data || size < 10) return false;
    FILE* f = fmemopen(const_cast<void*>(data), size, "rb");
    if (!f) return false;
    char version[6];
    uint32_t count = 0;
    bool ok = readBytes(f, version, 6) && std::memcmp(version, "v1.4.0", 6) == 0 && readU32(f, count) &&
              count >= 1;
    IGPConfigRecord record;
    bool listed = false;
    // Each record takes more than 40 bytes, so a count the body cannot hold ends at the first short read.
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        // Every record is read whole to check the bytes, but only those within MaxGames can make
        // the configuration listed. These are the same records that IGPReadConfigHeader lets be
        // read.
        ok = IGPReadConfigRecord(f, "", record);
        listed = listed || (ok && i < static_cast<uint32_t>(IGP::MaxGames) && IGPIsListedRecord(record) &&
                            (!places || IGPRecordDataFound(record, *places)));
    }
    char more;
    // The check fails on any byte after the last record: a read past the end must return nothing.
    ok = ok && std::fread(&more, 1, 1, f) == 0;
    std::fclose(f);
    // A configuration of which no record would be listed leaves every list of the catalogue empty: records
    // that name no game, give no list a priority, or whose data are nowhere to be read or fetched.
    if (ok && !listed) reason = "it lists no game";
    if (why) *why = reason;
    return ok && listed;
}

void IGPApplyConfigRecord(const IGPConfigRecord& r, bool shipped, IGPGame& game)
{
    game.SetCode(r.code);
    trace(32, "GameCode:%s\n", game.m_code);
    game.SetDemoCode(r.demoCode);
    for (int i = 0; i < 4; ++i)
        game.SetPriority(r.priority[i], i);
    game.m_hideRating = shipped;
    // When all four review and rating lists are empty in the file, the rating is hidden too.
    if (r.lengths[0] == 0 && r.lengths[1] == 0 && r.lengths[2] == 0 && r.lengths[3] == 0)
        game.m_hideRating = true;
    game.m_reviewCount = r.reviewCount;
    game.m_rating = r.rating;
    game.m_freeReviewCount = r.freeReviewCount;
    game.m_freeRating = r.freeRating;
    game.m_freePrice = r.freePrice;
    game.m_price = r.price;
    game.m_newPrice = false;
    game.SetMD5(r.md5);
    trace(32, "MD5:%s\n", game.m_md5);
    game.SetURL(r.url.c_str());
    trace(32, "URL:%s\n", game.m_url);
    // The name is a file of the Documents folder: one that does not fit its field or leaves the folder is
    // refused, and the game's data are then never looked for.
    game.m_refusedName = !game.SetFileName(r.fileName.c_str()) || IGPRefusesDataFileName(r.fileName);
    if (game.m_refusedName) IGPWarn("fileName refused for %s\n", game.m_code);
    trace(32, "fileName:%s\n", game.m_fileName);
}

int IGPUnpackDemoData(FILE* file, int languages, char* scratch)
{
    uint32_t entries = 0;
    if (!file || !readU32(file, entries)) return -1;
    if (languages < 0) languages = 0;
    // Each entry has one file plus two per language, so with 3 languages it has 7 files. Entries
    // past MaxGames are left unread.
    const int perEntry = 1 + 2 * languages;
    int written = 0;
    for (uint32_t e = 0; e < entries && e < static_cast<uint32_t>(IGP::MaxGames); ++e)
        for (int i = 0; i < perEntry; ++i)
        {
            uint32_t k = 0, d = 0;
            char name[49];
            // A name longer than 48 bytes, or data larger than the scratch size, stops unpacking
            // with -1.
            if (!readU32(file, k) || k > 48 || !readBytes(file, name, k)) return -1;
            name[k] = 0;
            if (!readU32(file, d) || d > static_cast<uint32_t>(IGP_SCRATCH_SIZE) ||
                !readBytes(file, scratch, d))
                return -1;
            // Names from the data never make a path outside the Documents folder.
            if (std::strlen(name) != k || !IGPIsPlainFileName(name))
            {
                // The file's data have already been read, so skipping keeps the stream at the next
                // file; a name with a zero byte inside also lands here.
                IGPWarn("Demo file name refused\n");
                continue;
            }
            if (writeDocumentsFile(name, scratch, d)) ++written;
        }
    return written;
}
