#pragma once
// BSD sockets for local multiplayer: UDP sockets that the Wi-Fi transport opens, binds, polls and sends
// through, the device's own address, and a TCP request-and-reply machine with a host-name lookup on a
// worker thread. Everything but the lookup worker runs on the main thread.
#include <memory>
#include <string>
#include <vector>

// A resolved host: its name and a copy of its first IPv4 address.
struct SHostEntry
{
    static constexpr int kMaxName = 1024;
    char name[kMaxName + 1];
    int addrLength;
    unsigned char addr[16];
};

// The receiver of a request's data.
class CMyPlayerSocketObserver
{
public:
    virtual ~CMyPlayerSocketObserver() = default;
    virtual const char* GetRequestData() = 0;
    virtual int GetRequestLength() = 0;
    virtual void OnReply(const char* data, int length) = 0;
};

// The socket base with the request machine.
class CMyPlayerSocket
{
public:
    enum XSocketSelectFlag
    {
        SELECT_READ = 0,
        SELECT_WRITE = 1,
    };
    enum
    {
        STATE_IDLE = 0,
        STATE_RESOLVING = 1,
        STATE_CONNECTING = 2,
        STATE_SENDING = 3,
        STATE_RECEIVING = 4,
        STATE_DELIVERING = 5,
        STATE_DONE = 6,
        STATE_ERROR = 7,
        STATE_CANCELLED = 8,
    };
    static constexpr int kRecvBufferSize = 2048;

    CMyPlayerSocket();
    virtual ~CMyPlayerSocket();

    virtual bool GetLocalIP(char* out) = 0;
    virtual void Start();
    virtual void Run();
    virtual void Cancel();
    virtual bool IsInProgress();
    virtual bool IsErrorOccurred();
    virtual const SHostEntry* GetHostByName(const char* name) = 0;
    virtual bool GetHostName(char** out) = 0;
    virtual bool CreateSocket() = 0;
    virtual int GetLastError() = 0;
    virtual bool SetNonBlocking() = 0;
    virtual int Connect() = 0;
    virtual int ConnectByName(const char* name) = 0;
    virtual bool CloseSocket() = 0;
    virtual int Select(XSocketSelectFlag flag) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int size) = 0;
    virtual bool IsReadyForRW() = 0;
    virtual CMyPlayerSocket* Accept() = 0;
    virtual int Bind(const char* ip, unsigned short port) = 0;
    virtual int SendTo(const char* data, int length, const char* ip, int port) = 0;
    virtual int RecvFrom(char* buffer, int size, const char* ip, int port) = 0;
    virtual int RecvFromUnkownIP(char* buffer, int size, char** ip, int* port) = 0;
    virtual bool Listen(int backlog) = 0;
    virtual int ConnectTo(const char* ip, int port) = 0;
    virtual bool CreateTcpSocket() = 0;
    virtual bool CreateUdpSocket() = 0;
    virtual const char* GetSocketAddr() = 0;
    virtual int GetSocketPort() = 0;
    virtual bool SetBroadcast() = 0;
    virtual int SendBroadcast(const char* data, int length, int port) = 0;

    // The announced length of the reply: -1 while its header is incomplete (or has a Content-Length line
    // without its end), 0 without Content-Length, else the number given.
    int CalculateTotalLength() const;

    int GetState() const { return m_state; }
    int GetDescriptor() const { return m_nSocket; }

protected:
    int m_state;
    int m_nSocket;
    const SHostEntry* m_pHostEntry;
    int m_nPort;
    char* m_pHostName;
    CMyPlayerSocketObserver* m_pObserver;
    char m_RecvBuffer[kRecvBufferSize];
    int m_nSocketType;
    char* m_pAcceptIP;
    int m_nAcceptPort;
    std::string m_strReply;
    bool m_bHeaderPending;
    int m_nTotalLength;
};

// The BSD-socket implementation over IPv4.
class CMyIPhoneSocket : public CMyPlayerSocket
{
public:
    enum
    {
        CONNECT_IDLE = 0,
        CONNECT_PENDING = 1,
        CONNECT_DONE = 2,
        CONNECT_FAILED = 3,
    };
    // How long a connect, and a connect waiting for its host lookup, may take.
    static constexpr unsigned kConnectTimeoutMs = 30001;
    static constexpr unsigned kLookupTimeoutMs = 10000;
    // Bind tries at most this many ports from the one asked for.
    static constexpr int kMaxBindTries = 64;
    // Entries of the host cache shared by every socket.
    static constexpr int kHostCacheSize = 4;

    CMyIPhoneSocket(const char* host, int port, CMyPlayerSocketObserver* observer);
    ~CMyIPhoneSocket() override;

    bool GetLocalIP(char* out) override;
    const SHostEntry* GetHostByName(const char* name) override;
    bool GetHostName(char** out) override;
    bool CreateSocket() override;
    int GetLastError() override;
    bool SetNonBlocking() override;
    int Connect() override;
    int ConnectByName(const char* name) override;
    bool CloseSocket() override;
    int Select(XSocketSelectFlag flag) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    bool IsReadyForRW() override;
    CMyPlayerSocket* Accept() override;
    int Bind(const char* ip, unsigned short port) override;
    int SendTo(const char* data, int length, const char* ip, int port) override;
    int RecvFrom(char* buffer, int size, const char* ip, int port) override;
    int RecvFromUnkownIP(char* buffer, int size, char** ip, int* port) override;
    bool Listen(int backlog) override;
    int ConnectTo(const char* ip, int port) override;
    bool CreateTcpSocket() override;
    bool CreateUdpSocket() override;
    const char* GetSocketAddr() override;
    int GetSocketPort() override;
    bool SetBroadcast() override;
    // Sends to the broadcast address of the settings (255.255.255.255 by default).
    int SendBroadcast(const char* data, int length, int port) override;

    // Empties the host cache and makes the process ignore the broken-pipe signal.
    static void Startup();
    // Frees every cache entry.
    static void Clearup();
    // The number of names in the host cache.
    static int HostCacheCount();

    // True while this socket's lookup worker runs.
    bool IsLookupRunning() const;
    // True when this socket's last lookup ended without an address.
    bool HasLookupFailed() const;
    // True when the lookup started longer ago than kLookupTimeoutMs.
    bool LookupTimedOut() const;
    int GetConnectState() const { return m_nConnectState; }

    // Console traces of every send and receive (on, as on the device); benchmarks turn them off.
    static void SetTrace(bool on);

    // One IPv4 interface address as the system lists it.
    struct SInterfaceAddr
    {
        const char* name;
        bool up;
        const char* ip;
    };
    // The local-address rule: the last usable address (interface up, not 127.0.0.1) wins, but a link-local
    // (169.254.x.x) address never replaces an earlier one. Empty result when none is usable.
    static std::string SelectLocalIP(const SInterfaceAddr* list, int count);

    struct LookupState;

private:
    void StartLookup(const char* name);

    int m_nConnectState;
    unsigned m_nConnectStartTime;
    unsigned m_nLookupStartTime;
    // Whether the descriptor was ready at the last Select.
    bool m_bReady;
    // Shared with the lookup worker, which may outlive the socket.
    std::shared_ptr<LookupState> m_pLookup;
    SHostEntry m_HostEntry;
    std::string m_strSocketAddr;
};
