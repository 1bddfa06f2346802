/*
 * Provides the game's IPv4 sockets on POSIX: TCP and UDP sockets, host names turned into
 * addresses, and a connect that moves one non-blocking step per call. A name lookup runs either
 * blocking on the caller's thread (GetHostIP) or on a detached thread per request (GetHostByName);
 * with the threaded form, the socket polls for the answer on later calls. Each answer goes into a
 * fixed-size host cache that all sockets share, guarded by one lock. Startup empties that cache,
 * and Clearup can empty it at any time. SetResolver swaps the lookup function for every socket, so
 * tests can answer without a network.
 */
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvex
{
// One lookup. The thread writes `found` and `address` and then sets `done`; the socket reads them only after
// it sees `done`. Both hold a reference, so either may go first.
struct LookupJob
{
    // The requested host, clipped to kMaxHostName - 1 characters; the socket compares it with the
    // name it is polling for before it takes the answer.
    std::string name;
    // found and address mean something only once done is true.
    bool found = false;
    in_addr address{};
    // The release store in the thread pairs with the acquire load in GetHostByName, so a reader
    // that sees true also sees found and address.
    std::atomic<bool> done{false};
};
} // namespace tolvex

namespace
{
// Only the first IPv4 entry in getaddrinfo's list is used; later entries are ignored.
bool systemResolver(const char* name, in_addr* address)
{
    // A reserved name is never asked of the resolver (nor of the network behind it).
    if (!name || tolvex::namesNoService(name)) return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // On a failed lookup or an empty list, *address is left as it was.
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return false;
    bool ok = false;
    for (addrinfo* a = result; a; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr)
        {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            ok = true;
            break;
        }
    freeaddrinfo(result);
    return ok;
}

// Null selects systemResolver. The pointer is atomic because lookup threads read it while
// SetResolver may write it.
std::atomic<CIPhoneSocket::Resolver> l_resolver{nullptr};

bool resolve(const char* name, in_addr* address)
{
    // The hook is loaded once, so the test and the call see the same pointer.
    CIPhoneSocket::Resolver r = l_resolver.load();
    return (r ? r : systemResolver)(name, address);
}

// The host cache: appends from several lookup threads are serialised by the lock, and entries are copied
// out, so no reader ever holds one across a Clearup.
std::mutex l_cacheLock;
// Slots 0 to l_count - 1 are filled, and the slots after them hold default entries.
TolvexHostEntry l_host[CIPhoneSocket::kHostCacheSize];
int l_count = 0;

// Matches the exact string and copies the entry out while the lock is held.
bool cacheFind(const char* name, TolvexHostEntry* out)
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    for (int i = 0; i < l_count; ++i)
        if (l_host[i].name == name)
        {
            *out = l_host[i];
            return true;
        }
    return false;
}

// A name already cached keeps its first address. When the cache is full, a new name is dropped
// without a word, so its lookup succeeds but its answer is not cached.
void cacheAdd(const char* name, in_addr address)
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    for (int i = 0; i < l_count; ++i)
        if (l_host[i].name == name) return;
    if (l_count >= CIPhoneSocket::kHostCacheSize) return;
    l_host[l_count].name = name;
    l_host[l_count].address = address;
    ++l_count;
}

void* lookupThread(void* argument)
{
    // The holder is copied into a local shared_ptr before it is deleted, so the job stays alive
    // even if the socket has dropped its own reference.
    auto* holder = static_cast<std::shared_ptr<tolvex::LookupJob>*>(argument);
    std::shared_ptr<tolvex::LookupJob> job = *holder;
    delete holder;
    in_addr address{};
    if (resolve(job->name.c_str(), &address))
    {
        // A full cache does not stop this lookup from answering its socket.
        cacheAdd(job->name.c_str(), address);
        job->address = address;
        job->found = true;
    }
    // Set last, after found and address are written, so any reader that sees done also sees the
    // result.
    job->done.store(true, std::memory_order_release);
    return nullptr;
}

// Accepts dotted IPv4 text only, never a host name; null text gives false.
bool dottedToAddress(const char* text, in_addr* address)
{
    return text && inet_pton(AF_INET, text, address) == 1;
}
} // namespace

// Applies to the whole process: every socket and every later resolve call in the lookup threads
// use the new resolver.
void CIPhoneSocket::SetResolver(Resolver resolver)
{
    l_resolver.store(resolver);
}

CIPhoneSocket::CIPhoneSocket(const char* host, int port, TolvexSocketObserver* observer)
    : TolvexSocket(host, port, observer)
{
}

CIPhoneSocket::~CIPhoneSocket()
{
    // A lookup still running keeps its own reference to its job and ends on its own.
    m_job.reset();
    CloseSocket();
}

// Empties the cache, then ignores SIGPIPE for the whole process. Writing to a peer that has closed
// then returns an error instead of ending the program.
void CIPhoneSocket::Startup()
{
    Clearup();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void CIPhoneSocket::Clearup()
{
    // Every slot is reset, not only the filled ones. The lock keeps lookup threads from appending
    // to the cache halfway through.
    std::lock_guard<std::mutex> lock(l_cacheLock);
    for (int i = 0; i < kHostCacheSize; ++i)
        l_host[i] = TolvexHostEntry();
    l_count = 0;
}

int CIPhoneSocket::CachedHostCount()
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    return l_count;
}

// Blocks on a cache miss, because it resolves on the caller's thread. Names longer than
// kMaxHostName are rejected before any lookup, and entry is written only on success.
bool CIPhoneSocket::GetHostIP(const char* name, TolvexHostEntry* entry)
{
    if (!name || std::strlen(name) > static_cast<size_t>(kMaxHostName)) return false;
    if (cacheFind(name, entry)) return true;
    in_addr address{};
    if (!resolve(name, &address)) return false;
    cacheAdd(name, address);
    entry->name = name;
    entry->address = address;
    return true;
}

void CIPhoneSocket::TransToIp(char*& name)
{
    TolvexHostEntry entry;
    const bool ok = name && GetHostIP(name, &entry);
    delete[] name;
    name = nullptr;
    if (!ok) return;
    char dotted[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &entry.address, dotted, sizeof dotted);
    name = ZP_API_STRNEW(dotted);
}

// Polled and never blocking. It returns &m_resolved, which stays valid until the next call on this
// socket, once an answer is ready, and null while one is pending. On a cache miss, the first call
// starts a detached thread and returns null; later calls collect its answer.
const TolvexHostEntry* CIPhoneSocket::GetHostByName(const char* name)
{
    if (!name || std::strlen(name) > static_cast<size_t>(kMaxHostName)) return nullptr;
    if (cacheFind(name, &m_resolved))
    {
        // A cache hit also drops any job still in flight, which lets that thread finish
        // unobserved.
        m_job.reset();
        m_lookupFlag = 0;
        return &m_resolved;
    }
    if (m_job)
    {
        // The name check keeps a job started for another name from answering this one.
        if (m_job->done.load(std::memory_order_acquire) && m_job->found && m_job->name == name)
        {
            m_resolved.name = name;
            m_resolved.address = m_job->address;
            m_job.reset();
            m_lookupFlag = 0;
            return &m_resolved;
        }
        // Pending, or not found: the caller's time-out ends the request and lowers the flag.
        return nullptr;
    }
    // A raised flag with no job means the thread could not start. No new lookup begins until
    // AbandonLookup lowers the flag.
    if (m_lookupFlag) return nullptr;

    m_lookupStartTime = GetMSTime();
    m_lookupFlag = 1;
    auto job = std::make_shared<tolvex::LookupJob>();
    job->name.assign(name, std::min<size_t>(std::strlen(name), kMaxHostName - 1));
    // Heap-allocated because the thread receives a single void*. The thread deletes it once
    // started; if the start fails, the delete below does.
    auto* holder = new std::shared_ptr<tolvex::LookupJob>(job);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Detached, so nobody joins the thread; it ends on its own after it stores done.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int started = pthread_create(&thread, &attr, lookupThread, holder);
    pthread_attr_destroy(&attr);
    if (started != 0)
    {
        // The flag stays raised, so the lookup time-out ends the request.
        delete holder;
        ZP_DEBUG_OUT("CIPhoneSocket: cannot start the lookup of %s\n", name);
        return nullptr;
    }
    // m_job is set only after the thread has started.
    m_job = job;
    return nullptr;
}

void CIPhoneSocket::AbandonLookup()
{
    // Dropping the job and lowering the flag lets the next GetHostByName start a fresh lookup.
    m_job.reset();
    m_lookupFlag = 0;
}

int CIPhoneSocket::GetHostName(char** out)
{
    char name[256] = {0};
    // The array is zeroed and one byte is held back, so the name stays terminated even if it is
    // cut short. The caller takes the new string.
    gethostname(name, sizeof name - 1);
    *out = ZP_API_STRNEW(name);
    return 0;
}

int CIPhoneSocket::CreateSocket()
{
    // An open descriptor is closed first. The method returns 1 on success, or 0 with errno kept
    // and Fail called.
    if (m_socket >= 0) CloseSocket();
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
    {
        m_lastError = errno;
        Fail("cannot create a socket");
        return 0;
    }
    m_socketType = 1;
    return 1;
}

int CIPhoneSocket::GetLastError()
{
    return m_lastError;
}

// On failure the socket is closed as well, so the caller must create a new one.
int CIPhoneSocket::SetNonBlocking()
{
    const int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) < 0)
    {
        m_lastError = errno;
        CloseSocket();
        Fail("cannot make the socket non-blocking");
        return 0;
    }
    return 1;
}

void CIPhoneSocket::ConnectFailed(const char* why)
{
    // After the state becomes CONNECT_FAILED, later ConnectStep calls fall to the default case and
    // return 0.
    CloseSocket();
    Fail(why);
    m_connectState = CONNECT_FAILED;
}

// Returns 1 only on the call that completes the connection; every other call returns 0, and the
// caller keeps calling until it gets 1 or m_connectState is CONNECT_FAILED. With withTimeout
// false, the pending wait has no limit. A connection already done or failed also gives 0.
int CIPhoneSocket::ConnectStep(const in_addr* address, int port, bool withTimeout)
{
    switch (m_connectState)
    {
    case CONNECT_NONE:
    {
        if (!address || m_socket < 0)
        {
            ConnectFailed("nothing to connect");
            return 0;
        }
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<unsigned short>(port));
        to.sin_addr = *address;
        if (!SetNonBlocking())
        {
            m_connectState = CONNECT_FAILED;
            return 0;
        }
        // Even an immediate success goes to CONNECT_PENDING, so completion is always confirmed by
        // the next call's poll and SO_ERROR check.
        if (connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 || errno == EINPROGRESS)
        {
            m_connectState = CONNECT_PENDING;
            m_connectStartTime = GetMSTime();
            return 0;
        }
        m_lastError = errno;
        ConnectFailed("connect refused");
        return 0;
    }
    case CONNECT_PENDING:
    {
        const int ready = Select(1);
        if (ready < 0)
        {
            ConnectFailed("select failed while connecting");
            return 0;
        }
        if (ready == 0)
        {
            // If kConnectTimeoutMs were T, elapsed T still waits and elapsed T + 1 fails.
            if (!withTimeout || ZP_API_ELAPSED_MS(m_connectStartTime, GetMSTime()) <= kConnectTimeoutMs)
                return 0;
            ConnectFailed("connect timed out");
            return 0;
        }
        int error = 0;
        socklen_t len = sizeof error;
        // A writable socket is not proof of a connection; SO_ERROR carries a refusal or
        // unreachable result.
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        {
            m_lastError = error ? error : errno;
            ConnectFailed("connect failed");
            return 0;
        }
        // Blocking again for whoever uses the descriptor directly; our own Send and Recv never wait.
        const int flags = fcntl(m_socket, F_GETFL, 0);
        if (flags >= 0) fcntl(m_socket, F_SETFL, flags & ~O_NONBLOCK);
        m_connectState = CONNECT_DONE;
        return 1;
    }
    default:
        return 0;
    }
}

int CIPhoneSocket::Connect()
{
    // m_resolvedHost must already be set; if it is null, the attempt fails with "nothing to
    // connect".
    return ConnectStep(m_resolvedHost ? &m_resolvedHost->address : nullptr, m_port, true);
}

int CIPhoneSocket::ConnectByName(const char* name)
{
    // Lookup and socket creation happen only before the connect has started. Once it is pending,
    // each call just advances ConnectStep.
    if (m_connectState == CONNECT_NONE)
    {
        if (!m_resolvedHost) m_resolvedHost = GetHostByName(name);
        if (!m_resolvedHost)
        {
            // Polling continues while elapsed is below kLookupTimeoutMs. If that limit were T,
            // elapsed T - 1 keeps waiting and elapsed T abandons the lookup.
            if (ZP_API_ELAPSED_MS(m_lookupStartTime, GetMSTime()) <= kLookupTimeoutMs - 1) return 0;
            AbandonLookup();
            ConnectFailed("host lookup timed out");
            return 0;
        }
        // A socket is created only when none is open, and only after the host is known.
        if (m_socket < 0 && !CreateTcpSocket())
        {
            ConnectFailed("cannot create a socket");
            return 0;
        }
    }
    return ConnectStep(m_resolvedHost ? &m_resolvedHost->address : nullptr, m_port, true);
}

// Can be called repeatedly: the descriptor becomes -1 and m_ready is cleared each time.
int CIPhoneSocket::CloseSocket()
{
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
    m_ready = false;
    return 1;
}

// flag 0 polls for reading and 1 for writing, with no wait. Returns 1 when ready, 0 when not yet,
// and -1 for any other flag, no socket or a poll error.
int CIPhoneSocket::Select(int flag)
{
    // poll rather than select: a descriptor number above the select set's 1,024 must not write past it.
    m_ready = false;
    if ((flag != 0 && flag != 1) || m_socket < 0) return -1;
    pollfd p = {m_socket, static_cast<short>(flag == 0 ? POLLIN : POLLOUT), 0};
    const int r = poll(&p, 1, 0);
    if (r < 0)
    {
        m_lastError = errno;
        return -1;
    }
    if (r == 0) return 0;
    // A hang-up or an error makes the descriptor ready: the next receive or send reports it.
    m_ready = true;
    return 1;
}

int CIPhoneSocket::Send(const char* data, int length)
{
    // MSG_DONTWAIT keeps the call from waiting even after ConnectStep clears O_NONBLOCK, and
    // MSG_NOSIGNAL suppresses SIGPIPE. A full buffer gives -1, with errno kept.
    const ssize_t n = send(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

int CIPhoneSocket::Recv(char* buffer, int size)
{
    // 0 means the peer closed; -1 means an error or no data yet.
    const ssize_t n = recv(m_socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

bool CIPhoneSocket::IsReadyForRW()
{
    return m_ready;
}

TolvexSocket* CIPhoneSocket::Accept()
{
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    // The peer socket is built without a host or observer, and the caller owns it. It carries the
    // peer's dotted address and port; on failure the method returns null with errno kept.
    const int fd = accept4(m_socket, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (fd < 0)
    {
        m_lastError = errno;
        return nullptr;
    }
    CIPhoneSocket* peer = new CIPhoneSocket(nullptr, 0, nullptr);
    peer->SetSocket(fd);
    char dotted[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
    peer->SetAcceptIP(dotted);
    peer->SetAcceptPort(ntohs(from.sin_port));
    peer->SetSocketType(1);
    return peer;
}

// A null address binds every interface; any other address must be dotted. Returns the bound port,
// or 0 on failure.
int CIPhoneSocket::Bind(const char* address, unsigned short port)
{
    const int on = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    if (address)
    {
        if (!dottedToAddress(address, &at.sin_addr)) return 0;
    }
    else
        at.sin_addr.s_addr = htonl(INADDR_ANY);
    // A taken port moves the binding up, but never past the last port.
    for (unsigned int p = port; p <= 65535; ++p)
    {
        at.sin_port = htons(static_cast<unsigned short>(p));
        if (bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0)
            return p == 0 ? GetSocketPort() : static_cast<int>(p);
        m_lastError = errno;
        // Any error other than a busy port stops the search at once.
        if (errno != EADDRINUSE) return 0;
    }
    return 0;
}

int CIPhoneSocket::SendTo(const char* data, int length, const char* address, int port)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    // A destination that is not dotted IPv4 gives -1 without sending.
    if (!dottedToAddress(address, &to.sin_addr)) return -1;
    const ssize_t n = sendto(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

int CIPhoneSocket::RecvFrom(char* buffer, int size)
{
    // The sender's address is discarded. Unlike Recv, this call waits unless the descriptor itself
    // is non-blocking.
    const ssize_t n = recvfrom(m_socket, buffer, static_cast<size_t>(size), 0, nullptr, nullptr);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

int CIPhoneSocket::RecvFromUnkownIP(char* buffer, int size, char** address, int* port)
{
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    const ssize_t n =
        recvfrom(m_socket, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) m_lastError = errno;
    // The address and port are written only when data arrived; either may be null, and the caller
    // takes the string.
    if (n > 0)
    {
        char dotted[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
        if (address) *address = ZP_API_STRNEW(dotted);
        if (port) *port = ntohs(from.sin_port);
    }
    return static_cast<int>(n);
}

void CIPhoneSocket::Listen(int backlog)
{
    // A failure is only logged; the caller is not told.
    if (listen(m_socket, backlog) != 0) ZP_DEBUG_OUT("Listen failed!\n");
}

int CIPhoneSocket::ConnectTo(const char* address, int port)
{
    in_addr to{};
    // The address is parsed only before the connect starts. Later calls pass a zero address, which
    // the pending step never reads.
    if (m_connectState == CONNECT_NONE && !dottedToAddress(address, &to))
    {
        ConnectFailed("not a dotted IPv4 address");
        return 0;
    }
    return ConnectStep(&to, port, false);
}

int CIPhoneSocket::CreateTcpSocket()
{
    // An open descriptor is not closed first. Returns 1 on success, or 0 with errno kept.
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    m_socketType = 1;
    if (m_socket < 0) m_lastError = errno;
    return m_socket >= 0 ? 1 : 0;
}

int CIPhoneSocket::CreateUdpSocket()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    m_socketType = 2;
    if (m_socket < 0) m_lastError = errno;
    return m_socket >= 0 ? 1 : 0;
}

int CIPhoneSocket::CreateIcmpSocket()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_socketType = 2;
    if (m_socket < 0) m_lastError = errno;
    return m_socket >= 0 ? 1 : 0;
}

const char* CIPhoneSocket::GetSocketAddr()
{
    char name[256] = {0};
    // Resolves this machine's own name through the current resolver, without the cache. The
    // pointer stays valid until the next call on this socket.
    if (gethostname(name, sizeof name - 1) != 0) return nullptr;
    TolvexHostEntry entry;
    in_addr address{};
    if (!resolve(name, &address)) return nullptr;
    char dotted[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    m_ownAddress = dotted;
    return m_ownAddress.c_str();
}

int CIPhoneSocket::GetSocketPort()
{
    sockaddr_in at = {};
    socklen_t len = sizeof at;
    // 0 on failure cannot be told apart from an unbound port 0.
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &len) != 0) return 0;
    return ntohs(at.sin_port);
}

int CIPhoneSocket::SetBroadcast()
{
    const int on = 1;
    return setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ? 1 : 0;
}

int CIPhoneSocket::SendBroadcast(const char* data, int length, int port)
{
    // The destination comes from the settings and must be dotted text. The kernel rejects a
    // broadcast destination unless SetBroadcast was called first.
    return SendTo(data, length, tolvex::settings().broadcastAddress.c_str(), port);
}

int CIPhoneSocket::GetLocalIP(char* destination)
{
    // destination must hold INET_ADDRSTRLEN bytes. The method returns 1 even when no interface
    // matches, leaving destination as it was, and returns 0 only when the interface list cannot be
    // read.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    for (ifaddrs* i = list; i; i = i->ifa_next)
    {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        char dotted[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, dotted,
                  sizeof dotted);
        // The last interface that is up and not the loopback wins.
        if (std::strcmp(dotted, "127.0.0.1") != 0) std::strcpy(destination, dotted);
    }
    freeifaddrs(list);
    return 1;
}
