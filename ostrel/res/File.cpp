// Loading and relocation of "BRES" images (see File.h for the loaded form).
//
// A stored image is trusted in nothing: every table entry and every pointer field it names must address
// the file (or its shared file) inside the bytes that exist, the table must fit the file, the shared
// file's name must fit its 256-byte record and end in a zero byte, and no field may be named twice.
// An image that breaks any of these is refused with a logged error and nothing is loaded.
#include "ostrel/res/File.h"
#include "ostrel/os/Printer.h"
#include <cstring>
#include <string>

namespace ostrel
{
namespace res
{
namespace
{
// Reads 32 bits little-endian, whatever the host's byte order.
u32 get32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

void put32(u8* p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
}

bool refuse(const char* why, const char* name)
{
    // Logs the reason and returns false, so a caller can return the result of refuse directly.
    os::Printer::log((std::string("Scene file refused: ") + why).c_str(), name ? name : "", ELL_ERROR);
    return false;
}

bool readAll(FileReader* reader, void* to, u32 bytes)
{
    // A zero-byte read succeeds without calling the reader.
    return bytes == 0 || (reader->read(to, bytes) == static_cast<s32>(bytes));
}
} // namespace

// ---- Ref

bool Ref::has(u32 delta, u32 bytes) const
{
    if (!file) return false;
    // The sum is taken in 64 bits, so a large offset plus delta cannot wrap past the size check.
    const u64 end = u64(offset) + delta + bytes;
    return end <= file->size();
}

u8 Ref::u8At(u32 delta) const
{
    // Reads outside the file give 0, which a caller cannot tell apart from a stored zero.
    return has(delta, 1) ? file->data()[offset + delta] : 0;
}

u16 Ref::u16At(u32 delta) const
{
    if (!has(delta, 2)) return 0;
    const u8* p = file->data() + offset + delta;
    // Little-endian, like get32.
    return static_cast<u16>(p[0] | (p[1] << 8));
}

u32 Ref::u32At(u32 delta) const
{
    return has(delta, 4) ? get32(file->data() + offset + delta) : 0;
}

f32 Ref::f32At(u32 delta) const
{
    const u32 bits = u32At(delta);
    f32 v;
    // The bits are copied through memcpy and reinterpreted as a float.
    std::memcpy(&v, &bits, 4);
    return v;
}

Ref Ref::refAt(u32 delta) const
{
    const u32 raw = u32At(delta);
    // A stored zero is null. With SharedBit set, the remaining bits are an offset into the shared
    // file. Only the start is checked here; each field read checks its own length through has.
    if (raw == 0) return Ref();
    const File* target = file;
    u32 at = raw;
    if (raw & File::SharedBit)
    {
        target = file->getSharedFile();
        at = raw & ~File::SharedBit;
    }
    if (!target || at >= target->size()) return Ref();
    return Ref(target, at);
}

const char* Ref::textAt(u32 delta) const
{
    const Ref text = refAt(delta);
    if (!text) return nullptr;
    const u8* start = text.file->data() + text.offset;
    // The text is accepted only if a zero byte occurs between its start and the end of its file.
    const u32 room = text.file->size() - text.offset;
    return std::memchr(start, 0, room) ? reinterpret_cast<const char*>(start) : nullptr;
}

Ref Ref::at(u32 delta) const
{
    // at allows an offset equal to the file size, while element requires a whole stride to fit.
    if (!file || u64(offset) + delta > file->size()) return Ref();
    return Ref(file, offset + delta);
}

Ref Ref::element(u32 index, u32 stride) const
{
    if (!file) return Ref();
    // In 64 bits, index 3 with stride 16 from offset 100 starts at 148 and needs a size of at
    // least 164.
    const u64 start = u64(offset) + u64(index) * stride;
    if (start + stride > file->size()) return Ref();
    return Ref(file, static_cast<u32>(start));
}

u32 Ref::countAt(u32 delta, u32 stride) const
{
    // A count of zero or less gives 0, and so does a positive count whose count*stride bytes do
    // not fit after the first element.
    const s32 count = s32At(delta);
    if (count <= 0) return 0;
    const Ref first = arrayAt(delta);
    if (!first) return 0;
    const u64 end = u64(first.offset) + u64(static_cast<u32>(count)) * stride;
    return end <= first.file->size() ? static_cast<u32>(count) : 0;
}

// ---- File

File::File() : Shared(nullptr), BaseTag(0), SizeBound(0), TableBytes(0), Valid(false) {}

File::~File() {}

Ref File::root() const
{
    // The root reference is stored at header offset 32 and is read only from a valid image.
    return Valid ? header().refAt(32) : Ref();
}

u32 File::encode(const Ref& target) const
{
    // Reverses refAt: own offsets are stored plain, shared ones with SharedBit, and a reference
    // into any other file becomes 0.
    if (!target) return 0;
    if (target.file == this) return target.offset;
    if (Shared && target.file == Shared) return SharedBit | target.offset;
    return 0;
}

bool File::writeU32(u32 offset, u32 value)
{
    if (u64(offset) + 4 > Image.size()) return false;
    put32(Image.data() + offset, value);
    return true;
}

bool File::Init(FileReader* reader, const char* name, ISharedFileSource* shared)
{
    // State is cleared first, so every refusal below leaves nothing loaded.
    Image.clear();
    Valid = false;
    Shared = nullptr;
    if (!reader) return refuse("no file", name);
    const s32 fileSize = reader->getSize();
    if (fileSize < static_cast<s32>(HeaderSize)) return refuse("shorter than its header", name);
    const u32 size = static_cast<u32>(fileSize);
    u8 head[HeaderSize];
    if (!reader->seek(0, false) || !readAll(reader, head, HeaderSize))
        return refuse("header unreadable", name);
    if (std::memcmp(head, "BRES", 4) != 0) return refuse("not a BRES image", name);
    if (get32(head + 8) != HeaderSize) return refuse("header size is not 40", name);
    // The relocated flag sits in the upper half of the word at offset 4.
    if (get32(head + 4) & (RelocatedFlag << 16)) return refuse("stored as relocated", name);
    const u32 count = get32(head + 16);
    // The image is S - 4N bytes: a table that does not fit the file would make that wrap.
    if (u64(count) * 4 > size - HeaderSize) return refuse("relocation table larger than the file", name);
    const u32 tableBytes = count * 4;
    BaseTag = get32(head + 20);
    // Only these two tags are accepted, and only tag 0 reads a shared-file name.
    if (BaseTag != 0 && BaseTag != SharedTag) return refuse("unknown base tag", name);

    if (BaseTag == 0)
    {
        const u32 nameAt = get32(head + 36);
        u8 lengthBytes[4];
        if (u64(nameAt) + 4 > size || !reader->seek(static_cast<long>(nameAt), false) ||
            !readAll(reader, lengthBytes, 4))
            return refuse("shared-file name record outside the file", name);
        // The length counts the ending zero byte, so 0 or 1 means no shared file.
        const u32 length = get32(lengthBytes);
        if (length > 1)
        {
            if (length > MaxSharedNameBytes) return refuse("shared-file name longer than 256 bytes", name);
            // The stored name is padded to a multiple of 4: a length of 6 reads 8 bytes.
            const u32 padded = (length + 3) & ~3u;
            char sharedName[MaxSharedNameBytes + 1] = {};
            if (u64(nameAt) + 4 + padded > size || !readAll(reader, sharedName, padded))
                return refuse("shared-file name outside the file", name);
            // The name must end exactly at its length: its last byte is zero and no earlier byte
            // is.
            if (sharedName[length - 1] != 0 || std::strlen(sharedName) + 1 != length)
                return refuse("shared-file name not ended where its length says", name);
            File* other = shared ? shared->getSharedFile(sharedName) : nullptr;
            // The shared file must already be valid and marked as a shared file before this image
            // refers to it.
            if (!other || !other->isValid() || !other->isSharedFile())
                return refuse("its shared file cannot be loaded", sharedName);
            Shared = other;
        }
    }

    std::vector<u32> table(count);
    std::vector<u8> raw(tableBytes);
    if (!reader->seek(static_cast<long>(HeaderSize), false) || !readAll(reader, raw.data(), tableBytes))
        return refuse("relocation table unreadable", name);
    for (u32 i = 0; i < count; ++i)
        table[i] = get32(raw.data() + 4 * i);
    // Image keeps the header and the records but drops the table, so stored offsets past the table
    // move down by tableBytes.
    Image.resize(size - tableBytes);
    std::memcpy(Image.data(), head, HeaderSize);
    if (!readAll(reader, Image.data() + HeaderSize, size - tableBytes - HeaderSize))
    {
        Image.clear();
        return refuse("records unreadable", name);
    }
    if (!relocate(table, tableBytes, false, name))
    {
        Image.clear();
        Shared = nullptr;
        return false;
    }
    Valid = true;
    return true;
}

bool File::InitInPlace(const u8* bytes, u32 size, const char* name)
{
    Image.clear();
    Valid = false;
    Shared = nullptr;
    // An image loaded in place never uses a shared file, so its base tag is 0.
    BaseTag = 0;
    if (!bytes || size < HeaderSize) return refuse("shorter than its header", name);
    if (std::memcmp(bytes, "BRES", 4) != 0) return refuse("not a BRES image", name);
    if (get32(bytes + 8) != HeaderSize) return refuse("header size is not 40", name);
    const u32 count = get32(bytes + 16);
    if (u64(count) * 4 > size - HeaderSize) return refuse("relocation table larger than the file", name);
    Image.assign(bytes, bytes + size);
    // An image relocated before keeps its references as they are.
    if (get32(bytes + 4) & (RelocatedFlag << 16))
    {
        // Only the size bound is taken from the header; the table is left as it is.
        SizeBound = get32(bytes + 12);
        Valid = true;
        return true;
    }
    std::vector<u32> table(count);
    for (u32 i = 0; i < count; ++i)
        table[i] = get32(bytes + HeaderSize + 4 * i);
    // In place the table stays inside Image, so stored offsets are used without shifting.
    if (!relocate(table, count * 4, true, name))
    {
        Image.clear();
        return false;
    }
    Valid = true;
    return true;
}

bool File::ownOffset(u32 stored, u32 tableBytes, bool inPlace, u32& out) const
{
    // Header offsets map unchanged and table offsets are refused. Later offsets move down by
    // tableBytes unless in place: with HeaderSize 40 and an 8-byte table, a stored 60 becomes 52.
    const u32 offset = stored - BaseTag;
    if (offset < HeaderSize)
    {
        out = offset;
        return true;
    }
    // The table is no record: nothing may point into it.
    if (offset < HeaderSize + tableBytes) return false;
    out = inPlace ? offset : offset - tableBytes;
    return out < Image.size();
}

bool File::relocate(const std::vector<u32>& table, u32 tableBytes, bool inPlace, const char* name)
{
    // SizeBound, from header offset 12, decides whether a value refers to this image or to the
    // shared file.
    SizeBound = get32(Image.data() + 12);
    // TableBytes is remembered so that images using this one as their shared file can subtract it.
    TableBytes = inPlace ? 0 : tableBytes;
    // done holds one flag per 4-byte word of the image.
    std::vector<bool> done(Image.size() / 4 + 1, false);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const u32 entry = table[i];
        // The subtraction is unsigned, so an entry below BaseTag wraps to a large value and is not
        // treated as the image's own.
        const bool own = inPlace || entry - BaseTag <= SizeBound;
        if (!own)
        {
            // A field inside the shared file was fixed when that file was loaded.
            if (BaseTag != 0 || !(entry & SharedBit) || !Shared)
                return refuse("relocation entry outside the image", name);
            continue;
        }
        u32 field = 0;
        if (!ownOffset(entry, tableBytes, inPlace, field) || u64(field) + 4 > Image.size())
            return refuse("relocation entry outside the image", name);
        // The first entry names the header's table field, which keeps its stored value.
        if (i == 0) continue;
        // Fields below 12 would be the magic, flags and header-size words.
        if (field % 4 != 0 || field < 12) return refuse("relocation entry names no pointer field", name);
        if (done[field / 4]) return refuse("a pointer field relocated twice", name);
        done[field / 4] = true;
        const u32 value = get32(Image.data() + field);
        if (value == 0) continue; // null stays null
        u32 target = 0;
        if (inPlace || value - BaseTag <= SizeBound)
        {
            if (!ownOffset(value, tableBytes, inPlace, target))
                return refuse("pointer field with a target outside the image", name);
        }
        else
        {
            if (BaseTag != 0 || !(value & SharedBit) || !Shared)
                return refuse("pointer field with a target outside the image", name);
            // Offsets into the shared file always lie past its table, which its image does not keep.
            const u32 stored = value & ~SharedBit;
            if (stored < HeaderSize + Shared->TableBytes || stored - Shared->TableBytes >= Shared->size())
                return refuse("pointer field with a target outside its shared file", name);
            // The target becomes an offset into the shared file's image, tagged with SharedBit as
            // refAt expects: with a 16-byte shared table, a stored 100 becomes 84 with SharedBit.
            target = SharedBit | (stored - Shared->TableBytes);
        }
        put32(Image.data() + field, target);
    }
    const u32 flags = get32(Image.data() + 4);
    // The image is marked relocated, so a later InitInPlace of these bytes keeps its references as
    // they are.
    put32(Image.data() + 4, flags | (RelocatedFlag << 16));
    return true;
}
} // namespace res
} // namespace ostrel
