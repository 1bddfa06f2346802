#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace core
{
// Short-lived working memory from one 64 KB stack-like heap: taken at the top, given back in any
// order. Null when the request does not fit and overflow to the general heap is off (or fails).
// Buffers are aligned to 8 bytes, enough for native pointers and doubles.
void* allocProcessBuffer(int size);
// Accepts null, buffers of the heap, and buffers the overflow path took from the general heap.
void releaseProcessBuffer(void* buffer);

bool isProcessBufferHeapExcessEnabled();
void setProcessBufferHeapExcessEnabled(bool enabled);

namespace detail
{
// Bytes from the bottom of the heap to its top (0 when empty or when there is no heap).
u32 getProcessBufferHeapUsedBytes();
// Whether the heap block exists (between engine start and stop).
bool hasProcessBufferHeap();
// True when `buffer` lies inside the heap block.
bool isInProcessBufferHeap(const void* buffer);
} // namespace detail
} // namespace core
} // namespace ostrel
