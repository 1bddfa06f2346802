#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/video/IImage.h"

namespace ostrel
{
namespace io
{
class IWriteFile;
}
namespace video
{
// Encodes images into one file format.
class IImageWriter : public IReferenceCounted
{
public:
    ~IImageWriter() override {}

    virtual bool isAWriteableFileExtension(const c8* fileName) const = 0;
    // Writes the image; `param` is the JPEG quality (0: 75), ignored by the other writers.
    // True on success.
    virtual bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const = 0;
};

// Each returns a new writer holding one reference.
IImageWriter* createImageWriterTGA();
IImageWriter* createImageWriterPNG();
IImageWriter* createImageWriterJPG();
} // namespace video
} // namespace ostrel
