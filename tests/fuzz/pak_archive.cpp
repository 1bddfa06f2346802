// The PAK archive reader over arbitrary bytes, mounted from memory: every member found is opened by name
// and read to its end.
#include "ostrel/io/CPakReader.h"
#include "MemoryInput.h"
#include "ostrel/io/IReadFile.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    fuzz::MemoryInput input(data, size, "fuzz.pak");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    for (bool ignore : {false, true})
    {
        io::CPakReader* pak = new io::CPakReader(file, ignore, ignore);
        for (s32 i = 0; i < pak->getFileCount(); ++i)
        {
            const io::SPakFileEntry* e = pak->getFileInfo(i);
            if (!e) continue;
            for (const core::stringc* name : {&e->pakFileName, &e->simpleFileName})
                if (io::IReadFile* f = pak->openFile(name->c_str()))
                {
                    u8 buffer[4096];
                    while (f->read(buffer, sizeof(buffer)) > 0)
                    {
                    }
                    f->drop();
                }
        }
        pak->drop();
    }
    return 0;
}
