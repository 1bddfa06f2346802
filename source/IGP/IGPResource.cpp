/*
 * Reads the catalogue's packed resources. IGPLZMAFile adds little-endian readers over a plain file
 * reader, and IGPResLib walks a pack's offset table with it. IGPcStr uses both to load the
 * per-language string tables from "strings.bar" into static buffers. The free functions read
 * length-prefixed records (pictures, textures, UTF-16 texts) from an open pack into a caller's
 * scratch buffer. IGPLZMAFile owns its reader and IGPResLib owns its file and offset array; each
 * static Close deletes the object and nulls the caller's pointer.
 */
#include "IGPResource.h"

#include "IGPTexture.h"
#include "IGPUtil.h"
#include "platform/Shell.h"

#include <cstring>
#include <new>

IGPIFileReadI::~IGPIFileReadI()
{
    Close();
}

int IGPIFileReadI::Skip(int n)
{
    // The position moves only when the seek succeeds; a zero or negative count is ignored, and the
    // result is 0 in every case.
    if (m_file && n > 0 && std::fseek(m_file, n, SEEK_CUR) == 0) m_position += n;
    return 0;
}

int IGPIFileReadI::Read(void* buffer, unsigned int size)
{
    if (!m_file) return 0;
    const int n = static_cast<int>(std::fread(buffer, 1, size, m_file));
    // A short read advances the position only by what was read.
    m_position += n;
    return n;
}

void IGPIFileReadI::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    Release();
}

// The two integer arguments are not used.
IGPIFileReadI* IGPIFileReadI::Open(const char* name, int, int)
{
    FILE* f = name ? std::fopen(name, "rb") : nullptr;
    if (!f)
    {
        trace(1, "file open err\n");
        return nullptr;
    }
    IGPIFileReadI* reader = new IGPIFileReadI;
    reader->m_file = f;
    return reader;
}

IGPLZMAFile* IGPLZMAFile::Open(const char* name, int a, int b, bool)
{
    IGPIFileReadI* reader = IGPIFileReadI::Open(name, a, b);
    if (!reader) return nullptr;
    IGPLZMAFile* file = new IGPLZMAFile;
    file->m_reader.reset(reader);
    return file;
}

int IGPLZMAFile::read(void* buffer, int n)
{
    // All or nothing: 0 only when exactly n bytes arrive, so a short read is a failure.
    if (n <= 0) return n == 0 ? 0 : -1;
    return m_reader->Read(buffer, static_cast<unsigned>(n)) == n ? 0 : -1;
}

void IGPLZMAFile::skip(int n)
{
    m_reader->Skip(n);
}

int IGPLZMAFile::readInt(bool* ok)
{
    unsigned char b[4] = {};
    // ok is only ever cleared, so callers start it true and can check it after several reads.
    if (read(b, 4) != 0 && ok) *ok = false;
    // Little-endian: bytes 01 02 00 00 give 513.
    return static_cast<int>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

int IGPLZMAFile::readShort(bool* ok)
{
    unsigned char b[2] = {};
    if (read(b, 2) != 0 && ok) *ok = false;
    // Sign-extended: bytes FF FF give -1.
    return static_cast<int16_t>(b[0] | (b[1] << 8));
}

void IGPLZMAFile::Close(IGPLZMAFile*& file)
{
    delete file;
    file = nullptr;
}

IGPResLib* IGPResLib::Open(const char* name, int a, int b, bool c)
{
    IGPLZMAFile* file = IGPLZMAFile::Open(name, a, b, c);
    if (!file) return nullptr;
    bool ok = true;
    // The pack begins with a 16-bit entry count; zero or a negative count is refused.
    const int n = file->readShort(&ok);
    if (!ok || n <= 0)
    {
        IGPLZMAFile::Close(file);
        return nullptr;
    }
    IGPResLib* lib = new IGPResLib;
    lib->m_file = file;
    lib->m_count = n;
    lib->m_offsets = new uint32_t[n];
    // Stored offsets count from the end of the table: with 3 entries the table ends at byte 14, so
    // a stored 0 means byte 14.
    const uint32_t base = 2 + 4 * static_cast<uint32_t>(n);
    for (int i = 0; i < n && ok; ++i)
        lib->m_offsets[i] = base + static_cast<uint32_t>(file->readInt(&ok));
    lib->m_position = base;
    // Close deletes lib and sets it to null, so a cut table returns nullptr.
    if (!ok) Close(lib);
    return lib;
}

IGPResLib::~IGPResLib()
{
    IGPLZMAFile::Close(m_file);
    delete[] m_offsets;
}

int IGPResLib::EntrySize(int i) const
{
    // An entry's size is the gap to the next offset, so the last entry in the table always reports
    // 0: offsets 14 and 20 make entry 0 six bytes.
    if (i < 0 || i >= m_count - 1 || m_offsets[i + 1] < m_offsets[i]) return 0;
    return static_cast<int>(m_offsets[i + 1] - m_offsets[i]);
}

int IGPResLib::ReadFile(char*& buffer, int i)
{
    const int size = EntrySize(i);
    // A buffer is allocated, at least one byte, even when the read then fails; the caller owns it
    // and frees it with delete[]. A buffer the caller passes in must hold the entry's size.
    if (!buffer)
    {
        buffer = new (std::nothrow) char[size > 0 ? size : 1];
        if (!buffer) return 0;
    }
    // Entries are read forward only; an entry outside the table or behind the reader reads nothing.
    if (size <= 0 || i < m_next || m_offsets[i] < static_cast<uint32_t>(m_position)) return 0;
    // The reader only skips forward from where the previous entry ended.
    const long ahead = static_cast<long>(m_offsets[i]) - m_position;
    if (ahead > 0x7FFFFFFF) return 0;
    m_file->skip(static_cast<int>(ahead));
    m_position = m_offsets[i];
    const int got = m_file->read(buffer, size);
    // The position advances by the full size even when the read comes up short.
    m_position += size;
    m_next = i + 1;
    return got == 0 ? 1 : 0;
}

void IGPResLib::Close(IGPResLib*& lib)
{
    delete lib;
    lib = nullptr;
}

const IGPLangInfo LANG_INFO[6] = {{0, 54, 1656, 110}, {2, 54, 1144, 110}, {4, 54, 2136, 110},
                                  {6, 54, 2052, 110}, {8, 54, 1914, 110}, {10, 54, 2130, 110}};

char32_t* IGPcStr::_StrMgr_Packs = nullptr;
int* IGPcStr::_StrMgr_Offsets = nullptr;

void IGPcStr::AllocStringBuffers()
{
    // Freed first so a second allocation does not leak the old buffers.
    Free();
    _StrMgr_Packs = new char32_t[MaxChars]();
    _StrMgr_Offsets = new int[MaxStrings]();
}

void IGPcStr::Free()
{
    delete[] _StrMgr_Packs;
    delete[] _StrMgr_Offsets;
    _StrMgr_Packs = nullptr;
    _StrMgr_Offsets = nullptr;
}

std::string IGPcStr::GetFileName(const char* name)
{
    char path[256];
    ::GetFileName(name, false, path);
    return path;
}

int IGPcStr::LoadTexts(int language)
{
    if (!_StrMgr_Packs) AllocStringBuffers();
    // Cleared first so a failed load leaves no text from an earlier language.
    std::memset(_StrMgr_Packs, 0, sizeof(char32_t) * MaxChars);
    std::memset(_StrMgr_Offsets, 0, sizeof(int) * MaxStrings);
    if (language < 0 || language >= 6) return 0;
    const IGPLangInfo& info = LANG_INFO[language];
    const std::string path = GetFileName("strings.bar");
    IGPResLib* lib = IGPResLib::Open(path.c_str(), 0, 0, false);
    if (!lib) return 0;
    int result = 0;
    const int textBytes = lib->EntrySize(info.entry);
    const int indexBytes = lib->EntrySize(info.entry + 1);
    // The table fixes how much each language may take; an entry beyond it is not read into the buffers, and
    // one too short to hold a single character holds no text.
    if (textBytes >= 2 && textBytes <= info.textBytes && textBytes / 2 <= MaxChars && indexBytes >= 2 &&
        indexBytes <= info.indexBytes)
    {
        char* text = nullptr;
        char* index = nullptr;
        if (lib->ReadFile(text, info.entry) && lib->ReadFile(index, info.entry + 1))
        {
            const int chars = textBytes / 2;
            // Each little-endian UTF-16 unit of the entry is stored in one char32_t slot.
            for (int i = 0; i < chars; ++i)
                _StrMgr_Packs[i] = static_cast<unsigned char>(text[2 * i]) |
                                   (static_cast<unsigned char>(text[2 * i + 1]) << 8);
            // The index entry starts with a signed 16-bit count, then one 16-bit byte offset for
            // each text.
            int count = static_cast<int16_t>(static_cast<unsigned char>(index[0]) |
                                             (static_cast<unsigned char>(index[1]) << 8));
            if (count > (indexBytes - 2) / 2) count = (indexBytes - 2) / 2;
            if (count > MaxStrings) count = MaxStrings;
            // A negative count (the word is signed) names no text.
            if (count < 0) count = 0;
            int previous = 0;
            int wrap = 0;
            for (int k = 0; k < count; ++k)
            {
                const int value = static_cast<unsigned char>(index[2 + 2 * k]) |
                                  (static_cast<unsigned char>(index[3 + 2 * k]) << 8);
                // The offsets are 16-bit byte counts: when one drops below the previous, 32768
                // characters are added from then on, so values 65530 then 4 give offsets 32765 and
                // 32770.
                if (value < previous) wrap += 32768;
                previous = value;
                const int offset = value / 2 + wrap;
                // An offset past the loaded characters names no text.
                _StrMgr_Offsets[k] = offset < chars ? offset : chars - 1;
            }
            // Unused slots point at the final zero, so their texts read empty.
            for (int k = count; k < MaxStrings; ++k)
                _StrMgr_Offsets[k] = chars - 1;
            // The last character always ends a text, so no lookup runs off the block.
            _StrMgr_Packs[chars - 1] = 0;
            result = 1;
        }
        delete[] text;
        delete[] index;
    }
    IGPResLib::Close(lib);
    return result;
}

std::string IGPcStr::GetNSString(int id)
{
    if (!_StrMgr_Packs || id < 0 || id >= MaxStrings) return {};
    // Text 0 starts at the block's start; each later text starts at the previous slot's offset and
    // runs to the next zero character.
    int start = id == 0 ? 0 : _StrMgr_Offsets[id - 1];
    if (start < 0 || start >= MaxChars) return {};
    std::u16string s;
    for (int i = start; i < MaxChars && _StrMgr_Packs[i]; ++i)
        s.push_back(static_cast<char16_t>(_StrMgr_Packs[i]));
    return platform::utf16ToUtf8(s);
}

namespace
{
bool readU32(FILE* f, uint32_t& v)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    // Little-endian, as in IGPLZMAFile::readInt.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Reads a length and that many bytes into scratch; the length is believed only within the scratch buffer.
bool readBlob(FILE* f, char* scratch, int* length)
{
    uint32_t n = 0;
    if (!readU32(f, n) || n > static_cast<uint32_t>(IGP_SCRATCH_SIZE)) return false;
    // A zero length reads nothing and succeeds.
    if (n && std::fread(scratch, 1, n, f) != n) return false;
    *length = static_cast<int>(n);
    return true;
}
} // namespace

bool bufferFromFile(FILE* file, char* buffer, int* length)
{
    // Reads one length-prefixed block at the file's current position.
    return file && readBlob(file, buffer, length);
}

bool readPictureRecord(FILE* file, char* scratch, int* length)
{
    if (!file) return false;
    // A record starts with a kind byte: 0 is followed by an inline block; any other value by a
    // 32-bit absolute offset of an inline record elsewhere in the file.
    const int kind = std::fgetc(file);
    if (kind == EOF) return false;
    if (kind == 0) return readBlob(file, scratch, length);
    uint32_t offset = 0;
    if (!readU32(file, offset)) return false;
    const long resume = std::ftell(file);
    // A reference names a plain record; following one reference only, so a loop of references ends here.
    bool ok = offset <= 0x7FFFFFFF && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
              std::fgetc(file) == 0 && readBlob(file, scratch, length);
    // The position returns to just after the reference, so the records that follow it read on,
    // even after a failed lookup.
    if (std::fseek(file, resume, SEEK_SET) != 0) ok = false;
    return ok;
}

std::unique_ptr<platform::Image> loadImage(FILE* file, char* scratch)
{
    int length = 0;
    if (!readPictureRecord(file, scratch, &length)) return nullptr;
    return imageFromBuffer(scratch, length);
}

IGPTexture* loadTexture(FILE* file, char* scratch, int landscape, int format)
{
    int length = 0;
    if (!readPictureRecord(file, scratch, &length)) return nullptr;
    // Only a landscape value of exactly 1 counts as landscape; an invalid texture is deleted, and
    // the caller owns a valid one.
    IGPTexture* texture = new IGPTexture(scratch, length, landscape == 1, format);
    if (!texture->IsValid())
    {
        delete texture;
        return nullptr;
    }
    return texture;
}

bool skipTexture(FILE* file)
{
    if (!file) return false;
    const int kind = std::fgetc(file);
    if (kind == EOF) return false;
    uint32_t v = 0;
    if (!readU32(file, v)) return false;
    // A reference takes five bytes in all; an inline record also skips its data: kind 0 with
    // length 100 skips 105 bytes.
    if (kind != 0) return true;
    return v <= 0x7FFFFFFF && std::fseek(file, static_cast<long>(v), SEEK_CUR) == 0;
}

bool readPackText(FILE* file, char* scratch, std::string& text)
{
    int length = 0;
    // Cleared first so a failed read leaves an empty text.
    text.clear();
    if (!readBlob(file, scratch, &length)) return false;
    std::u16string s;
    s.reserve(static_cast<size_t>(length / 2));
    // Bytes are read as little-endian UTF-16 units and an odd last byte is dropped: 48 00 69 00
    // gives "Hi".
    for (int i = 0; i + 1 < length; i += 2)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(scratch[i]) |
                                          (static_cast<unsigned char>(scratch[i + 1]) << 8)));
    text = platform::utf16ToUtf8(s);
    return true;
}
