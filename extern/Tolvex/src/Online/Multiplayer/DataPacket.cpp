/*
 * Implements the two packet forms declared in DataPacket.h. DataPacketLobby keeps one growable
 * buffer and one cursor for both writing and reading: a packet being built starts writing at byte
 * 2, leaving room for the length that packMessage fills in, while setMessageBody loads received
 * bytes at byte 0 and rewinds the cursor there for reading. DefaultDataPacket keeps a fixed body
 * with a separate write length and read position. Both forms write integers big-endian through
 * putBE and floats least significant byte first, and both frame nested packets and their text form
 * as an int16 length followed by the bytes.
 */
#include "Multiplayer/DataPacket.h"
#include "Common/ZP_API.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Writes the low `width` bytes of value, most significant first. For example, width 2 and value
// 0x1234 give at[0] = 0x12 and at[1] = 0x34; any higher bits are dropped.
void putBE(unsigned char* at, uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
    {
        at[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

// The inverse of putBE, read as unsigned. Callers cast the result, so the bytes FF FE become
// 0xFFFE and then the short -2.
uint32_t getBE(const unsigned char* at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | at[i];
    return value;
}

// Floats travel in the byte order of the device that made the game: least significant byte first.
void putFloat(unsigned char* at, float value)
{
    // memcpy copies the float's bits into an integer without breaking aliasing rules; the shifts
    // then fix the byte order whatever the host's order is.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

float getFloatLE(const unsigned char* at)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

DataPacketLinks::~DataPacketLinks()
{
    delete[] m_ip;
}

// Frees the previous copy before storing the new one; a null address leaves no IP.
void DataPacketLinks::setIP(const char* address)
{
    delete[] m_ip;
    m_ip = address ? ZP_API_STRNEW(address) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// DataPacketLobby

DataPacketLobby::DataPacketLobby() : m_buffer(new unsigned char[kInitialCapacity]()) {}

DataPacketLobby::~DataPacketLobby()
{
    delete[] m_buffer;
}

// Doubles the capacity but never beyond kMaxPacketBytes, so from 4,096 a single step reaches 4,098
// and a further call fails. std::nothrow turns an allocation failure into false instead of an
// exception. The old bytes are copied and the rest of the new buffer is zeroed.
bool DataPacketLobby::AllocateMoreMomery()
{
    if (m_capacity >= kMaxPacketBytes) return false;
    int capacity = m_capacity * 2;
    if (capacity > kMaxPacketBytes) capacity = kMaxPacketBytes;
    unsigned char* grown = new (std::nothrow) unsigned char[capacity]();
    if (!grown) return false;
    std::memcpy(grown, m_buffer, static_cast<size_t>(m_capacity));
    delete[] m_buffer;
    m_buffer = grown;
    m_capacity = capacity;
    return true;
}

bool DataPacketLobby::reserve(int length)
{
    // The limit is tested as length > kMaxPacketBytes - m_cursor so that cursor + length cannot
    // overflow. With the cursor at 4,090, a request for 10 bytes is refused because only 8 bytes
    // remain.
    if (length < 0 || m_cursor < 0 || length > kMaxPacketBytes - m_cursor) return false;
    while (m_cursor + length > m_capacity)
        if (!AllocateMoreMomery()) return false;
    return true;
}

int DataPacketLobby::addByte(unsigned char value)
{
    // A refused add writes nothing and leaves the cursor where it was.
    if (!reserve(1)) return 0;
    m_buffer[m_cursor++] = value;
    return 1;
}

int DataPacketLobby::addShort(short value)
{
    if (!reserve(2)) return 0;
    // The cast to uint16_t writes a negative short in two's complement, so -1 becomes FF FF.
    putBE(m_buffer + m_cursor, static_cast<uint16_t>(value), 2);
    m_cursor += 2;
    return 1;
}

int DataPacketLobby::addInt(int value)
{
    if (!reserve(4)) return 0;
    putBE(m_buffer + m_cursor, static_cast<uint32_t>(value), 4);
    m_cursor += 4;
    return 1;
}

int DataPacketLobby::addFloat(float value)
{
    if (!reserve(4)) return 0;
    putFloat(m_buffer + m_cursor, value);
    m_cursor += 4;
    return 1;
}

int DataPacketLobby::addQueryString(const char* bytes, short length)
{
    // Raw bytes with no length prefix. Unlike addShortLenString, an empty or missing input is
    // refused with 0.
    if (!bytes || length <= 0 || !reserve(length)) return 0;
    std::memcpy(m_buffer + m_cursor, bytes, static_cast<size_t>(length));
    m_cursor += length;
    return 1;
}

int DataPacketLobby::addShortLenString(const char* text, short length)
{
    if (!text || length < 0) length = 0;
    if (!reserve(2 + length)) return 0;
    putBE(m_buffer + m_cursor, static_cast<uint16_t>(length), 2);
    if (length > 0) std::memcpy(m_buffer + m_cursor + 2, text, static_cast<size_t>(length));
    m_cursor += 2 + length;
    return 1;
}

// Same layout as a short-length string: an int16 length and the bytes, with a missing buffer
// written as an empty field.
int DataPacketLobby::addBlob(char* bytes, short length)
{
    if (!bytes || length < 0) length = 0;
    if (!reserve(2 + length)) return 0;
    putBE(m_buffer + m_cursor, static_cast<uint16_t>(length), 2);
    if (length > 0) std::memcpy(m_buffer + m_cursor + 2, bytes, static_cast<size_t>(length));
    m_cursor += 2 + length;
    return 1;
}

void DataPacketLobby::addPacket(DataPacket* packet)
{
    if (!packet) return;
    const int length = packet->getMessageLen();
    // An oversized packet is skipped without writing anything, and since this method returns void
    // the caller cannot tell that it was skipped.
    if (length < 0 || length > 0x7FFF || !reserve(2 + length))
    {
        ZP_DEBUG_OUT("addPacket failed : memory leak\n");
        return;
    }
    putBE(m_buffer + m_cursor, static_cast<uint16_t>(length), 2);
    if (length > 0)
        std::memcpy(m_buffer + m_cursor + 2, packet->getMessageBody(), static_cast<size_t>(length));
    m_cursor += 2 + length;
}

int DataPacketLobby::getByte(unsigned char& value)
{
    // On failure the output is zeroed and the cursor does not move.
    if (!readable(1))
    {
        value = 0;
        return 0;
    }
    value = m_buffer[m_cursor++];
    return 1;
}

int DataPacketLobby::getShort(short& value)
{
    if (!readable(2))
    {
        value = 0;
        return 0;
    }
    value = static_cast<short>(getBE(m_buffer + m_cursor, 2));
    m_cursor += 2;
    return 1;
}

int DataPacketLobby::getInt(int& value)
{
    if (!readable(4))
    {
        value = 0;
        return 0;
    }
    value = static_cast<int>(getBE(m_buffer + m_cursor, 4));
    m_cursor += 4;
    return 1;
}

int DataPacketLobby::getFloat(float& value)
{
    if (!readable(4))
    {
        value = 0;
        return 0;
    }
    value = getFloatLE(m_buffer + m_cursor);
    m_cursor += 4;
    return 1;
}

int DataPacketLobby::getShortLenString(char*& text, short& length)
{
    if (!getShort(length))
    {
        text = nullptr;
        return 0;
    }
    // An empty field returns 0 with a null text, but its two length bytes have already been read,
    // so the cursor sits at the next field.
    if (length == 0)
    {
        text = nullptr;
        return 0;
    }
    // A negative length or one past the message reads nothing; the text is left as it was.
    if (!readable(length)) return 0;
    text = new char[length + 1];
    std::memcpy(text, m_buffer + m_cursor, static_cast<size_t>(length));
    text[length] = 0;
    m_cursor += length;
    return 1;
}

int DataPacketLobby::getBlob(char*& bytes, short& length)
{
    short n = 0;
    // When the length can be read but the bytes cannot, the cursor stays past the length. An empty
    // blob succeeds and yields a one-byte buffer holding 0.
    if (!getShort(n) || !readable(n))
    {
        bytes = nullptr;
        length = 0;
        return 0;
    }
    bytes = new char[n + 1];
    bytes[n] = 0;
    if (n > 0) std::memcpy(bytes, m_buffer + m_cursor, static_cast<size_t>(n));
    m_cursor += n;
    length = n;
    return 1;
}

void DataPacketLobby::getPacket(DataPacket*& packet)
{
    packet = nullptr;
    short n = 0;
    if (!getShort(n) || !readable(n)) return;
    DataPacketLobby* nested = new DataPacketLobby();
    // The nested packet gets its own copy of the bytes, with its cursor at 0 ready for reading.
    nested->setMessageBody(m_buffer + m_cursor, n);
    m_cursor += n;
    packet = nested;
}

// Call this after the last add and before sending. The length slot receives the bytes that follow
// it: after InitMessage alone the cursor is 8, so the prefix is 6 and getMessageLen returns 8.
void DataPacketLobby::packMessage()
{
    m_messageLen = m_cursor;
    putBE(m_buffer, static_cast<uint16_t>(m_cursor - 2), 2);
}

int DataPacketLobby::setMessageBody(const unsigned char* bytes, int length)
{
    // Received bodies have no reserved length slot, so reading starts at byte 0. A body longer
    // than 4,098 bytes is refused and leaves the packet empty.
    m_cursor = 0;
    m_messageLen = 0;
    if (length < 0 || length > kMaxPacketBytes || (length > 0 && !bytes)) return 0;
    while (length > m_capacity)
        if (!AllocateMoreMomery()) return 0;
    if (length > 0) std::memcpy(m_buffer, bytes, static_cast<size_t>(length));
    m_messageLen = length;
    return 1;
}

void DataPacketLobby::Packet2String(char* text, int& length)
{
    // The caller's text buffer needs m_messageLen + 2 bytes.
    putBE(reinterpret_cast<unsigned char*>(text), static_cast<uint16_t>(m_messageLen), 2);
    if (m_messageLen > 0) std::memcpy(text + 2, m_buffer, static_cast<size_t>(m_messageLen));
    length = m_messageLen + 2;
}

int DataPacketLobby::String2Packet(const char* text, int length)
{
    if (!text || length < 2) return -1;
    // For example, with text 00 03 AA BB CC and length 5, m is 3 and 5 bytes are taken; with
    // length 4 the result is -1. Any bytes after m + 2 are left for the next call.
    const int m = static_cast<int>(getBE(reinterpret_cast<const unsigned char*>(text), 2));
    if (length < m + 2) return -1;
    if (!setMessageBody(reinterpret_cast<const unsigned char*>(text) + 2, m)) return -1;
    return m + 2;
}

void DataPacketLobby::InitMessage(int type)
{
    // The header goes wherever the cursor is, so call this on a fresh packet, where it lands right
    // after the length slot and ends with the cursor at 8.
    addByte(1);
    addByte(2);
    addInt(type);
}

int DataPacketLobby::GetMessageType()
{
    int type = 0;
    // Reading the type moves the cursor 4 bytes forward, so later gets continue after it.
    return getInt(type) ? type : -1;
}

void DataPacketLobby::InitMMOMessage(short type)
{
    // The short-type counterpart of InitMessage: only an int16 type, with no 01 02 prefix.
    addShort(type);
}

int DataPacketLobby::GetMMOMessageType()
{
    short type = 0;
    return getShort(type) ? type : -1;
}

// ---------------------------------------------------------------------------------------------------------
// DefaultDataPacket

DefaultDataPacket::DefaultDataPacket()
{
    // Zeroes the body so that a string field written with a null text holds zero bytes on a new
    // packet.
    std::memset(m_body, 0, sizeof m_body);
}

int DefaultDataPacket::addByte(unsigned char value)
{
    if (!fits(1)) return 0;
    m_body[m_length++] = value;
    return 1;
}

int DefaultDataPacket::addShort(short value)
{
    if (!fits(2)) return 0;
    putBE(m_body + m_length, static_cast<uint16_t>(value), 2);
    m_length += 2;
    return 1;
}

int DefaultDataPacket::addInt(int value)
{
    if (!fits(4)) return 0;
    putBE(m_body + m_length, static_cast<uint32_t>(value), 4);
    m_length += 4;
    return 1;
}

int DefaultDataPacket::addFloat(float value)
{
    if (!fits(4)) return 0;
    putFloat(m_body + m_length, value);
    m_length += 4;
    return 1;
}

int DefaultDataPacket::addByteLenString(const char* text, unsigned char length)
{
    if (!fits(1 + length)) return 0;
    m_body[m_length] = length;
    // With a null text the length is still stored and the space counted, but those bytes are not
    // written.
    if (text && length > 0) std::memcpy(m_body + m_length + 1, text, length);
    m_length += 1 + length;
    return 1;
}

int DefaultDataPacket::addByteLenWideString(const wchar_t* text, unsigned char length)
{
    // Each character takes 4 bytes, least significant first, so 3 characters need 13 bytes
    // including the length byte. A null text writes zero characters.
    if (!fits(1 + 4 * length)) return 0;
    m_body[m_length] = length;
    for (int i = 0; i < length; ++i)
    {
        const uint32_t c = text ? static_cast<uint32_t>(text[i]) : 0;
        for (int b = 0; b < 4; ++b)
            m_body[m_length + 1 + 4 * i + b] = static_cast<unsigned char>(c >> (8 * b));
    }
    m_length += 1 + 4 * length;
    return 1;
}

int DefaultDataPacket::getByte(unsigned char& value)
{
    if (!readable(1))
    {
        value = 0;
        return 0;
    }
    value = m_body[m_readPos++];
    return 1;
}

int DefaultDataPacket::getShort(short& value)
{
    if (!readable(2))
    {
        value = 0;
        return 0;
    }
    value = static_cast<short>(getBE(m_body + m_readPos, 2));
    m_readPos += 2;
    return 1;
}

int DefaultDataPacket::getInt(int& value)
{
    if (!readable(4))
    {
        value = 0;
        return 0;
    }
    value = static_cast<int>(getBE(m_body + m_readPos, 4));
    m_readPos += 4;
    return 1;
}

int DefaultDataPacket::getFloat(float& value)
{
    if (!readable(4))
    {
        value = 0;
        return 0;
    }
    value = getFloatLE(m_body + m_readPos);
    m_readPos += 4;
    return 1;
}

int DefaultDataPacket::getByteLenString(char*& text, unsigned char& length)
{
    // The text is null on every failure; on success the caller frees it with delete[].
    text = nullptr;
    if (!getByte(length) || !readable(length)) return 0;
    text = new char[length + 1];
    std::memcpy(text, m_body + m_readPos, length);
    text[length] = 0;
    m_readPos += length;
    return 1;
}

int DefaultDataPacket::getByteLenWideString(wchar_t*& text, unsigned char& length)
{
    text = nullptr;
    // Mirrors addByteLenWideString: the count byte, then 4 least-significant-first bytes per
    // character, plus a terminating 0 in the result.
    if (!getByte(length) || !readable(4 * length)) return 0;
    text = new wchar_t[length + 1];
    for (int i = 0; i < length; ++i)
        text[i] = static_cast<wchar_t>(static_cast<uint32_t>(m_body[m_readPos + 4 * i]) |
                                       static_cast<uint32_t>(m_body[m_readPos + 4 * i + 1]) << 8 |
                                       static_cast<uint32_t>(m_body[m_readPos + 4 * i + 2]) << 16 |
                                       static_cast<uint32_t>(m_body[m_readPos + 4 * i + 3]) << 24);
    text[length] = 0;
    m_readPos += 4 * length;
    return 1;
}

void DefaultDataPacket::addPacket(DataPacket* packet)
{
    if (!packet) return;
    const int length = packet->getMessageLen();
    // An oversized packet is skipped silently, as in the lobby form.
    if (length < 0 || length > 0x7FFF || !fits(2 + length)) return;
    putBE(m_body + m_length, static_cast<uint16_t>(length), 2);
    if (length > 0) std::memcpy(m_body + m_length + 2, packet->getMessageBody(), static_cast<size_t>(length));
    m_length += 2 + length;
}

void DefaultDataPacket::getPacket(DataPacket*& packet)
{
    packet = nullptr;
    short n = 0;
    if (!getShort(n) || !readable(n)) return;
    DefaultDataPacket* nested = new DefaultDataPacket();
    nested->setMessageBody(m_body + m_readPos, n);
    m_readPos += n;
    packet = nested;
}

int DefaultDataPacket::setMessageBody(const unsigned char* bytes, int length)
{
    m_readPos = 0;
    m_length = 0;
    if (length < 0 || (length > 0 && !bytes)) return 0;
    // A body longer than 4,096 bytes is cut to 4,096 rather than refused, and the call still
    // returns 1.
    if (length > kBodyBytes) length = kBodyBytes;
    if (length > 0) std::memcpy(m_body, bytes, static_cast<size_t>(length));
    m_length = length;
    return 1;
}

void DefaultDataPacket::Packet2String(char* text, int& length)
{
    putBE(reinterpret_cast<unsigned char*>(text), static_cast<uint16_t>(m_length), 2);
    if (m_length > 0) std::memcpy(text + 2, m_body, static_cast<size_t>(m_length));
    length = m_length + 2;
}

int DefaultDataPacket::String2Packet(const char* text, int length)
{
    if (!text || length < 2) return -1;
    const int m = static_cast<int>(getBE(reinterpret_cast<const unsigned char*>(text), 2));
    // Here a body longer than kBodyBytes is refused with -1, so setMessageBody never truncates
    // text taken through this path.
    if (length < m + 2 || m > kBodyBytes) return -1;
    setMessageBody(reinterpret_cast<const unsigned char*>(text) + 2, m);
    return m + 2;
}
