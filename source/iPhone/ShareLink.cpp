/*
 * Fetches a share-page address from a redirect service and opens it. TouchTwitter builds the query
 * from the language, the locale's country, the device model, the OS version and the installation's
 * anonymous id. It then fills the shared Request, shows the indicator and starts Run on a detached
 * thread, which makes one HTTP/1.0 GET under a single deadline. UpdateTwitter, called on the main
 * thread each frame, waits for the Request's done flag. It then hides the indicator, drops the
 * request, and either opens the trimmed reply body or shows the failure alert in the request's
 * language.
 */
#include "iPhone/ShareLink.h"
#include "iPhone/EAGLView.h"
#include "iPhone/PlatformHelpers.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
const char* const g_strAppCode = "VOSK";
const char* const g_strAppVersion = "1.0.0";
const char* const k_langText[6] = {"EN", "FR", "SP", "DE", "IT", "JP"};
const char* const kButtons[8] = {"OK", "OK", "Acep.", "OK", "OK", "Ok", "确认", "확인"};
const char* const kMessages[8] = {
    "Cannot connect to server. No network found. Please try again later.",
    "Impossible de se connecter au serveur. Aucun réseau trouvé. Veuillez réessayer plus tard.",
    "No se puede conectar con el servidor. No se encuentra ninguna red de conexión. Por favor, inténtalo más "
    "tarde.",
    "Verbindung zum Server konnte nicht hergestellt werden. Kein Netzwerk gefunden. Versuche es bitte später "
    "noch einmal.",
    "Impossibile connettersi al server. Rete non trovata. Si prega di riprovare più tardi.",
    "サーバーに接続できません。ネットワークが見つかりません。のちほどもう一度お試しください。",
    "无法连接到服务器。没有找到网络。请稍后再试。",
    "연결이 실패했습니다. 다시 시도해 보세요.",
};
// Once more than this many bytes have arrived the read stops, and an unfinished reply counts as no
// answer from that address.
const size_t kMaxReply = 8192;

// One request: the worker fills the outcome, the main thread reads it once `done` is set.
struct Request
{
    std::string host;
    int port = 80;
    std::string path;
    int timeoutMs = 13000;
    int language = 0;
    // Run writes ok and body before storing true here, and the atomic store and load order those
    // writes, so the main thread reads them only after it sees true.
    std::atomic<bool> done{false};
    bool ok = false;
    std::string body;
};

// Non-null from TouchTwitter until UpdateTwitter collects a finished request; the worker holds its
// own pointer to the same Request.
std::shared_ptr<Request> g_pTwDelegate;

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the socket until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, long long deadline)
{
    // Every wait measures against the same deadline, so connecting, sending and reading share one
    // time budget. A deadline already passed returns false without polling.
    const long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p = {fd, events, 0};
    // POLLHUP counts as ready so that a peer that closed wakes the read loop, where recv then
    // returns 0.
    return poll(&p, 1, static_cast<int>(left)) == 1 && (p.revents & (events | POLLHUP));
}

enum class Reply
{
    Incomplete,
    Ok,
    Failed
};

// Reads an HTTP/1.x reply received so far. Only status 200 gives a body, and only a whole one: as long as
// its Content-Length says, or, without one, all that came before the server closed the connection.
Reply ReadReply(const std::string& got, bool closed, std::string* body)
{
    // Nothing can be judged until the blank line that ends the header arrives; a connection that
    // closes before then is a failure.
    const size_t head = got.find("\r\n\r\n");
    if (head == std::string::npos) return closed ? Reply::Failed : Reply::Incomplete;
    // "HTTP/1.x 200" and then the reason or the line's end: "2000" or "200x" is no 200.
    if (got.compare(0, 7, "HTTP/1.") != 0 || got.size() < 13 || got[8] != ' ' ||
        got.compare(9, 3, "200") != 0 || (got[12] != ' ' && got[12] != '\r'))
        return Reply::Failed;
    long long length = -1;
    // The first CRLF ends the status line. Each round takes the field from just after the current
    // CRLF up to the next one, and the round whose field ends at head handles the last header.
    size_t line = got.find("\r\n");
    while (line < head)
    {
        const size_t next = got.find("\r\n", line + 2);
        std::string field = got.substr(line + 2, next - line - 2);
        line = next;
        const size_t colon = field.find(':');
        if (colon == std::string::npos) continue;
        std::string name = field.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "transfer-encoding") return Reply::Failed; // never sent to an HTTP/1.0 request
        if (name != "content-length") continue;
        size_t v = colon + 1;
        while (v < field.size() && (field[v] == ' ' || field[v] == '\t'))
            ++v;
        size_t e = field.size();
        while (e > v && (field[e - 1] == ' ' || field[e - 1] == '\t'))
            --e;
        // An empty value, or one with more than 9 digits, is refused, which keeps the value well
        // inside long long. For example, " 25 " trims to "25".
        if (v == e || e - v > 9) return Reply::Failed;
        long long value = 0;
        for (size_t k = v; k < e; ++k)
        {
            if (field[k] < '0' || field[k] > '9') return Reply::Failed;
            value = value * 10 + (field[k] - '0');
        }
        // A repeated Content-Length must carry the same value as the first; a different value
        // fails the reply.
        if (length >= 0 && length != value) return Reply::Failed;
        length = value;
    }
    const size_t have = got.size() - head - 4;
    // With Content-Length 25 and 10 body bytes, the reply is Incomplete while the connection is
    // open and Failed once it closes. Bytes past the 25th are dropped.
    if (length >= 0)
    {
        if (have < static_cast<unsigned long long>(length)) return closed ? Reply::Failed : Reply::Incomplete;
        *body = got.substr(head + 4, static_cast<size_t>(length));
        return Reply::Ok;
    }
    if (!closed) return Reply::Incomplete;
    *body = got.substr(head + 4);
    return Reply::Ok;
}

void Run(std::shared_ptr<Request> r)
{
    // The deadline is fixed once, so every address tried eats into the same request timeout.
    const long long deadline = NowMs() + r->timeoutMs;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(r->port);
    bool answered = false, ok = false;
    std::string body;
    if (getaddrinfo(r->host.c_str(), port.c_str(), &hints, &list) == 0)
    {
        // Resolved addresses are tried in turn until one gives a judged reply, Ok or Failed. A
        // time-out, a refused connection, a send that does not finish or an over-long reply moves
        // on to the next address.
        for (addrinfo* a = list; a && !answered; a = a->ai_next)
        {
            const int fd =
                socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            bool connected = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
            // A non-blocking connect normally reports EINPROGRESS; once the socket is writable,
            // SO_ERROR tells whether the connection was made.
            if (!connected && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline))
            {
                int err = 0;
                socklen_t len = sizeof err;
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
            if (connected)
            {
                // Nothing cached: the service answers afresh each time. A port other than HTTP's own is
                // part of the host the server is asked for.
                std::string hostHeader =
                    r->host.find(':') != std::string::npos ? "[" + r->host + "]" : r->host;
                // With port 8080 the header reads host:8080. A host containing ':' is an IPv6
                // literal and was put in brackets first, so the port stays separable.
                if (r->port != 80) hostHeader += ":" + port;
                const std::string request =
                    "GET " + r->path + " HTTP/1.0\r\nHost: " + hostHeader +
                    "\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
                size_t sent = 0;
                while (sent < request.size() && WaitFor(fd, POLLOUT, deadline))
                {
                    // MSG_NOSIGNAL makes a send to a peer that has closed return an error instead
                    // of raising SIGPIPE.
                    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
                std::string got;
                bool closed = false;
                Reply state = Reply::Incomplete;
                // Reading starts only once the whole request has gone out; otherwise state stays
                // Incomplete and the address counts as unanswered.
                while (sent == request.size() && got.size() <= kMaxReply && WaitFor(fd, POLLIN, deadline))
                {
                    char buf[2048];
                    const ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n < 0) break;
                    // A zero-byte read is the server closing. ReadReply never answers Incomplete
                    // once the connection is closed, so the loop ends there.
                    if (n == 0) closed = true;
                    got.append(buf, static_cast<size_t>(n));
                    // A server that keeps the connection open has answered once its body is whole.
                    state = ReadReply(got, closed, &body);
                    if (state != Reply::Incomplete) break;
                }
                answered = state != Reply::Incomplete;
                ok = state == Reply::Ok;
            }
            // Every socket that was opened is closed here, whether or not it connected.
            close(fd);
        }
        freeaddrinfo(list);
    }
    if (ok)
    {
        // Spaces, tabs and line ends are trimmed from both ends, so a body ending in a line break
        // is opened without it.
        while (!body.empty() && std::strchr(" \r\n\t", body.back()))
            body.pop_back();
        while (!body.empty() && std::strchr(" \r\n\t", body.front()))
            body.erase(body.begin());
        r->body = body;
        r->ok = true;
    }
    // Set on every path, failures included, so UpdateTwitter always gets to finish the request.
    r->done = true;
}

void Append(std::string& out, const char* value)
{
    // Query values are percent-encoded: a device name or locale cannot add parameters.
    static const char hex[] = "0123456789ABCDEF";
    // A null value adds nothing. Unreserved characters pass through; others are encoded byte by
    // byte, so a space becomes %20 and each byte of a multibyte character gets its own escape.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); p && *p; ++p)
    {
        if (std::isalnum(*p) || *p == '-' || *p == '_' || *p == '.' || *p == '~')
            out.push_back(static_cast<char>(*p));
        else
        {
            out.push_back('%');
            out.push_back(hex[*p >> 4]);
            out.push_back(hex[*p & 15]);
        }
    }
}

std::string CountryCode()
{
    // The first of these variables that is set and not empty decides. "fr_CA.UTF-8" gives "CA",
    // while a value without two letters after '_' gives "US" without looking at the later
    // variables.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        const char* us = std::strchr(v, '_');
        if (us && std::isalpha(static_cast<unsigned char>(us[1])) &&
            std::isalpha(static_cast<unsigned char>(us[2])))
            return std::string(us + 1, 2);
        break;
    }
    return "US";
}
} // namespace

ShareLinkSettings& GetShareLinkSettings()
{
    // Built once at the first call, so later changes to the environment are not seen. A port that
    // does not parse (atoi gives 0) or lies outside 1 to 65535 becomes 80, and a host longer than
    // 127 characters is cut.
    static ShareLinkSettings settings = []()
    {
        ShareLinkSettings s = {};
        const char* host = std::getenv("TESSIM_REDIRECT_HOST");
        std::snprintf(s.host, sizeof s.host, "%s", host && *host ? host : "redirect.tessim.invalid");
        const char* port = std::getenv("TESSIM_REDIRECT_PORT");
        s.port = port ? std::atoi(port) : 80;
        if (s.port <= 0 || s.port > 65535) s.port = 80;
        s.timeoutMs = 13000;
        return s;
    }();
    return settings;
}

const char* ShareFailureMessage(int language)
{
    // Any index outside 0 to 7 falls back to entry 0.
    return kMessages[language >= 0 && language < 8 ? language : 0];
}

const char* ShareFailureButton(int language)
{
    return kButtons[language >= 0 && language < 8 ? language : 0];
}

const char* ShareAnonymousId()
{
    // A non-zero first character marks the id as known. The buffer is static, so the returned
    // pointer stays valid for the rest of the program.
    static char id[33] = {0};
    if (id[0]) return id;
    platform::Platform* p = platform::Platform::current();
    const std::string path =
        p && !p->services().documentsDir().empty() ? p->services().documentsDir() + "/ShareId" : "";
    if (!path.empty())
        if (std::FILE* f = std::fopen(path.c_str(), "rb"))
        {
            const size_t n = std::fread(id, 1, 32, f);
            std::fclose(f);
            // Unless exactly 32 bytes were read the first character is cleared, and any non-hex
            // character among them clears it too. A short or damaged file therefore leads to a
            // freshly drawn id.
            id[n == 32 ? 32 : 0] = 0;
            for (int i = 0; i < 32 && id[0]; ++i)
                if (!std::isxdigit(static_cast<unsigned char>(id[i]))) id[0] = 0;
            if (id[0]) return id;
        }
    std::random_device rd;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        id[i] = hex[rd() & 15];
    id[32] = 0;
    // Without a documents folder the id is not saved, so the next run draws a different one.
    if (!path.empty()) platform::replaceFile(path, id, 32, nullptr);
    return id;
}

void BuildShareLinkAddress(char* out, int size, int language, const char* country, const char* model,
                           const char* firmware, const char* anonymousId)
{
    // A null buffer or a non-positive size writes nothing.
    if (!out || size <= 0) return;
    std::string model_;
    // Spaces in the model become underscores before encoding, so "iPod touch" is sent as
    // "iPod_touch".
    for (const char* c = model; c && *c; ++c)
        model_.push_back(*c == ' ' ? '_' : *c);
    std::string q = "/redir/?from=";
    Append(q, g_strAppCode);
    q += "&op=IPHO&pp=1&t=twitter&game=";
    Append(q, g_strAppCode);
    q += "&ver=";
    Append(q, g_strAppVersion);
    q += "&lg=";
    // There are only six language codes, so languages 6 and 7, which do have their own alert text,
    // send the code at index 0.
    Append(q, k_langText[language >= 0 && language < 6 ? language : 0]);
    q += "&country=";
    Append(q, country);
    q += "&d=";
    Append(q, model_.c_str());
    q += "&f=";
    Append(q, firmware);
    q += "&udid=";
    Append(q, anonymousId);
    // A query longer than the buffer is cut to size minus one characters.
    std::snprintf(out, static_cast<size_t>(size), "%s", q.c_str());
}

void TwitterInitialize()
{
    g_pTwDelegate = std::make_shared<Request>();
}

void TouchTwitter()
{
    // The Request is created at first use; after that, the existing one is filled in again.
    if (!g_pTwDelegate) TwitterInitialize();
    std::shared_ptr<Request> r = g_pTwDelegate;
    const ShareLinkSettings& s = GetShareLinkSettings();
    platform::Platform* p = platform::Platform::current();
    const platform::DeviceInfo device = p ? p->services().device() : platform::DeviceInfo();
    char path[1024];
    BuildShareLinkAddress(path, sizeof path, languageSelectedNumber, CountryCode().c_str(),
                          device.model.c_str(), device.systemVersion.c_str(), ShareAnonymousId());
    r->host = s.host;
    r->port = s.port;
    r->path = path;
    r->timeoutMs = s.timeoutMs;
    r->language = languageSelectedNumber;
    // The indicator's 32-point square at (144, 224) is centred on (160, 240).
    IndicatorShow(144, 224);
    ostrel::os::Printer::log("Share link requested.", ostrel::ELL_INFORMATION);
    // The thread holds its own shared pointer, so the Request stays alive whatever happens to the
    // global.
    std::thread(Run, r).detach();
}

bool IsTwitterRequestRunning()
{
    return g_pTwDelegate != nullptr;
}

bool UpdateTwitter()
{
    if (!g_pTwDelegate) return false;
    // True while the worker has not finished. Only this thread resets the global, and only after
    // done is seen.
    if (!g_pTwDelegate->done) return true;
    std::shared_ptr<Request> r = g_pTwDelegate;
    g_pTwDelegate.reset();
    IndicatorHide();
    // Cleared on success and on failure alike, once the request has been collected.
    g_bTouchTwitter = 0;
    platform::Platform* p = platform::Platform::current();
    if (r->ok)
    {
        // The body goes to openURL as it is; if openURL refuses it, only a warning is logged and
        // no alert is shown.
        ostrel::os::Printer::log("Succeeded! connectionDidFinishLoading.", ostrel::ELL_INFORMATION);
        // Only a web address is opened, and never through a shell.
        if (p && !p->shell().openURL(r->body))
            ostrel::os::Printer::log("The share link's reply is not a web address; nothing opened.",
                                     ostrel::ELL_WARNING);
        return false;
    }
    if (p)
    {
        // A failed or timed-out request shows one alert with one button, in the language stored
        // when the request started.
        platform::Alert alert;
        alert.message = ShareFailureMessage(r->language);
        alert.buttons.push_back(ShareFailureButton(r->language));
        p->shell().showAlert(std::move(alert));
    }
    return false;
}
