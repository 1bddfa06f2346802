#pragma once
// Reads one HTTP/1.x response as its bytes arrive, in pieces of any size: the status line, the header and a
// body framed by Content-Length (in any letter case), by chunked transfer coding, or by the server closing
// the connection. The body is kept byte for byte, zero bytes included.
#include <string>

namespace tolvex
{
class TolvexHttpResponse
{
public:
    enum Result
    {
        NeedMore,
        Complete,
        Failed
    };

    explicit TolvexHttpResponse(size_t maxBody = 4 * 1024 * 1024) : m_maxBody(maxBody) {}
    void Reset();
    void SetMaxBody(size_t maxBody) { m_maxBody = maxBody; }

    // More bytes of the response.
    Result Feed(const char* data, size_t length);
    // The server closed the connection: a close-delimited body ends here; anything else unfinished failed.
    Result OnClose();

    Result State() const { return m_result; }
    const std::string& Body() const { return m_body; }
    // Body bytes so far (for progress).
    size_t BodyLength() const { return m_body.size(); }
    int Status() const { return m_status; }
    bool HeaderDone() const { return m_headerDone; }
    bool IsChunked() const { return m_chunked; }
    bool HasLength() const { return m_hasLength; }
    long long TotalLength() const { return m_totalLength; }
    const char* Error() const { return m_error; }

    // The position of a header name in the header part of `text` (everything before the first blank line),
    // ignoring letter case; -1 when absent. The name must start a header line.
    static long ParseHttpHeader(const std::string& text, const char* name);
    // The Content-Length value of a header part: the length, -1 when the header is malformed (no end, a value
    // that is not a decimal number, two different values), 0 when there is none.
    static long long CalculateTotalLength(const std::string& header, bool* present);

private:
    Result Fail(const char* why);
    Result ReadHeader();
    Result ReadChunks();
    Result Finish(Result r)
    {
        m_result = r;
        return r;
    }

    size_t m_maxBody;
    Result m_result = NeedMore;
    const char* m_error = "";
    std::string m_head;    // bytes until the header is complete
    std::string m_pending; // chunked bytes not decoded yet
    std::string m_body;
    bool m_headerDone = false;
    bool m_chunked = false;
    bool m_hasLength = false;
    bool m_lastChunkSeen = false;
    long long m_totalLength = 0;
    int m_status = 0;
};
} // namespace tolvex
