#pragma once
// A scratch bundle and Documents folder of the fuzzing process, made once and set as the catalogue's folders.
#include "IGPUtil.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace igp_fuzz
{
inline const std::string& Folder()
{
    static const std::string dir = []
    {
        char tmpl[] = "/tmp/igp-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        const std::string d = made ? made : "/tmp";
        IGPSetFolders(d, d);
        return d;
    }();
    return dir;
}

inline bool WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}
} // namespace igp_fuzz
