#pragma once
// Received bytes of one socket not yet taken as frames, with the sender they came from. A datagram may
// carry several frames; each take moves the rest to the front. A bad frame drops the whole buffer.
#include "Network/DataPacket.h"
#include <string>

class CFrameBuffer
{
public:
    static constexpr int kSize = MyDefaultDataPacket::kMaxFrame;

    CFrameBuffer();
    bool empty() const { return m_nLen == 0; }
    int length() const { return m_nLen; }
    // Where a datagram is received to, and how much room is left there.
    unsigned char* tail() { return m_Buffer + m_nLen; }
    int room() const { return kSize - m_nLen; }
    // Counts n received bytes at the tail.
    void grow(int n);
    // Zeroes the tail from the count on (bytes received there and thrown away).
    void discardTail();
    void clear();
    // The first frame as a new packet with the given source (null when it is bad, and then the buffer is
    // empty afterwards).
    CDataPacketBase* TakeFrame(const char* senderIp, int senderPort);

private:
    unsigned char m_Buffer[kSize];
    int m_nLen;
};
