/*
 * POSIX TCP and UDP sockets for multiplayer, plus a request machine for online replies that is
 * advanced one step per call. CMyPlayerSocket::Run moves m_state from resolving the host name, to
 * creating the socket, to a non-blocking connect polled with zero timeout, to sending the
 * observer's request, to reading the header and then Content-Length body bytes, and finally to
 * closing and handing the body to OnReply. Name lookups run on detached threads that fill a
 * process-wide host cache under a mutex; each socket copies the entry it found into its own
 * m_HostEntry. CMyIPhoneSocket also supplies the direct operations used by the transports: bind
 * with a port search, sendto and recvfrom, broadcast, accept and listen.
 */
#include "Network/MyIPhoneSocket.h"
#include "Network/NetClock.h"
#include "Network/NetworkSettings.h"
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// What a lookup worker shares with the socket that started it. The worker holds its own reference, so a
// socket destroyed mid-lookup simply lets go: the resolver is never cancelled half-way.
struct CMyIPhoneSocket::LookupState
{
    // Set true before the worker starts and false by the worker as its last step. A reader that
    // sees false can trust failed.
    std::atomic<bool> running{false};
    std::atomic<bool> failed{false};
    // Written before the thread starts; the worker only reads it.
    std::string name;
};

namespace
{
// The console trace of every socket call: off unless asked for (the game turns it on under
// TESSIM_ONLINE_TRACE=1), since an online match makes thousands of them.
std::atomic<bool> g_bTrace{false};

// The host cache shared by every socket and the lookup workers.
struct HostCache
{
    std::mutex mutex;
    SHostEntry entries[CMyIPhoneSocket::kHostCacheSize];
    int count = 0;
};

HostCache& Cache()
{
    // Never destroyed: a lookup worker may still finish while the process exits.
    static HostCache* cache = new HostCache();
    // The local static is initialized once even when sockets and workers reach it at the same
    // time.
    return *cache;
}

// Received and sent data are binary: traces show a short hex preview, never the bytes as text.
void HexPreview(const char* data, int length, char* out, size_t size)
{
    size_t at = 0;
    out[0] = 0;
    // Each byte takes 3 characters plus a terminator, hence at + 4 < size. At most 16 bytes are
    // shown; a 20-byte datagram shows 16 pairs then "...".
    for (int i = 0; data && i < length && i < 16 && at + 4 < size; ++i)
        at += static_cast<size_t>(
            std::snprintf(out + at, size - at, "%02X ", static_cast<unsigned char>(data[i])));
    if (length > 16 && at + 4 < size) std::snprintf(out + at, size - at, "...");
}

bool ToSockAddr(const char* ip, int port, sockaddr_in& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<unsigned short>(port));
    // Accepts only dotted IPv4 text. A host name or null gives false, with no lookup.
    return ip && inet_pton(AF_INET, ip, &addr.sin_addr) == 1;
}

void LookupWorker(std::shared_ptr<CMyIPhoneSocket::LookupState> state)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    // getaddrinfo may block for a long time; it runs here, off the game's thread.
    const int rc = getaddrinfo(state->name.c_str(), nullptr, &hints, &result);
    bool ok = false;
    if (rc == 0)
    {
        for (addrinfo* a = result; a; a = a->ai_next)
        {
            // Only the first IPv4 result is used; the loop breaks after it.
            if (a->ai_family != AF_INET || !a->ai_addr) continue;
            const sockaddr_in* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            HostCache& cache = Cache();
            std::lock_guard<std::mutex> lock(cache.mutex);
            bool known = false;
            for (int i = 0; i < cache.count; ++i)
                known = known || std::strcmp(cache.entries[i].name, state->name.c_str()) == 0;
            if (!known)
            {
                // A full cache lets its oldest name go, so a fifth host can still be reached.
                if (cache.count == CMyIPhoneSocket::kHostCacheSize)
                {
                    // Entries are appended at the end, so entry 0 is the oldest and is the one
                    // shifted out.
                    for (int i = 1; i < cache.count; ++i)
                        cache.entries[i - 1] = cache.entries[i];
                    --cache.count;
                }
                SHostEntry& e = cache.entries[cache.count++];
                std::snprintf(e.name, sizeof e.name, "%s", state->name.c_str());
                e.addrLength = 4;
                std::memset(e.addr, 0, sizeof e.addr);
                // Four address bytes in network order, as connect later copies them into sin_addr.
                std::memcpy(e.addr, &sin->sin_addr, 4);
                if (g_bTrace) std::printf("GetHostByName() - Add %s \n", state->name.c_str());
            }
            ok = true;
            break;
        }
        // result is allocated only when getaddrinfo succeeded, so only then is it freed.
        freeaddrinfo(result);
    }
    // failed is stored before running is cleared, so a reader that sees the lookup finished also
    // sees its outcome.
    state->failed = !ok;
    state->running = false;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// CMyPlayerSocket

CMyPlayerSocket::CMyPlayerSocket()
    : m_state(STATE_IDLE), m_nSocket(-1), m_pHostEntry(nullptr), m_nPort(0), m_pHostName(nullptr),
      m_pObserver(nullptr), m_RecvBuffer{}, m_nSocketType(0), m_pAcceptIP(nullptr), m_nAcceptPort(0),
      m_bHeaderPending(false), m_nTotalLength(0)
{
}

CMyPlayerSocket::~CMyPlayerSocket()
{
    delete[] m_pHostName;
    delete[] m_pAcceptIP;
}

// Must precede Run. With m_pHostEntry cleared, the resolving step looks the name up again, from
// the cache or by a new lookup.
void CMyPlayerSocket::Start()
{
    m_state = STATE_RESOLVING;
    m_pHostEntry = nullptr;
    m_nSocket = -1;
    std::memset(m_RecvBuffer, 0, sizeof m_RecvBuffer);
}

void CMyPlayerSocket::Cancel()
{
    // A finished, failed or idle request keeps its state, so Cancel never hides an error or a
    // delivered reply.
    if (m_state == STATE_IDLE || m_state == STATE_DONE || m_state == STATE_ERROR) return;
    m_state = STATE_CANCELLED;
    CloseSocket();
}

bool CMyPlayerSocket::IsInProgress()
{
    return m_state != STATE_IDLE && m_state != STATE_DONE && m_state != STATE_ERROR &&
           m_state != STATE_CANCELLED;
}

bool CMyPlayerSocket::IsErrorOccurred()
{
    return m_state == STATE_ERROR;
}

int CMyPlayerSocket::CalculateTotalLength() const
{
    // Returns -1 while the blank line ending the header has not arrived, 0 when there is no
    // Content-Length line, and otherwise its value. For "HTTP/1.1 200 OK\r\nContent-Length:
    // 12\r\n\r\n" it gives 12; strtol skips the space.
    const size_t end = m_strReply.find("\r\n\r\n");
    if (end == std::string::npos) return -1;
    // Keeping the header's last CRLF lets the final header line end, and the key starts with CRLF,
    // so it only matches at the start of a line after the status line.
    const std::string header = m_strReply.substr(0, end + 2);
    const char* key = "\r\nContent-Length:";
    const size_t at = header.find(key);
    if (at == std::string::npos) return 0;
    const size_t valueAt = at + std::strlen(key);
    const size_t lineEnd = header.find("\r\n", valueAt);
    if (lineEnd == std::string::npos) return -1;
    long value = std::strtol(header.c_str() + valueAt, nullptr, 10);
    // A negative or oversized value counts as 0, and the body is then delivered as soon as the
    // header is complete.
    if (value < 0 || value > 0x7FFFFFFF) value = 0;
    return static_cast<int>(value);
}

void CMyPlayerSocket::Run()
{
    // Each call does at most one step and returns. Polling calls (lookup, connect, Select) return
    // without waiting. After the connect, the socket is back in blocking mode, so Recv is done
    // only once Select has reported data.
    switch (m_state)
    {
    case STATE_IDLE:
    case STATE_ERROR:
    case STATE_CANCELLED:
        if (g_bTrace) std::printf("CMyPlayerSocket::Run(): m_state is: %d, quit Run()!!", m_state);
        return;
    case STATE_RESOLVING:
    {
        // Lookup failure and timeout are known only to CMyIPhoneSocket. For any other subclass, a
        // missing entry just waits for the next call.
        CMyIPhoneSocket* self = dynamic_cast<CMyIPhoneSocket*>(this);
        if (!m_pHostEntry)
        {
            m_pHostEntry = GetHostByName(m_pHostName);
            if (!m_pHostEntry)
            {
                // A lookup that ended without an address gives up at once; one still running gets its time.
                const bool failed = !m_pHostName || (self && self->HasLookupFailed());
                if (failed || (self && self->LookupTimedOut()))
                {
                    std::printf("XSocket::Run() err = %d \n", GetLastError());
                    m_state = STATE_ERROR;
                }
                return;
            }
        }
        // On failure CMyIPhoneSocket::CreateSocket has already set STATE_ERROR, so only the
        // message is printed here.
        if (CreateSocket())
            m_state = STATE_CONNECTING;
        else
            std::printf("XSocket::Run() err = %d \n", GetLastError());
        return;
    }
    case STATE_CONNECTING:
    {
        // Connect returns 0 both while waiting and after failing. The connect state and the socket
        // tell them apart: a failure in Connect's first step closes the socket, and a timeout sets
        // CONNECT_FAILED, so both reach the error branch.
        const int r = Connect();
        CMyIPhoneSocket* self = dynamic_cast<CMyIPhoneSocket*>(this);
        if (r == 1)
        {
            if (g_bTrace) std::printf("XSocket::Run(): Connected ");
            m_state = STATE_SENDING;
        }
        else if (self && self->GetConnectState() == CMyIPhoneSocket::CONNECT_PENDING && m_nSocket >= 0)
        {
            if (g_bTrace) std::printf("XSocket::Run(): Connecting... ");
        }
        else
        {
            std::printf("XSocket::Run() err = %d \n", GetLastError());
            CloseSocket();
            m_state = STATE_ERROR;
        }
        return;
    }
    case STATE_SENDING:
    {
        const char* data = m_pObserver ? m_pObserver->GetRequestData() : nullptr;
        const int length = m_pObserver ? m_pObserver->GetRequestLength() : 0;
        // A single send must take the whole request. A partial send counts as a failure, as does a
        // missing observer or request.
        if (!data || length < 0 || Send(data, length) != length)
        {
            std::printf("XSocket::Run() err = %d \n", GetLastError());
            CloseSocket();
            m_state = STATE_ERROR;
            return;
        }
        if (g_bTrace) std::printf("XSocket::Run(): Send successful. ");
        m_strReply.clear();
        // Marks the header as not yet parsed, so CalculateTotalLength runs on each read until the
        // header is complete, then never again for this reply.
        m_bHeaderPending = true;
        m_state = STATE_RECEIVING;
        return;
    }
    case STATE_RECEIVING:
    {
        // A zero-timeout poll: with nothing to read, Run returns at once.
        if (Select(SELECT_READ) <= 0) return;
        if (g_bTrace) std::printf("XSocket::Run(): Have someting to receive. ");
        const int n = Recv(m_RecvBuffer, kRecvBufferSize);
        // 0 means the peer closed the connection. Closing before Content-Length bytes have arrived
        // ends in STATE_ERROR, not in a short reply.
        if (n <= 0)
        {
            std::printf("XSocket::Run() err = %d \n", GetLastError());
            CloseSocket();
            m_state = STATE_ERROR;
            return;
        }
        m_strReply.append(m_RecvBuffer, static_cast<size_t>(n));
        if (m_bHeaderPending)
        {
            m_nTotalLength = CalculateTotalLength();
            if (m_nTotalLength < 0) return; // the header is not complete yet
            // The header is dropped once, leaving only body bytes to count. For example, with a
            // length of 12, a first read with 5 body bytes waits; a later read of 7 more moves to
            // delivery.
            m_strReply.erase(0, m_strReply.find("\r\n\r\n") + 4);
            m_bHeaderPending = false;
        }
        if (static_cast<int>(m_strReply.size()) >= m_nTotalLength) m_state = STATE_DELIVERING;
        return;
    }
    case STATE_DELIVERING:
        if (g_bTrace) std::printf("XSocket::Run(): Close connection ");
        CloseSocket();
        // The socket is closed before the callback. The reply pointer is valid only during
        // OnReply, since the text is cleared right after.
        if (m_pObserver) m_pObserver->OnReply(m_strReply.data(), static_cast<int>(m_strReply.size()));
        m_strReply.clear();
        m_state = STATE_DONE;
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------------------
// CMyIPhoneSocket

void CMyIPhoneSocket::SetTrace(bool on)
{
    // One switch for every socket in the process.
    g_bTrace = on;
}

CMyIPhoneSocket::CMyIPhoneSocket(const char* host, int port, CMyPlayerSocketObserver* observer)
    : m_nConnectState(CONNECT_IDLE), m_nConnectStartTime(0), m_nLookupStartTime(0),
      m_bReady(false), m_HostEntry{}
{
    if (host)
    {
        const size_t n = std::strlen(host);
        m_pHostName = new char[n + 1];
        // The name is copied with its end. A null host leaves m_pHostName null, which the
        // resolving step treats as a failed lookup.
        std::memcpy(m_pHostName, host, n + 1);
    }
    m_nPort = port;
    m_pObserver = observer;
}

CMyIPhoneSocket::~CMyIPhoneSocket()
{
    // Releasing this socket's lookup state does not stop a running worker, which keeps its own
    // reference.
    CloseSocket();
}

void CMyIPhoneSocket::Startup()
{
    HostCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        // Forgets every cached name. Clearup also zeroes the entries.
        cache.count = 0;
    }
    // Ignoring SIGPIPE makes a write to a closed peer return an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
}

void CMyIPhoneSocket::Clearup()
{
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::memset(cache.entries, 0, sizeof cache.entries);
    cache.count = 0;
}

int CMyIPhoneSocket::HostCacheCount()
{
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.count;
}

bool CMyIPhoneSocket::IsLookupRunning() const
{
    return m_pLookup && m_pLookup->running;
}

bool CMyIPhoneSocket::HasLookupFailed() const
{
    return m_pLookup && !m_pLookup->running && m_pLookup->failed;
}

bool CMyIPhoneSocket::LookupTimedOut() const
{
    // Measured from the last StartLookup. A socket that never started a lookup measures from 0.
    return ElapsedMs(NetNowMs(), m_nLookupStartTime) > kLookupTimeoutMs;
}

std::string CMyIPhoneSocket::SelectLocalIP(const SInterfaceAddr* list, int count)
{
    std::string chosen;
    for (int i = 0; i < count; ++i)
    {
        const SInterfaceAddr& a = list[i];
        if (!a.up || !a.ip || std::strcmp(a.ip, "127.0.0.1") == 0) continue;
        if (chosen.empty() || std::strncmp(a.ip, "169.254.", 8) != 0) chosen = a.ip;
    }
    return chosen;
}

bool CMyIPhoneSocket::GetLocalIP(char* out)
{
    if (!out) return false;
    const NetworkSettings& settings = GetNetworkSettings();
    // An address set in the network settings is used instead of scanning the interfaces.
    if (settings.localAddress[0])
    {
        // A dotted IPv4 address fits the caller's 16 bytes; anything longer is no address.
        const size_t n = strnlen(settings.localAddress, sizeof settings.localAddress);
        if (n >= 16) return false;
        std::memcpy(out, settings.localAddress, n + 1);
        return true;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::vector<SInterfaceAddr> entries;
    std::vector<std::string> texts;
    texts.reserve(64);
    // At most 64 IPv4 addresses are collected. The text pointers are set only after the loop, so
    // no later emplace_back can move a string they point into.
    for (ifaddrs* a = list; a && texts.size() < 64; a = a->ifa_next)
    {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        texts.emplace_back(text);
        // ifa_name points into list, which is freed only after SelectLocalIP is done with it.
        entries.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, nullptr});
    }
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].ip = texts[i].c_str();
    const std::string chosen = SelectLocalIP(entries.data(), static_cast<int>(entries.size()));
    freeifaddrs(list);
    if (chosen.empty()) return false;
    // out must hold 16 bytes; a dotted IPv4 text has at most 15 characters.
    std::snprintf(out, 16, "%s", chosen.c_str());
    return true;
}

const SHostEntry* CMyIPhoneSocket::GetHostByName(const char* name)
{
    // A null name, or one longer than kMaxName, is refused before the cache is searched or a
    // lookup started.
    if (!name || std::strlen(name) > SHostEntry::kMaxName) return nullptr;
    {
        HostCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (int i = 0; i < cache.count; ++i)
        {
            if (std::strcmp(cache.entries[i].name, name) != 0) continue;
            if (g_bTrace) std::printf("GetHostByName() Existed %s \n", name);
            // The entry is copied out under the lock, so the returned pointer stays valid after
            // another lookup shifts or replaces cache entries.
            m_HostEntry = cache.entries[i];
            return &m_HostEntry;
        }
    }
    // One lookup at a time per socket. Callers keep calling until the worker has added the name to
    // the cache, and then they find it there.
    if (IsLookupRunning()) return nullptr;
    // A name that failed is not asked again by this socket; the caller gives up.
    if (m_pLookup && m_pLookup->failed && m_pLookup->name == name) return nullptr;
    StartLookup(name);
    return nullptr;
}

void CMyIPhoneSocket::StartLookup(const char* name)
{
    m_nLookupStartTime = NetNowMs();
    auto state = std::make_shared<LookupState>();
    state->name = name;
    state->running = true;
    // The socket's reference to an earlier lookup is dropped; that worker keeps its own and still
    // fills the cache.
    m_pLookup = state;
    try
    {
        // std::thread throws std::system_error when no thread can be started. That is recorded as
        // a failed lookup, so callers give up without waiting for the timeout.
        std::thread(LookupWorker, state).detach();
    }
    catch (const std::system_error&)
    {
        state->failed = true;
        state->running = false;
    }
}

bool CMyIPhoneSocket::GetHostName(char** out)
{
    if (!out) return false;
    char name[256] = {};
    // One byte is kept back from the zeroed array, so the name is terminated even if gethostname
    // cuts it short.
    if (gethostname(name, sizeof name - 1) != 0) return false;
    const size_t n = std::strlen(name);
    *out = new char[n + 1];
    std::memcpy(*out, name, n + 1);
    return true;
}

bool CMyIPhoneSocket::CreateSocket()
{
    // Only creates the TCP socket; Connect starts the connection later.
    m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_nSocket < 0)
    {
        std::printf("CWin32Socket::CreateSocket() error [%d] \n", GetLastError());
        m_state = STATE_ERROR;
        return false;
    }
    return true;
}

int CMyIPhoneSocket::GetLastError()
{
    // errno is per thread and only describes the most recent failed call.
    return errno;
}

bool CMyIPhoneSocket::SetNonBlocking()
{
    const int flags = m_nSocket >= 0 ? fcntl(m_nSocket, F_GETFL, 0) : -1;
    // On failure the socket is closed and the request is marked as an error.
    if (flags < 0 || fcntl(m_nSocket, F_SETFL, flags | O_NONBLOCK) < 0)
    {
        std::printf("CMyIPhoneSocket::SetNonBlocking() err = %d \n", GetLastError());
        CloseSocket();
        m_state = STATE_ERROR;
        return false;
    }
    return true;
}

namespace
{
bool SetBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Polls a pending connect: 1 connected, 0 not yet, -1 failed.
int PollConnect(int fd)
{
    // The zero timeout makes this a check, not a wait. POLLOUT is reported once the connect ends
    // either way, and SO_ERROR tells success from failure.
    pollfd p = {fd, POLLOUT, 0};
    const int r = poll(&p, 1, 0);
    if (r < 0) return -1;
    if (r == 0) return 0;
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return -1;
    // A connected socket goes back to blocking mode, so the Send that follows delivers the whole
    // request.
    return SetBlocking(fd) ? 1 : -1;
}
} // namespace

int CMyIPhoneSocket::Connect()
{
    switch (m_nConnectState)
    {
    case CONNECT_IDLE:
    {
        // Without a resolved entry or a created socket, this returns 0 and changes nothing.
        if (!m_pHostEntry || m_nSocket < 0) return 0;
        const int flags = fcntl(m_nSocket, F_GETFL, 0);
        if (flags < 0 || fcntl(m_nSocket, F_SETFL, flags | O_NONBLOCK) < 0)
        {
            std::printf("CMyIPhoneSocket::Connect() err : can not set unblock!!!");
            CloseSocket();
            return 0;
        }
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<unsigned short>(m_nPort));
        std::memcpy(&addr.sin_addr, m_pHostEntry->addr, 4);
        // A connect that succeeds at once is also marked pending, so the next call's poll confirms
        // it and restores blocking mode.
        if (connect(m_nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS)
        {
            m_nConnectState = CONNECT_PENDING;
            m_nConnectStartTime = NetNowMs();
            return 0;
        }
        std::printf("CMyIPhoneSocket::Connect() err = %d \n", GetLastError());
        CloseSocket();
        // The connect state stays idle, but the socket is closed, which Run reports as an error.
        return 0;
    }
    case CONNECT_PENDING:
    {
        if (m_nSocket < 0) return 0;
        const int r = PollConnect(m_nSocket);
        if (r == 1)
        {
            m_nConnectState = CONNECT_DONE;
            return 1;
        }
        // The timeout counts from the start of the connect. CONNECT_FAILED then makes later calls
        // return 0 without retrying.
        if (r < 0 || ElapsedMs(NetNowMs(), m_nConnectStartTime) >= kConnectTimeoutMs)
        {
            CloseSocket();
            m_nConnectState = CONNECT_FAILED;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int CMyIPhoneSocket::ConnectTo(const char* ip, int port)
{
    switch (m_nConnectState)
    {
    case CONNECT_IDLE:
    {
        sockaddr_in addr;
        // Like Connect, but to a dotted IP given directly. Every failure also sets STATE_ERROR and
        // CONNECT_FAILED. A pending connect has no timeout here; it waits until poll reports.
        if (m_nSocket < 0 || !ToSockAddr(ip, port, addr))
        {
            m_state = STATE_ERROR;
            m_nConnectState = CONNECT_FAILED;
            return 0;
        }
        const int flags = fcntl(m_nSocket, F_GETFL, 0);
        if (flags < 0 || fcntl(m_nSocket, F_SETFL, flags | O_NONBLOCK) < 0)
        {
            std::printf("CMyIPhoneSocket::ConnectTo() err : can not set unblock!!!");
            CloseSocket();
            m_state = STATE_ERROR;
            m_nConnectState = CONNECT_FAILED;
            return 0;
        }
        if (connect(m_nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS)
        {
            m_nConnectState = CONNECT_PENDING;
            m_nConnectStartTime = NetNowMs();
            return 0;
        }
        std::printf("CMyIPhoneSocket::Connect() err = %d \n", GetLastError());
        CloseSocket();
        m_state = STATE_ERROR;
        m_nConnectState = CONNECT_FAILED;
        return 0;
    }
    case CONNECT_PENDING:
    {
        if (m_nSocket < 0) return 0;
        const int r = PollConnect(m_nSocket);
        if (r == 1)
        {
            m_nConnectState = CONNECT_DONE;
            return 1;
        }
        if (r < 0)
        {
            CloseSocket();
            m_state = STATE_ERROR;
            m_nConnectState = CONNECT_FAILED;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int CMyIPhoneSocket::ConnectByName(const char* name)
{
    if (!m_pHostEntry)
    {
        m_pHostEntry = GetHostByName(name);
        if (!m_pHostEntry)
        {
            // Gives up only when there is no name, the lookup failed, or it ran past
            // kLookupTimeoutMs. Otherwise the caller calls again.
            if (!name || HasLookupFailed() || LookupTimedOut())
            {
                std::printf("CMyIPhoneSocket::ConnectByName(): GetHostByName() err = %d \n", GetLastError());
                CloseSocket();
                m_nConnectState = CONNECT_FAILED;
            }
            return 0;
        }
    }
    if (m_nConnectState == CONNECT_IDLE)
    {
        // An existing socket is reused; otherwise a new one is created.
        if (m_nSocket < 0 && !CreateSocket()) return 0;
        const int flags = fcntl(m_nSocket, F_GETFL, 0);
        if (flags < 0 || fcntl(m_nSocket, F_SETFL, flags | O_NONBLOCK) < 0)
        {
            std::printf("CMyIPhoneSocket::ConnectByName(): SetNonBlocking() err : can not set unblock!!!");
            CloseSocket();
            // The connect state stays idle with the socket closed, so the next call creates a new
            // socket and tries again.
            return 0;
        }
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<unsigned short>(m_nPort));
        std::memcpy(&addr.sin_addr, m_pHostEntry->addr, 4);
        if (connect(m_nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS)
        {
            m_nConnectState = CONNECT_PENDING;
            m_nConnectStartTime = NetNowMs();
            return 0;
        }
        std::printf("CMyIPhoneSocket::ConnectByName: connect() err = %d \n", GetLastError());
        CloseSocket();
        m_nConnectState = CONNECT_FAILED;
        return 0;
    }
    // From pending on, Connect takes over with its timeout. After CONNECT_DONE or CONNECT_FAILED
    // it always returns 0.
    return Connect();
}

bool CMyIPhoneSocket::CloseSocket()
{
    // -1 marks the socket closed, so a second call does nothing.
    if (m_nSocket >= 0)
    {
        if (g_bTrace) std::printf("CloseSocket() [%d]\n", m_nSocket);
        close(m_nSocket);
        m_nSocket = -1;
    }
    return true;
}

int CMyIPhoneSocket::Select(XSocketSelectFlag flag)
{
    // Cleared first, so a failed call never leaves an earlier ready flag behind.
    m_bReady = false;
    if (m_nSocket < 0) return -1;
    if (flag != SELECT_READ && flag != SELECT_WRITE) return -1;
    // poll rather than select: a descriptor number past FD_SETSIZE must not write past an fd_set.
    pollfd p = {m_nSocket, static_cast<short>(flag == SELECT_READ ? POLLIN : POLLOUT), 0};
    // Returns poll's count. It can be 1 for an error or hang-up while m_bReady stays false; Run
    // then reads anyway, and Recv reports the failure.
    const int r = poll(&p, 1, 0);
    m_bReady = r > 0 && (p.revents & (flag == SELECT_READ ? POLLIN : POLLOUT)) != 0;
    return r;
}

bool CMyIPhoneSocket::IsReadyForRW()
{
    return m_bReady;
}

int CMyIPhoneSocket::Send(const char* data, int length)
{
    if (m_nSocket < 0 || !data || length < 0) return -1;
    // MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE. The count returned may be
    // less than length.
    const int n = static_cast<int>(send(m_nSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL));
    if (g_bTrace)
    {
        char hex[80];
        HexPreview(data, length, hex, sizeof hex);
        // Large sends are traced by their count only.
        if (length >= 4096)
            std::printf("CMyIPhoneSocket::Send() [time:%u]\n[%d]\n", NetNowMs(), n);
        else
            std::printf("CMyIPhoneSocket::Send() [time:%u]\n[%d] %s\n", NetNowMs(), n, hex);
    }
    return n;
}

int CMyIPhoneSocket::Recv(char* buffer, int size)
{
    if (m_nSocket < 0 || !buffer || size <= 0) return -1;
    const int n = static_cast<int>(recv(m_nSocket, buffer, static_cast<size_t>(size), 0));
    // Reads above 3995 bytes are not traced. A failed read traces an empty preview.
    if (g_bTrace && n <= 3995)
    {
        char hex[80];
        HexPreview(buffer, n, hex, sizeof hex);
        std::printf("CWin32Socket::Recv() [time:%u]\n[%d] %s\n", NetNowMs(), n, hex);
    }
    return n;
}

CMyPlayerSocket* CMyIPhoneSocket::Accept()
{
    if (m_nSocket < 0) return nullptr;
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    // Whether this waits depends on the listening socket's blocking mode.
    const int fd = accept(m_nSocket, reinterpret_cast<sockaddr*>(&addr), &len);
    if (fd < 0) return nullptr;
    // The caller owns the new socket, which has no host name or observer. It records the peer's IP
    // and port.
    CMyIPhoneSocket* s = new CMyIPhoneSocket(nullptr, 0, nullptr);
    s->m_nSocket = fd;
    s->m_nSocketType = 1;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    s->m_pAcceptIP = new char[std::strlen(text) + 1];
    std::memcpy(s->m_pAcceptIP, text, std::strlen(text) + 1);
    s->m_nAcceptPort = ntohs(addr.sin_port);
    return s;
}

int CMyIPhoneSocket::Bind(const char* ip, unsigned short port)
{
    // A socket that was never created can never bind: the search for a free port would not end.
    if (m_nSocket < 0) return -1;
    // An address given: only that one (an address that is no IPv4 address binds nothing); none: every
    // interface.
    in_addr address;
    // The default is every interface.
    address.s_addr = htonl(INADDR_ANY);
    if (ip && *ip && inet_pton(AF_INET, ip, &address) != 1) return -1;
    // No SO_REUSEADDR: on Linux it would let a second process bind the same UDP port and split the datagrams
    // between the two, where the device's stack refuses the bind and the search moves on to a free port.
    for (int i = 0; i < kMaxBindTries && port + i <= 65535; ++i)
    {
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr = address;
        addr.sin_port = htons(static_cast<unsigned short>(port + i));
        if (bind(m_nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return port == 0 ? GetSocketPort() : port + i;
        if (port == 0) break;
    }
    return -1;
}

int CMyIPhoneSocket::SendTo(const char* data, int length, const char* ip, int port)
{
    sockaddr_in addr;
    // The target must be a dotted IPv4 text; a host name is refused with -1.
    if (m_nSocket < 0 || !data || length < 0 || !ToSockAddr(ip, port, addr)) return -1;
    const int n = static_cast<int>(sendto(m_nSocket, data, static_cast<size_t>(length), 0,
                                          reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    if (g_bTrace)
    {
        char hex[80];
        HexPreview(data, length, hex, sizeof hex);
        std::printf("CMyIPhoneSocket::SendTo()\n [%s:%d] [%d] %s\n", ip, port, n, hex);
    }
    return n;
}

int CMyIPhoneSocket::RecvFrom(char* buffer, int size, const char* ip, int port)
{
    if (m_nSocket < 0 || !buffer || size <= 0) return -1;
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    // ip and port only label the trace. A datagram from any sender is returned, and MSG_DONTWAIT
    // gives -1 at once when none is queued.
    const int n = static_cast<int>(recvfrom(m_nSocket, buffer, static_cast<size_t>(size), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &len));
    if (g_bTrace)
    {
        if (n >= 0)
        {
            char hex[80];
            HexPreview(buffer, n, hex, sizeof hex);
            std::printf("CMyIPhoneSocket::RecvFrom()\n [%s:%d] [%d] %s\n", ip ? ip : "", port, n, hex);
        }
        else
            std::printf("CMyIPhoneSocket::RecvFrom() [%s:%d] last error = [%d]\n", ip ? ip : "", port,
                        GetLastError());
    }
    return n;
}

int CMyIPhoneSocket::RecvFromUnkownIP(char* buffer, int size, char** ip, int* port)
{
    // Outputs are cleared first, so a failure leaves a null IP and port 0.
    if (ip) *ip = nullptr;
    if (port) *port = 0;
    if (m_nSocket < 0 || !buffer || size <= 0) return -1;
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    // Never blocks the frame: the transport polls first, but a datagram may vanish between poll and read.
    const int n = static_cast<int>(recvfrom(m_nSocket, buffer, static_cast<size_t>(size), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &len));
    if (n < 0) return n;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    if (ip)
    {
        *ip = new char[std::strlen(text) + 1];
        std::memcpy(*ip, text, std::strlen(text) + 1);
    }
    if (port) *port = ntohs(from.sin_port);
    return n;
}

bool CMyIPhoneSocket::Listen(int backlog)
{
    if (m_nSocket >= 0 && listen(m_nSocket, backlog) == 0) return true;
    std::printf("Listen failed!");
    return false;
}

bool CMyIPhoneSocket::CreateTcpSocket()
{
    m_nSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Type 1 marks TCP, as it does for accepted sockets; CreateUdpSocket sets 2.
    m_nSocketType = 1;
    return m_nSocket >= 0;
}

bool CMyIPhoneSocket::CreateUdpSocket()
{
    m_nSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    m_nSocketType = 2;
    return m_nSocket >= 0;
}

const char* CMyIPhoneSocket::GetSocketAddr()
{
    // Resolves this machine's host name through the blocking resolver and ignores the socket's own
    // binding. The text stays valid until the next call, and an empty text means the name or
    // lookup failed.
    m_strSocketAddr.clear();
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return m_strSocketAddr.c_str();
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) == 0)
    {
        if (result && result->ai_addr)
        {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr, text,
                      sizeof text);
            m_strSocketAddr = text;
        }
        freeaddrinfo(result);
    }
    return m_strSocketAddr.c_str();
}

int CMyIPhoneSocket::GetSocketPort()
{
    if (m_nSocket < 0) return -1;
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    if (getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    // Host byte order. After Bind with port 0, this is the port the system chose.
    return ntohs(addr.sin_port);
}

bool CMyIPhoneSocket::SetBroadcast()
{
    const int on = 1;
    // Without SO_BROADCAST, sendto to a broadcast address is refused.
    if (m_nSocket >= 0 && setsockopt(m_nSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0) return true;
    std::printf("CMyIPhoneSocket::SetBroadcast() last error = [%d]\n", GetLastError());
    return false;
}

int CMyIPhoneSocket::SendBroadcast(const char* data, int length, int port)
{
    sockaddr_in addr;
    // The target comes from the network settings and must be a dotted IPv4 text.
    const char* target = GetNetworkSettings().broadcastAddress;
    int n = -1;
    if (m_nSocket >= 0 && data && length >= 0 && ToSockAddr(target, port, addr))
        n = static_cast<int>(sendto(m_nSocket, data, static_cast<size_t>(length), 0,
                                    reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    // A send of zero bytes is logged as a failure too.
    if (n > 0)
    {
        if (g_bTrace)
        {
            char hex[80];
            HexPreview(data, length, hex, sizeof hex);
            std::printf("CMyIPhoneSocket::SendBroadcast() [%d] [%d] %s\n", port, n, hex);
        }
    }
    else
        std::printf("CMyIPhoneSocket::SendBroadcast() [%d] last error = [%d]\n", port, GetLastError());
    return n;
}
