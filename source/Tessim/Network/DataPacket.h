#pragma once
// Byte packets of multiplayer: a body of at most 4,096 bytes written and read in order with typed operations
// (big-endian integers and shorts, little-endian floats, texts with a length byte, nested packets with a
// 16-bit length), framed on the wire as FF FD, a type byte, a big-endian 16-bit length and the body. Records
// are written and read field by field under a descriptor, a byte string of field codes ending with 254.
#include "Network/MyIPAddress.h"
#include <cstddef>
#include <string>

class CDataPacketBase
{
public:
    virtual ~CDataPacketBase() = default;

    virtual bool addByte(unsigned char b) = 0;
    virtual bool getByte(unsigned char& b) = 0;
    virtual bool addInt(int i) = 0;
    virtual bool getInt(int& i) = 0;
    virtual bool addFloat(float f) = 0;
    virtual bool getFloat(float& f) = 0;
    virtual bool addShort(short s) = 0;
    virtual bool getShort(short& s) = 0;
    virtual bool addString(const char* p, unsigned char n) = 0;
    // On success p is a new array of n + 1 bytes (zero-ended), released by the caller with delete[].
    virtual bool getString(char*& p, unsigned char& n) = 0;
    virtual bool addPacket(CDataPacketBase* other) = 0;
    // out is a new packet owned by the caller, or null when not even the length fits.
    virtual bool getPacket(CDataPacketBase*& out) = 0;
    virtual void packMessage() = 0;
    virtual int getMessageLen() const = 0;
    virtual unsigned char* getMessageBody() = 0;
    virtual const unsigned char* getMessageBody() const = 0;
    virtual void setMessageBody(const unsigned char* src, int n) = 0;
    virtual CDataPacketBase* getNextPacket() = 0;
    virtual void setNextPacket(CDataPacketBase* next) = 0;
    virtual int getDataType() const = 0;
    virtual void setDataType(int type) = 0;
    virtual int getPort() const = 0;
    virtual void setPort(int port) = 0;
    virtual const char* getIP() const = 0;
    virtual void setIP(const char* ip) = 0;
    virtual bool IsSendByTcp() const = 0;
    virtual bool IsSendByUdp() const = 0;
    // Writes the frame into out (room for the body length + 5 bytes); returns that length, also in outLen.
    virtual int Packet2String(char* out, int& outLen) = 0;
    // Reads one frame from the start of in (n valid bytes); the bytes it used, or -1 for a bad or short
    // frame.
    virtual int String2Packet(const char* in, int n) = 0;
    virtual void setPeerId(int id) = 0;
    virtual int getPeerId() const = 0;
    virtual void setAddr(const MyIPAddress& addr) = 0;
    virtual const MyIPAddress& getAddr() const = 0;
};

class MyDefaultDataPacket : public CDataPacketBase
{
public:
    static constexpr int kMaxBody = 4096;
    static constexpr int kFrameHead = 5;
    static constexpr int kMaxFrame = kMaxBody + kFrameHead;

    MyDefaultDataPacket();
    explicit MyDefaultDataPacket(const CDataPacketBase* src);
    MyDefaultDataPacket(const MyDefaultDataPacket& src);
    MyDefaultDataPacket& operator=(const MyDefaultDataPacket& src);
    ~MyDefaultDataPacket() override = default;

    // Every message delivered and every datagram received is a new packet of over 4 KiB, a size the heap
    // serves slowly: freed packets' blocks are kept (a few dozen at most) for the next ones.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    bool addByte(unsigned char b) override;
    bool getByte(unsigned char& b) override;
    bool addInt(int i) override;
    bool getInt(int& i) override;
    bool addFloat(float f) override;
    bool getFloat(float& f) override;
    bool addShort(short s) override;
    bool getShort(short& s) override;
    bool addString(const char* p, unsigned char n) override;
    bool getString(char*& p, unsigned char& n) override;
    // n 32-bit characters, each little-endian, after a count byte.
    bool addWideString(const wchar_t* p, unsigned char n);
    bool getWideString(wchar_t*& p, unsigned char& n);
    bool addPacket(CDataPacketBase* other) override;
    bool getPacket(CDataPacketBase*& out) override;
    // A nested packet read where it lies: body points at its bytes inside this packet, valid while this
    // packet is unchanged. Refuses (reading nothing) what getPacket refuses.
    bool getPacketInPlace(const unsigned char*& body, int& length);
    void packMessage() override {}
    int getMessageLen() const override { return m_nLength; }
    unsigned char* getMessageBody() override { return m_Body; }
    const unsigned char* getMessageBody() const override { return m_Body; }
    void setMessageBody(const unsigned char* src, int n) override;
    CDataPacketBase* getNextPacket() override { return m_pNextPacket; }
    void setNextPacket(CDataPacketBase* next) override { m_pNextPacket = next; }
    int getDataType() const override { return m_nDataType; }
    void setDataType(int type) override { m_nDataType = static_cast<unsigned char>(type); }
    int getPort() const override { return m_Address.getUdpPort(); }
    void setPort(int port) override { m_Address.setUdpPort(port); }
    const char* getIP() const override { return m_Address.getIP(); }
    void setIP(const char* ip) override { m_Address.setIP(ip); }
    bool IsSendByTcp() const override { return m_nDataType == 1 || m_nDataType == 3; }
    bool IsSendByUdp() const override { return m_nDataType == 2; }
    int Packet2String(char* out, int& outLen) override;
    int String2Packet(const char* in, int n) override;
    void setPeerId(int id) override { m_Address.setBtPeerId(id); }
    int getPeerId() const override { return m_Address.getBtPeerId(); }
    void setAddr(const MyIPAddress& addr) override { m_Address = addr; }
    const MyIPAddress& getAddr() const override { return m_Address; }

    // The bytes not yet read.
    int getRemaining() const { return m_nLength - m_nReadPos; }
    int getReadPos() const { return m_nReadPos; }
    // Empties the body (length and read position 0); the address and type stay.
    void clear();
    // Appends n raw bytes; false (nothing written) when they do not fit.
    bool addBytes(const void* p, int n);
    // Reads n raw bytes; false (nothing read) when fewer are left.
    bool getBytes(void* p, int n);

protected:
    unsigned char m_Body[kMaxBody];
    int m_nReadPos;
    int m_nLength;
    unsigned char m_nDataType;
    CDataPacketBase* m_pNextPacket;
    MyIPAddress m_Address;
};

// Descriptor codes.
enum
{
    DESC_BYTE = 1,
    DESC_BOOL = 2,
    DESC_SHORT = 3,
    DESC_INT = 4,
    DESC_INT2 = 5,
    DESC_FLOAT = 6,
    DESC_STRING = 7,  // a std::string in the record
    DESC_WSTRING = 8, // a std::wstring in the record
    DESC_END = 254,
};

// A record is a struct whose fields follow one another in the order of its descriptor, each of the type that
// its code names (unsigned char, bool, short, int, float, std::string, std::wstring); the walker finds each
// field at its natural alignment, as the compiler lays the struct out.
class ContentDataPacket : public MyDefaultDataPacket
{
public:
    ContentDataPacket() = default;
    explicit ContentDataPacket(const CDataPacketBase* src) : MyDefaultDataPacket(src) {}

    bool addDataContent(const void* record, const unsigned char* descriptor);
    bool getDataContent(void* record, const unsigned char* descriptor);
};

// The head of every reliable-UDP message, 20 bytes on the wire.
struct TMessageHead
{
    int nMsgId = 0;
    int nIndex = -1;
    int nSendTime = 0;
    int nEchoTime = 0;
    unsigned char byType = 0;
    unsigned char bySendCount = 0;
    unsigned char byChannel = 0;
    unsigned char byFlags = 0;
};
extern const unsigned char TMessageHeadDesc[9];
constexpr int kMessageHeadBytes = 20;
// The head written and read directly; the same bytes as addDataContent/getDataContent under TMessageHeadDesc.
bool WriteMessageHead(CDataPacketBase& packet, const TMessageHead& head);
bool ReadMessageHead(CDataPacketBase& packet, TMessageHead& head);
// The same 20 bytes to and from memory.
void EncodeMessageHead(const TMessageHead& head, unsigned char* out);
void DecodeMessageHead(const unsigned char* in, TMessageHead& head);

namespace DMessageType
{
// What a joining seat sends (packet type 1).
struct TSendClientIp
{
    std::string strAddress;
    int nInt1 = 0;
    int nInt2 = 0;
    int nInt3 = 0;
    int nInt4 = 0;
    int nInt5 = 0;
    int nInt6 = 0;
    int nInt7 = 0;
    int nInt8 = 0;
    int nInt9 = 0;
    int nInt10 = 0;
    int nInt11 = 0;
    bool bFlag = false;
};
extern const unsigned char TSendClientIpDesc[14];

// The room announcement of a hosting device (packet type 0).
struct TBroadCastServerInfo
{
    std::string strRoomName;
    std::string strReserved;
    std::string strIp;
    int nUdpPort = 0;
    int nBtPeerId = 0;
    int nGameMode = 0;
    int nPieceTimer = 0;
    int nPlayerCount = 0;
    bool bClosed = false;
};
extern const unsigned char TBroadCastServerInfoDesc[10];

// The length of a game packet's message (packet type 2).
struct TGameData
{
    int nLength = 0;
};
extern const unsigned char TGameDataDesc[2];
} // namespace DMessageType

// The first int of every application packet.
enum
{
    PACKET_ROOM_ANNOUNCE = 0,
    PACKET_CLIENT_INFO = 1,
    PACKET_GAME_DATA = 2,
};

struct SMessageData;
// A game packet: the packet type 2, the int 43 and the message as a 43-byte text (52 bytes of body).
bool WriteGamePacket(ContentDataPacket& packet, const SMessageData& msg);
// The in-process form of a direct connection: the int 43 and the text only.
bool WriteGameData(ContentDataPacket& packet, const SMessageData& msg);
// Reads the int 43 and the text at the read position (a game packet's type is read first); false unless they
// hold exactly 43 bytes.
bool ReadGameData(ContentDataPacket& packet, SMessageData& msg);
