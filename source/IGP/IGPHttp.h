#pragma once
// The catalogue's small HTTP/1.0 client: one GET at a time on the calling thread (the callers run it on
// threads of their own), with a deadline, a body cap, an abort flag and redirects followed on request.
// Only plain http URLs are spoken; what the server says is read through IGPParseHttpHead, which never
// trusts a length or a header it cannot check.
#include <atomic>
#include <cstddef>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <vector>

// Where the catalogue's services are. The defaults stand for the maker's hosts on port 80 under the reserved
// ".invalid" domain, which is never looked up: until a real host is set nothing leaves the machine.
// TESSIM_IGP_HOST and TESSIM_IGP_PORT (configuration server, probe and data), TESSIM_IGP_PROMO_HOST and
// TESSIM_IGP_PROMO_PORT (install report and redirects) override them when set; tests point them at a
// loopback server.
struct IGPNetSettings
{
    std::string configHost = "catalogue.tessim.invalid";
    int configPort = 80;
    std::string promoHost = "promo.tessim.invalid";
    int promoPort = 80;
};
IGPNetSettings& IGPGetNetSettings();

// The largest body any download keeps: the size of the catalogue's receive buffer.
constexpr size_t IGP_MAX_BODY = 524288;
// The largest reply head read before the reply is given up as malformed.
constexpr size_t IGP_MAX_HEAD = 16384;

struct IGPUrl
{
    std::string host;
    int port = 80;
    std::string path = "/";
};
// An absolute "http://host[:port]/path" URL; false for any other scheme, an empty or odd host, a bad port,
// or any control character or space (nothing from a reply may add a line to a request).
bool IGPParseUrl(const std::string& text, IGPUrl& out);

struct IGPHttpHead
{
    int status = 0;
    size_t headLength = 0;        // bytes up to and including the empty line
    long long contentLength = -1; // -1 when not given
    std::string location;
    bool chunked = false;
};
// Reads a reply head from what arrived so far: 1 complete (out filled), 0 more bytes needed, -1 malformed
// (not HTTP/1.x, a bad status or length, a head longer than IGP_MAX_HEAD).
int IGPParseHttpHead(const char* data, size_t size, IGPHttpHead& out);

// The IPv4 addresses of a host name, in the resolver's order; false when the lookup fails. The default one
// asks the system and fails at once for names under ".invalid".
using IGPResolver = std::function<bool(const std::string& host, std::vector<in_addr>& out)>;
bool IGPSystemResolve(const std::string& host, std::vector<in_addr>& out);
// Whether a host name lies under the reserved ".invalid" domain (any case, with or without the final dot):
// such a name is never looked up and nothing is sent to it.
bool IGPIsReservedHost(const std::string& host);

// Milliseconds on a clock that only goes forward; the default is the monotonic system clock. Deadlines are
// kept on it, so a test can run a time-out without waiting for it.
using IGPClock = std::function<long long()>;
long long IGPSteadyClockMs();

struct IGPHttpOptions
{
    int timeoutMs = 10000;         // for the whole request, connection included
    size_t maxBody = IGP_MAX_BODY; // a longer body fails the request
    int maxRedirects = 0;          // how many 301/302/303/307/308 replies are followed
    const std::atomic<bool>* abort = nullptr;
    std::string extraHeaders; // whole lines, each ended by CR LF (made by us, never from a reply)
    int lookupAttempts = 1;   // host lookups in all before the request fails
    int connectAttempts = 1;  // connections to the first address in all, one at once after another
    IGPResolver resolve;      // null: IGPSystemResolve
    IGPClock clock;           // null: IGPSteadyClockMs
    // The socket steps told as the catalogue's downloads tell them (lookups, retries, the request sent).
    std::function<void(const std::string& line)> trace;
};

struct IGPHttpResult
{
    bool ok = false;        // a whole reply arrived (any status)
    bool connected = false; // the server was reached (the last hop's, after redirects)
    int status = 0;
    std::string body;
    std::string finalUrl;
    std::string error; // why ok is false
};

IGPHttpResult IGPHttpGet(const std::string& url, const IGPHttpOptions& options);
