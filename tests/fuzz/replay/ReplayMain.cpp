// Feeds files to a fuzz target's entry point without the fuzzer, so that the normal build (g++, no
// libFuzzer) replays every seed and every input that ever was a finding. Every target is linked in; the first
// argument names the one to run.
// usage: fuzz_replay TARGET PATH... (a folder stands for every regular file in it, in name order)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "replay/ReplayTargets.h"

namespace
{
bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
    {
        // A target without seeds or findings yet.
        std::printf("replay: nothing at %s\n", path.c_str());
        return;
    }
    if (!S_ISDIR(st.st_mode))
    {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
    {
        const std::string name = e->d_name;
        // Dot files (the folders' place holders) are no inputs.
        if (name.empty() || name[0] == '.') continue;
        names.push_back(path + "/" + name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        if (!isDirectory(n)) files.push_back(n);
}

bool readFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const ReplayTarget* target = nullptr;
    if (argc >= 2)
        for (const ReplayTarget* t = kReplayTargets; t->name; ++t)
            if (std::string(t->name) == argv[1]) target = t;
    if (!target)
    {
        std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...\nreplay: no target %s; the targets are:\n",
                     argc >= 2 ? argv[1] : "named");
        for (const ReplayTarget* t = kReplayTargets; t->name; ++t)
            std::fprintf(stderr, "  %s\n", t->name);
        return 2;
    }
    // The target sees its inputs as its only arguments, as under the fuzzer.
    argv[1] = argv[0];
    ++argv;
    --argc;
    if (target->initialize) target->initialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        collect(argv[i], files);
    std::vector<uint8_t> data;
    for (const std::string& path : files)
    {
        if (!readFile(path, data))
        {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        std::printf("replay: %s (%zu bytes)\n", path.c_str(), data.size());
        std::fflush(stdout);
        // An exact-size copy, so that a read past the input's end is past the allocation.
        std::vector<uint8_t> exact(data);
        target->testOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("replay: %zu inputs, no failure\n", files.size());
    return 0;
}
