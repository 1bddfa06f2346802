/*
 * Supplies a stateless allocator that routes the storage of standard containers through
 * OstrelAlloc and OstrelFree with a fixed memory hint, plus string, vector, list, map and set
 * aliases that use it. The allocator holds no state, so any two instances with the same hint
 * compare equal, and containers may exchange storage with each other.
 */
#pragma once
#include "ostrel/memory/EMemoryHint.h"
#include <cstddef>
#include <list>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace ostrel
{
namespace core
{
// Allocator of every engine container and string: n elements come from OstrelAlloc(n * size, hint).
template <class T, memory::E_MEMORY_HINT Hint = memory::EMH_DEFAULT>
struct SAllocator
{
    typedef T value_type;
    template <class U>
    struct rebind
    {
        typedef SAllocator<U, Hint> other;
    };

    SAllocator() noexcept = default;
    // Converting constructor needed for rebinding: a container of T builds the allocator of its
    // nodes from this one, and the hint carries over.
    template <class U>
    SAllocator(const SAllocator<U, Hint>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        // n * sizeof(T) is narrowed to unsigned long; when n is 0, a null answer is returned
        // without throwing.
        void* p = OstrelAlloc(static_cast<unsigned long>(n * sizeof(T)), Hint);
        if (!p && n)
            throw std::bad_alloc(); // only the standard containers see this; they cannot work with null
        return static_cast<T*>(p);
    }
    // The element count is ignored; OstrelFree is given only the pointer.
    void deallocate(T* p, std::size_t) noexcept { OstrelFree(p); }

    template <class U>
    bool operator==(const SAllocator<U, Hint>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const SAllocator<U, Hint>&) const noexcept
    {
        return false;
    }
};

typedef std::basic_string<char, std::char_traits<char>, SAllocator<char>> stringc;
typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, SAllocator<wchar_t>> stringw;

template <class T>
using vector = std::vector<T, SAllocator<T>>;
template <class T>
using list = std::list<T, SAllocator<T>>;
// The allocator is for pair<const K, V>, the value_type that std::map stores.
template <class K, class V, class Cmp = std::less<K>>
using map = std::map<K, V, Cmp, SAllocator<std::pair<const K, V>>>;
template <class K, class Cmp = std::less<K>>
using set = std::set<K, Cmp, SAllocator<K>>;
} // namespace core
} // namespace ostrel
