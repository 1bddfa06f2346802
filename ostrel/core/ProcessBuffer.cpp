#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/core/SSharedString.h"
#include "ostrel/os/Printer.h"
#include <cinttypes>
#include <cstdio>
#include <new>

namespace ostrel
{
namespace core
{
namespace
{
// Blocks are runs of 32-bit words: a head tag, the payload, a tail tag. A tag holds the block's
// length in words (tags included), negated while the block is free. A 0 word sits below the
// first block so that the bottom never looks like a free neighbour. The block comes from
// operator new[] (aligned to at least 8), so the first head tag is 4 bytes past an 8-byte boundary.
const s32 HeapWords = 16384;
const size_t HeapBytes = HeapWords * sizeof(s32);

class ProcessBufferHeap
{
public:
    // Constant-initialised, so it is ready even for other files' static initialisers.
    constexpr ProcessBufferHeap() : Begin(nullptr), End(nullptr), Top(nullptr), ExcessEnabled(true) {}
    ~ProcessBufferHeap() { freeHeap("Destroying process buffer heap with allocated blocks:", nullptr); }

    void start()
    {
        if (Begin)
        {
            if (End - Begin == HeapWords || Begin < Top) return;
            ::operator delete[](static_cast<void*>(Begin - 1));
            Begin = End = Top = nullptr;
        }
        s32* block = static_cast<s32*>(::operator new[](HeapBytes + sizeof(s32), std::nothrow));
        if (!block) return;
        block[0] = 0;
        Begin = Top = block + 1;
        End = Begin + HeapWords;
    }

    void stop()
    {
        freeHeap("Freeing process buffer heap would fail due to the following allocated blocks:",
                 "Freeing anyways (at Ostrel exit)");
    }

    void* alloc(int size)
    {
        if (size < 0)
        {
            os::Printer::log("Negative process buffer size requested", ELL_ERROR);
            return nullptr;
        }
        // Rounded to an even number of words: the heap's first head tag sits 4 bytes past an 8-byte
        // boundary, so every payload starts on one and can hold native pointers and doubles.
        const s64 n = ((static_cast<s64>(size) + 3) / 4 + 2 + 1) & ~static_cast<s64>(1);
        if (n > End - Top)
            return ExcessEnabled ? ::operator new[](static_cast<size_t>(size), std::nothrow) : nullptr;
        s32* head = Top;
        head[0] = static_cast<s32>(n);
        Top += n;
        Top[-1] = static_cast<s32>(n);
        return head + 1;
    }

    void release(void* buffer)
    {
        s32* p = static_cast<s32*>(buffer);
        if (!p || p < Begin || p >= End)
        {
            if (p) ::operator delete[](buffer);
            return;
        }
        s32* head = p - 1;
        const s32 n = head[0];
        head[0] = -n;
        head[n - 1] = -n;

        if (Top[-1] < 0)
        {
            // The highest block is free now: the top comes down over it and over a free block below.
            Top += Top[-1];
            if (Top[-1] < 0) Top += Top[-1];
            return;
        }

        s32 length = n;
        if (head[-1] < 0)
        {
            // The lower neighbour is free (the sentinel below the first block reads 0).
            length += -head[-1];
            head += head[-1];
            head[0] = -length;
            head[length - 1] = -length;
        }
        s32* above = head + length;
        if (above < Top && above[0] < 0)
        {
            length += -above[0];
            head[0] = -length;
            head[length - 1] = -length;
        }
    }

    s32* Begin;
    s32* End;
    s32* Top;
    bool ExcessEnabled;

private:
    void freeHeap(const char* leakMessage, const char* closingMessage)
    {
        if (!Begin) return;
        if (Top != Begin)
        {
            os::Printer::log(leakMessage, ELL_ERROR);
            for (s32* block = Begin; block < Top;)
            {
                const s32 tag = block[0];
                const s32 length = tag < 0 ? -tag : tag;
                if (length < 2) break; // a broken tag would walk forever; the heap is going anyway
                if (tag > 0)
                {
                    // Addresses are printed with every digit of a native pointer.
                    char line[64];
                    std::snprintf(line, sizeof(line), "0x%0*" PRIxPTR ": %8d",
                                  static_cast<int>(sizeof(void*) * 2), reinterpret_cast<uintptr_t>(block + 1),
                                  tag * 4 - 8);
                    os::Printer::log(line, ELL_ERROR);
                }
                block += length;
            }
            if (closingMessage) os::Printer::log(closingMessage, ELL_ERROR);
        }
        ::operator delete[](static_cast<void*>(Begin - 1));
        Begin = End = Top = nullptr;
    }
};

ProcessBufferHeap Heap;

void processBufferHeapInit(bool start)
{
    if (start)
        Heap.start();
    else
        Heap.stop();
}

// The shared-string step is asked for first so that it keeps its place before this one.
const bool SharedStringsFirst = detail::registerSharedStringHeapInit();
const u32 ProcessBufferStepPosition = registerInitStep(&processBufferHeapInit);
} // namespace

void* allocProcessBuffer(int size)
{
    return Heap.alloc(size);
}
void releaseProcessBuffer(void* buffer)
{
    Heap.release(buffer);
}
bool isProcessBufferHeapExcessEnabled()
{
    return Heap.ExcessEnabled;
}
void setProcessBufferHeapExcessEnabled(bool enabled)
{
    Heap.ExcessEnabled = enabled;
}

namespace detail
{
u32 getProcessBufferHeapUsedBytes()
{
    return static_cast<u32>((Heap.Top - Heap.Begin) * sizeof(s32));
}
bool hasProcessBufferHeap()
{
    return Heap.Begin != nullptr;
}
bool isInProcessBufferHeap(const void* buffer)
{
    const s32* p = static_cast<const s32*>(buffer);
    return p && p >= Heap.Begin && p < Heap.End;
}
} // namespace detail
} // namespace core
} // namespace ostrel
