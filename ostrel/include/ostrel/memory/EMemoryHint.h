#pragma once

namespace ostrel
{
namespace memory
{
// What an allocation is for. The engine only ever passes EMH_DEFAULT; the application's hook ignores it.
enum E_MEMORY_HINT
{
    EMH_DEFAULT = 0
};
} // namespace memory
} // namespace ostrel

// The two allocation hooks. The engine declares them; the application defines them (plain heap allocation).
// Every global new/delete of the program forwards here.
void* OstrelAlloc(unsigned long size, ostrel::memory::E_MEMORY_HINT hint);
void OstrelFree(void* p);
