// Frames from a transport's receive buffer: each call takes one frame off the front, the rest moves up, and a
// bad frame clears the buffer. Whatever the bytes, no read or write leaves the buffer or the packet's body,
// and every frame read writes back to the same bytes.
#include "Network/DataPacket.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 3 * MyDefaultDataPacket::kMaxFrame) return 0;
    std::vector<char> buffer(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    int held = static_cast<int>(size);
    while (held > 0)
    {
        MyDefaultDataPacket p;
        const int used = p.String2Packet(buffer.data(), held);
        if (used < 0)
        {
            std::memset(buffer.data(), 0, static_cast<size_t>(held));
            break;
        }
        if (used < MyDefaultDataPacket::kFrameHead || used > held ||
            p.getMessageLen() > MyDefaultDataPacket::kMaxBody)
            __builtin_trap();
        char frame[MyDefaultDataPacket::kMaxFrame];
        int len = 0;
        p.Packet2String(frame, len);
        if (len != used || std::memcmp(frame, buffer.data(), static_cast<size_t>(len)) != 0) __builtin_trap();
        std::memmove(buffer.data(), buffer.data() + used, static_cast<size_t>(held - used));
        std::memset(buffer.data() + held - used, 0, static_cast<size_t>(used));
        held -= used;
    }
    return 0;
}
