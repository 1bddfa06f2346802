// The catalogue's HTTP replies (probe, configuration, data, redirects): any bytes give a refused head or one
// whose lengths fit what arrived, and a Location only becomes a URL when it is plain http without a byte that
// could add a line to the next request.
#include "IGPHttp.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    IGPHttpHead head;
    const int r = IGPParseHttpHead(reinterpret_cast<const char*>(data), size, head);
    if (r < -1 || r > 1) __builtin_trap();
    if (r == 1)
    {
        if (head.headLength > size || head.headLength > IGP_MAX_HEAD) __builtin_trap();
        if (head.status < 100 || head.status > 999 || head.contentLength < -1) __builtin_trap();
        IGPUrl url;
        if (IGPParseUrl(head.location, url))
        {
            const std::string line = url.host + url.path;
            for (unsigned char c : line)
                if (c <= 0x20 || c == 0x7F) __builtin_trap();
            if (url.port < 1 || url.port > 65535 || url.path.empty() || url.path[0] != '/') __builtin_trap();
        }
    }
    IGPUrl url;
    if (IGPParseUrl(std::string(reinterpret_cast<const char*>(data), size), url))
        for (unsigned char c : url.host + url.path)
            if (c <= 0x20 || c == 0x7F) __builtin_trap();
    return 0;
}
