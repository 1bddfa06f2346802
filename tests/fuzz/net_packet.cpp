// A packet body read with the typed operations in an order the input chooses: the first byte is a program of
// reads (two bits each, repeated), the rest is the body. Reads never pass the written length, texts come back
// terminated, and nested packets stay within their parent.
#include "Network/DataPacket.h"
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > MyDefaultDataPacket::kMaxBody + 2) return 0;
    const uint16_t program = static_cast<uint16_t>(data[0] | (data[1] << 8));
    MyDefaultDataPacket p;
    p.setMessageBody(data + 2, static_cast<int>(size - 2));
    p.setIP("127.0.0.1");
    for (int step = 0; step < 4096 && p.getRemaining() > 0; ++step)
    {
        const int before = p.getReadPos();
        switch ((program >> ((step % 8) * 2)) & 3)
        {
        case 0:
        {
            int i;
            short s;
            float f;
            unsigned char b;
            (void)(p.getInt(i) || p.getShort(s) || p.getFloat(f) || p.getByte(b));
            break;
        }
        case 1:
        {
            char* text = nullptr;
            unsigned char n = 0;
            if (p.getString(text, n) && (!text || text[n] != 0)) __builtin_trap();
            delete[] text;
            break;
        }
        case 2:
        {
            wchar_t* text = nullptr;
            unsigned char n = 0;
            if (p.getWideString(text, n) && (!text || text[n] != 0)) __builtin_trap();
            delete[] text;
            break;
        }
        default:
        {
            CDataPacketBase* nested = nullptr;
            p.getPacket(nested);
            std::unique_ptr<CDataPacketBase> owned(nested);
            if (nested && (nested->getMessageLen() < 0 || nested->getMessageLen() > p.getMessageLen()))
                __builtin_trap();
            if (nested && std::strcmp(nested->getIP(), "127.0.0.1") != 0) __builtin_trap();
            break;
        }
        }
        if (p.getReadPos() > p.getMessageLen()) __builtin_trap();
        if (p.getReadPos() == before)
        {
            unsigned char skip;
            p.getByte(skip);
        }
    }
    return 0;
}
