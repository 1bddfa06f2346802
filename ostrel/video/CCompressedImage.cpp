/*
 * Holds a block-compressed image, either adopting the caller's memory or copying it into its own,
 * and frees the data on destruction only when marked as owned.
 */
#include "ostrel/video/CCompressedImage.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/BlockDecoding.h"
#include <cstring>
#include <new>

namespace ostrel
{
namespace video
{
CCompressedImage::CCompressedImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size, void* data,
                                   s32 dataSize, s32 mipMapCount, bool ownForeignMemory, bool deleteMemory)
    : Data(nullptr), Size(size), Pitch(0), BytesPerBlock(s32(video::getBytesPerBlock(format))),
      MipMapCount(mipMapCount), DataSize(dataSize < 0 ? 0 : dataSize), Format(format),
      DeleteMemory(deleteMemory)
{
    // Blocks are 4 pixels wide: width 256 with 8 bytes per block gives a pitch of 512.
    Pitch = BytesPerBlock * (Size.Width / 4);
    if (ownForeignMemory)
    {
        Data = static_cast<u8*>(data);
        return;
    }
    // At least one byte is allocated, so even an empty image has its own buffer.
    Data = new (std::nothrow) u8[DataSize ? DataSize : 1];
    DeleteMemory = true;
    if (!Data)
    {
        os::Printer::log("Out of memory for compressed image data", ELL_ERROR);
        DataSize = 0;
        return;
    }
    if (data && DataSize) std::memcpy(Data, data, size_t(DataSize));
}

CCompressedImage::~CCompressedImage()
{
    if (DeleteMemory) delete[] Data;
}
} // namespace video
} // namespace ostrel
