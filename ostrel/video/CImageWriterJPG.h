#pragma once
#include "ostrel/video/IImageWriter.h"

namespace ostrel
{
namespace video
{
// JPEG files through libjpeg at the quality given as the write parameter (0: 75). A library
// error (a failed write among them) is logged and makes writeImage return false.
class CImageWriterJPG : public IImageWriter
{
public:
    bool isAWriteableFileExtension(const c8* fileName) const override;
    bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const override;
};
} // namespace video
} // namespace ostrel
