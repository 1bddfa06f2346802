#pragma once
#include "ostrel/video/IImageLoader.h"

namespace ostrel
{
namespace video
{
// DDS files holding DXT1, DXT2/3 or DXT4/5 blocks, kept compressed with all their mip levels.
class CImageLoaderDDS : public IImageLoader
{
public:
    bool isALoadableFileExtension(const c8* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    IImage* loadImage(io::IReadFile* file) const override;
};
} // namespace video
} // namespace ostrel
