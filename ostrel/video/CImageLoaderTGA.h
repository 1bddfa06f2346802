#pragma once
#include "ostrel/video/IImageLoader.h"

namespace ostrel
{
namespace video
{
// Uncompressed (type 2) and run-length encoded (type 10) true-colour TGA files of 16, 24 or 32 bits.
class CImageLoaderTGA : public IImageLoader
{
public:
    bool isALoadableFileExtension(const c8* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    IImage* loadImage(io::IReadFile* file) const override;

private:
    // Decodes run-length packets until `size` bytes of pixels are filled. False on a short
    // read; packets that reach past the buffer are cut at its end.
    static bool loadCompressedImage(io::IReadFile* file, u8* data, size_t size, u32 bytesPerPixel);
};
} // namespace video
} // namespace ostrel
