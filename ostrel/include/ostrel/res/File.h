#pragma once
// Binary scene-file images ("BRES"): a 40-byte header, a relocation table of N 32-bit entries and the
// records. The format was made for a 32-bit device whose loader turned every pointer field into an
// address in place. Here a loaded image keeps its 32-bit fields: the relocation table is checked and
// each pointer field it names is rewritten to a reference, the field's target as an offset into the
// loaded image (the table removed) with bit 31 set when the target lies in the main file's shared
// file. Records are read through Ref, whose every access checks the offset, the size and, for texts,
// the terminating zero against the image it reads from. Engine objects that loading attaches to
// records (textures) live in a side table of the loaded file (collada::CResFile), never in the image.
#include "ostrel/ostrelTypes.h"
#include <vector>

namespace ostrel
{
namespace res
{
class File;

// A record, or a field, inside a loaded image: the image and an offset in it. A default Ref is null.
// Reads outside the image give 0 (or null) and never touch memory outside it.
struct Ref
{
    const File* file = nullptr;
    u32 offset = 0;

    Ref() = default;
    Ref(const File* f, u32 o) : file(f), offset(o) {}
    explicit operator bool() const { return file != nullptr; }
    bool operator==(const Ref& o) const { return file == o.file && offset == o.offset; }
    bool operator!=(const Ref& o) const { return !(*this == o); }

    // Whether `bytes` bytes from `delta` on lie inside the image.
    bool has(u32 delta, u32 bytes) const;
    u8 u8At(u32 delta) const;
    u16 u16At(u32 delta) const;
    u32 u32At(u32 delta) const;
    s32 s32At(u32 delta) const { return static_cast<s32>(u32At(delta)); }
    f32 f32At(u32 delta) const;
    // The record a pointer field at `delta` refers to; null for a null field or a target outside.
    Ref refAt(u32 delta) const;
    // The zero-terminated text a pointer field at `delta` refers to; null when the field is null or the
    // text does not end inside its image.
    const char* textAt(u32 delta) const;
    // The same image, `delta` bytes further.
    Ref at(u32 delta) const;
    // Element `index` of an array of records of `stride` bytes starting here; null when the element
    // does not lie wholly inside the image.
    Ref element(u32 index, u32 stride) const;
    // A counted array: the count at `delta`, the pointer to the first element at `delta + 4`. The count
    // is 0 when the elements would not all lie inside the image (or the count is negative).
    u32 countAt(u32 delta, u32 stride) const;
    Ref arrayAt(u32 delta) const { return refAt(delta + 4); }
};

// Where an image comes from: a file of the engine, or bytes in a test.
class FileReader
{
public:
    virtual ~FileReader() {}
    virtual s32 tell() = 0;
    virtual s32 read(void* buffer, u32 bytes) = 0;
    virtual bool seek(long position, bool relative) = 0;
    virtual s32 getSize() = 0;
};

// Loads the shared file a main file names (by the name as stored); null when it cannot be had. The
// returned file must stay loaded while the main file is.
class ISharedFileSource
{
public:
    virtual ~ISharedFileSource() {}
    virtual File* getSharedFile(const char* name) = 0;
};

// One loaded image.
class File
{
public:
    enum : u32
    {
        HeaderSize = 40,
        SharedTag = 0x80000000u,
        // The shared file's name record holds at most this many bytes, zero padding included.
        MaxSharedNameBytes = 256,
        // Flags bit 15 of a loaded image.
        RelocatedFlag = 0x8000u,
        // A reference with this bit lies in the shared file.
        SharedBit = 0x80000000u
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads the whole image from the reader and relocates it; false, with an error logged under `name`
    // and nothing loaded, for an image that is not a well-formed "BRES" image (see File.cpp). A main
    // file that names a shared file asks `shared` for it first.
    bool Init(FileReader* reader, const char* name, ISharedFileSource* shared);
    // Relocates an image that is laid out as stored in memory with its table in place (the table is kept
    // and offsets are plain image offsets); the same checks.
    bool InitInPlace(const u8* bytes, u32 size, const char* name);

    bool isValid() const { return Valid; }
    bool isSharedFile() const { return BaseTag == SharedTag; }
    const File* getSharedFile() const { return Shared; }
    const u8* data() const { return Image.empty() ? nullptr : Image.data(); }
    u32 size() const { return static_cast<u32>(Image.size()); }
    // The root record (SCollada); null for a file without one.
    Ref root() const;
    Ref header() const { return Ref(this, 0); }

    // The reference a field must hold to refer to `target` (from this file): its offset, with bit 31
    // for a target in the shared file. 0 for null or for a target in neither file.
    u32 encode(const Ref& target) const;
    // Writes a 32-bit value into the image (the post-load pass turns indices into references); false
    // when the field is outside the image.
    bool writeU32(u32 offset, u32 value);

private:
    bool relocate(const std::vector<u32>& table, u32 tableBytes, bool inPlace, const char* name);
    // The image offset of a stored file offset addressing this file (tag removed); false when outside.
    bool ownOffset(u32 stored, u32 tableBytes, bool inPlace, u32& out) const;

    std::vector<u8> Image;
    const File* Shared;
    u32 BaseTag;
    u32 SizeBound;
    // Bytes of the relocation table left out of the image (0 for an image relocated in place).
    u32 TableBytes;
    bool Valid;
};
} // namespace res
} // namespace ostrel
