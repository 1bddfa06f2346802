#pragma once
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/core/SAllocator.h"
#include <boost/intrusive_ptr.hpp>
#include <cstring>

namespace ostrel
{
namespace core
{
namespace detail
{
namespace sidedcollection
{
struct SEmptyProperties
{
};
} // namespace sidedcollection

// Registry of named, reference-counted items with small integer ids (0xffff for u16: none).
// Ids are reused from the lowest free slot; the slot vector never ends with an empty slot.
template <class T, class ID = unsigned short, class Properties = sidedcollection::SEmptyProperties>
class SIDedCollection
{
public:
    typedef boost::intrusive_ptr<T> ItemPtr;
    static const ID InvalidID = static_cast<ID>(~static_cast<ID>(0));

    // With Owned false the characters belong to someone else (normally the item's own name);
    // with Owned true they were made with new[] and the collection deletes them with the name.
    struct SName
    {
        SName(const char* name = nullptr, bool owned = false) : Name(name), Owned(owned) {}
        const char* Name;
        bool Owned;
    };
    struct SNameLess
    {
        bool operator()(const SName& a, const SName& b) const { return std::strcmp(a.Name, b.Name) < 0; }
    };
    struct SIdValue
    {
        SIdValue(const Properties& properties, ID id) : Props(properties), Id(id) {}
        Properties Props;
        ID Id;
    };
    typedef core::map<SName, SIdValue, SNameLess> NameMap;
    typedef typename NameMap::iterator iterator;
    typedef typename NameMap::const_iterator const_iterator;

    struct SEntry
    {
        ItemPtr Item;
        iterator Node;
    };

    SIDedCollection() : NextFreeId(0), Count(0) {}
    SIDedCollection(const SIDedCollection&) = delete;
    SIDedCollection& operator=(const SIDedCollection&) = delete;

    ~SIDedCollection() { clear(); }

    // Drops every item and forgets every name.
    void clear()
    {
        Entries.clear();
        for (iterator it = Names.begin(); it != Names.end(); ++it)
            if (it->first.Owned) delete[] it->first.Name;
        Names.clear();
        NextFreeId = 0;
        Count = 0;
    }

    ID getId(const char* name) const
    {
        if (!name) return InvalidID;
        const_iterator it = Names.lower_bound(SName(name));
        if (it == Names.end() || std::strcmp(it->first.Name, name) != 0) return InvalidID;
        return it->second.Id;
    }

    // The name must not be registered yet (callers look it up first). Answers the new id, or
    // InvalidID when every id is in use.
    ID insert(const char* name, const ItemPtr& item, bool owned)
    {
        const ID id = NextFreeId;
        if (id == InvalidID || !name)
        {
            if (owned) delete[] name;
            return InvalidID;
        }
        std::pair<iterator, bool> node =
            Names.insert(std::make_pair(SName(name, owned), SIdValue(Properties(), id)));
        if (!node.second)
        {
            // Registering a name twice would leave two slots pointing at one node; refuse instead.
            if (owned) delete[] name;
            return InvalidID;
        }
        ++Count;
        if (id < Entries.size())
        {
            Entries[id].Item = item;
            Entries[id].Node = node.first;
        }
        else
        {
            SEntry entry;
            entry.Item = item;
            entry.Node = node.first;
            Entries.push_back(entry);
        }
        NextFreeId = static_cast<ID>(id + 1);
        while (NextFreeId < Entries.size() && Entries[NextFreeId].Item)
            NextFreeId = static_cast<ID>(NextFreeId + 1);
        return id;
    }

    // Without force only an item that nobody else holds is removed.
    bool remove(ID id, bool force)
    {
        if (id >= Entries.size() || !Entries[id].Item) return false;
        if (!force && Entries[id].Item->getReferenceCount() != 1) return false;
        iterator node = Entries[id].Node;
        const char* name = node->first.Name;
        const bool owned = node->first.Owned;
        Names.erase(node);
        if (owned) delete[] name;
        Entries[id].Item.reset();
        --Count;
        if (id < NextFreeId) NextFreeId = id;
        while (!Entries.empty() && !Entries.back().Item)
            Entries.pop_back();
        return true;
    }

    bool isValid(ID id) const { return id < Entries.size() && Entries[id].Item; }
    // The item of `id`, null for an empty slot or an id outside the vector.
    ItemPtr get(ID id) const { return id < Entries.size() ? Entries[id].Item : ItemPtr(); }
    T* getRaw(ID id) const { return id < Entries.size() ? Entries[id].Item.get() : nullptr; }
    // Properties of an occupied slot; null for an empty one.
    Properties* getProperties(ID id) { return isValid(id) ? &Entries[id].Node->second.Props : nullptr; }
    const Properties* getProperties(ID id) const
    {
        return isValid(id) ? &Entries[id].Node->second.Props : nullptr;
    }
    const char* getName(ID id) const { return isValid(id) ? Entries[id].Node->first.Name : nullptr; }

    iterator begin() { return Names.begin(); }
    iterator end() { return Names.end(); }
    const_iterator begin() const { return Names.begin(); }
    const_iterator end() const { return Names.end(); }

    ID getNextFreeId() const { return NextFreeId; }
    ID size() const { return Count; }
    // Slots in the vector, empty ones included.
    u32 getSlotCount() const { return static_cast<u32>(Entries.size()); }

private:
    NameMap Names;
    core::vector<SEntry> Entries;
    ID NextFreeId;
    ID Count;
};

// A free name made from `base`: the base itself, else the base followed by letters, RA to RZ,
// then RAA to RAZ, RBAA to RBAZ, RBBAA and so on (`isTaken(name)` tells whether a name is used).
// The result lives in a scratch-heap buffer of maxLength + 1 bytes that the caller gives back with
// releaseProcessBuffer; null when no free name fits in maxLength characters or no buffer is left.
template <class Predicate> char* createUniqueName(const char* base, u32 maxLength, Predicate isTaken)
{
    if (!base) base = "";
    const size_t baseLength = std::strlen(base);
    if (baseLength > maxLength || maxLength >= 0x7fffffffu) return nullptr;
    char* name = static_cast<char*>(allocProcessBuffer(static_cast<int>(maxLength + 1)));
    if (!name) return nullptr;
    std::memcpy(name, base, baseLength + 1);
    if (!isTaken(static_cast<const char*>(name))) return name;

    if (baseLength == maxLength)
    {
        releaseProcessBuffer(name);
        return nullptr;
    }
    std::memset(name + baseLength, 0, maxLength + 1 - baseLength);
    size_t length = baseLength;
    name[length++] = 'A';
    while (isTaken(static_cast<const char*>(name)))
    {
        char& last = name[length - 1];
        if (last != 'Z')
        {
            ++last;
            continue;
        }
        if (length == maxLength)
        {
            releaseProcessBuffer(name);
            return nullptr;
        }
        name[length++] = 'A';
        name[length - 2] = 'A';
        for (size_t i = length - 2; i > baseLength; --i)
        {
            char& letter = name[i - 1];
            if (letter != 'Z')
            {
                ++letter;
                break;
            }
            letter = 'A';
        }
    }
    return name;
}
} // namespace detail
} // namespace core
} // namespace ostrel
