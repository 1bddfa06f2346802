// Overlay resource packs over arbitrary bytes, opened from a file as the overlay does: every record of a
// table that opens is sized and read into a buffer of exactly that size, directly and through a memory
// stream, so an offset, length or size word the file cannot back shows up as an overrun.
#include "System/OrvaneResFile.h"
#include "System/OrvaneStream.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    static const std::string folder = "/tmp/ovn_pack_fuzz_" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    orvane::g_ovnResourcePath = folder;
    FILE* f = std::fopen((folder + "in.pak").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    orvane::COrvaneResFile pack;
    if (!pack.Open("in.pak")) return 0;
    for (int i = 0; i < pack.GetRecordCount() && i < 256; ++i)
    {
        void* entry = pack.GetRecordEntry(i);
        const unsigned bytes = pack.GetRecordSize(entry);
        std::vector<unsigned char> buffer(bytes);
        pack.ReadRecord(entry, buffer.data(), bytes);
        pack.ReadRecord(entry, buffer.data(), bytes / 2);
    }
    orvane::COrvaneResourceManager manager;
    manager.AddResFile(&pack);
    orvane::SetResourceManager(&manager);
    for (const char* name : {"EN.off", "EN.bin", "a", "A/B", "in.pak"})
    {
        orvane::COrvaneMemoryStream s(name);
        while (s.GetPosition() < s.GetLength())
            (void)s.ReadIntLE();
    }
    orvane::SetResourceManager(nullptr);
    return 0;
}
