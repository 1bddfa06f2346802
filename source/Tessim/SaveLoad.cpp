/*
 * Keeps the game's save record: one fixed-size byte block in memory, holding game slots and an
 * achievement block, read from and written whole to the Tessimsav file in the Documents folder.
 * GameApp_GetSavePath or GameApp_SetSavePath must succeed first, because every path is built from
 * DOCUMENT_PATH. A load that finds a file of the wrong size still uses its bytes but marks it, and
 * the next write first copies that file to Tessimsav.bad. Achievement fields sit at fixed offsets
 * as little-endian values written through SaveBytes.
 */
#include "SaveLoad.h"
#include "SaveBytes.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace savebytes;

const char* const CSaveLoad::kFileName = "Tessimsav";
const char* const CSaveLoad::kBadFileName = "Tessimsav.bad";
// The out-of-line definition gives the array storage for its indexed use in GetGameSlot, which
// older language rules require for a static constexpr member.
constexpr size_t CSaveLoad::kGameSlotOffset[2];

namespace
{
char name_Buffer[CSaveLoad::kPathBufferSize];
}
// Null until a save path is set; it then points into name_Buffer and ends with '/'.
const char* DOCUMENT_PATH = nullptr;

bool GameApp_SetSavePath(const char* folder)
{
    // Cleared first, so a failed call leaves no earlier folder in use.
    DOCUMENT_PATH = nullptr;
    if (!folder || !*folder)
    {
        ostrel::os::Printer::log("No Documents folder: the game cannot be saved.", ostrel::ELL_ERROR);
        return false;
    }
    // For example, a 100-byte folder needs 134 bytes of name_Buffer.
    const size_t len = std::strlen(folder);
    // Room for the "/", the longest file name the game keeps there and the terminator.
    if (len + 1 + 32 + 1 > sizeof(name_Buffer))
    {
        ostrel::os::Printer::log("The Documents folder's path is too long: the game cannot be saved.", folder,
                                 ostrel::ELL_ERROR);
        return false;
    }
    std::memcpy(name_Buffer, folder, len);
    name_Buffer[len] = '/';
    name_Buffer[len + 1] = 0;
    DOCUMENT_PATH = name_Buffer;
    return true;
}

bool GameApp_GetSavePath()
{
    platform::Platform* p = platform::Platform::current();
    // With no current platform the folder is empty, and GameApp_SetSavePath logs that and returns
    // false. A folder that cannot be created is only logged: its path is still set, and later
    // reads and writes fail instead.
    const std::string dir = p ? p->services().documentsDir() : std::string();
    if (!dir.empty() && !platform::makeDirectories(dir))
        ostrel::os::Printer::log("Cannot create the Documents folder.", dir.c_str(), ostrel::ELL_ERROR);
    return GameApp_SetSavePath(dir.c_str());
}

void AchievementSave::WriteBytes(ostrel::u8* out) const
{
    // Zeroing first leaves every byte outside the listed fields at 0. The layout is: the
    // achievement flags from byte 0; 32-bit fields at 36 (pieces), 40 (wins), 44, 48 and 52 (wins
    // by level), 56 and 60 (streaks) and 64 (icons); then one byte each at 68 to 70.
    std::memset(out, 0, kSize);
    std::memcpy(out, m_bAchievement, kCount);
    PutS32(out + 36, m_nPiecesPlaced);
    PutS32(out + 40, m_nWins);
    for (int i = 0; i < 3; ++i)
        PutS32(out + 44 + 4 * i, m_nWinsByLevel[i]);
    PutS32(out + 56, m_nWinStreak);
    PutS32(out + 60, m_nBestWinStreak);
    PutS32(out + 64, m_nIcons);
    out[68] = m_bOver8;
    out[69] = m_bOver22;
    out[70] = m_bAll36;
}

bool AchievementSave::ReadBytes(const ostrel::u8* in, size_t size)
{
    if (!in || size < kSize) return false;
    // Decoding into a copy means a rejected block leaves this object unchanged.
    AchievementSave a;
    std::memcpy(a.m_bAchievement, in, kCount);
    a.m_nPiecesPlaced = GetS32(in + 36);
    a.m_nWins = GetS32(in + 40);
    for (int i = 0; i < 3; ++i)
        a.m_nWinsByLevel[i] = GetS32(in + 44 + 4 * i);
    a.m_nWinStreak = GetS32(in + 56);
    a.m_nBestWinStreak = GetS32(in + 60);
    a.m_nIcons = GetS32(in + 64);
    a.m_bOver8 = in[68];
    a.m_bOver22 = in[69];
    a.m_bAll36 = in[70];
    // Each flag must be 0 or 1 and every count must be non-negative; any other value rejects the
    // whole block.
    for (ostrel::u8 b : a.m_bAchievement)
        if (b > 1) return false;
    if (a.m_bOver8 > 1 || a.m_bOver22 > 1 || a.m_bAll36 > 1) return false;
    if (a.m_nPiecesPlaced < 0 || a.m_nWins < 0 || a.m_nWinStreak < 0 || a.m_nBestWinStreak < 0) return false;
    for (int w : a.m_nWinsByLevel)
        if (w < 0) return false;
    // The career unlocks at most nine icons. A count beyond them (left by an older build that did not reset
    // it with a new career) is cut to the nine rather than costing the whole block.
    if (a.m_nIcons < 0) a.m_nIcons = 0;
    if (a.m_nIcons > 9) a.m_nIcons = 9;
    *this = a;
    return true;
}

CSaveLoad::CSaveLoad() : m_pRecord(nullptr)
{
    Initialize();
}

CSaveLoad::~CSaveLoad()
{
    delete[] m_pRecord;
}

int CSaveLoad::Initialize()
{
    // The buffer is allocated once and reused. Each call only zeroes it, so unlike ResetRecord it
    // leaves even the version byte at 0.
    if (!m_pRecord) m_pRecord = new ostrel::u8[kRecordSize];
    std::memset(m_pRecord, 0, kRecordSize);
    return 0;
}

bool CSaveLoad::BuildPath(const char* name, char* out) const
{
    if (!DOCUMENT_PATH)
    {
        ostrel::os::Printer::log("No Documents folder for the save record.", ostrel::ELL_ERROR);
        return false;
    }
    // snprintf returns the full length it wanted, so a value of kPathBufferSize or more means the
    // path was cut, and the path is refused.
    const int n = std::snprintf(out, kPathBufferSize, "%s%s", DOCUMENT_PATH, name);
    if (n < 0 || static_cast<size_t>(n) >= kPathBufferSize)
    {
        ostrel::os::Printer::log("The save file's path is too long.", name, ostrel::ELL_ERROR);
        return false;
    }
    return true;
}

bool CSaveLoad::IsFileExist(const char* name) const
{
    char path[kPathBufferSize];
    if (!name || !BuildPath(name, path)) return false;
    // Opening the file is the existence test; drop releases the reader either way.
    ostrel::io::CReadFile* file = new ostrel::io::CReadFile(path);
    const bool open = file->isOpen();
    file->drop();
    return open;
}

bool CSaveLoad::SaveLoadRecord(bool bWrite)
{
    char path[kPathBufferSize];
    if (!BuildPath(kFileName, path)) return false;
    if (bWrite)
    {
        // A file marked by an earlier wrong-sized read is copied to Tessimsav.bad before it is
        // overwritten. The mark clears only when that copy succeeds, so a failed copy is tried
        // again on the next write.
        if (m_bKeepOldFile && KeepOldFile()) m_bKeepOldFile = false;
        std::string error;
        if (!platform::replaceFile(path, m_pRecord, kRecordSize, &error))
        {
            ostrel::os::Printer::log("The save record could not be written.", error.c_str(),
                                     ostrel::ELL_ERROR);
            return false;
        }
        return true;
    }
    ostrel::io::CReadFile* file = new ostrel::io::CReadFile(path);
    if (!file->isOpen())
    {
        file->drop();
        return false;
    }
    bool ok = false;
    const long size = file->getSize();
    // At most kRecordSize bytes are read: a shorter file gives its own size and a longer one gives
    // kRecordSize, while a size of 0 or less fails the next check. For example, a 100-byte file
    // reads 100 bytes and leaves the rest of the record untouched.
    const size_t want = size > 0 && static_cast<size_t>(size) < kRecordSize ? static_cast<size_t>(size) : kRecordSize;
    // Read into a copy first, so a failing read leaves the record as it was.
    ostrel::u8* copy = new ostrel::u8[kRecordSize];
    if (size > 0 && file->read(copy, static_cast<ostrel::s32>(want)) == static_cast<ostrel::s32>(want))
    {
        // A file of another size keeps what it holds; the rest of the record stays as it was.
        std::memcpy(m_pRecord, copy, want);
        ok = true;
        // A shorter file and a longer file both count as read partly.
        m_bReadPartly = static_cast<size_t>(size) != kRecordSize;
        if (m_bReadPartly)
        {
            ostrel::os::Printer::log("The save record has the wrong size; what it holds is used and the file "
                                     "is kept as Tessimsav.bad.",
                                     path, ostrel::ELL_WARNING);
            m_bKeepOldFile = true;
        }
    }
    else
        ostrel::os::Printer::log("The save record could not be read.", path, ostrel::ELL_ERROR);
    delete[] copy;
    file->drop();
    return ok;
}

bool CSaveLoad::KeepOldFile() const
{
    char path[kPathBufferSize], bad[kPathBufferSize];
    if (!BuildPath(kFileName, path) || !BuildPath(kBadFileName, bad)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true; // nothing on disk to keep
    // The whole file is copied as it is on disk, whatever its size.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!platform::replaceFile(bad, bytes.data(), bytes.size(), &error))
    {
        ostrel::os::Printer::log("The damaged save record could not be kept.", error.c_str(), ostrel::ELL_ERROR);
        return false;
    }
    return true;
}

void CSaveLoad::ResetRecord()
{
    std::memset(m_pRecord, 0, kRecordSize);
    // Byte 0 carries the record's version.
    m_pRecord[0] = kVersion;
}

ostrel::u8* CSaveLoad::GetGameSlot(int playType)
{
    // SlotOfPlayType picks one of the two slot offsets. The pointer is into m_pRecord, so writing
    // through it changes what the next save writes.
    return m_pRecord + kGameSlotOffset[SlotOfPlayType(playType)];
}

bool CSaveLoad::ReadAchievements(AchievementSave& out) const
{
    // On a rejected block, the caller gets a default AchievementSave and false.
    if (out.ReadBytes(m_pRecord + kAchievementOffset, AchievementSave::kSize)) return true;
    out = AchievementSave();
    return false;
}

void CSaveLoad::WriteAchievements(const AchievementSave& in)
{
    // Only the in-memory record changes; SaveLoadRecord(true) must follow to store it.
    in.WriteBytes(m_pRecord + kAchievementOffset);
}
