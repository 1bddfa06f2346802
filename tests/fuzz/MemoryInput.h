#pragma once
// The fuzz input as an engine read file in memory, for the targets whose readers take one. The bytes are
// copied into a buffer of exactly their size, so a read past the end is the sanitiser's to find; the file
// and the copy live as long as the object.
#include "ostrel/io/IReadFile.h"
#include <cstdint>
#include <vector>

namespace fuzz
{
class MemoryInput
{
public:
    // The caller refuses inputs over its size bound before making one.
    MemoryInput(const uint8_t* data, size_t size, const char* name)
        : m_copy(data, data + size),
          m_file(ostrel::io::createMemoryReadFile(m_copy.empty() ? nullptr : m_copy.data(),
                                                  static_cast<ostrel::s32>(size), name, false))
    {
    }
    ~MemoryInput()
    {
        if (m_file) m_file->drop();
    }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    // Null when the engine refuses the input.
    ostrel::io::IReadFile* file() const { return m_file; }

private:
    std::vector<uint8_t> m_copy;
    ostrel::io::IReadFile* m_file;
};
} // namespace fuzz
