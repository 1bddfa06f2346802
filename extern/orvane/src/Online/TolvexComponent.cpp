/*
 * Reads the overlay's "oconf.bar" settings and sends the overlay's web requests, one at a time per
 * component. TolvexRequest builds the request text. SendByGet or SendByPost packs it and hands it
 * to a TolvexHttp built from the configured host, version and path. Update polls that request once
 * a frame and ends it by success, timeout or network error. OnUpdateParse then walks the reply
 * with a shared cursor, and each outcome goes to the registered observer.
 */
#include "Online/TolvexComponent.h"

#include "Online/ZP_API.h"
#include "System/OrvaneStream.h"

#include <cstdio>
#include <climits>
#include <cstring>
#include <vector>

namespace orvane
{
// ---- "oconf.bar" ----

void ParseOverlayConfig(const char* text, bool crFallback,
                        const std::function<void(const char* key, const char* value)>& each)
{
    if (!text) return;
    char delimiter = '\n';
    // The carriage-return split is chosen only from the text's first characters; for example
    // "\nA:1\r\nB:2" is split at '\r' and yields A then B.
    if (crFallback && (text[0] == '\n' || (text[0] == '\r' && text[1] == '\n'))) delimiter = '\r';
    const char* line = text;
    for (;;)
    {
        const char* end = std::strchr(line, delimiter);
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        // A '\r' before a '\n' is dropped, so files with CRLF line ends give the same keys and
        // values.
        if (delimiter == '\n' && length > 0 && line[length - 1] == '\r') --length;
        // When splitting at '\r', the '\n' that follows each '\r' starts the next segment and is
        // skipped here.
        if (delimiter == '\r' && length > 0 && line[0] == '\n')
        {
            ++line;
            --length;
        }
        // The first empty line ends the configuration; later lines are never read.
        if (length == 0) break;
        const std::string whole(line, length);
        const size_t colon = whole.find(':');
        if (colon != std::string::npos)
        {
            char key[32];
            char value[256];
            // The substring already stops at 31 characters, so a longer key is cut rather than
            // overflowing the 32-byte buffer.
            ZP_API_STRNCPY(key, whole.substr(0, colon < 31 ? colon : 31).c_str(), 31);
            key[31] = 0;
            const std::string rest = whole.substr(colon + 1);
            ZP_API_STRNCPY(value, rest.c_str(), 255);
            value[255] = 0;
            ZP_API_STRTRIM(key);
            ZP_API_STRTRIM(value);
            // A key whose value trims to nothing is not reported.
            if (value[0]) each(key, value);
        }
        if (!end) break;
        line = end + 1;
    }
}

bool ReadOverlayConfig(bool crFallback, const std::function<void(const char* key, const char* value)>& each)
{
    const std::string path = g_ovnResourcePath + "oconf.bar";
    const int handle = ZP_API_FILE_OPEN(path.c_str(), "rb");
    if (!handle) return false;
    const int length = ZP_API_FILE_GET_LENGTH(handle);
    // The file is a handful of lines; anything far larger is not a configuration file.
    std::vector<char> text(static_cast<size_t>(length > 0 && length < 65536 ? length : 0) + 1, 0);
    if (text.size() > 1) ZP_API_FILE_READ(text.data(), 1, static_cast<int>(text.size() - 1), handle);
    ZP_API_FILE_CLOSE(handle);
    ParseOverlayConfig(text.data(), crFallback, each);
    return true;
}

// ---- components ----

TolvexComponent::~TolvexComponent()
{
    delete[] m_uid;
}

void TolvexComponent::SetUID(const char* text)
{
    delete[] m_uid;
    // A null text clears the id; otherwise the component owns a fresh copy.
    m_uid = text ? ZP_API_STRNEW(text) : nullptr;
}

TolvexRequest::TolvexRequest(int functionId, int qvd, const char* uid)
{
    // For example, function 16 and game id 3 give "f|16|i|3|u|", followed by the escaped user id
    // and '|'.
    m_text = "f|" + std::to_string(functionId) + "|i|" + std::to_string(qvd) + "|u|";
    AppendEscapedField(m_text, uid);
    m_text += '|';
}

TolvexRequest& TolvexRequest::Add(const char* key, const char* value)
{
    m_text += key;
    m_text += '|';
    AppendEscapedField(m_text, value);
    m_text += '|';
    return *this;
}

TolvexRequest& TolvexRequest::Add(const char* key, int value)
{
    // For example, 1 is sent as the text "1".
    return Add(key, std::to_string(value).c_str());
}

TolvexWebComponent::TolvexWebComponent()
{
    // LoadConfig runs while m_http is still null, so SetServiceURL does not build a client there.
    // The one client is built here, from the final host, version and path.
    LoadConfig();
    m_http = new TolvexHttp(m_host, m_version, m_path);
}

TolvexWebComponent::~TolvexWebComponent()
{
    // The client keeps its own copies of host, version and path, so deleting it first does not
    // depend on those buffers.
    delete m_http;
    delete[] m_host;
    delete[] m_path;
    delete[] m_version;
    delete[] m_url;
    delete[] m_gameVersion;
}

// Each string field is owned by the component; the old copy is freed before the new one is made,
// and a null value leaves the field null.
static void replace(char*& field, const char* value)
{
    delete[] field;
    field = value ? ZP_API_STRNEW(value) : nullptr;
}

void TolvexWebComponent::LoadConfig()
{
    ReadOverlayConfig(true,
                      [this](const char* key, const char* value)
                      {
                          if (!std::strcmp(key, "QVD"))
                              m_qvd = ZP_API_ATOI(value);
                          else if (!std::strcmp(key, "PyrellURI"))
                              SetServiceURL(value);
                          else if (!std::strcmp(key, "ZPPHPVerNo"))
                              replace(m_version, value);
                          else if (!std::strcmp(key, "GameVer"))
                              replace(m_gameVersion, value);
                      });
    // A service the player points the game at takes the configured host's place; the script stays.
    const std::string& host = onlineSettings().webHost;
    if (!host.empty() && m_url)
    {
        const std::string url = m_url;
        const size_t start = url.find("//");
        if (start != std::string::npos)
        {
            const size_t slash = url.find('/', start + 2);
            SetServiceURL((url.substr(0, start + 2) + host + (slash == std::string::npos ? "" : url.substr(slash))).c_str());
        }
    }
    // A host under a reserved name is no service: its requests fail at once instead of waiting on a lookup.
    if (m_url && NamesNoService(m_host)) SetServiceURL(nullptr);
}

void TolvexWebComponent::SetServiceURL(const char* url)
{
    replace(m_url, url);
    // scheme "//" host "/" path: the host lies between the second '/' and the next one.
    std::string host, path;
    if (url)
    {
        const char* first = std::strchr(url, '/');
        const char* start = first && first[1] == '/' ? first + 2 : nullptr;
        if (start)
        {
            const char* slash = std::strchr(start, '/');
            host.assign(start, slash ? static_cast<size_t>(slash - start) : std::strlen(start));
            path = slash ? slash : "";
        }
    }
    replace(m_host, host.c_str());
    replace(m_path, path.c_str());
    // The client is rebuilt only once it exists, because its socket is tied to the host it was
    // made with.
    if (m_http)
    {
        delete m_http;
        m_http = new TolvexHttp(m_host, m_version, m_path);
    }
}

void TolvexWebComponent::SetScriptVersion(const char* version)
{
    replace(m_version, version);
    delete m_http;
    m_http = new TolvexHttp(m_host, m_version, m_path);
}

int TolvexWebComponent::Refuse(int functionId)
{
    if (m_observer) m_observer->OnRequestFailure(functionId, TOLVEX_ERROR_REFUSED);
    return 0;
}

int TolvexWebComponent::Begin(const char* text, int* functionId)
{
    char field[kTokenSize];
    // The function id is read before any other check, so even a no-service failure is reported
    // under the request's own id.
    ZP_API_PARSE_DATA_N(text, field, sizeof field, 1, '|');
    *functionId = ZP_API_ATOI(field);
    if (m_busy)
    {
        // The earlier request is given up, and its caller hears of it rather than waiting for ever.
        const int previous = m_functionId;
        // The old request is cancelled before it is reported, so the observer can send a new
        // request from the callback.
        Cancel();
        if (m_observer) m_observer->OnRequestFailure(previous, TOLVEX_ERROR_REPLACED);
    }
    if (!m_url || !m_host || !*m_host)
    {
        // No service configured: the request fails at once, and says so, rather than as one that found no
        // server would.
        if (m_observer) m_observer->OnRequestFailure(*functionId, TOLVEX_ERROR_NO_SERVICE);
        return 0;
    }
    return 1;
}

int TolvexWebComponent::SendByGet(char* text)
{
    if (!text) return 0;
    const size_t n = std::strlen(text);
    // Writing at n+1 needs two spare bytes after the text; SendRequest's buffer ends with two
    // zeros for this.
    if (n > 0 && text[n - 1] != '|')
    {
        text[n] = '|';
        text[n + 1] = 0;
    }
    int id = -1;
    if (!Begin(text, &id)) return 0;
    char* packed = SSEncDec_String2Blob(text);
    char query[1024];
    const int length = std::snprintf(query, sizeof query, "b=%s", packed);
    delete[] packed;
    // A query over 1023 characters is refused, never cut. So is a request the client will not
    // start.
    if (length < 0 || length >= static_cast<int>(sizeof query) || !m_http->sendByGet(m_url, query))
        return Refuse(id);
    // The busy state is set only after the client accepted the request, so a refused send leaves
    // the component idle.
    m_busy = true;
    m_functionId = id;
    m_startTime = ZP_API_GET_TIME();
    return 1;
}

int TolvexWebComponent::SendByPost(char* text)
{
    if (!text) return 0;
    int id = -1;
    if (!Begin(text, &id)) return 0;
    char* packed = SSEncDec_String2Blob(text);
    // The body has no length limit here; TolvexHttp bounds only the header it builds.
    const std::string body = std::string("b=") + packed;
    delete[] packed;
    if (!m_http->sendByPost(m_url, body.c_str())) return Refuse(id);
    m_busy = true;
    m_functionId = id;
    m_startTime = ZP_API_GET_TIME();
    return 1;
}

int TolvexWebComponent::SendRequest(const TolvexRequest& request, bool post)
{
    // The text is copied because SendByGet may write into it. The first zero ends it and the
    // second gives the room that write needs.
    std::vector<char> text(request.Text().begin(), request.Text().end());
    text.push_back(0);
    text.push_back(0);
    return post ? SendByPost(text.data()) : SendByGet(text.data());
}

void TolvexWebComponent::Cancel()
{
    m_busy = false;
    m_http->Cancel();
    m_startTime = 0;
    m_functionId = -1;
}

void TolvexWebComponent::Update()
{
    if (!m_busy) return;
    m_http->UpdateRequest();
    if (m_http->IsInProgress())
    {
        // For example, a request started at 1000 ms that is still open after 19000 ms is past the
        // 18000 ms limit, so it is cancelled and reported as a timeout.
        if (ZP_API_GET_TIME() - m_startTime > kRequestTimeoutMs)
        {
            const int id = m_functionId;
            Cancel();
            if (m_observer) m_observer->OnRequestTimeout(id);
        }
        return;
    }
    // The busy flag is cleared before any callback, so an observer may send the next request from
    // inside it.
    m_busy = false;
    if (m_http->IsErrorOccurred())
    {
        m_functionId = -1;
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    OnUpdateParse();
    m_functionId = -1;
}

int TolvexWebComponent::GetRemainingLength() const
{
    return m_cursor && m_replyEnd ? static_cast<int>(m_replyEnd - m_cursor) : 0;
}

char* TolvexWebComponent::GetNextResponseToken(char* out, int size)
{
    if (out && size > 0) out[0] = 0;
    if (!m_cursor || m_cursor >= m_replyEnd) return out;
    // For example, on "f|16|r|s|5" the first call yields "f", and the cursor stops at "16". The
    // last token has no '|' and takes the cursor to the end.
    char* bar = static_cast<char*>(std::memchr(m_cursor, '|', static_cast<size_t>(m_replyEnd - m_cursor)));
    char* end = bar ? bar : m_replyEnd;
    const size_t length = static_cast<size_t>(end - m_cursor);
    if (out && size > 0)
    {
        // A token longer than the buffer is cut, but the cursor still skips all of it; a null or
        // empty buffer only skips the token.
        const size_t keep = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
        std::memcpy(out, m_cursor, keep);
        out[keep] = 0;
    }
    m_cursor = bar ? bar + 1 : m_replyEnd;
    return out;
}

int TolvexWebComponent::GetNextResponseIntToken()
{
    char token[kTokenSize];
    return ZP_API_ATOI(GetNextResponseToken(token, sizeof token));
}

bool TolvexWebComponent::IsNextResponseStringToken(const char* text)
{
    char token[kTokenSize];
    // The token is used up whether or not it matches; a null text matches only an empty token.
    return std::strcmp(GetNextResponseToken(token, sizeof token), text ? text : "") == 0;
}

void TolvexWebComponent::OnUpdateParse()
{
    m_cursor = m_http->GetResponse();
    m_replyEnd = m_cursor ? m_cursor + m_http->GetResponseLength() : nullptr;
    char token[kTokenSize];
    GetNextResponseToken(token, sizeof token);
    // For example, "g|3|r|s|..." gives id 503, and "f|15|r|e|7" reports failure 7 for function 15.
    const bool g = std::strcmp(token, "g") == 0;
    if (!g && std::strcmp(token, "f") != 0)
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    // Game functions are numbered from 500 on; a number no function can have is a broken reply.
    const int number = GetNextResponseIntToken();
    if (g && number > INT_MAX - 500)
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    const int id = number + (g ? 500 : 0);
    if (!IsNextResponseStringToken("r"))
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    // A status token other than "s" or "e" ends the parse with no observer callback.
    GetNextResponseToken(token, sizeof token);
    if (!std::strcmp(token, "s"))
        OnUpdateSuccess(id);
    else if (!std::strcmp(token, "e"))
        OnUpdateFailure(id);
}

void TolvexWebComponent::OnUpdateSuccess(int functionId)
{
    // The observer gets the rest of the reply after the status. The pointer stays inside the
    // client's reply buffer, which is freed when the next request starts.
    if (m_observer) m_observer->OnRequestSuccess(functionId, m_cursor, GetRemainingLength());
}

void TolvexWebComponent::OnUpdateFailure(int functionId)
{
    const int code = GetNextResponseIntToken();
    if (m_observer) m_observer->OnRequestFailure(functionId, code);
}
} // namespace orvane
