/*
 * Runs one HTTP request per socket as a state machine that Run advances one step per call. The
 * steps are: resolve the host, create and connect the socket, send the request, receive the reply
 * and take it apart, then hand the body to the observer. Host names are resolved on a detached
 * thread that shares a LookupJob with the socket. Answers go into a fixed-size, process-wide cache
 * guarded by l_cacheLock, and GetHostByName is polled until the job is done or the lookup time
 * limit fails the request. CIPhoneSocket supplies the BSD socket calls the state machine uses,
 * plus blocking, UDP and listening helpers on the same descriptor, and records errno in
 * m_lastError.
 */
#include "Online/TolvexSocket.h"

#include "Online/ZP_API.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane
{
// One lookup. The thread fills `found` and `address` and then sets `done`; the socket reads them only after
// it sees `done`. Both hold a reference, so either may end first: a socket destroyed during a lookup never
// cancels the thread inside the resolver, it only lets go of the job.
struct LookupJob
{
    // GetHostByName compares this copy with the name it asks for, so a finished job for another
    // name is not taken as its answer.
    std::string name;
    bool found = false;
    in_addr address{};
    std::atomic<bool> done{false};
};

namespace
{
bool systemResolver(const char* name, in_addr* address)
{
    // A reserved name is never asked of the resolver (nor of the network behind it).
    if (NamesNoService(name)) return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Only IPv4 is asked for, and the first AF_INET entry with an address is taken. After a
    // successful call, the list is freed on every path.
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return false;
    bool ok = false;
    for (addrinfo* a = result; a && !ok; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr)
        {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            ok = true;
        }
    freeaddrinfo(result);
    return ok;
}

// A replaceable resolver used in place of systemResolver when set. It is atomic because lookup
// threads read it while the main thread may set it.
std::atomic<CIPhoneSocket::Resolver> l_resolver{nullptr};

// The host cache. Lookup threads publish into it and the main thread reads it, both under the lock; entries
// are copied out, so no reader holds one across a Clearup.
std::mutex l_cacheLock;
// Filled from index 0 with no reordering. Only the first l_count records are valid, and a full
// cache takes no new names until Clearup.
TolvexHostRecord l_records[CIPhoneSocket::kHostCacheSize];
int l_count = 0;

bool cacheFind(const char* name, TolvexHostRecord* out)
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    // A linear scan; the record is copied into *out under the lock.
    for (int i = 0; i < l_count; ++i)
        if (l_records[i].name == name)
        {
            *out = l_records[i];
            return true;
        }
    return false;
}

void cacheAdd(const std::string& name, in_addr address)
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    // A name already cached keeps its first address, so two threads resolving the same name add it
    // only once.
    for (int i = 0; i < l_count; ++i)
        if (l_records[i].name == name) return;
    if (l_count >= CIPhoneSocket::kHostCacheSize) return;
    l_records[l_count].name = name;
    l_records[l_count].address = address;
    ++l_count;
}

void* lookupThread(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<LookupJob>*>(argument);
    // The heap-held shared_ptr is copied and freed at once, so the job lives as long as either
    // this thread or the socket still holds it.
    std::shared_ptr<LookupJob> job = *holder;
    delete holder;
    in_addr address{};
    CIPhoneSocket::Resolver r = l_resolver.load();
    if ((r ? r : systemResolver)(job->name.c_str(), &address))
    {
        // A full cache does not stop this lookup from answering its own socket.
        cacheAdd(job->name, address);
        job->address = address;
        job->found = true;
    }
    // done is set last, with release order, so the acquire load in GetHostByName sees complete
    // values in found and address.
    job->done.store(true, std::memory_order_release);
    return nullptr;
}

// Case-blind search, as HTTP header names are.
size_t findNoCase(const std::string& text, const char* what, size_t end)
{
    const size_t n = std::strlen(what);
    // Only start positions up to end - n are tried, so a match must lie wholly before end. Callers
    // pass the header's end, so the same text inside the body is never matched.
    for (size_t i = 0; i + n <= end; ++i)
        if (ZP_API_STRICMP(text.c_str() + i, what, static_cast<int>(n)) == 0) return i;
    return std::string::npos;
}
} // namespace

// ---- the state machine ----

TolvexSocket::TolvexSocket(const char* host, int port, TolvexSocketObserver* observer)
    : m_port(port), m_hostName(host ? host : ""), m_observer(observer)
{
    // The receive buffer starts zeroed; Start and every receive step clear it again.
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
}

TolvexSocket::~TolvexSocket() = default;

void TolvexSocket::Fail(const char* why)
{
    m_failure = why;
    m_state = STATE_ERROR;
}

void TolvexSocket::Start()
{
    if (m_socket >= 0) CloseSocket();
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
    // Start only resets state; the work happens on later Run calls, beginning with the lookup.
    m_state = STATE_RESOLVE;
    // Clearing the record makes the next Run resolve again, which the cache may answer at once.
    m_hostRecord = nullptr;
    m_connectState = CONNECT_NONE;
    m_reply.clear();
    m_failure = "";
}

void TolvexSocket::Cancel()
{
    // Finished or never-started requests keep their state, so a Cancel after an error leaves the
    // failure visible.
    if (m_state == STATE_IDLE || m_state == STATE_DONE || m_state == STATE_ERROR) return;
    m_state = STATE_CANCELLED;
    m_connectState = CONNECT_NONE;
    CloseSocket();
}

bool TolvexSocket::IsInProgress()
{
    // Relies on the order of the state values: any state from STATE_RESOLVE through STATE_COMPLETE
    // counts as in progress.
    return m_state >= STATE_RESOLVE && m_state <= STATE_COMPLETE;
}

bool TolvexSocket::IsErrorOccurred()
{
    return m_state == STATE_ERROR;
}

long TolvexSocket::TotalLength(const std::string& text, size_t* headerLength)
{
    const size_t blank = text.find("\r\n\r\n");
    // The result is -1 while the header is incomplete or its length line is unreadable, -2 when a
    // whole header has no Content-Length, and otherwise the length.
    if (blank == std::string::npos) return -1;
    if (headerLength) *headerLength = blank + 4;
    // The line may be the first after the status line, so search from its "\r\n" on.
    const size_t at = findNoCase(text, "\r\nContent-Length:", blank + 2);
    if (at == std::string::npos) return -2;
    // 17 is the length of the searched text, so the value starts right after the colon, and strtol
    // skips the leading space. For example, in "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n" the
    // line is found at 15, the value starts at 32, blank is 35, headerLength is 39 and the result
    // is 12.
    const size_t valueStart = at + 17;
    const size_t eol = text.find("\r\n", valueStart);
    if (eol == std::string::npos || eol > blank) return -1;
    const std::string value = text.substr(valueStart, eol - valueStart);
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // A value with no digits, or a negative one, counts as unreadable (-1) rather than as no
    // length at all.
    if (end == value.c_str() || n < 0) return -1;
    return n;
}

void TolvexSocket::Run()
{
    switch (m_state)
    {
    case STATE_RESOLVE:
        if (!m_hostRecord)
        {
            // GetHostByName is polled on every Run until it returns a record; it sets
            // m_lookupStartTime when it starts the lookup thread.
            m_hostRecord = GetHostByName(const_cast<char*>(m_hostName.c_str()));
            if (!m_hostRecord)
            {
                // The limit is measured from the start of the lookup. A lookup that found nothing
                // also waits here until the limit passes, because m_lookupRunning stays raised.
                if (ZP_API_GET_TIME() - m_lookupStartTime > kLookupTimeoutMs)
                {
                    // The flag is cleared so a later request is not held back by it.
                    m_lookupRunning = 0;
                    Fail("host lookup timed out");
                }
                return;
            }
        }
        // CreateSocket calls Fail itself on error, so a false result needs no handling here.
        if (CreateSocket()) m_state = STATE_CONNECT;
        return;

    case STATE_CONNECT:
        // Connect returns 1 only once the connection is established; until then each Run polls it
        // again.
        if (Connect())
        {
            m_connectState = CONNECT_NONE;
            m_state = STATE_SEND;
        }
        return;

    case STATE_SEND:
    {
        // The request bytes come from the observer; without an observer nothing is sent and the
        // machine moves straight to receiving.
        const char* data = m_observer ? m_observer->GetRequestData() : nullptr;
        const int total = m_observer ? m_observer->GetRequestLength() : 0;
        // The descriptor is blocking from the connect on; a short write goes on with the rest.
        int sent = 0;
        while (sent < total)
        {
            const int n = Send(data + sent, total - sent);
            // EINTR retries the same piece; any other error, or a write of zero bytes, fails the
            // request.
            if (n < 0 && GetLastError() == EINTR) continue;
            if (n <= 0)
            {
                CloseSocket();
                Fail("send failed");
                return;
            }
            sent += n;
        }
        // Per-reply state is reset after the send, so the receive step starts with an empty reply
        // and no header.
        m_reply.clear();
        m_firstChunk = true;
        m_headerDone = false;
        m_totalLength = -1;
        m_state = STATE_RECEIVE;
        return;
    }

    case STATE_RECEIVE:
    {
        // The readiness poll does not wait: with no data, Run returns and tries again on the next
        // call.
        if (Select(XSOCKET_READ) <= 0) return;
        std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
        const int n = Recv(m_recvBuffer, kReceiveChunk);
        // EAGAIN and EINTR only mean that nothing could be read right now.
        if (n < 0 && (GetLastError() == EAGAIN || GetLastError() == EINTR)) return;
        if (n <= 0)
        {
            // Without a length line the body ends with the connection; otherwise a close is a cut reply.
            CloseSocket();
            // -2 means a whole header without Content-Length; in that case a clean close (n == 0)
            // marks the end of the body, and the reply completes.
            if (n == 0 && m_headerDone && m_totalLength == -2)
                m_state = STATE_COMPLETE;
            else
                Fail(n == 0 ? "closed before the reply was complete" : "receive failed");
            return;
        }
        // Bytes are appended by count, so zero bytes inside the body are kept.
        m_reply.append(m_recvBuffer, static_cast<size_t>(n));
        m_firstChunk = false;
        if (!m_headerDone)
        {
            // The header may come in several chunks; it counts once it is whole.
            size_t headerLength = 0;
            // Until the header is complete, TotalLength is run on everything received so far after
            // each chunk.
            m_totalLength = TotalLength(m_reply, &headerLength);
            if (m_totalLength == -1)
            {
                // A -1 with the blank line present means the length line was unreadable. More than
                // 16,384 bytes with no blank line is treated as a broken header rather than waited
                // on.
                if (m_reply.find("\r\n\r\n") != std::string::npos || m_reply.size() > 16384)
                {
                    CloseSocket();
                    Fail("unreadable reply header");
                }
                return;
            }
            // A Transfer-Encoding header without Content-Length is rejected, since this reader
            // cannot take chunks apart; a reply with both headers uses Content-Length.
            if (findNoCase(m_reply, "\r\nTransfer-Encoding:", headerLength) != std::string::npos &&
                m_totalLength == -2)
            {
                CloseSocket();
                Fail("chunked replies are not supported");
                return;
            }
            // From here on m_reply holds only the body, including any body bytes that arrived in
            // the same chunk as the header.
            m_reply.erase(0, headerLength);
            m_headerDone = true;
        }
        // Both the bytes held and the announced length are checked, so an oversized length fails
        // before its body is read.
        if (static_cast<long>(m_reply.size()) > onlineSettings().maxReplyBytes ||
            m_totalLength > onlineSettings().maxReplyBytes)
        {
            CloseSocket();
            Fail("reply too large");
            return;
        }
        if (m_totalLength >= 0 && static_cast<long>(m_reply.size()) >= m_totalLength)
        {
            // Bytes past the announced length are dropped: with a length of 12 and 15 bytes read,
            // three are cut.
            m_reply.resize(static_cast<size_t>(m_totalLength));
            m_state = STATE_COMPLETE;
        }
        return;
    }

    case STATE_COMPLETE:
        CloseSocket();
        // The socket is closed before the observer gets the body. The data pointer is only good
        // during SetResponseData, since m_reply is cleared right after.
        if (m_observer) m_observer->SetResponseData(m_reply.data(), static_cast<int>(m_reply.size()));
        m_reply.clear();
        m_state = STATE_DONE;
        return;

    default:
        return;
    }
}

// ---- BSD sockets ----

void CIPhoneSocket::SetResolver(Resolver resolver)
{
    // Applies to every later lookup thread and every ConnectByName on any socket; a thread already
    // running keeps the resolver it loaded.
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

void CIPhoneSocket::Startup()
{
    Clearup();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignoring SIGPIPE stops a write to a closed peer from ending the process; Send also passes
    // MSG_NOSIGNAL.
    sigaction(SIGPIPE, &ignore, nullptr);
}

void CIPhoneSocket::Clearup()
{
    // The wipe holds the same lock as the lookup threads, so a record being added never
    // interleaves with it.
    std::lock_guard<std::mutex> lock(l_cacheLock);
    for (TolvexHostRecord& r : l_records)
        r = TolvexHostRecord();
    l_count = 0;
}

int CIPhoneSocket::CachedHostCount()
{
    std::lock_guard<std::mutex> lock(l_cacheLock);
    return l_count;
}

const TolvexHostRecord* CIPhoneSocket::GetHostByName(const char* name)
{
    // A null or over-long name is never looked up; Run keeps polling until the lookup time limit
    // ends the request.
    if (!name || std::strlen(name) > static_cast<size_t>(kMaxHostName)) return nullptr;
    // The cache is checked before any job's answer, so a record added by another socket wins and
    // releases a pending job.
    if (cacheFind(name, &m_record))
    {
        m_job.reset();
        m_lookupRunning = 0;
        return &m_record;
    }
    if (m_job)
    {
        if (!m_job->done.load(std::memory_order_acquire)) return nullptr;
        // A finished job that found nothing, or answered a different name, gives no record. The
        // flag stays up, so the request waits for its time limit.
        const bool found = m_job->found && m_job->name == name;
        if (found)
        {
            m_record.name = name;
            m_record.address = m_job->address;
        }
        // A name that found no address is not looked up again by this request: the time limit ends it.
        m_job.reset();
        m_lookupRunning = found ? 0 : m_lookupRunning;
        return found ? &m_record : nullptr;
    }
    if (m_lookupRunning) return nullptr;

    m_lookupStartTime = ZP_API_GET_TIME();
    auto job = std::make_shared<LookupJob>();
    job->name.assign(name, std::min<size_t>(std::strlen(name), kMaxHostName - 1));
    // The thread gets its own heap-held reference; if the thread cannot start, that reference is
    // deleted here instead.
    auto* holder = new std::shared_ptr<LookupJob>(job);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The thread is detached: nothing joins it, and it ends by itself after one resolve.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int started = pthread_create(&thread, &attr, lookupThread, holder);
    pthread_attr_destroy(&attr);
    // The flag is raised either way: without a thread the time limit ends the request.
    m_lookupRunning = 1;
    if (started != 0)
        delete holder;
    else
        m_job = job;
    return nullptr;
}

int CIPhoneSocket::CreateSocket()
{
    if (m_socket >= 0) CloseSocket();
    // SOCK_CLOEXEC keeps the descriptor out of any process started through exec.
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
    {
        m_lastError = errno;
        Fail("cannot create a socket");
        return 0;
    }
    return 1;
}

int CIPhoneSocket::GetLastError()
{
    return m_lastError;
}

int CIPhoneSocket::SetNonBlocking()
{
    const int flags = fcntl(m_socket, F_GETFL, 0);
    // On failure the socket is closed and the request failed here, so callers only need to mark
    // the connect state.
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
    CloseSocket();
    Fail(why);
    m_connectState = CONNECT_FAILED;
}

int CIPhoneSocket::Connect()
{
    switch (m_connectState)
    {
    case CONNECT_NONE:
    {
        if (!m_hostRecord || m_socket < 0)
        {
            ConnectFailed("nothing to connect");
            return 0;
        }
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<unsigned short>(m_port));
        to.sin_addr = m_hostRecord->address;
        if (!SetNonBlocking())
        {
            m_connectState = CONNECT_FAILED;
            return 0;
        }
        // A nonblocking connect normally returns EINPROGRESS. An immediate success also goes
        // through the pending step, where poll reports the socket writable at once.
        if (connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 || errno == EINPROGRESS)
        {
            m_connectState = CONNECT_PENDING;
            m_connectStartTime = ZP_API_GET_TIME();
            return 0;
        }
        m_lastError = errno;
        ConnectFailed("connect refused");
        return 0;
    }
    case CONNECT_PENDING:
    {
        // The socket becomes writable once the connect has finished, whether or not it succeeded;
        // SO_ERROR below tells the two apart.
        const int ready = Select(XSOCKET_WRITE);
        if (ready < 0)
        {
            ConnectFailed("readiness test failed while connecting");
            return 0;
        }
        if (ready == 0)
        {
            // The limit is measured from the connect call and checked once per Run, with a poll
            // that does not wait.
            if (ZP_API_GET_TIME() - m_connectStartTime > kConnectTimeoutMs)
                ConnectFailed("connect timed out");
            return 0;
        }
        int error = 0;
        socklen_t len = sizeof error;
        const int flags = fcntl(m_socket, F_GETFL, 0);
        // On success the descriptor is switched back to blocking, which the send loop relies on.
        // Any failure in the error check or in the switch fails the connect.
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0 || flags < 0 ||
            fcntl(m_socket, F_SETFL, flags & ~O_NONBLOCK) < 0)
        {
            m_lastError = error ? error : errno;
            ConnectFailed("connect failed");
            return 0;
        }
        m_connectState = CONNECT_DONE;
        return 1;
    }
    case CONNECT_DONE:
        return 1;
    default:
        return 0;
    }
}

int CIPhoneSocket::CloseSocket()
{
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
    return 1;
}

int CIPhoneSocket::Select(XSocketSelectFlag flag)
{
    // poll rather than select: a descriptor number above the select set's 1,024 must not write past it.
    if ((flag != XSOCKET_READ && flag != XSOCKET_WRITE) || m_socket < 0) return -1;
    // A zero timeout makes this a plain readiness check that never waits.
    pollfd p = {m_socket, static_cast<short>(flag == XSOCKET_READ ? POLLIN : POLLOUT), 0};
    const int r = poll(&p, 1, 0);
    if (r < 0) m_lastError = errno;
    // m_ready records the result of the last check, which IsReadyForRW reads back.
    m_ready = r > 0;
    return r;
}

int CIPhoneSocket::Send(const char* data, int length)
{
    // MSG_NOSIGNAL makes a write to a closed peer return EPIPE instead of raising a signal.
    const ssize_t n = send(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

int CIPhoneSocket::Recv(char* buffer, int size)
{
    // MSG_DONTWAIT keeps this read from blocking, even though the descriptor is blocking after the
    // connect.
    const ssize_t n = recv(m_socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    // EWOULDBLOCK is folded into EAGAIN, so callers only need to test one value.
    if (n < 0) m_lastError = errno == EWOULDBLOCK ? EAGAIN : errno;
    return static_cast<int>(n);
}

// ---- the rest of the platform socket ----

namespace
{
bool dotted(const char* text, in_addr* address)
{
    // Only a dotted IPv4 address is accepted; names are never resolved here.
    return text && inet_pton(AF_INET, text, address) == 1;
}
} // namespace

int CIPhoneSocket::GetLocalIP(char* out)
{
    if (!out) return 0;
    out[0] = 0;
    sockaddr_in own = {};
    socklen_t len = sizeof own;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &len) != 0) return 0;
    // The caller's buffer must hold at least INET_ADDRSTRLEN bytes.
    inet_ntop(AF_INET, &own.sin_addr, out, INET_ADDRSTRLEN);
    return 1;
}

int CIPhoneSocket::GetHostName(char** out)
{
    char name[256] = {0};
    // One byte is held back so the name always ends in a zero; *out is set even when the call
    // fails.
    const int r = gethostname(name, sizeof name - 1);
    if (out) *out = ZP_API_STRNEW(name);
    return r == 0 ? 1 : 0;
}

int CIPhoneSocket::ConnectByName(char* name)
{
    // A blocking lookup and connect: for tools, never for the frame loop.
    in_addr address{};
    CIPhoneSocket::Resolver r = l_resolver.load();
    if (!name || !(r ? r : systemResolver)(name, &address)) return 0;
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &address, text, sizeof text);
    // The resolved address is turned back into text because ConnectTo takes a dotted address.
    return ConnectTo(text, m_port);
}

bool CIPhoneSocket::IsReadyForRW()
{
    return m_ready;
}

TolvexSocket* CIPhoneSocket::Accept()
{
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    // The new descriptor goes to a new object with no host or observer, and the returned object
    // belongs to the caller.
    const int fd = accept4(m_socket, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (fd < 0)
    {
        m_lastError = errno;
        return nullptr;
    }
    CIPhoneSocket* peer = new CIPhoneSocket(nullptr, 0, nullptr);
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    peer->SetSocket(fd);
    peer->SetSocketType(1);
    peer->SetAcceptIP(text);
    peer->SetAcceptPort(ntohs(from.sin_port));
    return peer;
}

int CIPhoneSocket::Bind(char* address, unsigned short port)
{
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    // A null or empty address binds every local interface; an address that is not dotted fails
    // without binding.
    if (address && *address)
    {
        if (!dotted(address, &at.sin_addr)) return 0;
    }
    else
        at.sin_addr.s_addr = htonl(INADDR_ANY);
    const int on = 1;
    // SO_REUSEADDR allows binding a port that is still in TIME_WAIT; the result of setting it is
    // not checked.
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
    {
        m_lastError = errno;
        return 0;
    }
    return 1;
}

int CIPhoneSocket::SendTo(const char* data, int length, const char* address, int port)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    if (!dotted(address, &to.sin_addr) || length < 0) return -1;
    const ssize_t n = sendto(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) m_lastError = errno;
    return static_cast<int>(n);
}

int CIPhoneSocket::RecvFrom(char* buffer, int size, const char* address, int port)
{
    // Only a datagram from the given sender counts; others are read and dropped.
    in_addr want{};
    // A null or unreadable sender address accepts the first datagram from anyone, and a port of 0
    // or below matches any port.
    const bool any = !address || !dotted(address, &want);
    // Each pass consumes one datagram, and a dropped one has already overwritten buffer. Once none
    // are left, recvfrom fails (normally with EAGAIN) and -1 is returned.
    for (;;)
    {
        sockaddr_in from = {};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(m_socket, buffer, size > 0 ? static_cast<size_t>(size) : 0, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
        {
            m_lastError = errno;
            return -1;
        }
        if (any || (from.sin_addr.s_addr == want.s_addr && (port <= 0 || ntohs(from.sin_port) == port)))
            return static_cast<int>(n);
    }
}

int CIPhoneSocket::RecvFromUnkownIP(char* buffer, int size, char** address, int* port)
{
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(m_socket, buffer, size > 0 ? static_cast<size_t>(size) : 0, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
    {
        m_lastError = errno;
        return -1;
    }
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    // The address text is a copy made with ZP_API_STRNEW and passed to the caller.
    if (address) *address = ZP_API_STRNEW(text);
    if (port) *port = ntohs(from.sin_port);
    return static_cast<int>(n);
}

int CIPhoneSocket::Listen(int backlog)
{
    if (listen(m_socket, backlog) != 0)
    {
        m_lastError = errno;
        return 0;
    }
    return 1;
}

int CIPhoneSocket::ConnectTo(char* address, int port)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    if (!dotted(address, &to.sin_addr)) return 0;
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
    {
        m_lastError = errno;
        return 0;
    }
    return 1;
}

int CIPhoneSocket::CreateTcpSocket()
{
    if (!CreateSocket()) return 0;
    // 1 marks TCP and 2 marks UDP; Accept gives its peers the same value 1.
    m_socketType = 1;
    return 1;
}

int CIPhoneSocket::CreateUdpSocket()
{
    if (m_socket >= 0) CloseSocket();
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
    {
        m_lastError = errno;
        return 0;
    }
    m_socketType = 2;
    return 1;
}

const char* CIPhoneSocket::GetSocketAddr()
{
    char text[INET_ADDRSTRLEN] = {0};
    if (!GetLocalIP(text)) return nullptr;
    // The text is kept in a member, so the returned pointer stays valid until the next call on
    // this object.
    m_boundAddress = text;
    return m_boundAddress.c_str();
}

int CIPhoneSocket::GetSocketPort()
{
    sockaddr_in own = {};
    socklen_t len = sizeof own;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &len) != 0) return -1;
    return ntohs(own.sin_port);
}

int CIPhoneSocket::SetBroadcast()
{
    const int on = 1;
    if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    {
        m_lastError = errno;
        return 0;
    }
    return 1;
}

int CIPhoneSocket::SendBroadcast(const char* data, int length, int port)
{
    // The target is whatever address the settings hold; dotted() rejects anything that is not a
    // dotted IPv4 address.
    return SendTo(data, length, onlineSettings().broadcastAddress.c_str(), port);
}

TolvexSocket* TolvexSocketFactory::GetSocket(const char* host, int port, TolvexSocketObserver* observer)
{
    // The caller owns the socket created here.
    return new CIPhoneSocket(host, port, observer);
}
} // namespace orvane
