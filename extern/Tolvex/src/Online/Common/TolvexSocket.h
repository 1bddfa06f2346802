#pragma once
// The polled TCP client behind every web request: the frame loop drives it one step at a time through host
// lookup, connect, send and receive, so nothing ever waits on the network. The platform operations are
// virtual; CIPhoneSocket implements them over BSD sockets.
#include "Common/TolvexHttpResponse.h"

#include <memory>
#include <netinet/in.h>
#include <string>

namespace tolvex
{
struct LookupJob;
}

// What a socket sends and where its reply goes.
class TolvexSocketObserver
{
public:
    virtual const char* GetRequestData() = 0;
    virtual int GetRequestLength() = 0;
    virtual void SetResponseData(const char* data, int length) = 0;
    virtual void SetResponseLen(int length) = 0;
    virtual ~TolvexSocketObserver() = default;
};

// A resolved host: the name that was looked up and its first IPv4 address.
struct TolvexHostEntry
{
    std::string name;
    in_addr address{};
};

class TolvexSocket
{
public:
    // The states of a request.
    enum
    {
        STATE_IDLE = 0,
        STATE_LOOKUP = 1,
        STATE_CONNECT = 2,
        STATE_SEND = 3,
        STATE_RECEIVE = 4,
        STATE_COMPLETE = 5,
        STATE_DONE = 6,
        STATE_ERROR = 7,
        STATE_CANCELLED = 8
    };
    // Connect states, written by the platform connect operations.
    enum
    {
        CONNECT_NONE = 0,
        CONNECT_PENDING = 1,
        CONNECT_DONE = 2,
        CONNECT_FAILED = 3
    };
    static const int kLookupTimeoutMs = 10000;
    static const int kConnectTimeoutMs = 30000;
    static const int kChunk = 2048;

    TolvexSocket(const char* host, int port, TolvexSocketObserver* observer);
    virtual ~TolvexSocket();
    TolvexSocket(const TolvexSocket&) = delete;
    TolvexSocket& operator=(const TolvexSocket&) = delete;

    virtual int GetLocalIP(char* destination) = 0;
    // Begins a request; one still open is closed first.
    virtual void Start();
    // One step of the request.
    virtual void Run();
    virtual void Cancel();
    virtual bool IsInProgress();
    virtual bool IsErrorOccurred();

    // Platform operations.
    virtual const TolvexHostEntry* GetHostByName(const char* name) = 0;
    virtual int GetHostName(char** out) = 0;
    virtual int CreateSocket() = 0;
    virtual int GetLastError() = 0;
    virtual int SetNonBlocking() = 0;
    virtual int Connect() = 0;
    virtual int ConnectByName(const char* name) = 0;
    virtual int CloseSocket() = 0;
    virtual int Select(int flag) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int size) = 0;
    virtual bool IsReadyForRW() = 0;
    virtual TolvexSocket* Accept() = 0;
    virtual int Bind(const char* address, unsigned short port) = 0;
    virtual int SendTo(const char* data, int length, const char* address, int port) = 0;
    virtual int RecvFrom(char* buffer, int size) = 0;
    virtual int RecvFromUnkownIP(char* buffer, int size, char** address, int* port) = 0;
    virtual void Listen(int backlog) = 0;
    virtual int ConnectTo(const char* address, int port) = 0;
    virtual int CreateTcpSocket() = 0;
    virtual int CreateUdpSocket() = 0;
    virtual int CreateIcmpSocket() = 0;
    virtual const char* GetSocketAddr() = 0;
    virtual int GetSocketPort() = 0;
    virtual int SetBroadcast() = 0;
    virtual int SendBroadcast(const char* data, int length, int port) = 0;

    void SetAcceptPort(int port) { m_acceptPort = port; }
    void SetSocket(int descriptor) { m_socket = descriptor; }
    void SetSocketType(int type) { m_socketType = type; }
    void SetAcceptIP(const char* address);
    const char* GetAcceptIP() const { return m_acceptIp.empty() ? nullptr : m_acceptIp.c_str(); }
    int GetAcceptPort() const { return m_acceptPort; }

    int GetState() const { return m_state; }
    int GetConnectState() const { return m_connectState; }
    int GetDescriptor() const { return m_socket; }
    const char* GetHost() const { return m_hostName.c_str(); }
    int GetPort() const { return m_port; }
    // The HTTP status of the last reply (0 before one), and why the last request failed ("" when it did not).
    int GetHttpStatus() const { return m_response.Status(); }
    const char* GetFailure() const { return m_failure; }

protected:
    void Fail(const char* why);
    // Gives up the pending host lookup (its time-out expired).
    virtual void AbandonLookup() { m_lookupFlag = 0; }

    int m_state = STATE_IDLE;
    int m_socket = -1;
    const TolvexHostEntry* m_resolvedHost = nullptr;
    int m_port;
    std::string m_hostName;
    TolvexSocketObserver* m_observer;
    // One extra zero byte, so that the buffer always reads as a terminated text.
    char m_recvBuffer[kChunk + 1];
    std::string m_acceptIp;
    int m_acceptPort = 0;
    int m_socketType = 1;
    tolvex::TolvexHttpResponse m_response;
    int m_bytesSent = 0;
    int m_connectState = CONNECT_NONE;
    // Raised while a host-name lookup for this socket is pending (main thread only; the lookup thread
    // reports through its job).
    int m_lookupFlag = 0;
    int m_connectStartTime = 0;
    int m_lookupStartTime = 0;
    const char* m_failure = "";
    int m_lastLoggedState = -1;
};

class TolvexSocketFactory
{
public:
    static TolvexSocket* GetSocket(const char* host, int port, TolvexSocketObserver* observer);
};
