#include "Network/MyIPAddress.h"
#include <cstdlib>
#include <cstring>

namespace
{
const char kNoIP[] = "0.0.0.0";

char* CopyText(const char* text, size_t n)
{
    // Copies exactly n bytes and adds the end, so the text need not end at n; the parsing
    // constructor copies only the part before the colon.
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}
} // namespace

MyIPAddress::MyIPAddress() : m_pIP(nullptr), m_nTcpPort(0), m_nUdpPort(0), m_nBroadcastPort(0), m_nBtPeerId(0)
{
}

MyIPAddress::MyIPAddress(const char* text) : MyIPAddress()
{
    if (!text) return;
    const char* colon = std::strchr(text, ':');
    if (!colon) return;
    m_pIP = CopyText(text, static_cast<size_t>(colon - text));
    const int port = std::atoi(colon + 1);
    m_nTcpPort = port;
    m_nUdpPort = port;
}

MyIPAddress::MyIPAddress(const MyIPAddress& other)
    : m_pIP(nullptr), m_nTcpPort(other.m_nTcpPort), m_nUdpPort(other.m_nUdpPort),
      m_nBroadcastPort(other.m_nBroadcastPort), m_nBtPeerId(other.m_nBtPeerId)
{
    const char* ip = other.getIP();
    m_pIP = CopyText(ip, std::strlen(ip));
}

MyIPAddress& MyIPAddress::operator=(const MyIPAddress& other)
{
    if (this == &other) return *this;
    const char* ip = other.getIP();
    // The new copy is made before the old text is freed, so a failing allocation leaves this
    // address unchanged.
    char* copy = CopyText(ip, std::strlen(ip));
    delete[] m_pIP;
    m_pIP = copy;
    m_nTcpPort = other.m_nTcpPort;
    m_nUdpPort = other.m_nUdpPort;
    m_nBroadcastPort = other.m_nBroadcastPort;
    m_nBtPeerId = other.m_nBtPeerId;
    return *this;
}

MyIPAddress::~MyIPAddress()
{
    delete[] m_pIP;
}

const char* MyIPAddress::getIP() const
{
    return m_pIP ? m_pIP : kNoIP;
}

void MyIPAddress::setIP(const char* ip)
{
    char* copy = ip ? CopyText(ip, std::strlen(ip)) : nullptr;
    delete[] m_pIP;
    m_pIP = copy;
}

bool MyIPAddress::operator==(const MyIPAddress& other) const
{
    return std::strcmp(getIP(), other.getIP()) == 0 && m_nUdpPort == other.m_nUdpPort &&
           m_nBroadcastPort == other.m_nBroadcastPort && m_nBtPeerId == other.m_nBtPeerId;
}

bool MyIPAddress::operator<(const MyIPAddress& other) const
{
    const int c = std::strcmp(getIP(), other.getIP());
    if (c != 0) return c < 0;
    if (m_nUdpPort != other.m_nUdpPort) return m_nUdpPort < other.m_nUdpPort;
    if (m_nBroadcastPort != other.m_nBroadcastPort) return m_nBroadcastPort < other.m_nBroadcastPort;
    return m_nBtPeerId < other.m_nBtPeerId;
}
