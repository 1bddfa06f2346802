#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace core
{
namespace detail
{
// One interned text in the process-wide shared-string heap. Handles compare by the address of
// their entry, so equal texts have equal handles.
struct SSharedStringHeapEntry
{
    // One block: a reference count followed by the NUL-terminated characters.
    struct SData
    {
        s32 ReferenceCount;

        const char* getText() const { return reinterpret_cast<const char*>(this + 1); }
        char* getText() { return reinterpret_cast<char*>(this + 1); }

        // The entry of `text`, made when missing and `insert` is true; null for a null or empty
        // text, for a missing text without `insert`, and while the engine is stopped.
        // Never changes the count.
        static SData* get(const char* text, bool insert);
        // Takes the entry out of the heap (when it is in it) and frees its block.
        static void release(SData* entry);
    };

    SData* Data;
};

// Registers the shared-string start/stop step once; a module whose own step uses shared strings
// calls this before registering, so the heap is started before and stopped after it.
bool registerSharedStringHeapInit();

// Hash of a text in the shared-string heap: bytes are taken as signed chars.
u32 hashSharedStringText(const char* text);

// Number of texts now interned; 0 while the engine is stopped.
u32 getSharedStringCount();
} // namespace detail

// Counted handle of an interned text; null when made from a null or empty text.
class SSharedString
{
public:
    typedef detail::SSharedStringHeapEntry::SData SData;

    SSharedString() : Data(nullptr) {}
    explicit SSharedString(const char* text) : Data(SData::get(text, true)) { grab(); }
    // Adopts an entry found by a lookup, adding a reference.
    explicit SSharedString(SData* entry) : Data(entry) { grab(); }
    SSharedString(const SSharedString& other) : Data(other.Data) { grab(); }
    SSharedString(SSharedString&& other) noexcept : Data(other.Data) { other.Data = nullptr; }
    ~SSharedString() { drop(); }

    SSharedString& operator=(const SSharedString& other)
    {
        if (Data != other.Data)
        {
            SData* old = Data;
            Data = other.Data;
            grab();
            dropEntry(old);
        }
        return *this;
    }
    SSharedString& operator=(SSharedString&& other) noexcept
    {
        if (this != &other)
        {
            SData* old = Data;
            Data = other.Data;
            other.Data = nullptr;
            dropEntry(old);
        }
        return *this;
    }
    SSharedString& operator=(const char* text) { return *this = SSharedString(text); }

    // The text, or null for a null handle.
    const char* get() const { return Data ? Data->getText() : nullptr; }
    // The text, or "" for a null handle.
    const char* c_str() const { return Data ? Data->getText() : ""; }
    SData* getData() const { return Data; }
    bool empty() const { return Data == nullptr; }
    explicit operator bool() const { return Data != nullptr; }

    bool operator==(const SSharedString& o) const { return Data == o.Data; }
    bool operator!=(const SSharedString& o) const { return Data != o.Data; }
    // Orders by entry address: stable for the life of the entries, not alphabetical.
    bool operator<(const SSharedString& o) const { return Data < o.Data; }

private:
    void grab()
    {
        if (Data) ++Data->ReferenceCount;
    }
    void drop()
    {
        dropEntry(Data);
        Data = nullptr;
    }
    static void dropEntry(SData* entry)
    {
        if (entry && --entry->ReferenceCount == 0) SData::release(entry);
    }

    SData* Data;
};
} // namespace core
} // namespace ostrel
