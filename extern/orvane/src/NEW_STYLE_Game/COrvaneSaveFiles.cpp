// The stored login and the trophy record of the overlay, read and written field by field.
#include "NEW_STYLE_Game/COrvane.h"

#include "platform/Platform.h"
#include "platform/Services.h"

#include <cstdio>
#include <cstring>
#include <vector>

// The header is 30 characters, and the NUL makes up the 31 stored bytes. The trophy header's 15
// bytes are stored without a NUL.
const char COrvane::kProfileHeader[kProfileHeaderSize + 1] = "_Orvane_Profile_Head_V_0.0.0.1";
const char COrvane::kTrophyHeader[kTrophyHeaderSize + 1] = "_Trophy_Header_";

namespace
{
// The overlay's debug output is silent in a release; the lines stay so that a debugger break shows them.
void OvnDebugOut(const char*, ...) {}

std::string& SaveFolder()
{
    // A function-local static is built on first use, before any caller can read it.
    static std::string folder;
    return folder;
}

void PutInt32(unsigned char* out, int value)
{
    // Little-endian whatever the host order: 0x01020304 is stored as 04 03 02 01.
    const unsigned int v = static_cast<unsigned int>(value);
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

int GetInt32(const unsigned char* in)
{
    // Reverses PutInt32: ff ff ff ff reads back as -1.
    const unsigned int v = in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<unsigned int>(in[3]) << 24);
    return static_cast<int>(v);
}

// The whole file, at most `limit` bytes of it; false when it cannot be opened.
bool ReadFile(const char* path, std::vector<unsigned char>* bytes, size_t limit)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // The buffer is sized to the limit and then cut to what was read, so an empty file gives an
    // empty vector and true.
    bytes->assign(limit, 0);
    const size_t n = std::fread(bytes->data(), 1, limit, f);
    std::fclose(f);
    bytes->resize(n);
    return true;
}

bool WriteFile(const char* path, const unsigned char* bytes, size_t size)
{
    std::string error;
    // The platform replaces the file whole, and its error text is dropped here.
    return platform::replaceFile(path, bytes, size, &error);
}

// Copies a stored field up to its first NUL (at most 15 bytes) cut to the destination's size.
void CopyField(char* out, int outSize, const unsigned char* field)
{
    // For a stored "abc" and outSize 2, n is 3, then cut to 1, which gives "a".
    int n = 0;
    while (n < COrvane::kFieldSize - 1 && field[n])
        ++n;
    if (n > outSize - 1) n = outSize - 1;
    std::memcpy(out, field, static_cast<size_t>(n));
    out[n] = 0;
}

bool FitsField(const char* text)
{
    // strlen below 16 leaves room for the NUL. A null text fails.
    return text && std::strlen(text) < static_cast<size_t>(COrvane::kFieldSize);
}
} // namespace

void COrvane::SetSaveFolder(const std::string& folder)
{
    SaveFolder() = folder;
}

bool COrvane::GetSaveFilePath(char* out, const char* fileName)
{
    // out is an empty string on every failure.
    out[0] = 0;
    std::string folder = SaveFolder();
    if (folder.empty())
    {
        platform::Platform* p = platform::Platform::current();
        if (p) folder = p->services().documentsDir();
    }
    if (folder.empty() || !fileName) return false;
    platform::makeDirectories(folder);
    const std::string path = folder + "/" + fileName;
    // The terminating NUL needs a byte, so a 1023-byte path fits and a 1024-byte one is refused.
    if (path.size() >= static_cast<size_t>(kPathSize)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool COrvane::SaveUserInfo(bool remember, const char* name, const char* password, int loginTime)
{
    char path[kPathSize];
    if (!GetSaveFilePath(path, kProfileFile))
    {
        OvnDebugOut("SaveProfile(), Error   file %s \n", kProfileFile);
        return false;
    }
    if (!FitsField(name) || (remember && !FitsField(password)))
    {
        OvnDebugOut("SaveProfile(), a name or password longer than %d bytes is not stored\n", kFieldSize - 1);
        return false;
    }
    // Zero-filling gives the NULs after the name and password, and leaves the password field empty
    // when it is not remembered.
    unsigned char bytes[kProfileSizeWithTime] = {};
    std::memcpy(bytes, kProfileHeader, kProfileHeaderSize);
    // Layout: byte 31 is the remember flag, 32..47 the name, 48..63 the password, 64..67 the time.
    bytes[31] = remember ? 1 : 0;
    std::memcpy(bytes + 32, name, std::strlen(name));
    if (remember) std::memcpy(bytes + 48, password, std::strlen(password));
    size_t size = kProfileSize;
    // A time is written only when positive. Otherwise the file is 64 bytes and ReadUserInfo
    // reports 0.
    if (loginTime > 0)
    {
        PutInt32(bytes + 64, loginTime);
        size = kProfileSizeWithTime;
    }
    if (!WriteFile(path, bytes, size))
    {
        OvnDebugOut("SaveProfile(), Error   file %s \n", path);
        return false;
    }
    return true;
}

bool COrvane::ReadUserInfo(char* name, int nameSize, char* password, int passwordSize, int* loginTime)
{
    if (!name || !password || nameSize <= 0 || passwordSize <= 0) return false;
    char path[kPathSize];
    std::vector<unsigned char> bytes;
    if (!GetSaveFilePath(path, kProfileFile) || !ReadFile(path, &bytes, kProfileSizeWithTime + 1))
    {
        OvnDebugOut("LoadProfile(), File %s not found \n", kProfileFile);
        return false;
    }
    // The file must be longer than the header, so that the remember byte at 31 exists.
    if (bytes.size() <= static_cast<size_t>(kProfileHeaderSize) ||
        std::memcmp(bytes.data(), kProfileHeader, kProfileHeaderSize) != 0)
        return false;
    const size_t fileSize = bytes.size();
    // A short file reads as zeros past its end.
    bytes.resize(kProfileSizeWithTime, 0);
    std::memset(name, 0, static_cast<size_t>(nameSize));
    std::memset(password, 0, static_cast<size_t>(passwordSize));
    const bool remember = bytes[31] != 0;
    if (loginTime)
        *loginTime = fileSize > static_cast<size_t>(kProfileSize) ? GetInt32(bytes.data() + 64) : 0;
    CopyField(name, nameSize, bytes.data() + 32);
    if (remember) CopyField(password, passwordSize, bytes.data() + 48);
    return true;
}

int COrvane::ReadTrophyAccount()
{
    char path[kPathSize];
    std::vector<unsigned char> bytes;
    // -1 means there is no path or file, and 0 a file shorter than 19 bytes. Otherwise bytes
    // 15..18 are returned without a header check.
    if (!GetSaveFilePath(path, kTrophyFile) || !ReadFile(path, &bytes, kTrophyFlagsOffset)) return -1;
    if (bytes.size() < static_cast<size_t>(kTrophyFlagsOffset)) return 0;
    return GetInt32(bytes.data() + kTrophyHeaderSize);
}

namespace
{
// The record as stored (1024 bytes, zeros past a short file's end); false when there is none.
bool LoadTrophyRecord(const char* path, unsigned char* record)
{
    // Zeros first, so a short or missing file leaves the rest of the record zero.
    std::memset(record, 0, COrvane::kTrophyFileSize);
    std::vector<unsigned char> bytes;
    if (!ReadFile(path, &bytes, COrvane::kTrophyFileSize)) return false;
    std::memcpy(record, bytes.data(), bytes.size());
    return true;
}

bool HeaderMatches(const unsigned char* record)
{
    return std::memcmp(record, COrvane::kTrophyHeader, COrvane::kTrophyHeaderSize) == 0;
}
} // namespace

bool COrvane::BindTrophyAccount(int account)
{
    char path[kPathSize];
    if (!GetSaveFilePath(path, kTrophyFile))
    {
        OvnDebugOut("BindTrophyAccount(), Error creating file %s \n", kTrophyFile);
        return false;
    }
    unsigned char record[kTrophyFileSize];
    // Flags are wiped only when a record with a matching header is already bound to an account
    // other than -1. The flags of an unbound record, set by NotifyTrophy, stay under the new
    // account.
    if (LoadTrophyRecord(path, record) && HeaderMatches(record) && GetInt32(record + kTrophyHeaderSize) != -1)
        std::memset(record + kTrophyFlagsOffset, 0, kTrophyFileSize - kTrophyFlagsOffset);
    std::memcpy(record, kTrophyHeader, kTrophyHeaderSize);
    PutInt32(record + kTrophyHeaderSize, account);
    if (!WriteFile(path, record, kTrophyFileSize))
    {
        OvnDebugOut("BindTrophyAccount(), Error creating file %s \n", path);
        return false;
    }
    return true;
}

unsigned char* COrvane::LoadTrophyData(int account)
{
    char path[kPathSize];
    unsigned char record[kTrophyFileSize];
    if (!GetSaveFilePath(path, kTrophyFile) || !LoadTrophyRecord(path, record)) return nullptr;
    // Null unless the header matches and the record is bound to exactly this account. Bytes
    // 19..1023 are the 1005 flags.
    if (!HeaderMatches(record) || GetInt32(record + kTrophyHeaderSize) != account) return nullptr;
    unsigned char* flags = new unsigned char[kTrophyCount];
    std::memcpy(flags, record + kTrophyFlagsOffset, kTrophyCount);
    return flags;
}

bool COrvane::NotifyTrophy(int index)
{
    // Indexes 0..1004 map to bytes 19..1023, the last byte of the record.
    if (index < 0 || index >= kTrophyCount) return false;
    char path[kPathSize];
    if (!GetSaveFilePath(path, kTrophyFile))
    {
        OvnDebugOut("SaveTrophyData(), Error creating file %s \n", kTrophyFile);
        return false;
    }
    unsigned char record[kTrophyFileSize];
    // A missing file leaves a zeroed record, which fails the header check below and so becomes a
    // new unbound record.
    if (!LoadTrophyRecord(path, record))
        OvnDebugOut("[NotifyTrophy] No trophy profile, Create a new profile!\n");
    // A foreign or missing header drops every flag. The record restarts bound to -1, the value
    // BindTrophyAccount keeps flags for.
    if (!HeaderMatches(record))
    {
        OvnDebugOut("[NotifyTrophy] Header check failed! Clear ALL RECORD!\n");
        std::memset(record, 0, kTrophyFileSize);
        std::memcpy(record, kTrophyHeader, kTrophyHeaderSize);
        PutInt32(record + kTrophyHeaderSize, -1);
    }
    record[kTrophyFlagsOffset + index] = 1;
    if (!WriteFile(path, record, kTrophyFileSize))
    {
        OvnDebugOut("SaveTrophyData(), Error creating file %s \n", path);
        return false;
    }
    return true;
}
