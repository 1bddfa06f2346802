#pragma once
// One HTTP/1.1 request at a time over a polled socket: writes the request text and collects the reply body.
#include "Common/TolvexSocket.h"

#include <string>

class TolvexHttp : public TolvexSocketObserver
{
public:
    static const int kRequestBufferSize = 1024;

    // `host` may carry a port ("host:port"); without one the default port of the settings (80) is used.
    TolvexHttp(const char* host, const char* scriptVersion, const char* path);
    ~TolvexHttp() override;
    TolvexHttp(const TolvexHttp&) = delete;
    TolvexHttp& operator=(const TolvexHttp&) = delete;

    // Each returns 1 when the request was started, 0 when it was refused: a missing argument, or a request
    // that does not fit its buffer (it is never cut or written past the buffer).
    int sendByGet(const char* url, const char* query);
    int sendByGetWithNoVer(const char* url, const char* query);
    // `body` is the form body; "&v=" and the script version are added to a copy of it.
    int sendByPost(const char* url, const char* body);

    void UpdateRequest();
    bool IsInProgress();
    bool IsErrorOccurred();
    bool IsPost() const { return m_isPost; }
    void Cancel();
    // The reply body (NUL-terminated; it may hold zero bytes of its own, see GetResponseLen), or null.
    char* GetResponse() { return m_response; }
    int GetResponseLen() const { return m_responseLen; }
    TolvexSocket* GetSocket() { return m_socket; }
    const char* GetRequestText() const { return m_request; }

    const char* GetRequestData() override;
    int GetRequestLength() override;
    void SetResponseData(const char* data, int length) override;
    void SetResponseLen(int length) override;

private:
    int sendGet(const char* url, const char* query, bool withVersion);
    void freeResponse();
    // The host part of a URL ("http://host[:port]/path" gives "host[:port]"), empty when it has none.
    static std::string hostOf(const char* url);

    TolvexSocket* m_socket;
    char m_request[kRequestBufferSize];
    char* m_response = nullptr;
    int m_responseLen = 0;
    std::string m_host;
    std::string m_version;
    std::string m_path;
    std::string m_post;
    bool m_isPost = false;
};
