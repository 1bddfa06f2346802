#pragma once
#include "ostrel/ostrelTypes.h"
#include <utility>

namespace ostrel
{
namespace core
{
// Sift-down of the heap sort. Elements are numbered from 1 (element e is array[e - 1]); max is the exclusive
// bound; less is the strict order of the elements.
template <class T, class Less>
inline void heapsink(T* array, s32 element, s32 max, Less less)
{
    while ((element << 1) < max)
    {
        s32 j = element << 1;
        if (j + 1 < max && less(array[j - 1], array[j]))
            j = j + 1;
        if (!less(array[element - 1], array[j - 1]))
            return;
        std::swap(array[element - 1], array[j - 1]);
        element = j;
    }
}

// In-place heap sort into ascending order (not stable: the order among equal elements is what the sift-downs
// leave).
template <class T, class Less>
inline void heapsort(T* array, s32 size, Less less)
{
    if (!array || size < 2)
        return;
    for (s32 i = ((size - 1) / 2) + 1; i > 0; --i)
        heapsink(array, i, size + 1, less);
    for (s32 i = size - 1; i >= 0; --i)
    {
        std::swap(array[0], array[i]);
        heapsink(array, 1, i + 1, less);
    }
}

template <class T>
inline void heapsort(T* array, s32 size)
{
    heapsort(array, size, [](const T& a, const T& b) { return a < b; });
}
} // namespace core
} // namespace ostrel
