#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/video/IImage.h"

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace video
{
// The widest and tallest image a loader decodes. The engine's largest texture side is far
// below it; the limit keeps a small file that claims a huge picture from costing gigabytes.
const s32 MaxLoadedImageSide = 4096;

// Decodes one image file format. The texture manager rewinds the file before every test and load.
class IImageLoader : public IReferenceCounted
{
public:
    ~IImageLoader() override {}

    // True when the file name looks like this loader's format.
    virtual bool isALoadableFileExtension(const c8* fileName) const = 0;
    // True when the file's content looks like this loader's format (may move the file position).
    virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
    // A new image with one reference (the caller's), or null; reads from the current position.
    virtual IImage* loadImage(io::IReadFile* file) const = 0;
};

// Each returns a new loader holding one reference.
IImageLoader* createImageLoaderTGA();
IImageLoader* createImageLoaderPNG();
IImageLoader* createImageLoaderJPG();
IImageLoader* createImageLoaderDDS();
} // namespace video
} // namespace ostrel
