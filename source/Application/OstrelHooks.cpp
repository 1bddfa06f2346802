// The application's allocation hooks: plain heap allocation, the hint is ignored.
#include "ostrel/memory/EMemoryHint.h"
#include <cstdlib>

void* OstrelAlloc(unsigned long size, ostrel::memory::E_MEMORY_HINT) { return std::malloc(size); }
void OstrelFree(void* p) { std::free(p); }
