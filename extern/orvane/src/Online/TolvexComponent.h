#pragma once
// The overlay's web request core: every service object turns a request text of '|'-separated keys and values
// into one HTTP request to the service URL of "oconf.bar", polls it once a frame and reports the outcome to
// its observer.
//
// Request text: 'f|<function id>|i|<game id>|u|<user id>|<key>|<value>|...|', packed 6 bits a character and
// sent as the form field "b". Reply body: '<f or g>|<id>|r|<s or e>|<rest>'.
#include "Online/TolvexHttp.h"
#include "Online/TolvexObserver.h"

#include <functional>
#include <string>

namespace orvane
{
// Codes the client makes itself (all others come from the service).
enum
{
    // Refused before sending: missing or invalid arguments, or a request too long for its buffers.
    TOLVEX_ERROR_REFUSED = -100,
    // Abandoned because a new request was sent on the same component before its reply came.
    TOLVEX_ERROR_REPLACED = -101,
    // No service configured: "oconf.bar" names none, or only a host under the reserved ".invalid" domain, so
    // nothing was looked up or sent.
    TOLVEX_ERROR_NO_SERVICE = -102,
    // A login reply without its user id or time stamp.
    TOLVEX_ERROR_MISSING_FIELD = 40,
};

// Reads "oconf.bar" from the overlay's resource folder: lines up to the first empty one, each "key:value"
// (key at most 31 characters, value at most 255, leading blanks removed from both); a line without a value is
// skipped. `crFallback`: when the first line is empty, the text is split at carriage returns instead. False
// when the file does not open.
bool ReadOverlayConfig(bool crFallback, const std::function<void(const char* key, const char* value)>& each);
// The same on a text in memory (the reader of the file, and the fuzz target's entry).
void ParseOverlayConfig(const char* text, bool crFallback,
                        const std::function<void(const char* key, const char* value)>& each);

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
    const char* GetUID() const { return m_uid; }
    void SetUID(const char* text);
    int GetQVD() const { return m_qvd; }

protected:
    TolvexObserver* m_observer = nullptr;
    int m_qvd = 0;
    char* m_uid = nullptr;
};

// Builds a request text: the head 'f|<fid>|i|<game id>|u|<user id>|' and then keys and values, each value
// escaped so that it can neither end its field nor add a key.
class TolvexRequest
{
public:
    TolvexRequest(int functionId, int qvd, const char* uid);
    TolvexRequest& Add(const char* key, const char* value);
    TolvexRequest& Add(const char* key, int value);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

class TolvexWebComponent : public TolvexComponent
{
public:
    static const int kRequestTimeoutMs = 18000;
    static const int kTokenSize = 256;

    TolvexWebComponent();
    ~TolvexWebComponent() override;

    void Update() override;
    // Sends a request text by GET. A non-empty text that does not end with '|' gets one appended in place, so
    // the buffer must have room for one more character. Returns 1 when the request went out; 0 when it was
    // refused (reported as TOLVEX_ERROR_REFUSED). A request still outstanding is cancelled and reported as
    // TOLVEX_ERROR_REPLACED first.
    virtual int SendByGet(char* text);
    // Sends a request text by POST (the packed text goes in the body, so nothing of it reaches a URL).
    virtual int SendByPost(char* text);
    virtual void Cancel();
    virtual void OnUpdateParse();
    virtual void OnUpdateSuccess(int functionId);
    virtual void OnUpdateFailure(int functionId);

    // Reply readers on the cursor. A token is the text to the next '|' or the end; the cursor moves past the
    // '|'. The token is copied cut to the buffer's size.
    char* GetNextResponseToken(char* out, int size);
    int GetNextResponseIntToken();
    bool IsNextResponseStringToken(const char* text);

    bool IsBusy() const { return m_busy; }
    int GetFunctionId() const { return m_functionId; }
    TolvexHttp* GetHttp() { return m_http; }
    const char* GetServiceURL() const { return m_url; }
    const char* GetHost() const { return m_host; }
    const char* GetScriptVersion() const { return m_version; }
    const char* GetGameVersion() const { return m_gameVersion; }
    // Points the component at another service URL (the configuration file's, normally).
    void SetServiceURL(const char* url);
    void SetScriptVersion(const char* version);
    // What is left of the reply at the cursor.
    char* GetCursor() const { return m_cursor; }
    int GetRemainingLength() const;

protected:
    // Sends a request built with TolvexRequest.
    int SendRequest(const TolvexRequest& request, bool post);
    // Reports a local refusal: OnRequestFailure(id, TOLVEX_ERROR_REFUSED); returns 0.
    int Refuse(int functionId);
    void LoadConfig();
    int Begin(const char* text, int* functionId);

    char* m_host = nullptr;
    char* m_path = nullptr;
    char* m_version = nullptr;
    char* m_url = nullptr;
    char* m_gameVersion = nullptr;
    TolvexHttp* m_http = nullptr;
    char* m_cursor = nullptr;
    char* m_replyEnd = nullptr;
    bool m_busy = false;
    int m_startTime = 0;
    int m_functionId = -1;
};
} // namespace orvane
