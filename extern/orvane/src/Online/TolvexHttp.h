#pragma once
// One HTTP/1.1 request at a time over the overlay's polled socket: writes the request and keeps the reply
// body.
#include "Online/TolvexSocket.h"

#include <string>

namespace orvane
{
class TolvexHttp : public TolvexSocketObserver
{
public:
    static const int kRequestSize = 1024;

    // `host` is the host part of the service URL; a "host:port" form names the port, else the default port of
    // the online settings (80) is used.
    TolvexHttp(const char* host, const char* version, const char* path);
    ~TolvexHttp() override;
    TolvexHttp(const TolvexHttp&) = delete;
    TolvexHttp& operator=(const TolvexHttp&) = delete;

    // Each returns 1 when the request was started, 0 when nothing was sent: a missing argument, or a request
    // that does not fit (it is never cut).
    int sendByGet(const char* url, const char* query);
    // `body` is the form body; "&v=" and the script version are added to a copy of it.
    int sendByPost(const char* url, const char* body);

    void UpdateRequest();
    bool IsInProgress();
    bool IsErrorOccurred();
    // The reply body, terminated, or null.
    char* GetResponse() { return m_response; }
    int GetResponseLength() const { return m_responseLength; }
    void Cancel();
    TolvexSocket* GetSocket() { return m_socket; }
    // The request as it goes on the wire (the POST request when the last one was a POST).
    std::string GetRequestText()
    {
        return std::string(GetRequestData(), static_cast<size_t>(GetRequestLength()));
    }

    const char* GetRequestData() override;
    int GetRequestLength() override;
    void SetResponseData(const char* data, int length) override;

private:
    void freeResponse();

    TolvexSocket* m_socket;
    char m_request[kRequestSize];
    char* m_response = nullptr;
    int m_responseLength = 0;
    std::string m_host;
    std::string m_version;
    std::string m_path;
    std::string m_post;
    bool m_isPost = false;
};
} // namespace orvane
