#pragma once
#include "ostrel/video/IImageLoader.h"

namespace ostrel
{
namespace video
{
// JPEG files decoded through libjpeg into ECF_R8G8B8 images. A file that ends early decodes
// as far as its data reaches (the rest comes out grey) with a logged warning.
class CImageLoaderJPG : public IImageLoader
{
public:
    bool isALoadableFileExtension(const c8* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    IImage* loadImage(io::IReadFile* file) const override;
};
} // namespace video
} // namespace ostrel
