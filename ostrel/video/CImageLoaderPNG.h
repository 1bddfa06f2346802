#pragma once
#include "ostrel/video/IImageLoader.h"

namespace ostrel
{
namespace video
{
// PNG files of every colour type and bit depth, decoded through libpng to 8 bits a channel:
// ECF_R8G8B8A8 when the file has alpha (an alpha channel or a transparency chunk), else ECF_R8G8B8.
class CImageLoaderPng : public IImageLoader
{
public:
    bool isALoadableFileExtension(const c8* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    IImage* loadImage(io::IReadFile* file) const override;
};
} // namespace video
} // namespace ostrel
