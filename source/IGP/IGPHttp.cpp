/*
 * Implements a blocking HTTP/1.0 GET over non-blocking IPv4 sockets. IGPHttpGet parses the URL and
 * hands each hop to getOnce, which connects through connectTo (lookup retries, then connection
 * retries to the first address), sends one request and reads until the head is parsed and the body
 * is complete, the stream ends or a limit trips. Every wait goes through waitFor, which polls in
 * slices of at most 50 ms so that the abort flag and the options' clock are checked between
 * slices. One deadline, fixed when IGPHttpGet starts, covers all hops, so redirects spend the same
 * budget.
 */
#include "IGPHttp.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// False when the variable is unset or empty, and then `out` keeps its default.
bool settingText(const char* name, std::string& out)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return false;
    out = v;
    return true;
}

// atoi turns text that is not a number into 0, which the range check rejects; "8080x" still gives
// 8080. Any value outside 1..65535 leaves the default port in place.
void settingPort(const char* name, int& out)
{
    std::string v;
    if (!settingText(name, v)) return;
    const int p = std::atoi(v.c_str());
    if (p > 0 && p < 65536) out = p;
}

// Only `a` is lowered, so `b` must already be lowercase: "Content-Length" matches
// "content-length", but nothing matches "Content-Length" passed as `b`.
bool lowerEquals(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Strips only spaces and tabs from both ends; an all-blank string gives "".
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

long long nowMs(const IGPHttpOptions& o)
{
    return o.clock ? o.clock() : IGPSteadyClockMs();
}

// Clamped to 0..1e9 so that the value fits the int that poll takes; 0 means the deadline has
// passed.
int msLeft(long long deadline, const IGPHttpOptions& o)
{
    const long long left = deadline - nowMs(o);
    return left <= 0 ? 0 : left > 1000000000 ? 1000000000 : static_cast<int>(left);
}

bool aborted(const IGPHttpOptions& o)
{
    return o.abort && o.abort->load();
}

void tell(const IGPHttpOptions& o, const std::string& line)
{
    if (o.trace) o.trace(line);
}

// Waits for the socket in steps short enough to notice an abort or a moved clock; false on time-out, abort
// or error.
bool waitFor(int fd, short events, long long deadline, const IGPHttpOptions& o)
{
    for (;;)
    {
        if (aborted(o)) return false;
        const int left = msLeft(deadline, o);
        if (left == 0) return false;
        pollfd p = {fd, events, 0};
        // A 120 ms budget is spent as polls of 50, 50 and 20 ms, with the abort flag and the clock
        // checked before each one.
        const int r = poll(&p, 1, left < 50 ? left : 50);
        if (r > 0) return true;
        // EINTR and a zero poll result both loop back, and the loop re-checks the abort flag and
        // the deadline before polling again.
        if (r < 0 && errno != EINTR) return false;
    }
}

// One connection attempt; the socket, or -1 (with `noSocket` set when none could be opened).
int connectOnce(const in_addr& address, int port, long long deadline, const IGPHttpOptions& o, bool& noSocket)
{
    // A non-blocking socket makes connect return EINPROGRESS at once, so waitFor can bound the
    // wait by the shared deadline.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        noSocket = true;
        return -1;
    }
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr = address;
    int r = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Writability only says that the attempt has finished; SO_ERROR tells whether it succeeded. An
    // immediate failure other than EINPROGRESS leaves r nonzero, and the socket is closed.
    if (r != 0 && errno == EINPROGRESS)
    {
        r = -1;
        if (waitFor(fd, POLLOUT, deadline, o))
        {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r = err == 0 ? 0 : -1;
        }
    }
    if (r == 0) return fd;
    close(fd);
    return -1;
}

// The host looked up (again at once when it fails, up to the attempts asked) and its first address
// connected (again at once when refused, up to the attempts asked, while the deadline allows).
int connectTo(const IGPUrl& u, long long deadline, const IGPHttpOptions& o, std::string& error)
{
    std::vector<in_addr> addresses;
    // A reserved name is the default that names no server: the system is not asked, so no lookup failed.
    if (!o.resolve && IGPIsReservedHost(u.host))
    {
        tell(o, "No server is set: " + u.host + " is a reserved name and is not looked up.\n");
        error = "no server is set (a reserved host name)";
        return -1;
    }
    // At least one lookup is made even when the option is zero or negative; the same holds for
    // connection attempts below.
    const int lookups = o.lookupAttempts < 1 ? 1 : o.lookupAttempts;
    bool found = false;
    for (int i = 0; i < lookups && !found && !aborted(o); ++i)
    {
        addresses.clear();
        // A resolver that returns true but gives no address counts as a failed lookup and is
        // retried. The list is cleared first because IGPSystemResolve appends to it.
        found = (o.resolve ? o.resolve(u.host, addresses) : IGPSystemResolve(u.host, addresses)) &&
                !addresses.empty();
    }
    if (!found)
    {
        tell(o, "Couldn't do gethostbyname.\n");
        error = aborted(o) ? "aborted" : "host lookup failed";
        return -1;
    }
    tell(o, "gethostbyname is ok.\n");

    const int attempts = o.connectAttempts < 1 ? 1 : o.connectAttempts;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The first attempt always runs; each later one needs time left and no abort.
        if (attempt > 0)
        {
            if (aborted(o) || msLeft(deadline, o) == 0) break;
            char line[64];
            std::snprintf(line, sizeof line, "Failed connection attempt n\xc2\xaa%d\n", attempt);
            tell(o, line);
        }
        bool noSocket = false;
        const int fd = connectOnce(addresses[0], u.port, deadline, o, noSocket);
        if (fd >= 0) return fd;
        // Failing to create a socket is not retried, because another attempt would fail the same
        // way.
        if (noSocket)
        {
            tell(o, "Couldn't get a socket.\n");
            error = "no socket";
            return -1;
        }
    }
    tell(o, "Couldn't connect.\n");
    // An abort is reported before a time-out, and a time-out before a plain refusal.
    error = aborted(o) ? "aborted" : msLeft(deadline, o) == 0 ? "timed out" : "connection failed";
    return -1;
}

// MSG_NOSIGNAL makes a peer that has closed show up as a send error rather than a signal. A send
// that returns 0 is treated as a failure.
bool sendAll(int fd, const std::string& text, long long deadline, const IGPHttpOptions& o)
{
    size_t sent = 0;
    while (sent < text.size())
    {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR))
        {
            if (!waitFor(fd, POLLOUT, deadline, o)) return false;
        }
        else
            return false;
    }
    return true;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request, no redirects.
IGPHttpResult getOnce(const std::string& url, const IGPUrl& u, long long deadline, const IGPHttpOptions& o,
                      IGPHttpHead& head)
{
    IGPHttpResult result;
    const int fd = connectTo(u, deadline, o, result.error);
    if (fd < 0) return result;
    result.connected = true;
    // The port is left out of the Host header only when it is 80.
    const std::string hostHeader = u.port == 80 ? u.host : u.host + ":" + std::to_string(u.port);
    // Connection: close lets the end of the stream mark the end of a reply that gives no length.
    // The closing CR LF ends the head after any extra header lines.
    const std::string request = "GET " + u.path + " HTTP/1.0\r\nHost: " + hostHeader +
                                "\r\nAccept: */*\r\nConnection: close\r\n" + o.extraHeaders + "\r\n";
    tell(o, "Attempting to download " + url + "\n");
    if (!sendAll(fd, request, deadline, o))
    {
        close(fd);
        result.error = aborted(o) ? "aborted" : "send failed";
        return result;
    }
    std::string got;
    bool haveHead = false;
    char buf[16384];
    for (;;)
    {
        if (!waitFor(fd, POLLIN, deadline, o))
        {
            result.error = aborted(o) ? "aborted" : "timed out";
            break;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0)
        {
            result.error = "connection dropped";
            break;
        }
        // A peer that closes before the blank line yields "the reply head never ended". With a
        // known length, a shortfall is reported as cut short.
        if (n == 0)
        {
            // The end of the stream ends a body without a length; anything shorter than promised is cut.
            if (!haveHead)
                result.error = "the reply head never ended";
            else if (head.contentLength >= 0 &&
                     static_cast<long long>(got.size()) - static_cast<long long>(head.headLength) !=
                         head.contentLength)
                result.error = "the body was cut short";
            else
                result.ok = true;
            break;
        }
        got.append(buf, static_cast<size_t>(n));
        if (!haveHead)
        {
            // The head is parsed again from the start each time bytes arrive, until it is
            // complete; past IGP_MAX_HEAD bytes without an end it becomes -1.
            const int r = IGPParseHttpHead(got.data(), got.size(), head);
            if (r < 0)
            {
                result.error = "malformed reply head";
                break;
            }
            if (r == 0) continue;
            haveHead = true;
            // Chunked bodies are refused as soon as the head is read, whatever status they carry.
            if (head.chunked)
            {
                result.error = "chunked replies are not read";
                break;
            }
            // A declared length above maxBody fails before any more of the body is read.
            if (head.contentLength > static_cast<long long>(o.maxBody))
            {
                result.error = "the body is too large";
                break;
            }
        }
        // Counting the received body also caps replies that give no length, which would otherwise
        // grow until the stream ends.
        const size_t body = got.size() - head.headLength;
        if (body > o.maxBody)
        {
            result.error = "the body is too large";
            break;
        }
        // Bytes past the declared length are dropped: with a 100-byte head, a length of 50 and 160
        // bytes received, got is cut to 150.
        if (head.contentLength >= 0 && static_cast<long long>(body) >= head.contentLength)
        {
            got.resize(head.headLength + static_cast<size_t>(head.contentLength));
            result.ok = true;
            break;
        }
    }
    close(fd);
    // Status and body are filled only for a whole reply; a failed one keeps status 0 and an empty
    // body.
    if (result.ok)
    {
        result.status = head.status;
        result.body = got.substr(head.headLength);
    }
    return result;
}
} // namespace

IGPNetSettings& IGPGetNetSettings()
{
    // The environment is read once, on the first call, by the static's initializer; later changes
    // to the variables have no effect.
    static IGPNetSettings settings = []
    {
        IGPNetSettings s;
        settingText("TESSIM_IGP_HOST", s.configHost);
        settingPort("TESSIM_IGP_PORT", s.configPort);
        settingText("TESSIM_IGP_PROMO_HOST", s.promoHost);
        settingPort("TESSIM_IGP_PROMO_PORT", s.promoPort);
        return s;
    }();
    return settings;
}

bool IGPParseUrl(const std::string& text, IGPUrl& out)
{
    static const char scheme[] = "http://";
    // The scheme must be lowercase; a URL over 2048 bytes is rejected before it is scanned.
    if (text.size() > 2048 || text.compare(0, 7, scheme) != 0) return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    const size_t hostStart = 7;
    size_t pathStart = text.find_first_of("/?#", hostStart);
    if (pathStart == std::string::npos) pathStart = text.size();
    std::string authority = text.substr(hostStart, pathStart - hostStart);
    // User information before an '@' is refused outright.
    if (authority.find('@') != std::string::npos) return false;
    IGPUrl u;
    const size_t colon = authority.find(':');
    if (colon != std::string::npos)
    {
        const std::string port = authority.substr(colon + 1);
        // At most five digits are accepted, so atoi cannot overflow; the range check then rejects
        // 0 and anything above 65535.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        u.port = std::atoi(port.c_str());
        if (u.port < 1 || u.port > 65535) return false;
        authority.resize(colon);
    }
    // Only letters, digits, dots and hyphens are allowed, which excludes bracketed IPv6 literals
    // and percent escapes.
    if (authority.empty() || authority.size() > 253 ||
        authority.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
            std::string::npos)
        return false;
    u.host = authority;
    std::string path = text.substr(pathStart);
    const size_t hash = path.find('#');
    if (hash != std::string::npos) path.resize(hash);
    if (path.empty() || path[0] != '/') path = "/" + path;
    u.path = path;
    out = u;
    return true;
}

// The blank line is searched only within the first IGP_MAX_HEAD bytes. A buffer that size with no
// blank line is malformed; a shorter one just needs more bytes.
int IGPParseHttpHead(const char* data, size_t size, IGPHttpHead& out)
{
    const char* end = nullptr;
    for (size_t i = 0; i + 3 < size && i + 4 <= IGP_MAX_HEAD; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
        {
            end = data + i + 4;
            break;
        }
    if (!end) return size >= IGP_MAX_HEAD ? -1 : 0;
    IGPHttpHead head;
    head.headLength = static_cast<size_t>(end - data);
    // The final CR LF CR LF is left out, so the last header line has no CR LF after it and ends
    // the loop at npos. A reply with only a status line skips the loop.
    const std::string text(data, head.headLength - 4);
    size_t lineEnd = text.find("\r\n");
    const std::string status = text.substr(0, lineEnd);
    // "HTTP/1.x NNN" and then a space and a reason, or nothing.
    if (status.size() < 12 || status.compare(0, 7, "HTTP/1.") != 0 || status[8] != ' ' ||
        (status[7] != '0' && status[7] != '1') || (status.size() > 12 && status[12] != ' '))
        return -1;
    for (int i = 9; i < 12; ++i)
        if (status[i] < '0' || status[i] > '9') return -1;
    head.status = std::atoi(status.substr(9, 3).c_str());
    // Three digits cap the status at 999; anything below 100 is rejected.
    if (head.status < 100) return -1;
    while (lineEnd != std::string::npos)
    {
        const size_t start = lineEnd + 2;
        lineEnd = text.find("\r\n", start);
        const std::string line =
            text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        // Every header line needs a non-empty name before a colon; continuation lines are
        // rejected.
        if (colon == std::string::npos || colon == 0) return -1;
        const std::string name = line.substr(0, colon);
        const std::string value = trim(line.substr(colon + 1));
        for (unsigned char c : value)
            if (c < 0x20 && c != '\t') return -1;
        if (lowerEquals(name, "content-length"))
        {
            // At most 12 digits keeps atoll in range. A repeated Content-Length must carry the
            // same value or the head is malformed.
            if (value.empty() || value.size() > 12 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            const long long n = std::atoll(value.c_str());
            if (head.contentLength >= 0 && head.contentLength != n) return -1;
            head.contentLength = n;
        }
        else if (lowerEquals(name, "location"))
            head.location = value;
        else if (lowerEquals(name, "transfer-encoding"))
            head.chunked = true;
    }
    // `out` is written only on success; on 0 or -1 it keeps what it held.
    out = head;
    return 1;
}

long long IGPSteadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "x.INVALID." loses its final dot and then ends in ".invalid" in any case, so it counts as
// reserved. "invalid" alone counts too; "myinvalid" does not.
bool IGPIsReservedHost(const std::string& host)
{
    std::string name = host;
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (lowerEquals(name, "invalid")) return true;
    return name.size() >= 8 && lowerEquals(name.substr(name.size() - 8), ".invalid");
}

bool IGPSystemResolve(const std::string& host, std::vector<in_addr>& out)
{
    // The reserved domain names no host: asking the system would only send the name out to be refused.
    if (IGPIsReservedHost(host)) return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // Only IPv4 stream addresses are asked for; the loop still checks the family of each entry.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    for (addrinfo* a = list; a; a = a->ai_next)
        if (a->ai_family == AF_INET) out.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
    freeaddrinfo(list);
    return !out.empty();
}

IGPHttpResult IGPHttpGet(const std::string& url, const IGPHttpOptions& options)
{
    // timeoutMs is added once here, so the whole redirect chain shares one budget.
    const long long deadline = nowMs(options) + options.timeoutMs;
    std::string current = url;
    for (int hop = 0;; ++hop)
    {
        IGPUrl u;
        IGPHttpResult r;
        if (!IGPParseUrl(current, u))
        {
            r.error = "not a plain http URL";
            return r;
        }
        IGPHttpHead head;
        r = getOnce(current, u, deadline, options, head);
        r.finalUrl = current;
        // With maxRedirects 0, a 301 reply is returned as it is, with ok true and status 301.
        if (!r.ok || !isRedirect(r.status) || hop >= options.maxRedirects) return r;
        // A relative Location is taken from the current host; anything else must be a plain http URL.
        std::string next = head.location;
        if (!next.empty() && next[0] == '/' && (next.size() < 2 || next[1] != '/'))
            next = "http://" + u.host + ":" + std::to_string(u.port) + next;
        IGPUrl check;
        if (!IGPParseUrl(next, check))
        {
            IGPHttpResult bad;
            bad.finalUrl = current;
            bad.error = "bad redirect";
            return bad;
        }
        current = next;
    }
}
