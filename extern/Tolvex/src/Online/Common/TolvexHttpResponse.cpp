/*
 * Parses an HTTP/1.1 reply that arrives in pieces. Feed appends bytes, and the state goes from
 * header to one of three body forms: chunked, Content-Length, or read until close. Each call
 * returns NeedMore until the reply is Complete or Failed. After that, Feed and OnClose return the
 * same result without reading anything. OnClose decides what a closed connection means in each
 * state. kMaxHeader, kMaxChunkLine and m_maxBody bound every buffer, and Reset prepares for a new
 * reply without changing m_maxBody.
 */
#include "Common/TolvexHttpResponse.h"

#include <cstring>

namespace tolvex
{
namespace
{
// A header larger than this is not one of the service's.
const size_t kMaxHeader = 16 * 1024;
// A chunk-size line (size, extensions) larger than this is malformed.
const size_t kMaxChunkLine = 1024;

// Only ASCII letters are lowered; header names are compared ASCII-only.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Running past the end of s counts as a mismatch, so a line shorter than the prefix never matches.
bool startsWithNoCase(const std::string& s, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= s.size() || lower(s[at + i]) != lower(prefix[i])) return false;
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

void TolvexHttpResponse::Reset()
{
    m_result = NeedMore;
    m_error = "";
    m_head.clear();
    m_pending.clear();
    m_body.clear();
    m_headerDone = m_chunked = m_hasLength = m_lastChunkSeen = false;
    m_totalLength = 0;
    m_status = 0;
}

TolvexHttpResponse::Result TolvexHttpResponse::Fail(const char* why)
{
    m_error = why;
    return Finish(Failed);
}

// The result is the offset of the first header line that begins with name, or -1. Only lines after
// a CRLF and before the blank line are searched, so the status line is never matched.
long TolvexHttpResponse::ParseHttpHeader(const std::string& text, const char* name)
{
    const size_t end = text.find("\r\n\r\n");
    const size_t limit = end == std::string::npos ? text.size() : end;
    for (size_t line = text.find("\r\n"); line != std::string::npos && line < limit;
         line = text.find("\r\n", line + 2))
    {
        if (startsWithNoCase(text, line + 2, name)) return static_cast<long>(line + 2);
    }
    return -1;
}

long long TolvexHttpResponse::CalculateTotalLength(const std::string& header, bool* present)
{
    *present = false;
    // -2 means no value has been seen yet; -1 is returned for any malformed header.
    long long value = -2;
    for (size_t at = header.find("\r\n"); at != std::string::npos; at = header.find("\r\n", at + 2))
    {
        if (!startsWithNoCase(header, at + 2, "content-length:")) continue;
        // Present from here on, even when malformed.
        *present = true;
        size_t p = at + 2 + std::strlen("content-length:");
        const size_t eol = header.find("\r\n", p);
        // A Content-Length line with no CRLF after it is malformed.
        if (eol == std::string::npos) return -1;
        while (p < eol && (header[p] == ' ' || header[p] == '\t'))
            ++p;
        long long v = 0;
        size_t digits = 0;
        for (; p < eol && header[p] >= '0' && header[p] <= '9'; ++p, ++digits)
        {
            // Stopping once v passes 2^40 keeps the next multiply from overflowing.
            if (v > (1LL << 40)) return -1;
            v = v * 10 + (header[p] - '0');
        }
        while (p < eol && (header[p] == ' ' || header[p] == '\t'))
            ++p;
        // Blanks may come around the digits but not between them: " 12 " gives 12, " 1 2" gives
        // -1, and an empty value gives -1.
        if (digits == 0 || p != eol) return -1;
        // Repeated Content-Length headers must agree: 10 and 10 give 10, while 10 and 11 give -1.
        if (value != -2 && value != v) return -1;
        value = v;
    }
    // An absent header gives 0, with present left false.
    return *present ? value : 0;
}

TolvexHttpResponse::Result TolvexHttpResponse::ReadHeader()
{
    for (;;)
    {
        const size_t end = m_head.find("\r\n\r\n");
        if (end == std::string::npos)
        {
            // While the blank line has not arrived, more than 16 KiB of buffered header fails;
            // anything less waits for more bytes.
            if (m_head.size() > kMaxHeader) return Fail("header too large");
            return NeedMore;
        }
        // A header whose blank line ends past 16 KiB fails even though it arrived whole.
        if (end + 4 > kMaxHeader) return Fail("header too large");
        // "HTTP/1.x nnn reason"
        if (m_head.compare(0, 7, "HTTP/1.") != 0 || m_head.size() < 12 || m_head[8] != ' ')
            return Fail("malformed status line");
        // The status code is characters 9 to 11: "HTTP/1.1 200 OK" gives 200.
        int status = 0;
        for (int i = 9; i < 12; ++i)
        {
            const char c = m_head[static_cast<size_t>(i)];
            if (c < '0' || c > '9') return Fail("malformed status line");
            status = status * 10 + (c - '0');
        }
        // A space or CR must follow the code, so "HTTP/1.1 2000" fails.
        if (m_head.size() > 12 && m_head[12] != ' ' && m_head[12] != '\r')
            return Fail("malformed status line");
        // header keeps the final CRLF of its last line, and rest holds the bytes after the blank
        // line.
        const std::string header = m_head.substr(0, end + 2);
        std::string rest = m_head.substr(end + 4);
        // An interim answer (100 Continue) comes before the real one.
        if (status >= 100 && status < 200 && status != 101)
        {
            // The interim header is dropped and the loop parses what followed it; 101 is taken as
            // final.
            m_head = rest;
            continue;
        }
        m_status = status;
        m_headerDone = true;
        m_head.clear();
        // The added CRLF makes the blank line that limits the search, so every header line is
        // searched.
        const long te = ParseHttpHeader(header + "\r\n", "transfer-encoding:");
        if (te >= 0)
        {
            const size_t eol = header.find("\r\n", static_cast<size_t>(te));
            // The line, including its name, is lowered, so "Chunked" matches as well.
            std::string value = header.substr(static_cast<size_t>(te), eol - static_cast<size_t>(te));
            for (char& c : value)
                c = lower(c);
            m_chunked = value.find("chunked") != std::string::npos;
        }
        bool present = false;
        const long long length = CalculateTotalLength(header, &present);
        // A malformed length fails the reply even when it is chunked.
        if (present && length < 0) return Fail("malformed Content-Length");
        // Chunked coding wins over a length, as HTTP/1.1 asks.
        if (present && !m_chunked)
        {
            // A declared length over m_maxBody fails at once, before any body arrives.
            if (static_cast<unsigned long long>(length) > m_maxBody) return Fail("body too large");
            m_hasLength = true;
            m_totalLength = length;
        }
        if (m_chunked)
        {
            // Body bytes that came with the header go to the chunk parser.
            m_pending = rest;
            return ReadChunks();
        }
        m_body = rest;
        if (m_hasLength)
        {
            // Bytes after the declared body belong to nobody: the reply ends where its length says.
            if (m_body.size() >= static_cast<size_t>(m_totalLength))
            {
                m_body.resize(static_cast<size_t>(m_totalLength));
                return Finish(Complete);
            }
            return NeedMore;
        }
        // With no length given, the body runs until the connection closes, as long as it stays
        // within m_maxBody.
        if (m_body.size() > m_maxBody) return Fail("body too large");
        return NeedMore;
    }
}

TolvexHttpResponse::Result TolvexHttpResponse::ReadChunks()
{
    // at is the parse position in m_pending. Parsed bytes are erased only when waiting for more,
    // so the next Feed appends after the unparsed tail.
    size_t at = 0;
    for (;;)
    {
        if (m_lastChunkSeen)
        {
            // The trailer: header lines up to an empty line. Its content is of no use here.
            for (;;)
            {
                const size_t eol = m_pending.find("\r\n", at);
                if (eol == std::string::npos)
                {
                    if (m_pending.size() - at > kMaxHeader) return Fail("trailer too large");
                    m_pending.erase(0, at);
                    return NeedMore;
                }
                // An empty line at the parse position ends the trailer.
                if (eol == at)
                {
                    m_pending.clear();
                    return Finish(Complete);
                }
                at = eol + 2;
            }
        }
        const size_t eol = m_pending.find("\r\n", at);
        if (eol == std::string::npos)
        {
            // An unfinished size line of more than 1 KiB fails.
            if (m_pending.size() - at > kMaxChunkLine) return Fail("chunk size line too long");
            m_pending.erase(0, at);
            return NeedMore;
        }
        // The size, then optional extensions after ';' (some servers put blanks before them).
        size_t p = at;
        unsigned long long size = 0;
        size_t digits = 0;
        // The size is read in hex: "1a;x=y" gives 26. Checking it after every digit keeps it near
        // m_maxBody.
        for (int d; p < eol && (d = hexDigit(m_pending[p])) >= 0; ++p, ++digits)
        {
            size = size * 16 + static_cast<unsigned long long>(d);
            if (size > m_maxBody) return Fail("chunk too large");
        }
        while (p < eol && (m_pending[p] == ' ' || m_pending[p] == '\t'))
            ++p;
        // After the digits and any blanks, only the end of the line or ';' may follow, so "1a x"
        // fails.
        if (digits == 0 || (p != eol && m_pending[p] != ';')) return Fail("malformed chunk size");
        // A size of 0 is the last chunk; the trailer comes next.
        if (size == 0)
        {
            m_lastChunkSeen = true;
            at = eol + 2;
            continue;
        }
        // The limit applies to the whole body, not to each chunk.
        if (m_body.size() + size > m_maxBody) return Fail("body too large");
        const size_t data = eol + 2;
        // The chunk's data and its closing CRLF must both be here before any of it is taken.
        if (m_pending.size() < data + size + 2)
        {
            m_pending.erase(0, at);
            return NeedMore;
        }
        // The two bytes after the data must be CRLF, or the size was wrong.
        if (m_pending.compare(data + size, 2, "\r\n") != 0) return Fail("chunk data longer than its size");
        m_body.append(m_pending, data, size);
        at = data + size + 2;
    }
}

TolvexHttpResponse::Result TolvexHttpResponse::Feed(const char* data, size_t length)
{
    if (m_result != NeedMore) return m_result;
    if (!m_headerDone)
    {
        m_head.append(data, length);
        return ReadHeader();
    }
    if (m_chunked)
    {
        m_pending.append(data, length);
        return ReadChunks();
    }
    if (m_hasLength)
    {
        // Bytes beyond the declared length are dropped. With a total of 10, 7 already held and 5
        // fed, only 3 are taken and the reply is Complete.
        const size_t want = static_cast<size_t>(m_totalLength) - m_body.size();
        m_body.append(data, length < want ? length : want);
        return m_body.size() == static_cast<size_t>(m_totalLength) ? Finish(Complete) : NeedMore;
    }
    // With no length, the body is bounded only by m_maxBody.
    if (m_body.size() + length > m_maxBody) return Fail("body too large");
    m_body.append(data, length);
    return NeedMore;
}

TolvexHttpResponse::Result TolvexHttpResponse::OnClose()
{
    if (m_result != NeedMore) return m_result;
    // A header cut off by the close is a failure.
    if (!m_headerDone) return Fail("connection closed before the header was complete");
    if (m_chunked)
    {
        // The last chunk came; a missing empty trailer line loses nothing.
        if (m_lastChunkSeen) return Finish(Complete);
        return Fail("connection closed inside the chunked body");
    }
    // A Content-Length body that is still short at close is a failure.
    if (m_hasLength) return Fail("connection closed before Content-Length bytes arrived");
    // A reply without a length ends with its connection, so the close completes it.
    return Finish(Complete);
}
} // namespace tolvex
