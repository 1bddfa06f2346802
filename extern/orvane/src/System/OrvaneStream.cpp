/*
 * Provides the overlay's byte streams. Every typed read and write is built on the stream's own
 * Read and Write. A file stream opens a file in the resource folder through the C library. A
 * memory stream takes a whole pack record, or a whole file, into one buffer when it is
 * constructed. Typed reads zero their bytes before reading, so a read that runs short gives zero
 * bytes instead of leftover stack contents. A memory stream keeps every read, write and seek
 * within m_length.
 */
#include "System/OrvaneStream.h"
#include "System/OrvaneResFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane
{
std::string g_ovnResourcePath;

void COrvaneStream::ReadPadded(unsigned char* bytes, int count)
{
    // Zeroing comes first so that bytes a short Read leaves unfilled stay 0; how many bytes Read
    // delivered is not checked.
    std::memset(bytes, 0, count);
    Read(bytes, count);
}

int COrvaneStream::ReadByte()
{
    unsigned char b[1];
    ReadPadded(b, 1);
    // The signed char cast makes byte 0xFF give -1 here, while ReadUByte gives 255 for the same
    // byte.
    return static_cast<signed char>(b[0]);
}

int COrvaneStream::ReadUByte()
{
    unsigned char b[1];
    ReadPadded(b, 1);
    return b[0];
}

int COrvaneStream::ReadShortLE()
{
    // The 16-bit value is sign-extended: bytes FE FF give 0xFFFE, which becomes -2.
    return static_cast<short>(ReadUShortLE());
}

int COrvaneStream::ReadUShortLE()
{
    unsigned char b[2];
    ReadPadded(b, 2);
    return b[0] | (b[1] << 8);
}

int COrvaneStream::ReadIntLE()
{
    return static_cast<int>(ReadUIntLE());
}

unsigned COrvaneStream::ReadUIntLE()
{
    unsigned char b[4];
    ReadPadded(b, 4);
    // The top byte is widened to unsigned before the 24-bit shift, so a byte of 0x80 or more does
    // not shift into the sign bit of a promoted int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24);
}

int COrvaneStream::ReadShortBE()
{
    return static_cast<short>(ReadUShortBE());
}

int COrvaneStream::ReadUShortBE()
{
    unsigned char b[2];
    ReadPadded(b, 2);
    return (b[0] << 8) | b[1];
}

int COrvaneStream::ReadIntBE()
{
    return static_cast<int>(ReadUIntBE());
}

unsigned COrvaneStream::ReadUIntBE()
{
    unsigned char b[4];
    ReadPadded(b, 4);
    return (static_cast<unsigned>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

int COrvaneStream::WriteByte(int value)
{
    const unsigned char b[1] = {static_cast<unsigned char>(value)};
    return Write(b, 1);
}

int COrvaneStream::WriteShortLE(int value)
{
    // Only the low 16 bits of value are written; WriteShortLE(0x12345) writes the bytes 45 23.
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return Write(b, 2);
}

int COrvaneStream::WriteIntLE(int value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 24)};
    return Write(b, 4);
}

int COrvaneStream::WriteShortBE(int value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return Write(b, 2);
}

int COrvaneStream::WriteIntBE(int value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value >> 24),
                                static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return Write(b, 4);
}

bool COrvaneRawFile::Open(const std::string& path, const char* how)
{
    Close();
    m_file = std::fopen(path.c_str(), how);
    return m_file != nullptr;
}

void COrvaneRawFile::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool COrvaneFileStream::Open(const char* name, int mode)
{
    m_mode = mode;
    const char* how = "rb";
    // The write bits are tested before the append bit, so a mode with both bits opens with "wb"
    // and truncates. A mode with neither, such as 1, reads.
    if (mode & 6)
        how = "wb";
    else if (mode & 8)
        how = "ab";
    return m_file.Open(g_ovnResourcePath + name, how);
}

int COrvaneFileStream::GetLength()
{
    FILE* f = m_file.m_file;
    if (!f) return 0;
    // The current position is saved and restored around the seek to the end, so GetLength can be
    // called in the middle of reading.
    const long here = std::ftell(f);
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    // The overlay's lengths are ints; a file beyond that is not one of its resources.
    return end < 0 || end > std::numeric_limits<int>::max() ? 0 : static_cast<int>(end);
}

int COrvaneFileStream::GetPosition()
{
    return m_file.m_file ? static_cast<int>(std::ftell(m_file.m_file)) : 0;
}

bool COrvaneFileStream::SetPosition(int position)
{
    // A negative position is refused here instead of being passed to fseek.
    return m_file.m_file && position >= 0 && std::fseek(m_file.m_file, position, SEEK_SET) == 0;
}

bool COrvaneFileStream::Skip(int count)
{
    return m_file.m_file && std::fseek(m_file.m_file, count, SEEK_CUR) == 0;
}

int COrvaneFileStream::Read(void* buffer, int count)
{
    if (!m_file.m_file || count <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, count, m_file.m_file));
}

int COrvaneFileStream::Write(const void* buffer, int count)
{
    if (!m_file.m_file || count <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, 1, count, m_file.m_file));
}

COrvaneMemoryStream::COrvaneMemoryStream(const char* name)
{
    void* entry = nullptr;
    COrvaneResFile* pack = nullptr;
    int size = 0;
    if (COrvaneResourceManager* manager = GetResourceManager())
        manager->FindRecord(name, &entry, &pack, size);
    // Once a pack has the name, the pack wins even if its size came back as 0. The stream then
    // stays empty and the folder file is not tried; the file is read only when no open pack has
    // the name.
    if (entry && pack)
    {
        if (size > 0)
        {
            // The buffer is zero-initialised, so if ReadRecord delivers nothing (a mode 2 record,
            // a refused size or a failed inflate), the stream still reads size zero bytes.
            m_start = new unsigned char[size]();
            pack->ReadRecord(entry, m_start, static_cast<unsigned>(size));
            m_length = size;
        }
    }
    else
    {
        COrvaneFileStream file;
        if (file.Open(name, 1))
        {
            const int length = file.GetLength();
            if (length > 0)
            {
                m_start = new unsigned char[length]();
                // A file that shrank under us leaves zeros rather than a stream longer than its bytes.
                m_length = file.Read(m_start, length);
            }
        }
    }
    m_pos = m_start;
    // The stream owns its buffer only when it allocated one, so Close never deletes memory it did
    // not create.
    m_owns = m_start != nullptr;
}

// A null buffer or a non-positive length gives an empty stream. The owns flag is kept as given,
// and a null buffer is then freed harmlessly with delete[].
COrvaneMemoryStream::COrvaneMemoryStream(unsigned char* buffer, int length, bool owns)
    : m_start(buffer), m_pos(buffer), m_length(buffer && length > 0 ? length : 0), m_owns(owns)
{
}

bool COrvaneMemoryStream::SetPosition(int position)
{
    if (position < 0 || position > m_length) return false;
    m_pos = m_start + position;
    return true;
}

bool COrvaneMemoryStream::Skip(int count)
{
    const long target = static_cast<long>(GetPosition()) + count;
    // The end itself, m_length, is a valid target; anything before 0 or past the end leaves the
    // position unchanged.
    if (target < 0 || target > m_length) return false;
    m_pos = m_start + target;
    return true;
}

int COrvaneMemoryStream::Read(void* buffer, int count)
{
    // Reads are clipped to the bytes left: at position 8 of a 10-byte stream, Read(buf, 5) copies
    // 2 and returns 2.
    const int n = count <= 0 ? 0 : std::min(count, m_length - GetPosition());
    if (n > 0)
    {
        std::memcpy(buffer, m_pos, n);
        m_pos += n;
    }
    return n;
}

int COrvaneMemoryStream::Write(const void* buffer, int count)
{
    // Write never grows the buffer. It overwrites in place and is clipped exactly as Read is.
    const int n = count <= 0 ? 0 : std::min(count, m_length - GetPosition());
    if (n > 0)
    {
        std::memcpy(m_pos, buffer, n);
        m_pos += n;
    }
    return n;
}

void COrvaneMemoryStream::Close()
{
    // Every field is reset, so a second Close, or the destructor after Close, does nothing.
    if (m_owns) delete[] m_start;
    m_start = m_pos = nullptr;
    m_length = 0;
    m_owns = false;
}
} // namespace orvane
