// The native texture file parser over arbitrary bytes: a file it accepts has every level inside its data,
// with the size its format gives, so the upload that follows reads nothing beyond the file.
#include "ostrel/video/CNativeTextureFile.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (4u << 20)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    SNativeTextureFile file;
    if (parseNativeTextureFile(copy.data(), static_cast<u32>(size), file) != ENTE_NONE) return 0;
    if (file.LevelCount == 0 || file.LevelCount > SNativeTextureFile::MaxLevels) std::abort();
    const u64 dataBytes = size - SNativeTextureFile::DataOffset;
    for (u32 i = 0; i < file.LevelCount; ++i)
    {
        const SNativeTextureLevel& level = file.Levels[i];
        if (u64(level.Offset) + level.Size > dataBytes) std::abort();
        if (level.Size != getNativeTextureLevelSize(file.Format, level.Width, level.Height)) std::abort();
        // Touch the level's last byte, as the upload would.
        if (level.Size)
            (void)*static_cast<volatile const uint8_t*>(copy.data() + SNativeTextureFile::DataOffset +
                                                        level.Offset + level.Size - 1);
    }
    return 0;
}
