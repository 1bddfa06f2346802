/*
 * Turns a request text into one HTTP request and reports its reply to the observer.
 * TolvexRequestText builds the '|'-separated text, refusing it once anything fails to fit.
 * SendByGet and SendByPost pack the text with SSEncDec_String2Blob and hand it to m_http. Update
 * then polls the request each frame and applies the time limit. On completion, OnUpdateParse walks
 * the reply with the token readers and calls OnRequestSuccess, OnRequestFailure, OnRequestTimeout
 * or OnNetworkError. m_enable, m_pendingId and m_startTime describe the one request in flight, and
 * m_cursor and m_replyEnd track the reply being read.
 */
#include "Common/TolvexComponent.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"

#include <cstdio>
#include <cstring>
#include <memory>

TolvexComponent::~TolvexComponent()
{
    // m_uid belongs to the component; SetUID is what replaces it.
    delete[] m_uid;
}

void TolvexComponent::SetUID(const char* text)
{
    // The old text is freed before it is replaced, and a null text leaves no UID at all.
    delete[] m_uid;
    m_uid = text ? ZP_API_STRNEW(text) : nullptr;
}

// ---- request text ----

TolvexRequestText::TolvexRequestText(char kind, int number)
{
    // The text is empty before the first Append, so Text() is a valid string even when the header
    // itself is refused.
    m_text[0] = 0;
    char head[32];
    // For example, kind 'f' and number 12 give "f|12|" with n = 5.
    const int n = std::snprintf(head, sizeof head, "%c|%d|", kind, number);
    Append(head, n);
}

void TolvexRequestText::Append(const char* text, int length)
{
    // Once refused, the text stays refused: later Adds do nothing, so a text with a gap in it can
    // never be sent as if whole.
    if (!m_ok) return;
    // One byte is kept for the NUL, so at most 4095 characters fit: with 4090 used, a 6-byte piece
    // gives 4096 > 4095 and refuses the text. A negative length, from a formatter or escaper that
    // failed, also refuses it.
    if (length < 0 || m_length + length > kSize - 1)
    {
        m_ok = false;
        return;
    }
    std::memcpy(m_text + m_length, text, static_cast<size_t>(length));
    m_length += length;
    m_text[m_length] = 0;
}

TolvexRequestText& TolvexRequestText::Add(const char* key, const char* value)
{
    // Keys are the client's own words; one with a separator in it is a programming error.
    if (!key || !*key || std::strchr(key, '|') || !value)
    {
        m_ok = false;
        return *this;
    }
    // Each of the four pieces goes through Append, so an overflow at any point marks the text
    // refused instead of leaving a half pair.
    Append(key, static_cast<int>(std::strlen(key)));
    Append("|", 1);
    char escaped[kSize];
    // The escaped value is written into a buffer of the full text size; if n is negative, the
    // following Append refuses the text.
    const int n = ZP_API_ESCAPE_FIELD(value, escaped, sizeof escaped);
    Append(escaped, n);
    Append("|", 1);
    return *this;
}

TolvexRequestText& TolvexRequestText::Add(const char* key, int value)
{
    char digits[16];
    // The number is formatted in base 10 and then added through the string overload, with the same
    // key checks.
    return Add(key, ZP_API_ITOA(value, digits, 10));
}

// ---- web component ----

TolvexWebComponent::~TolvexWebComponent()
{
    // m_http belongs to the component and is deleted with it.
    delete m_http;
}

int TolvexWebComponent::GetFunctionID(char kind, int number)
{
    // Ids of kind 'f' are the number itself and ids of kind 'g' are moved up by 500, so "g" 7
    // gives 507; any other kind gives -1.
    if (kind == 'f') return number;
    if (kind == 'g') return number + 500;
    return -1;
}

int TolvexWebComponent::RequestFunctionId(const char* text)
{
    // Field 0 of the text is the kind and field 1 is the number, so "f|12|i|..." gives kind "f"
    // and number 12. A kind that is not exactly one character, or a missing field 1, gives -1.
    char kind[4];
    char number[16];
    ZP_API_PARSE_DATA_N(text, kind, sizeof kind, 0, '|');
    if (ZP_API_PARSE_DATA_N(text, number, sizeof number, 1, '|') < 0 || std::strlen(kind) != 1) return -1;
    return GetFunctionID(kind[0], ZP_API_ATOI(number));
}

void TolvexWebComponent::SplitServiceURL(const char* url)
{
    // A null URL is treated as an empty one.
    m_url = url ? url : "";
    char host[1024];
    const int at = ZP_API_PARSE_DATA_N(m_url.c_str(), host, sizeof host, 2, '/');
    m_host = host;
    m_path = at >= 0 ? m_url.substr(static_cast<size_t>(at) + m_host.size()) : std::string();
}

int TolvexWebComponent::LoadConfig()
{
    SplitServiceURL(TolvexSereverConfig::GetPyrellURL());
    m_phpVer = TolvexSereverConfig::GetPhpVer();
    m_qvd = TolvexSereverConfig::GetQvd();
    return 1;
}

void TolvexWebComponent::Refuse(int functionId)
{
    if (m_observer) m_observer->OnRequestFailure(functionId, TOLVEX_ERROR_REFUSED);
}

int TolvexWebComponent::SendGet(const char* text, bool withVersion)
{
    // The id is worked out before any check, so even a refusal names its function; it is -1 when
    // the text is null.
    const int id = text ? RequestFunctionId(text) : -1;
    // Texts over kMaxGetText (3070) characters are refused so that their packed "b=" form cannot
    // outgrow the query buffer.
    if (!text || !m_http || static_cast<int>(std::strlen(text)) > kMaxGetText)
    {
        Refuse(id);
        return 0;
    }
    // unique_ptr<char[]> deletes the packed text on every return path.
    std::unique_ptr<char[]> packed(SSEncDec_String2Blob(text));
    char query[kPackedBufferSize];
    const int n = std::snprintf(query, sizeof query, "b=%s", packed.get());
    // The request in flight is noted before sending. It is reported as replaced only after the new
    // one has gone out, so a refused send leaves it running.
    const bool wasOutstanding = m_enable;
    const int replacedId = m_pendingId;
    // An snprintf result of sizeof query or more means the query was cut, and a cut query is
    // refused rather than sent.
    if (n < 0 || n >= static_cast<int>(sizeof query) ||
        !(withVersion ? m_http->sendByGet(m_url.c_str(), query)
                      : m_http->sendByGetWithNoVer(m_url.c_str(), query)))
    {
        // The request in flight, if any, goes on untouched.
        Refuse(id);
        return 0;
    }
    // The reply state and the timer are reset for the new request, and the pending id now names
    // it.
    m_enable = true;
    m_cursor = m_replyEnd = nullptr;
    m_replyLen = 0;
    m_startTime = GetMSTime();
    m_pendingId = id;
    if (wasOutstanding && m_observer) m_observer->OnRequestFailure(replacedId, TOLVEX_ERROR_REPLACED);
    return 1;
}

int TolvexWebComponent::SendByGet(const char* text)
{
    return SendGet(text, true);
}

int TolvexWebComponent::SendByPost(const char* text)
{
    const int id = text ? RequestFunctionId(text) : -1;
    if (!text || !m_http)
    {
        Refuse(id);
        return 0;
    }
    std::unique_ptr<char[]> packed(SSEncDec_String2Blob(text));
    // No length limit applies here; TolvexHttp refuses only when the HTTP header does not fit its
    // buffer.
    std::string body = "b=";
    body += packed.get();
    const bool wasOutstanding = m_enable;
    const int replacedId = m_pendingId;
    if (!m_http->sendByPost(m_url.c_str(), body.c_str()))
    {
        Refuse(id);
        return 0;
    }
    m_enable = true;
    m_cursor = m_replyEnd = nullptr;
    m_replyLen = 0;
    // A POST request (login, ranks) has the same time limit as a GET request: a service that accepts the
    // connection and never answers must not hold the menus for ever.
    m_startTime = GetMSTime();
    m_pendingId = id;
    if (wasOutstanding && m_observer) m_observer->OnRequestFailure(replacedId, TOLVEX_ERROR_REPLACED);
    return 1;
}

void TolvexWebComponent::Cancel()
{
    // Cancel tells the observer nothing; callers that need a report save m_pendingId first,
    // because it is reset to -1 here.
    m_enable = false;
    m_cursor = m_replyEnd = nullptr;
    m_replyLen = 0;
    if (m_http) m_http->Cancel();
    m_startTime = 0;
    m_pendingId = -1;
}

void TolvexWebComponent::OnTransportFailure(int functionId, bool timedOut)
{
    if (!m_observer) return;
    if (timedOut)
        m_observer->OnRequestTimeout(functionId);
    else
        m_observer->OnNetworkError();
}

void TolvexWebComponent::Update()
{
    // Nothing is polled while no request is outstanding.
    if (!m_enable || !m_http) return;
    m_http->UpdateRequest();
    if (m_http->IsInProgress())
    {
        // A request still in progress after more than kRequestTimeoutMs (18,000 ms) is cancelled
        // and then reported as a time-out.
        if (ZP_API_ELAPSED_MS(m_startTime, GetMSTime()) > kRequestTimeoutMs)
        {
            // The id is saved first because Cancel sets m_pendingId to -1.
            const int id = m_pendingId;
            Cancel();
            OnTransportFailure(id, true);
        }
        return;
    }
    // The request is marked finished before any observer call, so a callback that sends a new
    // request is not reported as a replacement.
    m_enable = false;
    if (m_http->IsErrorOccurred())
    {
        const int id = m_pendingId;
        Cancel();
        OnTransportFailure(id, false);
        return;
    }
    // The function id reported comes from the reply, not from m_pendingId.
    OnUpdateParse();
}

int TolvexWebComponent::GetRemainingLength() const
{
    // The result is 0 until a reply has been parsed, and again after Cancel.
    return m_cursor && m_replyEnd ? static_cast<int>(m_replyEnd - m_cursor) : 0;
}

int TolvexWebComponent::GetNextResponseToken(char* destination, int size)
{
    // The destination is emptied first, so callers read "" when there is no reply to take from.
    if (size > 0) destination[0] = 0;
    if (!m_cursor || !m_replyEnd) return 0;
    const char* start = m_cursor;
    const char* end = start;
    while (end < m_replyEnd && *end != '|')
        ++end;
    const int length = static_cast<int>(end - start);
    if (size > 0)
    {
        // With size 4 and token "hello", "hel" is copied and 5 is returned, so callers can tell
        // the token was cut.
        const int copy = length < size - 1 ? length : size - 1;
        std::memcpy(destination, start, static_cast<size_t>(copy));
        destination[copy] = 0;
    }
    // The cursor skips the '|'. At the end of the reply it stays put, so later reads return empty
    // tokens of length 0.
    m_cursor = const_cast<char*>(end < m_replyEnd ? end + 1 : end);
    return length;
}

bool TolvexWebComponent::IsNextResponseStringToken(const char* text)
{
    char token[kMaxTokenLength + 1];
    const int length = GetNextResponseToken(token, sizeof token);
    // A token over 255 characters was cut, and the length check stops its first 255 characters
    // from matching.
    return length <= kMaxTokenLength && std::strcmp(token, text) == 0;
}

int TolvexWebComponent::GetNextResponseIntToken()
{
    char token[kMaxTokenLength + 1];
    GetNextResponseToken(token, sizeof token);
    // The token is cut to 255 characters before ZP_API_ATOI reads it.
    return ZP_API_ATOI(token);
}

void TolvexWebComponent::OnUpdateParse()
{
    char* reply = m_http ? m_http->GetResponse() : nullptr;
    const int length = m_http ? m_http->GetResponseLen() : 0;
    // A missing or empty body is treated as a network error.
    if (!reply || length <= 0)
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    m_cursor = reply;
    m_replyEnd = reply + length;
    m_replyLen = length;
    char kind[kMaxTokenLength + 1];
    GetNextResponseToken(kind, sizeof kind);
    // Only the kinds "f" and "g" are accepted; anything else is not a service reply.
    if (std::strcmp(kind, "f") != 0 && std::strcmp(kind, "g") != 0)
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    // The function number: decimal digits only, small enough that its function id is an int. Anything else
    // is not a reply of the service (it must never be taken for the success of some other function).
    char digits[kMaxTokenLength + 1];
    const int digitCount = GetNextResponseToken(digits, sizeof digits);
    int number = 0;
    // At most six digits allows at most 999999 + 500, which fits an int. For example, "12" gives
    // 12, while "", "1a" and "1234567" are rejected.
    bool numberOk = digitCount > 0 && digitCount <= kMaxFunctionDigits;
    for (int i = 0; numberOk && i < digitCount; ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
            numberOk = false;
        else
            number = number * 10 + (digits[i] - '0');
    }
    // The third token must be exactly "r".
    if (!numberOk || !IsNextResponseStringToken("r"))
    {
        if (m_observer) m_observer->OnNetworkError();
        return;
    }
    // For example, "g|7|r|s|data" gives id 507 and calls OnUpdateSuccess with the cursor at
    // "data".
    const int id = GetFunctionID(kind[0], number);
    char status[kMaxTokenLength + 1];
    GetNextResponseToken(status, sizeof status);
    if (std::strcmp(status, "s") == 0)
        OnUpdateSuccess(id);
    else if (std::strcmp(status, "e") == 0)
        OnUpdateFailure(id);
    // Any other status is a reply the client cannot read: it must not leave the caller waiting for nothing.
    else if (m_observer)
        m_observer->OnRequestFailure(id, TOLVEX_ERROR_MISSING_FIELD);
}

int TolvexWebComponent::OnUpdateSuccess(int functionId)
{
    // The payload pointer points into m_http's reply buffer, and its length runs to the end of the
    // reply.
    if (m_observer) m_observer->OnRequestSuccess(functionId, m_cursor, GetRemainingLength());
    return 1;
}

int TolvexWebComponent::OnUpdateFailure(int functionId)
{
    // The error code is the token after "e"; a missing token reads as empty text.
    const int code = GetNextResponseIntToken();
    if (m_observer) m_observer->OnRequestFailure(functionId, code);
    return 1;
}
