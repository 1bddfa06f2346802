#pragma once
// The overlay's resource packs: a sorted table of name hashes and offsets over stored, zlib-compressed or
// withheld (mode 2) records, and the manager that looks a name up in the two open packs.
#include "System/OrvaneStream.h"

#include <cstdint>
#include <vector>

namespace orvane
{
// Lower-case ASCII, '/' counted as '\\', h = h * 31 + signed byte: "A/B" and "a\\b" name one record.
uint32_t OrvaneNameHash(const char* name);

struct COrvaneResEntry
{
    uint32_t hash;
    uint32_t offset;
};

class COrvaneResFile
{
public:
    ~COrvaneResFile() { Close(); }
    // False for a missing file and for a table that does not fit the file: a count beyond its bytes, an
    // offset before the table's end or past the file, records out of order or shorter than their size word.
    bool Open(const char* name);
    void Close();
    // The table entry of the record, or null.
    void* FindRecord(const char* name);
    // The size of the record's data once read; 0 for a size word the stored bytes cannot yield.
    unsigned GetRecordSize(void* entry);
    // Fills buffer with the record when it fits in size bytes (mode 0 stored, mode 1 inflated); mode 2
    // records and any other mode deliver nothing.
    void ReadRecord(void* entry, void* buffer, unsigned size);
    int GetRecordCount() const { return m_count; }
    // The table entry of record index (0 to count - 1), for walking a whole pack; null out of range.
    void* GetRecordEntry(int index) { return index >= 0 && index < m_count ? &m_entries[index] : nullptr; }
    int GetMode() const { return m_mode; }

private:
    // Bytes stored for the record of the entry (its data after the size word).
    uint32_t StoredLength(const COrvaneResEntry* entry) const
    {
        return entry[1].offset - entry[0].offset - 4;
    }
    bool OwnsEntry(const void* entry) const;

    int m_count = 0;
    std::vector<COrvaneResEntry> m_entries;
    COrvaneFileStream* m_stream = nullptr;
    int m_mode = 0;
};

class COrvaneResourceManager
{
public:
    void AddResFile(COrvaneResFile* pack);
    void RemoveResFile(COrvaneResFile* pack);
    void FindRecord(const char* name, void** entry, COrvaneResFile** pack, int& size);

private:
    COrvaneResFile* m_first = nullptr;
    COrvaneResFile* m_second = nullptr;
};

// The host's resource manager, through which memory streams find pack records; null while no host runs.
COrvaneResourceManager* GetResourceManager();
void SetResourceManager(COrvaneResourceManager* manager);
} // namespace orvane
