/*
 * Collects one socket's received bytes in a fixed buffer whose unused part is kept zeroed, and
 * splits frames off its front.
 */
#include "Network/wifi/FrameBuffer.h"
#include <cstring>

CFrameBuffer::CFrameBuffer() : m_nLen(0)
{
    std::memset(m_Buffer, 0, sizeof(m_Buffer));
}

void CFrameBuffer::grow(int n)
{
    if (n <= 0) return;
    // Clamped to the room left: with 100 bytes free, grow(150) counts only 100.
    m_nLen += n > room() ? room() : n;
}

void CFrameBuffer::discardTail()
{
    std::memset(m_Buffer + m_nLen, 0, static_cast<size_t>(kSize - m_nLen));
}

void CFrameBuffer::clear()
{
    std::memset(m_Buffer, 0, sizeof(m_Buffer));
    m_nLen = 0;
}

CDataPacketBase* CFrameBuffer::TakeFrame(const char* senderIp, int senderPort)
{
    ContentDataPacket* packet = new ContentDataPacket();
    const int used = packet->String2Packet(reinterpret_cast<const char*>(m_Buffer), m_nLen);
    // A bad frame empties the whole buffer, because the next frame's start is lost.
    if (used <= 0 || used > m_nLen)
    {
        clear();
        delete packet;
        return nullptr;
    }
    packet->setIP(senderIp);
    packet->setPort(senderPort);
    const int rest = m_nLen - used;
    if (rest > 0)
    {
        std::memmove(m_Buffer, m_Buffer + used, static_cast<size_t>(rest));
        std::memset(m_Buffer + rest, 0, static_cast<size_t>(kSize - rest));
        m_nLen = rest;
    }
    else
        clear();
    return packet;
}
