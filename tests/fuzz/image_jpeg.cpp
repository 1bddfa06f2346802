// The JPEG image loader over arbitrary bytes, and the conversions a loaded image goes through as a texture.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ostrel::video::IImageLoader* loader = ostrel::video::createImageLoaderJPG();
    return image_fuzz::run(loader, data, size, "fuzz.jpg");
}
