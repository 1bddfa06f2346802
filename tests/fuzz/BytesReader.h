#pragma once
// The fuzz input as the reader a scene-file image is initialised from (res::File::Init), read in place:
// the bytes must outlive the reader.
#include "ostrel/res/File.h"
#include <cstdint>
#include <cstring>

namespace fuzz
{
class BytesReader : public ostrel::res::FileReader
{
public:
    BytesReader(const uint8_t* d, size_t n) : data(d), size(n) {}
    ostrel::s32 tell() override { return static_cast<ostrel::s32>(at); }
    ostrel::s32 read(void* buffer, ostrel::u32 bytes) override
    {
        const size_t k = bytes < size - at ? bytes : size - at;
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
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};
} // namespace fuzz
