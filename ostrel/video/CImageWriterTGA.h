#pragma once
#include "ostrel/video/IImageWriter.h"

namespace ostrel
{
namespace video
{
// Uncompressed true-colour TGA files, rows top first, with the version-2 footer.
class CImageWriterTGA : public IImageWriter
{
public:
    bool isAWriteableFileExtension(const c8* fileName) const override;
    bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const override;
};
} // namespace video
} // namespace ostrel
