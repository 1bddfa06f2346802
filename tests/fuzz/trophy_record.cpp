// The trophy record ("trophy.sav") as any bytes on disk, then a few operations chosen by the input: reads
// never fail on it, a trophy it records leaves a whole 1024-byte record with that flag set, and indices
// outside 0..1004 change nothing.
#include "NEW_STYLE_Game/COrvane.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void check(bool ok)
{
    if (!ok) __builtin_trap();
}

const std::string& Folder()
{
    static const std::string folder = []
    {
        char path[] = "/tmp/tessim-fuzz-trophy-XXXXXX";
        const char* made = mkdtemp(path);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

std::vector<unsigned char> Read()
{
    std::vector<unsigned char> out;
    FILE* f = std::fopen((Folder() + "/trophy.sav").c_str(), "rb");
    if (!f) return out;
    unsigned char chunk[2048];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096) return 0;
    COrvane::SetSaveFolder(Folder());
    // The first four bytes choose the operations; the rest is the file.
    int index = static_cast<int16_t>(data[0] | (data[1] << 8));
    const int account = static_cast<int8_t>(data[2]);
    const int op = data[3] % 3;
    FILE* f = std::fopen((Folder() + "/trophy.sav").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 4, 1, size - 4, f);
    std::fclose(f);

    (void)COrvane::ReadTrophyAccount();
    delete[] COrvane::LoadTrophyData(account);
    const std::vector<unsigned char> before = Read();
    if (op == 0)
    {
        const bool ok = COrvane::NotifyTrophy(index);
        const std::vector<unsigned char> after = Read();
        if (index < 0 || index > 1004)
            check(!ok && after == before);
        else
        {
            check(ok && after.size() == 1024 && after[19 + index] == 1);
            check(std::memcmp(after.data(), "_Trophy_Header_", 15) == 0);
        }
    }
    else if (op == 1)
    {
        check(COrvane::BindTrophyAccount(account));
        const std::vector<unsigned char> after = Read();
        check(after.size() == 1024 && COrvane::ReadTrophyAccount() == account);
        unsigned char* flags = COrvane::LoadTrophyData(account);
        check(flags != nullptr);
        delete[] flags;
    }
    return 0;
}
