// Every global new and delete of the program goes through the application's two hooks.
#include "ostrel/memory/EMemoryHint.h"
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
void* allocOrDie(std::size_t size)
{
    void* p = OstrelAlloc(static_cast<unsigned long>(size), ostrel::memory::EMH_DEFAULT);
    if (!p && size == 0)
        p = OstrelAlloc(1, ostrel::memory::EMH_DEFAULT); // new must hand out a unique pointer even for 0 bytes
    if (!p)
    {
        // Code compiled against a non-throwing new that returns null would run on into undefined
        // behaviour; running out of heap is not recoverable here, so say so and stop.
        std::fprintf(stderr, "Ostrel: out of memory allocating %zu bytes\n", size);
        std::abort();
    }
    return p;
}
} // namespace

void* operator new(std::size_t size) { return allocOrDie(size); }
void* operator new[](std::size_t size) { return allocOrDie(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return OstrelAlloc(static_cast<unsigned long>(size ? size : 1), ostrel::memory::EMH_DEFAULT);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return OstrelAlloc(static_cast<unsigned long>(size ? size : 1), ostrel::memory::EMH_DEFAULT);
}
void operator delete(void* p) noexcept { OstrelFree(p); }
void operator delete[](void* p) noexcept { OstrelFree(p); }
void operator delete(void* p, std::size_t) noexcept { OstrelFree(p); }
void operator delete[](void* p, std::size_t) noexcept { OstrelFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { OstrelFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { OstrelFree(p); }
