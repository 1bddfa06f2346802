#pragma once
// Packets of the lobby connection. DataPacket is the interface every packet offers (most forms support only a
// part of it); DataPacketLobby is the lobby's wire form: a 2-byte big-endian length, big-endian numbers,
// strings and blobs with a 16-bit length. DefaultDataPacket is the fixed 4,096-byte form of the base
// connection's own framing, with 8-bit-length strings and wide strings.
//
// Every add returns 1 when its bytes were stored and 0 when they were not (the packet keeps what came
// before); every get returns 0 when the message holds too few bytes and never reads past the message.
#include <cwchar>

class DataPacket
{
public:
    virtual ~DataPacket() = default;

    virtual int addByte(unsigned char value) = 0;
    virtual int getByte(unsigned char& value) = 0;
    virtual int addInt(int value) = 0;
    virtual int getInt(int& value) = 0;
    virtual int addFloat(float value) = 0;
    virtual int getFloat(float& value) = 0;
    virtual int addShort(short value) = 0;
    virtual int getShort(short& value) = 0;
    virtual int addByteLenString(const char* text, unsigned char length) = 0;
    virtual int getByteLenString(char*& text, unsigned char& length) = 0;
    virtual int addByteLenWideString(const wchar_t* text, unsigned char length) = 0;
    virtual int getByteLenWideString(wchar_t*& text, unsigned char& length) = 0;
    virtual int addQueryString(const char* bytes, short length) = 0;
    virtual int addShortLenString(const char* text, short length) = 0;
    virtual int getShortLenString(char*& text, short& length) = 0;
    virtual int addShortLenWideString(const wchar_t* text, unsigned char length) = 0;
    virtual int getShortLenWideString(wchar_t*& text, unsigned char& length) = 0;
    virtual int addBlob(char*, short) { return 0; }
    virtual int getBlob(char*& bytes, short& length)
    {
        bytes = nullptr;
        length = 0;
        return 0;
    }
    // Nested packets: the int16 length of the other packet's message and its bytes. getPacket hands out a new
    // packet (or null) that the caller deletes.
    virtual void addPacket(DataPacket* packet) = 0;
    virtual void getPacket(DataPacket*& packet) = 0;
    virtual void packMessage() = 0;
    virtual int getMessageLen() = 0;
    virtual unsigned char* getMessageBody() = 0;
    // Replaces the content by received bytes; 0 when they cannot be taken (the packet is then empty).
    virtual int setMessageBody(const unsigned char* bytes, int length) = 0;
    virtual DataPacket* getNextPacket() = 0;
    virtual void setNextPacket(DataPacket* next) = 0;
    virtual int getDataType() = 0;
    virtual void setDataType(int type) = 0;
    virtual int getPort() = 0;
    virtual void setPort(int port) = 0;
    virtual const char* getIP() = 0;
    virtual void setIP(const char* address) = 0;
    virtual bool IsSendByTcp() = 0;
    virtual bool IsSendByUdp() = 0;
    // The text form: int16 length, then the message. Packet2String needs getMessageLen() + 2 bytes of room.
    virtual void Packet2String(char* text, int& length) = 0;
    // -1 when the text holds less than its length says, else the bytes taken.
    virtual int String2Packet(const char* text, int length) = 0;
    virtual void InitMessage(int) {}
    virtual int GetMessageType() { return -1; }
    virtual void InitMMOMessage(short) {}
    virtual int GetMMOMessageType() { return -1; }
};

// Fields shared by both packet forms: the queue link, the data type and the peer's address.
class DataPacketLinks : public DataPacket
{
public:
    ~DataPacketLinks() override;
    DataPacket* getNextPacket() override { return m_next; }
    void setNextPacket(DataPacket* next) override { m_next = next; }
    int getDataType() override { return m_dataType; }
    void setDataType(int type) override { m_dataType = type; }
    int getPort() override { return m_port; }
    void setPort(int port) override { m_port = port; }
    const char* getIP() override { return m_ip; }
    void setIP(const char* address) override;
    bool IsSendByTcp() override { return m_dataType == 1 || m_dataType == 3; }
    bool IsSendByUdp() override { return m_dataType == 2; }

protected:
    DataPacket* m_next = nullptr;
    int m_dataType = 1;
    char* m_ip = nullptr;
    int m_port = 0;
};

class DataPacketLobby : public DataPacketLinks
{
public:
    static constexpr int kInitialCapacity = 4096;
    // The largest packet on the wire, its length prefix included: a lobby message holds at most 4,096 bytes.
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr int kMaxPacketBytes = kMaxMessageBytes + 2;

    DataPacketLobby();
    ~DataPacketLobby() override;
    DataPacketLobby(const DataPacketLobby&) = delete;
    DataPacketLobby& operator=(const DataPacketLobby&) = delete;

    int addByte(unsigned char value) override;
    int getByte(unsigned char& value) override;
    int addInt(int value) override;
    int getInt(int& value) override;
    int addFloat(float value) override;
    int getFloat(float& value) override;
    int addShort(short value) override;
    int getShort(short& value) override;
    int addByteLenString(const char*, unsigned char) override { return 0; }
    int getByteLenString(char*&, unsigned char&) override { return 0; }
    int addByteLenWideString(const wchar_t*, unsigned char) override { return 0; }
    int getByteLenWideString(wchar_t*&, unsigned char&) override { return 0; }
    int addQueryString(const char* bytes, short length) override;
    // A missing or empty text is an empty field (int16 0), so the fields after it stay where the reader
    // expects them.
    int addShortLenString(const char* text, short length) override;
    // The caller frees the text (delete[]). An empty field gives a null text and 0.
    int getShortLenString(char*& text, short& length) override;
    int addShortLenWideString(const wchar_t*, unsigned char) override { return 0; }
    int getShortLenWideString(wchar_t*&, unsigned char&) override { return 0; }
    int addBlob(char* bytes, short length) override;
    // The caller frees the bytes (delete[]); they end in an extra 0 byte.
    int getBlob(char*& bytes, short& length) override;
    void addPacket(DataPacket* packet) override;
    void getPacket(DataPacket*& packet) override;
    void packMessage() override;
    int getMessageLen() override { return m_messageLen; }
    unsigned char* getMessageBody() override { return m_buffer; }
    int setMessageBody(const unsigned char* bytes, int length) override;
    void Packet2String(char* text, int& length) override;
    int String2Packet(const char* text, int length) override;
    // Writes 01 02 and the int32 type.
    void InitMessage(int type) override;
    // Reads an int32 at the cursor; -1 when too few bytes remain.
    int GetMessageType() override;
    void InitMMOMessage(short type) override;
    int GetMMOMessageType() override;

    int getCursor() const { return m_cursor; }
    int remaining() const { return m_messageLen - m_cursor; }

private:
    // Room for `length` more bytes at the cursor, growing the buffer up to the largest packet.
    bool reserve(int length);
    bool AllocateMoreMomery();
    bool readable(int length) const { return length >= 0 && m_cursor <= m_messageLen - length; }

    int m_capacity = kInitialCapacity;
    unsigned char* m_buffer;
    int m_cursor = 2;
    int m_messageLen = 0;
};

class DefaultDataPacket : public DataPacketLinks
{
public:
    static constexpr int kBodyBytes = 4096;

    DefaultDataPacket();
    DefaultDataPacket(const DefaultDataPacket&) = delete;
    DefaultDataPacket& operator=(const DefaultDataPacket&) = delete;

    int addByte(unsigned char value) override;
    int getByte(unsigned char& value) override;
    int addInt(int value) override;
    int getInt(int& value) override;
    int addFloat(float value) override;
    int getFloat(float& value) override;
    int addShort(short value) override;
    int getShort(short& value) override;
    int addByteLenString(const char* text, unsigned char length) override;
    int getByteLenString(char*& text, unsigned char& length) override;
    int addByteLenWideString(const wchar_t* text, unsigned char length) override;
    int getByteLenWideString(wchar_t*& text, unsigned char& length) override;
    int addQueryString(const char*, short) override { return 0; }
    int addShortLenString(const char*, short) override { return 0; }
    int getShortLenString(char*& text, short&) override
    {
        text = nullptr;
        return 0;
    }
    int addShortLenWideString(const wchar_t*, unsigned char) override { return 0; }
    int getShortLenWideString(wchar_t*& text, unsigned char&) override
    {
        text = nullptr;
        return 0;
    }
    void addPacket(DataPacket* packet) override;
    void getPacket(DataPacket*& packet) override;
    void packMessage() override {}
    int getMessageLen() override { return m_length; }
    unsigned char* getMessageBody() override { return m_body; }
    int setMessageBody(const unsigned char* bytes, int length) override;
    void Packet2String(char* text, int& length) override;
    int String2Packet(const char* text, int length) override;

private:
    bool fits(int length) const { return length >= 0 && m_length <= kBodyBytes - length; }
    bool readable(int length) const { return length >= 0 && m_readPos <= m_length - length; }

    unsigned char m_body[kBodyBytes];
    int m_readPos = 0;
    int m_length = 0;
};
