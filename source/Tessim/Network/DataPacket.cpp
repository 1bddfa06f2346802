/*
 * Serializes values into a packet's fixed-capacity body and reads them back through a separate
 * read position. Ints and shorts are stored high byte first, floats and wide characters low byte
 * first, texts behind a one-byte count, and nested packets behind a two-byte length. Each
 * fixed-size add or get checks room first and moves nothing when it fails. Packet2String and
 * String2Packet wrap a body in a marked, typed, length-prefixed frame for the wire. A byte
 * descriptor drives addDataContent and getDataContent over a plain record, and the message-head
 * and game-data helpers build on these. Freed packets of the base size are recycled through a
 * cache behind a mutex.
 */
#include "Network/DataPacket.h"
#include "Network/MessageData.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

// Each descriptor lists one code per record field, in field order, and ends with DESC_END. The
// walkers below match these codes against the DESC_ constants.
const unsigned char TMessageHeadDesc[9] = {4, 4, 4, 4, 1, 1, 1, 1, DESC_END};
namespace DMessageType
{
const unsigned char TSendClientIpDesc[14] = {7, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, DESC_END};
const unsigned char TBroadCastServerInfoDesc[10] = {7, 7, 7, 4, 4, 4, 4, 4, 2, DESC_END};
// One field and then the end: this is the count that precedes a game message's text.
const unsigned char TGameDataDesc[2] = {4, DESC_END};
} // namespace DMessageType

namespace
{
// Freed packet blocks for reuse. Packets are made on the main thread and on the Bluetooth transport's, so the
// cache has a lock; it is never torn down, and what it holds at exit is still reachable through it.
struct PacketBlocks
{
    // At most 64 freed blocks are kept; any beyond that go back to the global heap.
    static constexpr int kMax = 64;
    std::mutex lock;
    void* blocks[kMax];
    int count = 0;
};
PacketBlocks g_PacketBlocks;
} // namespace

// Only requests of exactly this class's size use the cache, so a derived packet of another size
// never receives a cached block. When the cache is empty, the global allocator serves the request.
void* MyDefaultDataPacket::operator new(size_t size)
{
    if (size == sizeof(MyDefaultDataPacket))
    {
        std::lock_guard<std::mutex> hold(g_PacketBlocks.lock);
        if (g_PacketBlocks.count > 0) return g_PacketBlocks.blocks[--g_PacketBlocks.count];
    }
    return ::operator new(size);
}

// The sized delete sees the same size, so only blocks of this class's size enter the cache.
void MyDefaultDataPacket::operator delete(void* p, size_t size)
{
    if (!p) return;
    if (size == sizeof(MyDefaultDataPacket))
    {
        std::lock_guard<std::mutex> hold(g_PacketBlocks.lock);
        if (g_PacketBlocks.count < PacketBlocks::kMax)
        {
            g_PacketBlocks.blocks[g_PacketBlocks.count++] = p;
            return;
        }
    }
    ::operator delete(p);
}

// The body is left unfilled: nothing reads past the length, and every message and datagram makes a packet, so
// zeroing 4 KiB each time was a large share of a message's cost.
MyDefaultDataPacket::MyDefaultDataPacket()
    : m_nReadPos(0), m_nLength(0), m_nDataType(1), m_pNextPacket(nullptr)
{
}

// The body, type and address are copied. The read position starts at 0, not at the source's
// position.
MyDefaultDataPacket::MyDefaultDataPacket(const CDataPacketBase* src) : MyDefaultDataPacket()
{
    if (!src) return;
    m_nDataType = static_cast<unsigned char>(src->getDataType());
    setMessageBody(src->getMessageBody(), src->getMessageLen());
    m_Address.setIP(src->getIP());
    m_Address.setUdpPort(src->getPort());
    m_Address.setBtPeerId(src->getPeerId());
}

// The chain link is not copied, so a copy starts outside any chain.
MyDefaultDataPacket::MyDefaultDataPacket(const MyDefaultDataPacket& src)
    : CDataPacketBase(), m_nReadPos(0), m_nLength(0), m_nDataType(src.m_nDataType), m_pNextPacket(nullptr),
      m_Address(src.m_Address)
{
    setMessageBody(src.m_Body, src.m_nLength);
    // setMessageBody resets the read position, so the source's position is restored afterwards.
    m_nReadPos = src.m_nReadPos;
}

MyDefaultDataPacket& MyDefaultDataPacket::operator=(const MyDefaultDataPacket& src)
{
    if (this == &src) return *this;
    setMessageBody(src.m_Body, src.m_nLength);
    m_nReadPos = src.m_nReadPos;
    m_nDataType = src.m_nDataType;
    m_pNextPacket = nullptr;
    m_Address = src.m_Address;
    return *this;
}

void MyDefaultDataPacket::clear()
{
    // The bytes stay in the body but are no longer counted.
    m_nLength = 0;
    m_nReadPos = 0;
}

bool MyDefaultDataPacket::addBytes(const void* p, int n)
{
    // The check is written as a subtraction so a huge n cannot overflow the sum. A write that does
    // not fit adds nothing at all.
    if (n < 0 || n > kMaxBody - m_nLength) return false;
    if (n > 0) std::memcpy(m_Body + m_nLength, p, static_cast<size_t>(n));
    m_nLength += n;
    return true;
}

bool MyDefaultDataPacket::getBytes(void* p, int n)
{
    // A read that is too long copies nothing and leaves the position where it was.
    if (n < 0 || n > getRemaining()) return false;
    if (n > 0) std::memcpy(p, m_Body + m_nReadPos, static_cast<size_t>(n));
    m_nReadPos += n;
    return true;
}

bool MyDefaultDataPacket::addByte(unsigned char b)
{
    return addBytes(&b, 1);
}

bool MyDefaultDataPacket::getByte(unsigned char& b)
{
    b = 0;
    if (getRemaining() < 1) return false;
    b = m_Body[m_nReadPos++];
    return true;
}

bool MyDefaultDataPacket::addInt(int i)
{
    const uint32_t u = static_cast<uint32_t>(i);
    // Big-endian: 0x01020304 is stored as 01 02 03 04.
    const unsigned char bytes[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                    static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    return addBytes(bytes, 4);
}

bool MyDefaultDataPacket::getInt(int& i)
{
    i = 0;
    if (getRemaining() < 4) return false;
    const unsigned char* p = m_Body + m_nReadPos;
    i = static_cast<int>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                         uint32_t(p[3]));
    m_nReadPos += 4;
    return true;
}

bool MyDefaultDataPacket::addFloat(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // Floats are stored low byte first: 1.0f, whose bits are 0x3F800000, is stored as 00 00 80 3F.
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return addBytes(bytes, 4);
}

bool MyDefaultDataPacket::getFloat(float& f)
{
    f = 0;
    if (getRemaining() < 4) return false;
    const unsigned char* p = m_Body + m_nReadPos;
    const uint32_t u =
        uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    std::memcpy(&f, &u, 4);
    m_nReadPos += 4;
    return true;
}

bool MyDefaultDataPacket::addShort(short s)
{
    const uint16_t u = static_cast<uint16_t>(s);
    const unsigned char bytes[2] = {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    return addBytes(bytes, 2);
}

bool MyDefaultDataPacket::getShort(short& s)
{
    s = 0;
    if (getRemaining() < 2) return false;
    // The cast keeps the sign: bytes FF FE read as -2.
    s = static_cast<short>((m_Body[m_nReadPos] << 8) | m_Body[m_nReadPos + 1]);
    m_nReadPos += 2;
    return true;
}

bool MyDefaultDataPacket::addString(const char* p, unsigned char n)
{
    // Room for the count byte and the text is checked together, so the addBytes below cannot fail.
    // A text holds at most 255 bytes.
    if (1 + n > kMaxBody - m_nLength) return false;
    m_Body[m_nLength++] = n;
    if (p && n)
        addBytes(p, n);
    else if (n)
    {
        std::memset(m_Body + m_nLength, 0, n);
        m_nLength += n;
    }
    return true;
}

bool MyDefaultDataPacket::getString(char*& p, unsigned char& n)
{
    p = nullptr;
    n = 0;
    // Once the count byte is read it stays consumed, even when the text behind it is too short.
    if (!getByte(n)) return false;
    if (getRemaining() < n) return false;
    // The caller owns this array, which is one byte longer for the terminator, and frees it with
    // delete[].
    p = new char[n + 1];
    std::memcpy(p, m_Body + m_nReadPos, n);
    p[n] = 0;
    m_nReadPos += n;
    return true;
}

bool MyDefaultDataPacket::addWideString(const wchar_t* p, unsigned char n)
{
    if (1 + 4 * n > kMaxBody - m_nLength) return false;
    m_Body[m_nLength++] = n;
    // Every character takes four bytes, low byte first, whatever the size of wchar_t. A null text
    // writes zeros.
    for (int i = 0; i < n; ++i)
    {
        const uint32_t c = p ? static_cast<uint32_t>(p[i]) : 0;
        unsigned char* q = m_Body + m_nLength;
        q[0] = static_cast<unsigned char>(c);
        q[1] = static_cast<unsigned char>(c >> 8);
        q[2] = static_cast<unsigned char>(c >> 16);
        q[3] = static_cast<unsigned char>(c >> 24);
        m_nLength += 4;
    }
    return true;
}

bool MyDefaultDataPacket::getWideString(wchar_t*& p, unsigned char& n)
{
    p = nullptr;
    n = 0;
    if (!getByte(n)) return false;
    if (getRemaining() < 4 * n) return false;
    p = new wchar_t[n + 1];
    for (int i = 0; i < n; ++i)
    {
        const unsigned char* q = m_Body + m_nReadPos;
        p[i] = static_cast<wchar_t>(uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) |
                                    (uint32_t(q[3]) << 24));
        m_nReadPos += 4;
    }
    p[n] = 0;
    return true;
}

bool MyDefaultDataPacket::addPacket(CDataPacketBase* other)
{
    if (!other) return false;
    const int len = other->getMessageLen();
    // The length must fit a non-negative short, and the prefix and the body must fit together, so
    // the prefix is never written alone.
    if (len < 0 || len > 0x7FFF || 2 + len > kMaxBody - m_nLength) return false;
    addShort(static_cast<short>(len));
    return addBytes(other->getMessageBody(), len);
}

bool MyDefaultDataPacket::getPacket(CDataPacketBase*& out)
{
    out = nullptr;
    if (getRemaining() < 2) return false;
    const int start = m_nReadPos;
    short len = 0;
    getShort(len);
    // Once two bytes remain, a packet is always allocated and returned in out, even when the
    // length is refused. The caller owns it either way.
    MyDefaultDataPacket* p = new MyDefaultDataPacket();
    bool ok = true;
    // A negative length, or one past what is left, is refused like a short one: nothing is copied.
    if (len < 0 || len > getRemaining())
    {
        // The position goes back to before the length, so a refused read consumes nothing.
        m_nReadPos = start;
        ok = false;
    }
    else
    {
        p->setMessageBody(m_Body + m_nReadPos, len);
        m_nReadPos += len;
    }
    // The inner packet takes this packet's sender address.
    p->m_Address.setIP(m_Address.getIP());
    p->m_Address.setUdpPort(m_Address.getUdpPort());
    p->m_Address.setBtPeerId(m_Address.getBtPeerId());
    p->m_nDataType = 1;
    out = p;
    return ok;
}

bool MyDefaultDataPacket::getPacketInPlace(const unsigned char*& body, int& length)
{
    body = nullptr;
    length = 0;
    if (getRemaining() < 2) return false;
    const int len = static_cast<short>((m_Body[m_nReadPos] << 8) | m_Body[m_nReadPos + 1]);
    // Nothing is copied: body points into this packet and stays valid only while the body is
    // unchanged. A refused length moves nothing.
    if (len < 0 || len > getRemaining() - 2) return false;
    body = m_Body + m_nReadPos + 2;
    length = len;
    m_nReadPos += 2 + len;
    return true;
}

void MyDefaultDataPacket::setMessageBody(const unsigned char* src, int n)
{
    if (n < 0) n = 0;
    if (n > kMaxBody) n = kMaxBody;
    // memmove is used because the source may lie inside this same body.
    if (n > 0 && src != m_Body) std::memmove(m_Body, src, static_cast<size_t>(n));
    m_nLength = n;
    m_nReadPos = 0;
}

int MyDefaultDataPacket::Packet2String(char* out, int& outLen)
{
    // The frame is two marker bytes, the data type, the length high byte first, then the body. out
    // must hold the head plus m_nLength bytes.
    out[0] = static_cast<char>(0xFF);
    out[1] = static_cast<char>(0xFD);
    out[2] = static_cast<char>(m_nDataType);
    out[3] = static_cast<char>((m_nLength >> 8) & 0xFF);
    out[4] = static_cast<char>(m_nLength & 0xFF);
    std::memcpy(out + kFrameHead, m_Body, static_cast<size_t>(m_nLength));
    outLen = m_nLength + kFrameHead;
    return outLen;
}

int MyDefaultDataPacket::String2Packet(const char* in, int n)
{
    // The result is the number of bytes the frame takes, or -1 when the frame is too short,
    // unmarked or has a bad length.
    if (!in || n <= 4) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    if (p[0] != 0xFF || p[1] != 0xFD) return -1;
    // For example, length bytes 80 00 read as -32768, and the frame is refused.
    const int len = static_cast<short>((p[3] << 8) | p[4]);
    // The length field is signed and 16 bits wide, the body only 4,096 bytes: anything else is a bad frame.
    if (len < 0 || len > kMaxBody || n < len + kFrameHead) return -1;
    m_nDataType = p[2];
    setMessageBody(p + kFrameHead, len);
    // Anything after the frame is left for the caller, starting at the returned offset.
    return len + kFrameHead;
}

namespace
{
// Walks a record laid out as its descriptor says: each field at its natural alignment after the one before.
struct FieldCursor
{
    // The record's address, held as an integer so byte offsets can be added to it.
    uintptr_t base;
    size_t offset = 0;
    template <typename T> T* next()
    {
        // The offset rounds up to the field's alignment. After one byte at offset 0, an int
        // aligned to 4 lands at (1 + 3) / 4 * 4 = 4.
        offset = (offset + alignof(T) - 1) / alignof(T) * alignof(T);
        T* p = reinterpret_cast<T*>(base + offset);
        offset += sizeof(T);
        return p;
    }
};
} // namespace

// The record must be a struct whose members follow the descriptor's order and types, because the
// cursor reproduces that layout. Writing stops at the first field that does not fit and returns
// false, leaving the earlier fields written.
bool ContentDataPacket::addDataContent(const void* record, const unsigned char* descriptor)
{
    if (!record || !descriptor) return false;
    FieldCursor f{reinterpret_cast<uintptr_t>(record)};
    for (const unsigned char* d = descriptor;; ++d)
    {
        bool ok = true;
        switch (*d)
        {
        case DESC_END:
            return true;
        case DESC_BYTE:
            ok = addByte(*f.next<unsigned char>());
            break;
        case DESC_BOOL:
            ok = addByte(*f.next<bool>() ? 1 : 0);
            break;
        case DESC_SHORT:
            ok = addShort(*f.next<short>());
            break;
        case DESC_INT:
        // Both int codes are written the same way.
        case DESC_INT2:
            ok = addInt(*f.next<int>());
            break;
        case DESC_FLOAT:
            ok = addFloat(*f.next<float>());
            break;
        case DESC_STRING:
        {
            const std::string* s = f.next<std::string>();
            // Only the low eight bits of the size are kept, so a 300-character string writes just
            // its first 44 characters.
            ok = addString(s->data(), static_cast<unsigned char>(s->size() % 256));
            break;
        }
        case DESC_WSTRING:
        {
            const std::wstring* s = f.next<std::wstring>();
            ok = addWideString(s->data(), static_cast<unsigned char>(s->size() % 256));
            break;
        }
        // An unknown code writes nothing and does not move the cursor.
        default:
            break;
        }
        if (!ok) return false;
    }
}

bool ContentDataPacket::getDataContent(void* record, const unsigned char* descriptor)
{
    if (!record || !descriptor) return false;
    FieldCursor f{reinterpret_cast<uintptr_t>(record)};
    for (const unsigned char* d = descriptor;; ++d)
    {
        bool ok = true;
        switch (*d)
        {
        case DESC_END:
            return true;
        case DESC_BYTE:
            ok = getByte(*f.next<unsigned char>());
            break;
        case DESC_BOOL:
        {
            unsigned char b = 0;
            // The value is read through a byte, so any nonzero value becomes true.
            ok = getByte(b);
            *f.next<bool>() = b != 0;
            break;
        }
        case DESC_SHORT:
            ok = getShort(*f.next<short>());
            break;
        case DESC_INT:
        case DESC_INT2:
            ok = getInt(*f.next<int>());
            break;
        case DESC_FLOAT:
            ok = getFloat(*f.next<float>());
            break;
        case DESC_STRING:
        {
            char* p = nullptr;
            unsigned char n = 0;
            std::string* s = f.next<std::string>();
            ok = getString(p, n);
            // On failure the string keeps its old contents, and the text is freed either way.
            if (ok) s->assign(p, n);
            delete[] p;
            break;
        }
        case DESC_WSTRING:
        {
            wchar_t* p = nullptr;
            unsigned char n = 0;
            std::wstring* s = f.next<std::wstring>();
            ok = getWideString(p, n);
            if (ok) s->assign(p, n);
            delete[] p;
            break;
        }
        default:
            break;
        }
        if (!ok) return false;
    }
}

bool WriteMessageHead(CDataPacketBase& packet, const TMessageHead& h)
{
    // Room for the head is checked before any field is added.
    if (packet.getMessageLen() + kMessageHeadBytes > MyDefaultDataPacket::kMaxBody) return false;
    packet.addInt(h.nMsgId);
    packet.addInt(h.nIndex);
    packet.addInt(h.nSendTime);
    packet.addInt(h.nEchoTime);
    packet.addByte(h.byType);
    packet.addByte(h.bySendCount);
    packet.addByte(h.byChannel);
    packet.addByte(h.byFlags);
    return true;
}

bool ReadMessageHead(CDataPacketBase& packet, TMessageHead& h)
{
    // Field by field, like the descriptor walk: a short head leaves the fields before the failure read.
    return packet.getInt(h.nMsgId) && packet.getInt(h.nIndex) && packet.getInt(h.nSendTime) &&
           packet.getInt(h.nEchoTime) && packet.getByte(h.byType) && packet.getByte(h.bySendCount) &&
           packet.getByte(h.byChannel) && packet.getByte(h.byFlags);
}

namespace
{
void PutBigEndian(unsigned char* out, int value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(u >> 24);
    out[1] = static_cast<unsigned char>(u >> 16);
    out[2] = static_cast<unsigned char>(u >> 8);
    out[3] = static_cast<unsigned char>(u);
}
int GetBigEndian(const unsigned char* in)
{
    return static_cast<int>((uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) |
                            uint32_t(in[3]));
}
} // namespace

// A fixed layout: four big-endian ints at offsets 0, 4, 8 and 12, then single bytes at 16 to 19.
// out must hold 20 bytes.
void EncodeMessageHead(const TMessageHead& h, unsigned char* out)
{
    PutBigEndian(out, h.nMsgId);
    PutBigEndian(out + 4, h.nIndex);
    PutBigEndian(out + 8, h.nSendTime);
    PutBigEndian(out + 12, h.nEchoTime);
    out[16] = h.byType;
    out[17] = h.bySendCount;
    out[18] = h.byChannel;
    out[19] = h.byFlags;
}

// The exact reverse of EncodeMessageHead; in must hold 20 bytes.
void DecodeMessageHead(const unsigned char* in, TMessageHead& h)
{
    h.nMsgId = GetBigEndian(in);
    h.nIndex = GetBigEndian(in + 4);
    h.nSendTime = GetBigEndian(in + 8);
    h.nEchoTime = GetBigEndian(in + 12);
    h.byType = in[16];
    h.bySendCount = in[17];
    h.byChannel = in[18];
    h.byFlags = in[19];
}

bool WriteGameData(ContentDataPacket& packet, const SMessageData& msg)
{
    unsigned char bytes[SMessageData::kSize];
    msg.ToBytes(bytes);
    DMessageType::TGameData length;
    length.nLength = SMessageData::kSize;
    const int before = packet.getMessageLen();
    // Room for the four-byte count, the text's count byte and the whole message is checked first,
    // so neither add below runs out of space.
    if (before + 4 + 1 + SMessageData::kSize > MyDefaultDataPacket::kMaxBody) return false;
    packet.addDataContent(&length, DMessageType::TGameDataDesc);
    // Unlike CConnection::WriteMessage, this always writes the full message.
    return packet.addString(reinterpret_cast<const char*>(bytes), SMessageData::kSize);
}

bool WriteGamePacket(ContentDataPacket& packet, const SMessageData& msg)
{
    // Four more bytes are reserved for the packet type written in front.
    if (packet.getMessageLen() + 4 + 4 + 1 + SMessageData::kSize > MyDefaultDataPacket::kMaxBody)
        return false;
    packet.addInt(PACKET_GAME_DATA);
    return WriteGameData(packet, msg);
}

bool ReadGameData(ContentDataPacket& packet, SMessageData& msg)
{
    DMessageType::TGameData length;
    if (!packet.getDataContent(&length, DMessageType::TGameDataDesc)) return false;
    char* text = nullptr;
    unsigned char n = 0;
    // This is stricter than CConnection::ReadMessage: both the declared count and the text length
    // must equal the message size. Otherwise nothing is decoded, yet the fields stay consumed.
    const bool ok =
        packet.getString(text, n) && length.nLength == SMessageData::kSize && n == SMessageData::kSize;
    if (ok) msg.FromBytes(reinterpret_cast<const unsigned char*>(text));
    delete[] text;
    return ok;
}
