// The touch layout reader of the menu factory over arbitrary bytes: every list stays within its 80 areas,
// every count within 0-80, whatever the lines.
#include "MenuFactory.h"
#include "ostrel/io/IReadFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A layout of 71 full groups is under 1 MB; refuse more before copying.
    if (size > (1u << 20)) return 0;
    static CMenuFactory* factory = new CMenuFactory();
    factory->ClearTouch();
    std::vector<uint8_t> copy(data, data + size);
    ostrel::io::IReadFile* file = ostrel::io::createMemoryReadFile(
        copy.empty() ? nullptr : copy.data(), static_cast<int>(size), "touch.txt", false);
    factory->LoadTouch(file);
    file->drop();
    for (int g = 0; g < CMenuFactory::TOUCH_GROUPS; ++g)
        for (int l = 0; l < CMenuFactory::TOUCH_LISTS; ++l)
        {
            const STouchList& list = factory->GetTouchList(g, l);
            if (list.m_nCount < 0 || list.m_nCount > STouchList::MAX_AREAS) std::abort();
        }
    return 0;
}
