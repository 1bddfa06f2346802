/*
 * Helpers that turn spaced hex text into bytes and copy a packet's message body into a byte
 * vector, so tests can compare wire frames.
 */
#pragma once
// Byte helpers of the multiplayer wire tests.
#include "Network/DataPacket.h"
#include <string>
#include <vector>

namespace net_test
{
using Bytes = std::vector<unsigned char>;

// "FF FD 01" -> bytes.
inline Bytes Hex(const std::string& text)
{
    Bytes out;
    // Two characters make one byte and spaces between pairs are skipped; a last character standing
    // alone is ignored.
    for (size_t i = 0; i + 1 < text.size();)
    {
        if (text[i] == ' ')
        {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

inline Bytes Body(const CDataPacketBase& p)
{
    return Bytes(p.getMessageBody(), p.getMessageBody() + p.getMessageLen());
}
} // namespace net_test
