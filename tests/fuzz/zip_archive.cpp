// The ZIP archive reader over arbitrary bytes, mounted from memory: every member found is opened by index
// and by name and read to its end.
#include "ostrel/io/CZipReader.h"
#include "MemoryInput.h"
#include "ostrel/io/IReadFile.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
void drain(io::IReadFile* f)
{
    if (!f) return;
    u8 buffer[4096];
    while (f->read(buffer, sizeof(buffer)) > 0)
    {
    }
    f->seek(0);
    f->read(buffer, 1);
    f->drop();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    fuzz::MemoryInput input(data, size, "fuzz.zip");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    for (bool ignore : {false, true})
    {
        io::CZipReader* zip = new io::CZipReader(file, ignore, ignore);
        for (s32 i = 0; i < zip->getFileCount(); ++i)
        {
            drain(zip->openFile(i));
            if (const io::SZipFileEntry* e = zip->getFileInfo(i))
                drain(zip->openFile(e->zipFileName.c_str()));
        }
        drain(zip->openFile(zip->getFileCount()));
        zip->drop();
    }
    return 0;
}
