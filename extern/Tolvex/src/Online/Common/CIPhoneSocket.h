#pragma once
// The platform operations of the polled socket over BSD sockets (IPv4). Host names are looked up with
// getaddrinfo on a short-lived thread, so the frame loop never blocks; results are handed back through a job
// that the thread completes and the socket reads, and land in a process-wide cache of four names.
#include "Common/TolvexSocket.h"

#include <memory>

class CIPhoneSocket : public TolvexSocket
{
public:
    // Resolves one name to its first IPv4 address; may block (it runs on a lookup thread). Tests install
    // their own; null puts getaddrinfo back.
    using Resolver = bool (*)(const char* name, in_addr* address);
    static void SetResolver(Resolver resolver);

    CIPhoneSocket(const char* host, int port, TolvexSocketObserver* observer);
    ~CIPhoneSocket() override;

    int GetLocalIP(char* destination) override;

    const TolvexHostEntry* GetHostByName(const char* name) override;
    int GetHostName(char** out) override;
    int CreateSocket() override;
    int GetLastError() override;
    int SetNonBlocking() override;
    int Connect() override;
    int ConnectByName(const char* name) override;
    int CloseSocket() override;
    int Select(int flag) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    bool IsReadyForRW() override;
    TolvexSocket* Accept() override;
    int Bind(const char* address, unsigned short port) override;
    int SendTo(const char* data, int length, const char* address, int port) override;
    int RecvFrom(char* buffer, int size) override;
    int RecvFromUnkownIP(char* buffer, int size, char** address, int* port) override;
    void Listen(int backlog) override;
    int ConnectTo(const char* address, int port) override;
    int CreateTcpSocket() override;
    int CreateUdpSocket() override;
    int CreateIcmpSocket() override;
    const char* GetSocketAddr() override;
    int GetSocketPort() override;
    int SetBroadcast() override;
    int SendBroadcast(const char* data, int length, int port) override;

    // Once at start: empties the host cache and has writes to a closed connection fail instead of ending the
    // process.
    static void Startup();
    // Empties the host cache.
    static void Clearup();
    // A blocking lookup through the cache; a new answer is cached while there is room. False when the name
    // does not resolve.
    static bool GetHostIP(const char* name, TolvexHostEntry* entry);
    // Replaces the heap text (delete[]) with a new heap text of its dotted IPv4 address, or null when it does
    // not resolve.
    static void TransToIp(char*& name);
    // Names in the cache (at most 4).
    static int CachedHostCount();

    static const int kHostCacheSize = 4;
    static const int kMaxHostName = 1024;

protected:
    void AbandonLookup() override;

private:
    int ConnectStep(const in_addr* address, int port, bool withTimeout);
    void ConnectFailed(const char* why);

    // The socket's own copy of its resolved host, so that emptying the cache never leaves it dangling.
    TolvexHostEntry m_resolved;
    std::shared_ptr<tolvex::LookupJob> m_job;
    bool m_ready = false;
    int m_lastError = 0;
    std::string m_ownAddress;
};
