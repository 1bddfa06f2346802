// The stored login ("profile.sav") as any bytes on disk: it is read into buffers of every size or refused,
// names and passwords always come back terminated within their buffers, and a save of what was read gives a
// file that reads back the same.
#include "NEW_STYLE_Game/COrvane.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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
        char path[] = "/tmp/tessim-fuzz-login-XXXXXX";
        const char* made = mkdtemp(path);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

bool Write(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen((Folder() + "/profile.sav").c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    COrvane::SetSaveFolder(Folder());
    if (!Write(data, size)) return 0;
    for (int nameSize : {1, 4, 16, 64})
    {
        char name[80], password[80];
        std::memset(name, 'x', sizeof name);
        std::memset(password, 'x', sizeof password);
        int time = 12345;
        if (!COrvane::ReadUserInfo(name, nameSize, password, nameSize, &time)) continue;
        check(std::memchr(name, 0, static_cast<size_t>(nameSize)) != nullptr);
        check(std::memchr(password, 0, static_cast<size_t>(nameSize)) != nullptr);
        check(name[nameSize] == 'x' && password[nameSize] == 'x');
        check(size > 64 || time == 0);
        if (nameSize != 64) continue;
        // What was read fits the fields and saves; reading it again gives the same.
        const bool remember = password[0] != 0;
        check(COrvane::SaveUserInfo(remember, name, password, time));
        char name2[64], password2[64];
        int time2 = -1;
        check(COrvane::ReadUserInfo(name2, 64, password2, 64, &time2));
        check(std::strcmp(name, name2) == 0 && std::strcmp(password, password2) == 0);
        check(time2 == (time > 0 ? time : 0));
        Write(data, size);
    }
    return 0;
}
