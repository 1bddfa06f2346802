#include "ostrel/core/SSharedString.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/os/Printer.h"
#include <boost/unordered_set.hpp>
#include <cstring>
#include <new>

namespace ostrel
{
namespace core
{
namespace detail
{
u32 hashSharedStringText(const char* text)
{
    u32 h = 0;
    for (const char* p = text; *p; ++p)
    {
        // Bytes of 128 and above count as negative values, as the original hash did with signed chars.
        const u32 c = static_cast<u32>(static_cast<s32>(static_cast<signed char>(*p)));
        h ^= c + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}

namespace
{
class CSharedStringHeap
{
public:
    struct SHash
    {
        std::size_t operator()(const SSharedStringHeapEntry& e) const
        {
            return hashSharedStringText(e.Data->getText());
        }
        std::size_t operator()(const char* text) const { return hashSharedStringText(text); }
    };
    struct SEqual
    {
        bool operator()(const SSharedStringHeapEntry& a, const SSharedStringHeapEntry& b) const
        {
            return std::strcmp(a.Data->getText(), b.Data->getText()) == 0;
        }
        bool operator()(const char* a, const SSharedStringHeapEntry& b) const
        {
            return std::strcmp(a, b.Data->getText()) == 0;
        }
    };
    typedef boost::unordered_set<SSharedStringHeapEntry, SHash, SEqual, SAllocator<SSharedStringHeapEntry>>
        EntrySet;

    CSharedStringHeap() : Entries(11, SHash(), SEqual()) { Entries.max_load_factor(1.0f); }

    EntrySet Entries;
};

CSharedStringHeap* SharedStringHeap = nullptr;
bool isRegistered = false;

void initSharedStringHeap(bool start)
{
    if (start)
    {
        if (!SharedStringHeap) SharedStringHeap = new CSharedStringHeap;
        return;
    }
    if (!SharedStringHeap) return;
    if (!SharedStringHeap->Entries.empty())
        os::Printer::log("Shared string objects not properly cleaned up", ELL_ERROR);
    // Blocks still in the set stay allocated: handles that outlive the engine may still point at them.
    delete SharedStringHeap;
    SharedStringHeap = nullptr;
}
} // namespace

bool registerSharedStringHeapInit()
{
    if (!isRegistered) registerInitStep(&initSharedStringHeap);
    isRegistered = true;
    return false;
}

namespace
{
// Makes the shared-string step the first one registered by this library's files.
const bool SharedStringStepRegistered = registerSharedStringHeapInit();
} // namespace

u32 getSharedStringCount()
{
    return SharedStringHeap ? static_cast<u32>(SharedStringHeap->Entries.size()) : 0;
}

SSharedStringHeapEntry::SData* SSharedStringHeapEntry::SData::get(const char* text, bool insert)
{
    if (!text || !*text) return nullptr;
    if (!SharedStringHeap)
    {
        // Only happens when a name is made before the engine started or after it stopped.
        os::Printer::log("Shared string used while the engine is stopped", text, ELL_ERROR);
        return nullptr;
    }
    CSharedStringHeap::EntrySet& set = SharedStringHeap->Entries;
    CSharedStringHeap::EntrySet::iterator it =
        set.find(text, CSharedStringHeap::SHash(), CSharedStringHeap::SEqual());
    if (it != set.end()) return it->Data;
    if (!insert) return nullptr;

    const size_t length = std::strlen(text);
    size_t bytes = sizeof(SData) + length + 1;
    if (bytes < 8) bytes = 8;
    void* block = ::operator new[](bytes, std::nothrow);
    if (!block) return nullptr;
    SData* data = static_cast<SData*>(block);
    data->ReferenceCount = 0;
    std::memcpy(data->getText(), text, length + 1);
    SSharedStringHeapEntry entry;
    entry.Data = data;
    set.insert(entry);
    return data;
}

void SSharedStringHeapEntry::SData::release(SData* entry)
{
    if (!entry) return;
    if (SharedStringHeap)
    {
        CSharedStringHeap::EntrySet& set = SharedStringHeap->Entries;
        CSharedStringHeap::EntrySet::iterator it =
            set.find(entry->getText(), CSharedStringHeap::SHash(), CSharedStringHeap::SEqual());
        // Only the very entry is unlinked; a different entry of the same text stays.
        if (it != set.end() && it->Data == entry) set.erase(it);
    }
    ::operator delete[](static_cast<void*>(entry));
}
} // namespace detail
} // namespace core
} // namespace ostrel
