// HTTP responses as the socket receives them: any bytes, split into pieces of any size, end complete, failed
// or waiting, never with a body larger than the bound or longer than what arrived.
#include "Common/TolvexHttpResponse.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000) return 0;
    // The first byte chooses the piece size and whether the server closes afterwards.
    const size_t piece = (data[0] & 0x7f) + 1;
    const bool close = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const size_t bound = 4096;
    tolvex::TolvexHttpResponse r(bound);
    tolvex::TolvexHttpResponse::Result last = tolvex::TolvexHttpResponse::NeedMore;
    for (size_t at = 0; at < length && last == tolvex::TolvexHttpResponse::NeedMore; at += piece)
        last = r.Feed(bytes + at, length - at < piece ? length - at : piece);
    if (close) last = r.OnClose();
    if (r.Body().size() > bound || r.Body().size() > length) __builtin_trap();
    if (last == tolvex::TolvexHttpResponse::Failed && !*r.Error()) __builtin_trap();
    if (last == tolvex::TolvexHttpResponse::Complete && !r.HeaderDone()) __builtin_trap();
    return 0;
}
