#pragma once
// Byte streams through which the overlay reads its resources: files of the resource folder and whole records
// loaded into memory. Reads past the end deliver zero bytes (multi-byte reads see the missing bytes as 0).
#include <cstdio>
#include <string>

namespace orvane
{
// The overlay's resource folder, ending in '/'; every resource file name is appended to it.
extern std::string g_ovnResourcePath;

class COrvaneStream
{
public:
    virtual ~COrvaneStream() {}
    virtual int GetLength() = 0;
    virtual int GetPosition() = 0;
    virtual bool SetPosition(int position) = 0;
    virtual bool Skip(int count) = 0;
    virtual bool IsReadOnly() = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int ReadByte();
    virtual int ReadUByte();
    virtual int ReadShortLE();
    virtual int ReadUShortLE();
    virtual int ReadIntLE();
    virtual unsigned ReadUIntLE();
    virtual int ReadShortBE();
    virtual int ReadUShortBE();
    virtual int ReadIntBE();
    virtual unsigned ReadUIntBE();
    virtual int Write(const void* buffer, int count) = 0;
    virtual int WriteByte(int value);
    virtual int WriteShortLE(int value);
    virtual int WriteIntLE(int value);
    virtual int WriteShortBE(int value);
    virtual int WriteIntBE(int value);
    virtual void Close() = 0;

private:
    // Reads count bytes; the ones past the end stay 0.
    void ReadPadded(unsigned char* bytes, int count);
};

// Holds an open C file and closes it when it dies.
class COrvaneRawFile
{
public:
    COrvaneRawFile() {}
    ~COrvaneRawFile() { Close(); }
    COrvaneRawFile(const COrvaneRawFile&) = delete;
    COrvaneRawFile& operator=(const COrvaneRawFile&) = delete;
    bool Open(const std::string& path, const char* how);
    void Close();
    FILE* m_file = nullptr;
};

class COrvaneFileStream : public COrvaneStream
{
public:
    ~COrvaneFileStream() override { Close(); }
    // Opens g_ovnResourcePath + name: for reading, for writing when the mode has bit 1 or 2, else for
    // appending when it has bit 3.
    bool Open(const char* name, int mode);
    int GetLength() override;
    int GetPosition() override;
    bool SetPosition(int position) override;
    bool Skip(int count) override;
    bool IsReadOnly() override { return m_mode == 1; }
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    void Close() override { m_file.Close(); }

private:
    COrvaneRawFile m_file;
    int m_mode = 0;
};

class COrvaneMemoryStream : public COrvaneStream
{
public:
    // The whole record `name` of the open packs, else the whole file of that name in the resource folder,
    // else nothing (length 0).
    explicit COrvaneMemoryStream(const char* name);
    // A stream over a buffer of the caller; freed with delete[] by the stream when owns is true.
    COrvaneMemoryStream(unsigned char* buffer, int length, bool owns);
    ~COrvaneMemoryStream() override { Close(); }
    COrvaneMemoryStream(const COrvaneMemoryStream&) = delete;
    COrvaneMemoryStream& operator=(const COrvaneMemoryStream&) = delete;
    int GetLength() override { return m_length; }
    int GetPosition() override { return static_cast<int>(m_pos - m_start); }
    bool SetPosition(int position) override;
    bool Skip(int count) override;
    bool IsReadOnly() override { return false; }
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    void Close() override;
    const unsigned char* GetBuffer() const { return m_start; }

private:
    unsigned char* m_start = nullptr;
    unsigned char* m_pos = nullptr;
    int m_length = 0;
    bool m_owns = false;
};
} // namespace orvane
