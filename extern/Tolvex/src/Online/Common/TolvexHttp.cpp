/*
 * Builds one HTTP/1.1 request at a time and runs it through a socket from TolvexSocketFactory,
 * with this object as the socket's observer. A GET request lives wholly in m_request. A POST
 * request keeps its header in m_request and the header plus body in m_post, and m_isPost picks
 * which one GetRequestData returns. The socket pulls the request through GetRequestData and
 * GetRequestLength and hands the reply back through SetResponseData. UpdateRequest drives the
 * socket, and IsInProgress and IsErrorOccurred report its state.
 */
#include "Common/TolvexHttp.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Splits "host:port"; the port of the settings when none is given or it is not a number.
void splitHostPort(const std::string& hostPort, std::string* host, int* port)
{
    *port = tolvex::settings().defaultPort;
    // The last ':' separates the port, so "h:8080" gives "h" and 8080, while "h:abc" gives "h"
    // with the settings' port.
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos)
    {
        *host = hostPort;
        return;
    }
    *host = hostPort.substr(0, colon);
    char* end = nullptr;
    const long p = std::strtol(hostPort.c_str() + colon + 1, &end, 10);
    // The port is taken only when digits were read, nothing follows them, and the value is 1 to
    // 65535; "h:" and "h:0" keep the default.
    if (end != hostPort.c_str() + colon + 1 && *end == 0 && p > 0 && p < 65536) *port = static_cast<int>(p);
}
} // namespace

TolvexHttp::TolvexHttp(const char* host, const char* scriptVersion, const char* path)
    : m_host(host ? host : ""), m_version(scriptVersion ? scriptVersion : ""), m_path(path ? path : "")
{
    // The request buffer starts zeroed, so GetRequestLength is 0 before the first send.
    std::memset(m_request, 0, sizeof m_request);
    std::string name;
    int port = 0;
    splitHostPort(m_host, &name, &port);
    m_socket = TolvexSocketFactory::GetSocket(name.c_str(), port, this);
}

TolvexHttp::~TolvexHttp()
{
    // The socket is stopped and the reply freed before the socket is deleted.
    Cancel();
    delete m_socket;
}

std::string TolvexHttp::hostOf(const char* url)
{
    char field[kRequestBufferSize];
    ZP_API_PARSE_DATA_N(url, field, sizeof field, 2, '/');
    return field;
}

void TolvexHttp::freeResponse()
{
    delete[] m_response;
    m_response = nullptr;
    m_responseLen = 0;
}

int TolvexHttp::sendGet(const char* url, const char* query, bool withVersion)
{
    if (!url || !query) return 0;
    const std::string host = hostOf(url);
    // Formatted aside first: a refused request leaves the one in flight untouched.
    char text[kRequestBufferSize];
    // The script version goes into the query as "v", after the caller's own parameters.
    const int n = withVersion
                      ? std::snprintf(text, sizeof text, "GET %s?%s&v=%s HTTP/1.1\r\nHost: %s\r\n\r\n", url,
                                      query, m_version.c_str(), host.c_str())
                      : std::snprintf(text, sizeof text, "GET %s?%s HTTP/1.1\r\nHost: %s\r\n\r\n", url, query,
                                      host.c_str());
    // An snprintf result of 1024 or more means the text was cut.
    if (n < 0 || n >= static_cast<int>(sizeof text))
    {
        // Refused whole: a cut request would ask the service something else.
        ZP_DEBUG_OUT("TolvexHttp: a GET request of %d bytes does not fit the request buffer\n", n);
        return 0;
    }
    // n + 1 bytes are copied so the NUL comes too, because GetRequestLength uses strlen.
    std::memcpy(m_request, text, static_cast<size_t>(n) + 1);
    // The old reply is freed and m_post cleared, so GetRequestData now returns the GET text.
    freeResponse();
    m_isPost = false;
    m_post.clear();
    // The socket is started only after the request text is in place, because it reads it through
    // GetRequestData.
    m_socket->Start();
    return 1;
}

int TolvexHttp::sendByGet(const char* url, const char* query)
{
    return sendGet(url, query, true);
}

int TolvexHttp::sendByGetWithNoVer(const char* url, const char* query)
{
    return sendGet(url, query, false);
}

int TolvexHttp::sendByPost(const char* url, const char* body)
{
    if (!url || !body) return 0;
    const std::string host = hostOf(url);
    // Content-length counts the full body: "b=xyz" with version "3" becomes "b=xyz&v=3", which is
    // 9 bytes.
    std::string fullBody = body;
    fullBody += "&v=";
    fullBody += m_version;
    char text[kRequestBufferSize];
    const int n =
        std::snprintf(text, sizeof text,
                      "POST %s HTTP/1.1\r\nHost: %s\r\nContent-type: application/x-www-form-urlencoded\r\n"
                      "Content-length: %d\r\n\r\n",
                      url, host.c_str(), static_cast<int>(fullBody.size()));
    // Only the header must fit the 1024-byte buffer; the body can be any length, since it is kept
    // in m_post.
    if (n < 0 || n >= static_cast<int>(sizeof text)) return 0;
    std::memcpy(m_request, text, static_cast<size_t>(n) + 1);
    // m_post holds the header followed by the body, and m_request keeps the header alone.
    m_post.assign(m_request, static_cast<size_t>(n));
    m_post += fullBody;
    m_isPost = true;
    m_socket->Start();
    freeResponse();
    return 1;
}

void TolvexHttp::UpdateRequest()
{
    m_socket->Run();
}

bool TolvexHttp::IsInProgress()
{
    return m_socket->IsInProgress();
}

bool TolvexHttp::IsErrorOccurred()
{
    return m_socket->IsErrorOccurred();
}

void TolvexHttp::Cancel()
{
    m_socket->Cancel();
    m_post.clear();
    freeResponse();
}

const char* TolvexHttp::GetRequestData()
{
    // POST data is sized by m_post.size() and GET data by strlen.
    return m_isPost ? m_post.data() : m_request;
}

int TolvexHttp::GetRequestLength()
{
    return m_isPost ? static_cast<int>(m_post.size()) : static_cast<int>(std::strlen(m_request));
}

void TolvexHttp::SetResponseData(const char* data, int length)
{
    freeResponse();
    // A negative length counts as zero. The buffer always has one byte more than the reply and
    // ends in a NUL, so GetResponse is a C string even for an empty reply.
    if (length < 0) length = 0;
    m_response = new char[static_cast<size_t>(length) + 1];
    if (length) std::memcpy(m_response, data, static_cast<size_t>(length));
    m_response[length] = 0;
    m_responseLen = length;
}

void TolvexHttp::SetResponseLen(int length)
{
    // Only the length changes here; the buffer is not touched.
    m_responseLen = length;
}
