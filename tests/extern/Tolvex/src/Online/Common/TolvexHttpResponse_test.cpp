/*
 * Checks that TolvexHttpResponse frames one HTTP reply from bytes fed in arbitrary pieces. The
 * reply can be framed by Content-Length, by chunked transfer coding or by the server's close, and
 * the parser answers NeedMore until it can say Complete or Failed. Each case is replayed at
 * several piece sizes, so framing that only works when a header line or chunk line arrives whole
 * fails at piece size 1. A second test bounds memory with a limit given to the constructor. A
 * third calls the static header lookups directly.
 */
#include "Common/TolvexHttpResponse.h"

#include <gtest/gtest.h>
#include <string>

using tolvex::TolvexHttpResponse;

namespace
{
// One scripted reply: the raw bytes the server sends, whether it then closes, the result the
// parser must reach, and the body, which is compared only when that result is Complete.
struct ReplyCase
{
    const char* name;
    std::string bytes;
    // Whether the server closes after the bytes.
    bool close;
    TolvexHttpResponse::Result result;
    std::string body;
};

// Feeds the bytes in pieces of `piece` bytes, then the close.
TolvexHttpResponse::Result feed(TolvexHttpResponse& r, const std::string& bytes, size_t piece, bool close)
{
    // Starting at NeedMore makes an empty byte string skip the loop and go straight to the close,
    // if there is one.
    TolvexHttpResponse::Result last = TolvexHttpResponse::NeedMore;
    // The loop stops as soon as Feed returns anything but NeedMore, so bytes after a Complete or
    // Failed answer are never fed. The last piece is shortened: 11 bytes in pieces of 7 go as 7
    // then 4.
    for (size_t at = 0; at < bytes.size() && last == TolvexHttpResponse::NeedMore; at += piece)
        last = r.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    // OnClose is called only when the bytes alone left the reply unfinished, which is how
    // close-delimited bodies and cut-short replies get their verdict.
    if (close && last == TolvexHttpResponse::NeedMore) last = r.OnClose();
    return last;
}

const std::string kHead = "HTTP/1.1 200 OK\r\n";

TEST(TolvexHttpResponse, FramingsInEveryPieceSize)
{
    // The cases cover header names in any case and spacing, bytes past the declared length being
    // ignored, an embedded zero byte, chunk extensions and trailers, and chunked coding winning
    // over Content-Length. They also cover a 100 Continue answer skipped before the real one, and
    // malformed or truncated replies that must fail.
    const ReplyCase cases[] = {
        {"length", kHead + "Content-Length: 11\r\n\r\nf|1|r|s|ok|", false, TolvexHttpResponse::Complete,
         "f|1|r|s|ok|"},
        {"length lower case", kHead + "content-length:3\r\n\r\nabc", false, TolvexHttpResponse::Complete,
         "abc"},
        {"length odd case", kHead + "CONTENT-length:   3  \r\n\r\nabc", false, TolvexHttpResponse::Complete,
         "abc"},
        {"length zero", kHead + "Content-Length: 0\r\n\r\n", false, TolvexHttpResponse::Complete, ""},
        {"length then extra bytes", kHead + "Content-Length: 2\r\n\r\nabcdef", false,
         TolvexHttpResponse::Complete, "ab"},
        {"zero byte kept", kHead + "Content-Length: 5\r\n\r\na" + std::string(1, '\0') + "bcd", false,
         TolvexHttpResponse::Complete, std::string("a\0bcd", 5)},
        {"chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nf|1\r\n5;x=y\r\n|r|s|\r\n0\r\n\r\n",
         false, TolvexHttpResponse::Complete, "f|1|r|s|"},
        {"chunked with trailer", kHead + "Transfer-Encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\nX-T: 1\r\n\r\n",
         false, TolvexHttpResponse::Complete, "ab"},
        {"chunked first size zero", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", false,
         TolvexHttpResponse::Complete, ""},
        {"chunked closed after last chunk", kHead + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n", true,
         TolvexHttpResponse::Complete, "a"},
        {"chunked wins over length",
         kHead + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n", false,
         TolvexHttpResponse::Complete, "z"},
        {"close delimited plain text", kHead + "Connection: close\r\n\r\nplain text, not chunks", true,
         TolvexHttpResponse::Complete, "plain text, not chunks"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + kHead + "Content-Length: 1\r\n\r\nq",
         false, TolvexHttpResponse::Complete, "q"},
        {"cut short of its length", kHead + "Content-Length: 10\r\n\r\nabc", true, TolvexHttpResponse::Failed,
         ""},
        {"cut inside a chunk", kHead + "Transfer-Encoding: chunked\r\n\r\na\r\nabc", true,
         TolvexHttpResponse::Failed, ""},
        {"chunk longer than its size", kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n0\r\n\r\n",
         false, TolvexHttpResponse::Failed, ""},
        {"chunk size not hex", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", false,
         TolvexHttpResponse::Failed, ""},
        {"huge chunk size", kHead + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nab\r\n", false,
         TolvexHttpResponse::Failed, ""},
        {"length not a number", kHead + "Content-Length: 1x\r\n\r\nab", false, TolvexHttpResponse::Failed,
         ""},
        {"two different lengths", kHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
         TolvexHttpResponse::Failed, ""},
        {"header never completes", kHead + "Content-Length: 1\r\n", true, TolvexHttpResponse::Failed, ""},
        {"not HTTP", "f|1|r|s|\r\n\r\n", false, TolvexHttpResponse::Failed, ""},
    };
    for (const ReplyCase& c : cases)
        for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(2048)})
        {
            // A fresh parser for every case and piece size, so no state from an earlier reply
            // carries over.
            TolvexHttpResponse r;
            EXPECT_EQ(feed(r, c.bytes, piece, c.close), c.result) << c.name << ", pieces of " << piece;
            if (c.result == TolvexHttpResponse::Complete)
            {
                EXPECT_EQ(r.Body(), c.body) << c.name << ", " << piece;
            }
        }
}

TEST(TolvexHttpResponse, LimitsBoundMemory)
{
    // The argument is the limit; each of the three replies below goes one byte or far past it.
    TolvexHttpResponse r(100);
    // A declared length of 101 over a limit of 100 fails from the header alone, before any body
    // arrives.
    EXPECT_EQ(feed(r, kHead + "Content-Length: 101\r\n\r\n", 2048, false), TolvexHttpResponse::Failed);
    // Reset lets the same object take a new reply after a failure.
    r.Reset();
    // With no length, no chunking and no close, the 101 body bytes exceed the limit while the
    // parser is still reading.
    EXPECT_EQ(feed(r, kHead + "\r\n" + std::string(101, 'a'), 2048, false), TolvexHttpResponse::Failed);
    r.Reset();
    // A 20000-byte header line that never ends must fail rather than grow the buffer without
    // bound.
    EXPECT_EQ(feed(r, kHead + "X: " + std::string(20000, 'h'), 2048, false), TolvexHttpResponse::Failed);
}

TEST(TolvexHttpResponse, HeaderHelpers)
{
    const std::string head = kHead + "X-A: 1\r\ncontent-LENGTH: 42\r\n\r\nbody";
    // The match ignores letter case, and the result is the offset where the header line begins:
    // the status line plus the 8 bytes of "X-A: 1" and its CRLF.
    EXPECT_EQ(TolvexHttpResponse::ParseHttpHeader(head, "Content-Length:"),
              static_cast<long>(kHead.size() + 8));
    // The lookup gives -1 when the header is absent.
    EXPECT_EQ(TolvexHttpResponse::ParseHttpHeader(head, "Transfer-Encoding:"), -1);
    // A name inside the body is not a header.
    EXPECT_EQ(TolvexHttpResponse::ParseHttpHeader(kHead + "\r\nX-B: 1\r\n", "X-B"), -1);
    bool present = false;
    // The head is cut just after the last header's CRLF, before the blank line. The Content-Length
    // value comes back, and present is set because the header was found.
    EXPECT_EQ(TolvexHttpResponse::CalculateTotalLength(head.substr(0, head.find("\r\n\r\n") + 2), &present),
              42);
    EXPECT_TRUE(present);
    // Without the header the result is 0 and present is cleared, so present is what tells an
    // absent length from an explicit zero.
    EXPECT_EQ(TolvexHttpResponse::CalculateTotalLength(kHead, &present), 0);
    EXPECT_FALSE(present);
}
} // namespace
