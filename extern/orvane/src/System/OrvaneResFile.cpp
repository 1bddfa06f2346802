#include "System/OrvaneResFile.h"

#include <zlib.h>

namespace orvane
{
namespace
{
COrvaneResourceManager* s_manager = nullptr;

// zlib's deflate never shrinks data by more than about 1032 to 1; a mode 1 record claiming more is damaged,
// and believing it would let a tiny file ask for gigabytes.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64;
} // namespace

COrvaneResourceManager* GetResourceManager()
{
    return s_manager;
}
void SetResourceManager(COrvaneResourceManager* manager)
{
    s_manager = manager;
}

uint32_t OrvaneNameHash(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; p && *p; ++p)
    {
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const int v = c == '/' ? '\\' : static_cast<signed char>(c);
        h = h * 31u + static_cast<uint32_t>(v);
    }
    return h;
}

bool COrvaneResFile::Open(const char* name)
{
    Close();
    m_stream = new COrvaneFileStream;
    if (!m_stream->Open(name, 1))
    {
        Close();
        return false;
    }
    const int64_t fileLength = m_stream->GetLength();
    const int count = m_stream->ReadIntLE();
    const int mode = m_stream->ReadIntLE();
    const int64_t tableEnd = 8 + 8 * (static_cast<int64_t>(count) + 1);
    if (fileLength < 8 || count < 0 || tableEnd > fileLength)
    {
        Close();
        return false;
    }
    std::vector<COrvaneResEntry> entries(static_cast<size_t>(count) + 1);
    for (COrvaneResEntry& e : entries)
    {
        e.hash = m_stream->ReadUIntLE();
        e.offset = m_stream->ReadUIntLE();
    }
    // Every record lies after the table, in table order, holds at least its size word, and the end marker
    // stays within the file: then no read below can leave the file or underflow a length.
    for (int i = 0; i <= count; ++i)
    {
        const int64_t at = entries[i].offset;
        const bool fits = i < count ? at >= tableEnd && at + 4 <= entries[i + 1].offset
                                    : at >= tableEnd && at <= fileLength;
        if (!fits)
        {
            Close();
            return false;
        }
    }
    m_entries.swap(entries);
    m_count = count;
    m_mode = mode;
    return true;
}

void COrvaneResFile::Close()
{
    delete m_stream;
    m_stream = nullptr;
    m_entries.clear();
    m_count = 0;
    m_mode = 0;
}

bool COrvaneResFile::OwnsEntry(const void* entry) const
{
    if (!entry || m_count <= 0) return false;
    const COrvaneResEntry* e = static_cast<const COrvaneResEntry*>(entry);
    return e >= m_entries.data() && e < m_entries.data() + m_count;
}

void* COrvaneResFile::FindRecord(const char* name)
{
    if (m_count <= 0) return nullptr;
    const uint32_t hash = OrvaneNameHash(name);
    int lo = 0;
    int hi = m_count - 1;
    int mid = m_count / 2;
    while (m_entries[mid].hash != hash)
    {
        if (lo >= hi) return nullptr;
        if (hash < m_entries[mid].hash)
            hi = mid - 1;
        else
            lo = mid + 1;
        // A table out of order can walk the bounds past each other; that is a miss, not an index.
        if (lo > hi || hi < 0 || lo >= m_count) return nullptr;
        mid = (lo + hi) / 2;
    }
    return &m_entries[mid];
}

unsigned COrvaneResFile::GetRecordSize(void* entry)
{
    if (!OwnsEntry(entry) || !m_stream) return 0;
    const COrvaneResEntry* e = static_cast<const COrvaneResEntry*>(entry);
    if (!m_stream->SetPosition(static_cast<int>(e->offset))) return 0;
    const uint32_t size = m_stream->ReadUIntLE();
    const uint64_t stored = StoredLength(e);
    const uint64_t limit = m_mode == 1 ? stored * kMaxInflateRatio + kInflateSlack : stored;
    return size <= limit ? size : 0;
}

void COrvaneResFile::ReadRecord(void* entry, void* buffer, unsigned size)
{
    if (!OwnsEntry(entry) || !m_stream || !buffer) return;
    const COrvaneResEntry* e = static_cast<const COrvaneResEntry*>(entry);
    const uint32_t length = StoredLength(e);
    switch (m_mode)
    {
    case 0:
        if (length > size) return;
        if (!m_stream->SetPosition(static_cast<int>(e->offset)) || !m_stream->Skip(4)) return;
        m_stream->Read(buffer, static_cast<int>(length));
        break;
    case 1:
    {
        if (!m_stream->SetPosition(static_cast<int>(e->offset))) return;
        const uint32_t inflated = m_stream->ReadUIntLE();
        // The caller's buffer bounds the output: a size word larger than it is refused, never trusted.
        if (inflated > size) return;
        std::vector<unsigned char> packed(length);
        if (m_stream->Read(packed.data(), static_cast<int>(length)) != static_cast<int>(length)) return;
        uLongf out = inflated;
        uncompress(static_cast<Bytef*>(buffer), &out, packed.data(), length);
        break;
    }
    case 2:
    {
        // Withheld records are read past, never delivered.
        if (length > size) return;
        if (!m_stream->SetPosition(static_cast<int>(e->offset))) return;
        std::vector<unsigned char> scratch(static_cast<size_t>(length) + 4);
        m_stream->Read(scratch.data(), static_cast<int>(scratch.size()));
        break;
    }
    default:
        break;
    }
}

void COrvaneResourceManager::AddResFile(COrvaneResFile* pack)
{
    if (!pack || m_first == pack || m_second == pack) return;
    if (!m_first)
        m_first = pack;
    else if (!m_second)
        m_second = pack;
}

void COrvaneResourceManager::RemoveResFile(COrvaneResFile* pack)
{
    if (m_first == pack) m_first = nullptr;
    if (m_second == pack) m_second = nullptr;
}

void COrvaneResourceManager::FindRecord(const char* name, void** entry, COrvaneResFile** pack, int& size)
{
    *entry = nullptr;
    *pack = nullptr;
    size = 0;
    for (COrvaneResFile* p : {m_first, m_second})
    {
        if (!p) continue;
        *pack = p;
        if (void* e = p->FindRecord(name))
        {
            *entry = e;
            const unsigned s = p->GetRecordSize(e);
            // Sizes are ints to every caller; a larger one cannot be a resource of the overlay.
            size = s > 0x7fffffffu ? 0 : static_cast<int>(s);
            return;
        }
    }
}
} // namespace orvane
