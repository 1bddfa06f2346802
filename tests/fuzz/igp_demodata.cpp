// The catalogue's demo data: lengths beyond their fields stop unpacking, names never leave the Documents
// folder, nothing is read past the scratch buffer.
#include "IGPConfig.h"
#include "IGPFuzzFolders.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 100000) return 0;
    igp_fuzz::Folder();
    static std::vector<char> scratch(IGP_SCRATCH_SIZE);
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    IGPUnpackDemoData(f, data[0] % 3, scratch.data());
    std::fclose(f);
    return 0;
}
