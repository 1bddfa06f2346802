#pragma once
// One loaded scene file: its image (res::File) and the side table of the engine objects that loading
// attached to its records (the textures of its images), which the 32-bit image cannot hold.
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/res/File.h"
#include <boost/intrusive_ptr.hpp>
#include <map>

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace video
{
class ITexture;
}
namespace collada
{
class IAnimationTrackEx;

// The image reader over an engine read file, which it does not hold.
class CResFileReader : public res::FileReader
{
public:
    explicit CResFileReader(io::IReadFile* file) : File(file) {}
    s32 tell() override;
    s32 read(void* buffer, u32 bytes) override;
    bool seek(long position, bool relative) override;
    s32 getSize() override;

private:
    io::IReadFile* File;
};

class CResFile : public IReferenceCounted
{
public:
    typedef boost::intrusive_ptr<video::ITexture> TexturePtr;

    // Reads the image from `file` (a ZIP archive holding "little_endian_quantized.bdae" or
    // "little_endian_not_quantized.bdae", or the bare image). With `inPlace` and a file all in memory,
    // the image is relocated as it lies in memory. `shared` loads a shared file the image names.
    // isLoaded() tells whether it worked (the reason is logged).
    CResFile(const char* name, io::IReadFile* file, bool inPlace, res::ISharedFileSource* shared);
    ~CResFile() override;

    bool isLoaded() const { return Image.isValid(); }
    const core::stringc& getName() const { return Name; }
    res::File& getImage() { return Image; }
    const res::File& getImage() const { return Image; }
    res::Ref getRoot() const { return Image.root(); }

    // The texture attached to the pointer field at `field` (an image's texture slot or a frame slot of
    // an image list), null when none.
    video::ITexture* getTexture(const res::Ref& field) const;
    void setTexture(const res::Ref& field, const TexturePtr& texture);
    size_t getTextureCount() const { return Textures.size(); }

    // The track family of an animation record (set by the post-load pass), null for none.
    IAnimationTrackEx* getAnimationTrackEx(const res::Ref& animation) const;
    void setAnimationTrackEx(const res::Ref& animation, IAnimationTrackEx* track);

    // Lets go of every texture; with `removeUnused`, a texture only the texture manager still holds is
    // removed from it.
    void releaseObjects(bool removeUnused);

private:
    core::stringc Name;
    res::File Image;
    // Keyed by the field's file (0 this one, 1 the shared one) and offset.
    std::map<u64, TexturePtr> Textures;
    // Keyed like the textures, by the animation record; the families live to the end of the program.
    std::map<u64, IAnimationTrackEx*> AnimationTracks;
};
} // namespace collada
} // namespace ostrel
