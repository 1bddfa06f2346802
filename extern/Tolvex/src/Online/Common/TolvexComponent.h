#pragma once
// The web request core: every service of the online client turns a request text of '|'-separated keys and
// values into one HTTP request, polls it from the frame loop and reports the outcome to its observer.
//
// Request text: 'f|<function id>|i|<game id>|u|<user id>|<key>|<value>|...|', packed with the 6-bit packing
// and sent as the form field "b". Reply body: '<kind>|<number>|r|<status>|<payload>', kind "f" or "g", status
// "s" or "e" (then the error code).
#include "Common/TolvexHttp.h"

#include <string>

// Error codes the client makes itself (all others come from the service).
enum
{
    // A request refused before sending: missing or invalid arguments, or too long for its buffers.
    TOLVEX_ERROR_REFUSED = -100,
    // The request was abandoned because a new one replaced it on the same component.
    TOLVEX_ERROR_REPLACED = -101,
    // A reply without a required field.
    TOLVEX_ERROR_MISSING_FIELD = 40,
};

class TolvexObserver
{
public:
    virtual void OnNetworkError() = 0;
    virtual void OnRequestTimeout(int functionId) = 0;
    // `text` is the rest of the reply after the status token, owned by the component until its next request.
    virtual void OnRequestSuccess(int functionId, char* text, int length) = 0;
    virtual void OnRequestFailure(int functionId, int errorCode) = 0;
    virtual void OnDownloadError(int) {}
    virtual ~TolvexObserver() = default;
};

class TolvexComponent
{
public:
    TolvexComponent() = default;
    virtual ~TolvexComponent();
    TolvexComponent(const TolvexComponent&) = delete;
    TolvexComponent& operator=(const TolvexComponent&) = delete;

    virtual void Update() = 0;

    void RegisterObserver(TolvexObserver* observer) { m_observer = observer; }
    TolvexObserver* GetObserver() const { return m_observer; }
    int GetQVD() const { return m_qvd; }
    const char* GetUID() const { return m_uid; }
    void SetUID(const char* text);

protected:
    TolvexObserver* m_observer = nullptr;
    int m_qvd = 0;
    char* m_uid = nullptr;
};

// Builds a request text in its 4,096-byte buffer. Values are escaped (ZP_API_ESCAPE_FIELD), so a '|' in a
// user name or a message cannot add or override a key. Anything that does not fit marks the text refused.
class TolvexRequestText
{
public:
    static const int kSize = 4096;
    // 'f' or 'g' and the function number: the text begins '<kind>|<number>|'.
    TolvexRequestText(char kind, int number);
    TolvexRequestText& Add(const char* key, const char* value);
    TolvexRequestText& Add(const char* key, int value);
    bool Ok() const { return m_ok; }
    const char* Text() const { return m_text; }
    int Length() const { return m_length; }

private:
    void Append(const char* text, int length);
    char m_text[kSize];
    int m_length = 0;
    bool m_ok = true;
};

class TolvexWebComponent : public TolvexComponent
{
public:
    // A request (GET or POST) with no complete reply after this long reports a time-out.
    static const int kRequestTimeoutMs = 18000;
    // The packed "b=" form of a GET request is built in a buffer of this size.
    static const int kPackedBufferSize = 4096;
    static const int kMaxTokenLength = 255;
    // A reply's function number has at most this many decimal digits.
    static const int kMaxFunctionDigits = 6;
    // The longest request text a GET request packs (its packed form must fit kPackedBufferSize).
    static const int kMaxGetText = 3070;

    TolvexWebComponent() = default;
    ~TolvexWebComponent() override;

    void Update() override;
    // Each returns 1 when the request went out and 0 when it was refused (reported as TOLVEX_ERROR_REFUSED).
    // A request still outstanding is cancelled and reported as TOLVEX_ERROR_REPLACED.
    virtual int SendByGet(const char* text);
    virtual int SendByPost(const char* text);
    virtual void Cancel();
    virtual void OnUpdateParse();
    virtual int OnUpdateSuccess(int functionId);
    virtual int OnUpdateFailure(int functionId);
    virtual int LoadConfig();

    // Reply readers. A token is the text from the cursor to the next '|' or the end of the reply; the cursor
    // moves past it. The token is copied cut to the destination's size; the full token length is returned.
    int GetNextResponseToken(char* destination, int size);
    bool IsNextResponseStringToken(const char* text);
    int GetNextResponseIntToken();
    static int GetFunctionID(char kind, int number);

    bool IsEnabled() const { return m_enable; }
    int GetPendingFunctionId() const { return m_pendingId; }
    TolvexHttp* GetHttp() { return m_http; }
    const char* GetServiceURL() const { return m_url.c_str(); }
    const char* GetHost() const { return m_host.c_str(); }
    const char* GetPath() const { return m_path.c_str(); }
    const char* GetPhpVer() const { return m_phpVer.c_str(); }
    // What is left of the reply at the cursor.
    char* GetCursor() const { return m_cursor; }
    int GetRemainingLength() const;

protected:
    // Sends by GET for `url` with or without the script version.
    int SendGet(const char* text, bool withVersion);
    // The transport failed or a request timed out; the request is already cancelled.
    virtual void OnTransportFailure(int functionId, bool timedOut);
    void SplitServiceURL(const char* url);
    // The function id of a request text (its kind and number), -1 when it has none.
    static int RequestFunctionId(const char* text);
    void Refuse(int functionId);

    std::string m_host;
    std::string m_path;
    std::string m_phpVer;
    std::string m_url;
    TolvexHttp* m_http = nullptr;
    char* m_cursor = nullptr;
    char* m_replyEnd = nullptr;
    int m_replyLen = 0;
    bool m_enable = false;
    int m_startTime = 0;
    int m_pendingId = -1;
};
