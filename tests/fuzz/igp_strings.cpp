// The catalogue's text table "strings.bar": any file loads within the table's layout or leaves every text
// empty; every lookup stays inside the buffers.
#include "IGPFuzzFolders.h"
#include "IGPResource.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 20000) return 0;
    if (!igp_fuzz::WriteFile("strings.bar", data, size)) return 0;
    IGPcStr::LoadTexts(data[0] % 7);
    for (int id = -1; id <= IGPcStr::MaxStrings; ++id)
        (void)IGPcStr::GetNSString(id).size();
    return 0;
}
