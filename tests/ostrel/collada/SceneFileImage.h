#pragma once
// Scene-file images initialised straight from bytes, outside the engine's file system and cache: from a
// written file here, from the fuzz input in the fuzz targets.
#include "ostrel/res/File.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scene_file_test
{
// Reads bytes in place: they must outlive the reader (the image copies what it reads).
class BytesReader : public ostrel::res::FileReader
{
public:
    BytesReader(const void* data, size_t size) : data(static_cast<const char*>(data)), size(size) {}
    ostrel::s32 tell() override { return static_cast<ostrel::s32>(at); }
    ostrel::s32 read(void* buffer, ostrel::u32 n) override
    {
        const size_t k = std::min<size_t>(n, size - at);
        std::memcpy(buffer, data + at, k);
        at += k;
        return static_cast<ostrel::s32>(k);
    }
    bool seek(long position, bool relative) override
    {
        const long to = relative ? static_cast<long>(at) + position : position;
        if (to < 0 || static_cast<size_t>(to) > size) return false;
        at = static_cast<size_t>(to);
        return true;
    }
    ostrel::s32 getSize() override { return static_cast<ostrel::s32>(size); }

private:
    const char* data;
    size_t size;
    size_t at = 0;
};

// Initialises `image`, named `name`, from the file at `path`; false when the file is missing or refused.
inline bool readImage(ostrel::res::File& image, const std::string& path, const char* name)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    BytesReader reader(bytes.data(), bytes.size());
    return image.Init(&reader, name, nullptr);
}
} // namespace scene_file_test
