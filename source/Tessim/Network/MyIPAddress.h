#pragma once
// The address of a multiplayer peer: an IPv4 text with its UDP, TCP and broadcast ports, or a Bluetooth
// peer id. Sessions find their peers by it, so equality is what decides whether two datagrams came from the
// same peer.

class MyIPAddress
{
public:
    MyIPAddress();
    // "ip:port" gives the IP text and the port as both TCP and UDP port; null or a text without a colon
    // gives an empty address.
    explicit MyIPAddress(const char* text);
    MyIPAddress(const MyIPAddress& other);
    MyIPAddress& operator=(const MyIPAddress& other);
    ~MyIPAddress();

    // The IP text, "0.0.0.0" when there is none.
    const char* getIP() const;
    // Replaces the IP text with a copy; null leaves none.
    void setIP(const char* ip);

    int getUdpPort() const { return m_nUdpPort; }
    void setUdpPort(int port) { m_nUdpPort = port; }
    int getTcpPort() const { return m_nTcpPort; }
    void setTcpPort(int port) { m_nTcpPort = port; }
    int getBroadcastPort() const { return m_nBroadcastPort; }
    void setBroadcastPort(int port) { m_nBroadcastPort = port; }
    int getBtPeerId() const { return m_nBtPeerId; }
    void setBtPeerId(int id) { m_nBtPeerId = id; }

    // Equal when the IP texts (a missing one counts as "0.0.0.0"), the UDP port, the broadcast port and the
    // Bluetooth peer id are; the TCP port is not compared.
    bool operator==(const MyIPAddress& other) const;
    bool operator!=(const MyIPAddress& other) const { return !(*this == other); }
    // A strict order over the same fields as ==, so addresses can key ordered containers.
    bool operator<(const MyIPAddress& other) const;

private:
    char* m_pIP;
    int m_nTcpPort;
    int m_nUdpPort;
    int m_nBroadcastPort;
    int m_nBtPeerId;
};
