#pragma once
// A written file read straight into a scene-file image, outside the engine's file system and cache.
#include "ostrel/res/File.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scene_file_test
{
class BytesReader : public ostrel::res::FileReader
{
public:
    explicit BytesReader(std::vector<char> b) : bytes(std::move(b)) {}
    ostrel::s32 tell() override { return static_cast<ostrel::s32>(at); }
    ostrel::s32 read(void* buffer, ostrel::u32 n) override
    {
        const size_t k = std::min<size_t>(n, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, k);
        at += k;
        return static_cast<ostrel::s32>(k);
    }
    bool seek(long position, bool relative) override
    {
        const long to = relative ? static_cast<long>(at) + position : position;
        if (to < 0 || static_cast<size_t>(to) > bytes.size()) return false;
        at = static_cast<size_t>(to);
        return true;
    }
    ostrel::s32 getSize() override { return static_cast<ostrel::s32>(bytes.size()); }

private:
    std::vector<char> bytes;
    size_t at = 0;
};

// Initialises `image`, named `name`, from the file at `path`; false when the file is missing or refused.
inline bool readImage(ostrel::res::File& image, const std::string& path, const char* name)
{
    std::ifstream in(path, std::ios::binary);
    BytesReader reader(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
    return image.Init(&reader, name, nullptr);
}
} // namespace scene_file_test
