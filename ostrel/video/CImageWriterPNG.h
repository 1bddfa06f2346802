#pragma once
#include "ostrel/video/IImageWriter.h"

namespace ostrel
{
namespace video
{
// PNG files of 8 bits a channel through libpng: RGB for images without alpha (ECF_R5G6B5,
// ECF_R8G8B8), RGB with alpha for every other format that has pixels.
class CImageWriterPNG : public IImageWriter
{
public:
    bool isAWriteableFileExtension(const c8* fileName) const override;
    bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const override;
};
} // namespace video
} // namespace ostrel
