#pragma once
// Shared by the image loader targets: one loader over arbitrary bytes, then what the engine does with a
// loaded image when it becomes a texture (conversion to bytes red, green, blue, alpha, compressed data
// decoded) and, for small images, a scaled copy, as mip-map levels are made.
#include "MemoryInput.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageLoader.h"
#include <cstdint>
#include <vector>

namespace image_fuzz
{
inline int run(ostrel::video::IImageLoader* loader, const uint8_t* data, size_t size, const char* name)
{
    using namespace ostrel;
    if (size > (1u << 20)) return 0;
    fuzz::MemoryInput input(data, size, name);
    io::IReadFile* file = input.file();
    if (!file) return 0;
    (void)loader->isALoadableFileExtension(name);
    (void)loader->isALoadableFileFormat(file);
    file->seek(0);
    video::IImage* image = loader->loadImage(file);
    if (!image) return 0;
    const core::dimension2d<s32> size2 = image->getDimension();
    video::CImage* rgba = new video::CImage(video::ECF_R8G8B8A8, image);
    // The scaled copy (as for mip-map levels; GL makes a texture's own) only for images of a size the
    // engine scales in software, so that a slow input is the loader's and not this harness's.
    if (size2.Width > 0 && size2.Height > 0 && size2.Width <= 512 && size2.Height <= 512)
    {
        (void)rgba->getPixel(size2.Width - 1, size2.Height - 1);
        video::CImage* small = new video::CImage(
            video::ECF_R8G8B8A8, core::dimension2d<s32>(size2.Width > 1 ? size2.Width / 2 : 1,
                                                        size2.Height > 1 ? size2.Height / 2 : 1));
        rgba->copyToScaling(small);
        small->drop();
    }
    rgba->drop();
    image->drop();
    return 0;
}
} // namespace image_fuzz
