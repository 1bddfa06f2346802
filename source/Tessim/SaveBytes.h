#pragma once
// Little-endian 32-bit fields of the saved blocks, read and written byte by byte so that neither the host's
// byte order nor the alignment of the buffer matters.
#include "ostrel/ostrelTypes.h"

namespace savebytes
{
inline void PutS32(ostrel::u8* p, ostrel::s32 v)
{
    const ostrel::u32 u = static_cast<ostrel::u32>(v);
    p[0] = static_cast<ostrel::u8>(u);
    p[1] = static_cast<ostrel::u8>(u >> 8);
    p[2] = static_cast<ostrel::u8>(u >> 16);
    p[3] = static_cast<ostrel::u8>(u >> 24);
}

inline ostrel::s32 GetS32(const ostrel::u8* p)
{
    const ostrel::u32 u = static_cast<ostrel::u32>(p[0]) | (static_cast<ostrel::u32>(p[1]) << 8) |
                          (static_cast<ostrel::u32>(p[2]) << 16) | (static_cast<ostrel::u32>(p[3]) << 24);
    return static_cast<ostrel::s32>(u);
}
} // namespace savebytes
