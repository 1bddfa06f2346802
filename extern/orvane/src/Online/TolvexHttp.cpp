/*
 * Builds one HTTP/1.1 request at a time for a socket that polls and reads from this object. The
 * constructor opens the socket on the name and port split from "host[:port]" and registers itself
 * as its observer. sendByGet or sendByPost writes the request text, drops the old reply and starts
 * the socket. The socket then fetches the text through GetRequestData and GetRequestLength and
 * hands the reply back through SetResponseData.
 */
#include "Online/TolvexHttp.h"

#include "Online/ZP_API.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane
{
namespace
{
// The name part of "host[:port]" and its port (the default when none is named).
std::string hostName(const std::string& host)
{
    const size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

int hostPort(const std::string& host)
{
    const size_t colon = host.find(':');
    if (colon == std::string::npos) return onlineSettings().webPort;
    const int port = std::atoi(host.c_str() + colon + 1);
    // A port outside 1..65535, or one that does not parse, falls back to the default; for example
    // "h:0" uses the setting's port.
    return port > 0 && port < 65536 ? port : onlineSettings().webPort;
}
} // namespace

TolvexHttp::TolvexHttp(const char* host, const char* version, const char* path)
    : m_host(host ? host : ""), m_version(version ? version : ""), m_path(path ? path : "")
{
    m_request[0] = 0;
    const std::string name = hostName(m_host);
    // The socket gets only the name, so "h:8080" connects to "h" on port 8080.
    m_socket = TolvexSocketFactory::GetSocket(const_cast<char*>(name.c_str()), hostPort(m_host), this);
}

TolvexHttp::~TolvexHttp()
{
    m_socket->Cancel();
    freeResponse();
    delete m_socket;
}

void TolvexHttp::freeResponse()
{
    delete[] m_response;
    m_response = nullptr;
    m_responseLength = 0;
}

int TolvexHttp::sendByGet(const char* url, const char* query)
{
    if (!url || !query) return 0;
    const int n = std::snprintf(m_request, sizeof m_request, "GET %s?%s&v=%s HTTP/1.1\r\nHost: %s\r\n\r\n",
                                url, query, m_version.c_str(), m_host.c_str());
    if (n < 0 || n >= static_cast<int>(sizeof m_request))
    {
        // The buffer is cleared so that a failed send leaves no half-written request for the
        // socket to read.
        m_request[0] = 0;
        return 0;
    }
    // The old reply is freed before the socket starts, so a new poll never sees the previous
    // request's body.
    freeResponse();
    m_isPost = false;
    m_socket->Start();
    return 1;
}

int TolvexHttp::sendByPost(const char* url, const char* body)
{
    if (!url || !body) return 0;
    const std::string form = std::string(body) + "&v=" + m_version;
    char header[kRequestSize];
    const int n =
        std::snprintf(header, sizeof header,
                      "POST %s HTTP/1.1\r\nHost: %s\r\nContent-type: application/x-www-form-urlencoded\r\n"
                      "Content-length: %d\r\n\r\n",
                      url, m_host.c_str(), static_cast<int>(form.size()));
    if (n < 0 || n >= static_cast<int>(sizeof header)) return 0;
    m_post = std::string(header) + form;
    freeResponse();
    m_isPost = true;
    m_socket->Start();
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
}

const char* TolvexHttp::GetRequestData()
{
    return m_isPost ? m_post.c_str() : m_request;
}

int TolvexHttp::GetRequestLength()
{
    return m_isPost ? static_cast<int>(m_post.size()) : static_cast<int>(std::strlen(m_request));
}

void TolvexHttp::SetResponseData(const char* data, int length)
{
    freeResponse();
    // A negative length is stored as an empty reply; the extra byte keeps the body terminated for
    // the parser.
    if (length < 0) length = 0;
    m_response = new char[static_cast<size_t>(length) + 1];
    if (length) std::memcpy(m_response, data, static_cast<size_t>(length));
    m_response[length] = 0;
    m_responseLength = length;
}
} // namespace orvane
