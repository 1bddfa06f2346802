#pragma once
// The overlay's polled TCP client: the frame loop drives one request a step at a time through host lookup,
// connect, send and receive, so the frame never waits on the network. Host names are looked up on short-lived
// threads into a process-wide cache of four names.
#include <cstddef>
#include <memory>
#include <netinet/in.h>
#include <string>

namespace orvane
{
struct LookupJob;

// What a socket sends and where its reply goes.
class TolvexSocketObserver
{
public:
    virtual const char* GetRequestData() = 0;
    virtual int GetRequestLength() = 0;
    // The complete reply body (not terminated; the observer keeps a terminated copy).
    virtual void SetResponseData(const char* data, int length) = 0;
    virtual ~TolvexSocketObserver() = default;
};

// A resolved host: the looked-up name and its first IPv4 address.
struct TolvexHostRecord
{
    std::string name;
    in_addr address{};
};

enum XSocketSelectFlag
{
    XSOCKET_READ = 0,
    XSOCKET_WRITE = 1
};

class TolvexSocket
{
public:
    enum
    {
        STATE_IDLE = 0,
        STATE_RESOLVE = 1,
        STATE_CONNECT = 2,
        STATE_SEND = 3,
        STATE_RECEIVE = 4,
        STATE_COMPLETE = 5,
        STATE_DONE = 6,
        STATE_ERROR = 7,
        STATE_CANCELLED = 8
    };
    enum
    {
        CONNECT_NONE = 0,
        CONNECT_PENDING = 1,
        CONNECT_DONE = 2,
        CONNECT_FAILED = 3
    };
    // A lookup still without an address after this long fails the request.
    static const int kLookupTimeoutMs = 9999;
    static const int kConnectTimeoutMs = 30000;
    // One receive a frame, of at most this many bytes.
    static const int kReceiveChunk = 2047;

    TolvexSocket(const char* host, int port, TolvexSocketObserver* observer);
    virtual ~TolvexSocket();
    TolvexSocket(const TolvexSocket&) = delete;
    TolvexSocket& operator=(const TolvexSocket&) = delete;

    // Begins a request in state 1 without a host record; a connection still open is closed first.
    virtual void Start();
    // One step of the request.
    virtual void Run();
    // States 1 to 5 become 8 (closing the descriptor); 0, 6 and 7 stay.
    virtual void Cancel();
    virtual bool IsInProgress();
    virtual bool IsErrorOccurred();

    // Platform operations.
    virtual const TolvexHostRecord* GetHostByName(const char* name) = 0;
    virtual int CreateSocket() = 0;
    virtual int GetLastError() = 0;
    virtual int SetNonBlocking() = 0;
    virtual int Connect() = 0;
    virtual int CloseSocket() = 0;
    virtual int Select(XSocketSelectFlag flag) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int size) = 0;
    // The rest of a platform socket, in their usual one-call meanings (the overlay's requests use none of
    // them; they are here for the overlay's own servers and tools).
    virtual int GetLocalIP(char* out) = 0;
    virtual int GetHostName(char** out) = 0;
    virtual int ConnectByName(char* name) = 0;
    virtual bool IsReadyForRW() = 0;
    virtual TolvexSocket* Accept() = 0;
    virtual int Bind(char* address, unsigned short port) = 0;
    virtual int SendTo(const char* data, int length, const char* address, int port) = 0;
    virtual int RecvFrom(char* buffer, int size, const char* address, int port) = 0;
    virtual int RecvFromUnkownIP(char* buffer, int size, char** address, int* port) = 0;
    virtual int Listen(int backlog) = 0;
    virtual int ConnectTo(char* address, int port) = 0;
    virtual int CreateTcpSocket() = 0;
    virtual int CreateUdpSocket() = 0;
    virtual const char* GetSocketAddr() = 0;
    virtual int GetSocketPort() = 0;
    virtual int SetBroadcast() = 0;
    virtual int SendBroadcast(const char* data, int length, int port) = 0;

    void SetAcceptPort(int port) { m_acceptPort = port; }
    void SetSocket(int descriptor) { m_socket = descriptor; }
    void SetSocketType(int type) { m_socketType = type; }
    void SetAcceptIP(const char* address) { m_acceptIp = address ? address : ""; }
    int GetAcceptPort() const { return m_acceptPort; }
    const char* GetAcceptIP() const { return m_acceptIp.empty() ? nullptr : m_acceptIp.c_str(); }
    int GetSocketType() const { return m_socketType; }

    int GetState() const { return m_state; }
    int GetConnectState() const { return m_connectState; }
    int GetDescriptor() const { return m_socket; }
    int GetPort() const { return m_port; }
    const char* GetHost() const { return m_hostName.c_str(); }
    bool IsLookupRunning() const { return m_lookupRunning != 0; }
    // Why the last request failed ("" when it did not).
    const char* GetFailure() const { return m_failure; }

    // The expected body length of a reply that starts with `text`: -1 while the header is incomplete or its
    // length line is unreadable, the Content-Length value when there is one, else -2 (the body ends when the
    // server closes). `headerLength` receives the header's length including the blank line.
    static long TotalLength(const std::string& text, size_t* headerLength);

protected:
    void Fail(const char* why);

    int m_state = STATE_IDLE;
    int m_socket = -1;
    const TolvexHostRecord* m_hostRecord = nullptr;
    int m_port;
    std::string m_hostName;
    TolvexSocketObserver* m_observer;
    char m_recvBuffer[kReceiveChunk + 1];
    int m_acceptPort = 0;
    std::string m_acceptIp;
    // 1 TCP, 2 UDP.
    int m_socketType = 1;
    std::string m_reply;
    bool m_firstChunk = false;
    bool m_headerDone = false;
    long m_totalLength = -1;
    int m_connectState = CONNECT_NONE;
    int m_lookupRunning = 0;
    int m_connectStartTime = 0;
    int m_lookupStartTime = 0;
    const char* m_failure = "";
};

class CIPhoneSocket : public TolvexSocket
{
public:
    // Resolves one name to its first IPv4 address; may block (it runs on a lookup thread). Tests install
    // their own; null puts getaddrinfo back.
    using Resolver = bool (*)(const char* name, in_addr* address);
    static void SetResolver(Resolver resolver);

    CIPhoneSocket(const char* host, int port, TolvexSocketObserver* observer);
    ~CIPhoneSocket() override;

    const TolvexHostRecord* GetHostByName(const char* name) override;
    int CreateSocket() override;
    int GetLastError() override;
    int SetNonBlocking() override;
    int Connect() override;
    int CloseSocket() override;
    int Select(XSocketSelectFlag flag) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    int GetLocalIP(char* out) override;
    int GetHostName(char** out) override;
    int ConnectByName(char* name) override;
    bool IsReadyForRW() override;
    TolvexSocket* Accept() override;
    int Bind(char* address, unsigned short port) override;
    int SendTo(const char* data, int length, const char* address, int port) override;
    int RecvFrom(char* buffer, int size, const char* address, int port) override;
    int RecvFromUnkownIP(char* buffer, int size, char** address, int* port) override;
    int Listen(int backlog) override;
    int ConnectTo(char* address, int port) override;
    int CreateTcpSocket() override;
    int CreateUdpSocket() override;
    const char* GetSocketAddr() override;
    int GetSocketPort() override;
    int SetBroadcast() override;
    int SendBroadcast(const char* data, int length, int port) override;

    // Empties the host cache and has writes to a closed connection fail instead of ending the process.
    static void Startup();
    // Empties the host cache.
    static void Clearup();
    static int CachedHostCount();

    static const int kHostCacheSize = 4;
    static const int kMaxHostName = 1024;

private:
    void ConnectFailed(const char* why);

    // The socket's own copy of its record, so that emptying the cache never leaves it dangling.
    TolvexHostRecord m_record;
    std::shared_ptr<LookupJob> m_job;
    int m_lastError = 0;
    bool m_ready = false;
    std::string m_boundAddress;
};

class TolvexSocketFactory
{
public:
    static TolvexSocket* GetSocket(const char* host, int port, TolvexSocketObserver* observer);
};
} // namespace orvane
