/*
 * Implements the overlay's porting layer. It holds null-tolerant wrappers over the C string,
 * memory and stdio calls, and a table of eight C streams reached by 1-based handles. It also holds
 * readers for fields split at a delimiter, the 6-bit request packing with its inverse, and the
 * online settings. onlineSettings builds its value once, from the process environment through
 * ApplyOnlineEnvironment, so later environment changes have no effect, though the returned
 * reference can still be edited. The field readers share findField, and the packing functions
 * share kPackingAlphabet, where a character's index is its 6-bit value.
 */
#include "Online/ZP_API.h"

#include "platform/Clock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane
{
const char kPackingAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

OnlineSettings& onlineSettings()
{
    // A function-local static, built on the first call only (thread-safe since C++11); the lambda
    // starts from the struct's defaults and lets the environment override them.
    static OnlineSettings s = []()
    {
        OnlineSettings fromEnvironment;
        ApplyOnlineEnvironment(fromEnvironment, [](const char* name) -> const char* { return std::getenv(name); });
        return fromEnvironment;
    }();
    return s;
}

namespace
{
bool parsePort(const char* text, int* port)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 65535: "8080" gives 8080, "80x" stops at 'x' and
    // fails, "0" and "" fail; on failure *port is left untouched.
    if (end == text || *end != 0 || v < 1 || v > 65535) return false;
    *port = static_cast<int>(v);
    return true;
}

// "host" or "host:port": the host into `host` (when not empty), the port into `port` (when valid).
void splitHostPort(const char* text, std::string* host, int* port)
{
    std::string h = text;
    const size_t colon = h.find(':');
    if (colon != std::string::npos)
    {
        // An invalid port is ignored while the host is still kept: "h:99" gives "h" and 99, "h:x"
        // gives "h" with the port unchanged, ":99" sets only the port.
        parsePort(h.c_str() + colon + 1, port);
        h.resize(colon);
    }
    if (!h.empty()) *host = h;
}
} // namespace

void ApplyOnlineEnvironment(OnlineSettings& s, const char* (*lookup)(const char* name))
{
    if (!lookup) return;
    const char* v = lookup("TESSIM_ONLINE_HOST");
    if (v && *v)
    {
        std::string host;
        int port = 0;
        splitHostPort(v, &host, &port);
        // The host is re-joined with the parsed port only when that port was valid; webPort is not
        // touched here, so "a:81" sets webHost to "a:81" and leaves webPort as it was.
        if (!host.empty()) s.webHost = port ? host + ":" + std::to_string(port) : host;
    }
    int port = 0;
    v = lookup("TESSIM_ONLINE_PORT");
    // Read after the host so that the port wins: with webHost "a:81" and a port of 8080 the result
    // is "a:8080" and webPort 8080; with an empty webHost only webPort changes.
    if (v && parsePort(v, &port))
    {
        std::string host = s.webHost.substr(0, s.webHost.find(':'));
        if (!host.empty()) s.webHost = host + ":" + std::to_string(port);
        s.webPort = port;
    }
    v = lookup("TESSIM_CHAT_HOST");
    if (v && *v) splitHostPort(v, &s.chatServer, &s.chatPort);
    v = lookup("TESSIM_CHAT_PORT");
    // Read after TESSIM_CHAT_HOST, so a valid value here replaces a port given in the host.
    if (v) parsePort(v, &s.chatPort);
    v = lookup("TESSIM_CHAT_CA");
    if (v && *v) s.chatCaFiles = {v};
}

bool NamesNoService(const char* host)
{
    if (!host || !*host) return true;
    std::string name = host;
    // Worked example: "Foo.Invalid.:80" loses the port, then the trailing dot, then its case,
    // becoming "foo.invalid", which ends in ".invalid" and so gives true.
    name = name.substr(0, name.find(':'));
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string tld = "invalid";
    // The size test keeps the compare offset non-negative: the shortest name that can end in
    // ".invalid" has 8 characters, compared from offset 0, while "invalid" itself is caught by
    // equality.
    return name.empty() || name == tld ||
           (name.size() > tld.size() && name.compare(name.size() - tld.size() - 1, std::string::npos, "." + tld) == 0);
}

int ZP_API_STRLEN(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

char* ZP_API_STRCPY(char* destination, const char* source)
{
    return std::strcpy(destination, source ? source : "");
}

char* ZP_API_STRNCPY(char* destination, const char* source, int count)
{
    return std::strncpy(destination, source ? source : "", count > 0 ? static_cast<size_t>(count) : 0);
}

char* ZP_API_STRCAT(char* destination, const char* source)
{
    return std::strcat(destination, source ? source : "");
}

int ZP_API_STRCMP(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "");
}

int ZP_API_STRNCMP(const char* a, const char* b, int count)
{
    return std::strncmp(a ? a : "", b ? b : "", count > 0 ? static_cast<size_t>(count) : 0);
}

int ZP_API_STRICMP(const char* a, const char* b, int length)
{
    if (!a || !b) return -1;
    // With a negative length the loop runs until both texts end together at a NUL; any mismatch,
    // including one text ending first, returns at once.
    for (int i = 0; length < 0 || i < length; ++i)
    {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) break;
    }
    return 0;
}

char* ZP_API_STRCHR(const char* text, int character, int mode)
{
    if (!text) return nullptr;
    return const_cast<char*>(mode == 1 ? std::strchr(text, character) : std::strrchr(text, character));
}

void ZP_API_STRSET(char* text, int character)
{
    if (!text) return;
    for (; *text; ++text)
        *text = static_cast<char>(character);
}

void* ZP_API_MEMCPY(void* destination, const void* source, int count)
{
    // A zero or negative count copies nothing and returns the destination, rather than being
    // converted to a huge size_t.
    return count > 0 ? std::memcpy(destination, source, static_cast<size_t>(count)) : destination;
}

void* ZP_API_MEMSET(void* destination, int value, int count)
{
    return count > 0 ? std::memset(destination, value, static_cast<size_t>(count)) : destination;
}

int ZP_API_ATOI(const char* text)
{
    if (!text) return 0;
    // strtol rather than atoi: an out-of-range number from a reply must not be undefined behaviour.
    const long v = std::strtol(text, nullptr, 10);
    // Clamps to the int range: "99999999999" gives 2147483647.
    if (v > 2147483647L) return 2147483647;
    if (v < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(v);
}

double ZP_API_ATOF(const char* text)
{
    return text ? std::strtod(text, nullptr) : 0.0;
}

void ZP_API_STRTRIM(char* text)
{
    if (!text) return;
    size_t n = 0;
    while (text[n] == ' ')
        ++n;
    // memmove because source and destination overlap; the +1 also moves the terminator, so "  ab"
    // becomes "ab".
    if (n) std::memmove(text, text + n, std::strlen(text + n) + 1);
}

char* ZP_API_STRNEW(const char* text)
{
    if (!text) text = "";
    const size_t n = std::strlen(text);
    char* out = new char[n + 1];
    std::memcpy(out, text, n + 1);
    return out;
}

int ZP_API_GET_TIME()
{
    // The unsigned cast keeps the low 32 bits of the millisecond count, so the value wraps after
    // 2^32 ms.
    return static_cast<int>(static_cast<unsigned int>(platform::clock().monotonicMs()));
}

// ---- files ----

static FILE* l_files[8] = {nullptr};

static FILE* fileOf(int handle)
{
    // Handle h maps to slot h - 1; anything outside 1..8 yields no stream, so 0 is never a valid
    // handle.
    return (handle >= 1 && handle <= 8) ? l_files[handle - 1] : nullptr;
}

int ZP_API_FILE_OPEN(const char* path, const char* mode)
{
    if (!path || !mode) return 0;
    for (int i = 0; i < 8; ++i)
        if (!l_files[i])
        {
            // The first free slot is kept only if fopen succeeds; a failed open leaves it empty
            // and returns 0, as does a full table.
            l_files[i] = std::fopen(path, mode);
            return l_files[i] ? i + 1 : 0;
        }
    return 0;
}

int ZP_API_FILE_CLOSE(int handle)
{
    FILE* f = fileOf(handle);
    if (!f) return -1;
    // The slot is freed before fclose, so the handle is gone afterwards even when fclose reports
    // an error.
    l_files[handle - 1] = nullptr;
    return std::fclose(f);
}

int ZP_API_FILE_READ(void* buffer, int size, int count, int handle)
{
    FILE* f = fileOf(handle);
    if (!f || size <= 0 || count <= 0) return 0;
    return static_cast<int>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), f));
}

int ZP_API_FILE_WRITE(const void* buffer, int size, int count, int handle)
{
    FILE* f = fileOf(handle);
    if (!f || size <= 0 || count <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), f));
}

int ZP_API_FILE_GET_LENGTH(int handle)
{
    FILE* f = fileOf(handle);
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Zero stands for an empty file, a failed seek or tell, and a length that does not fit a
    // positive int.
    return n > 0 && n < 0x7fffffffL ? static_cast<int>(n) : 0;
}

// ---- fields ----

// The start and length of field n, or false when the text has fewer fields.
static bool findField(const char* text, int n, char delimiter, const char** start, size_t* length)
{
    if (!text || n < 0) return false;
    const char* p = text;
    // Skips n delimiters: in "a|bb|ccc", n 2 gives "ccc" of length 3, while n 3 finds no third
    // delimiter and fails.
    for (int i = 0; i < n; ++i)
    {
        p = std::strchr(p, delimiter);
        if (!p) return false;
        ++p;
    }
    const char* end = std::strchr(p, delimiter);
    *start = p;
    *length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    return true;
}

int ZP_API_PARSE_DATA_N(const char* text, char* destination, int size, int n, char delimiter)
{
    if (destination && size > 0) destination[0] = 0;
    const char* start = nullptr;
    size_t length = 0;
    if (!findField(text, n, delimiter, &start, &length)) return -1;
    if (destination && size > 0)
    {
        // Cuts to size - 1 bytes to leave room for the terminator: field "hello" with size 4 gives
        // "hel".
        const size_t keep = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
        std::memcpy(destination, start, keep);
        destination[keep] = 0;
    }
    // The result is the field's offset in the text ("a|bb|ccc", n 1 gives 2), but an empty field
    // gives -1 although it exists and the destination was emptied.
    return length ? static_cast<int>(start - text) : -1;
}

int ZP_API_PARSE_DATA_NEW(const char* text, char** out, int n, char delimiter)
{
    const char* start = nullptr;
    size_t length = 0;
    const bool found = findField(text, n, delimiter, &start, &length);
    if (!found) length = 0;
    *out = new char[length + 1]();
    if (!found) return -1;
    if (length) std::memcpy(*out, start, length);
    return length ? static_cast<int>(start - text) : -1;
}

void getValueN(const char* text, char* destination, int size, int n, char delimiter)
{
    ZP_API_PARSE_DATA_N(text, destination, size, n, delimiter);
}

// ---- packing ----

char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int length)
{
    if (length < 0) length = 0;
    // Two bytes are 16 bits and need (16 + 5) / 6 = 3 characters; the zero-filled buffer has room
    // beyond them for the terminator.
    const long bits = static_cast<long>(length) * 8;
    const long chars = (bits + 5) / 6;
    char* out = new char[static_cast<size_t>(chars) + 2]();
    long k = 0;
    for (long bit = 0; bit < bits; bit += 6)
    {
        int value = 0;
        for (int b = 0; b < 6 && bit + b < bits; ++b)
            if (bytes[(bit + b) / 8] & (1 << ((bit + b) % 8))) value |= 1 << b;
        out[k++] = kPackingAlphabet[value];
    }
    out[k] = 0;
    return out;
}

char* SSEncDec_String2Blob(const char* text)
{
    return SSEncDec_ByteArray2Blob(reinterpret_cast<const unsigned char*>(text ? text : ""),
                                   ZP_API_STRLEN(text));
}

int SSEncDec_Blob2ByteArray(const char* packed, unsigned char* bytes, int size)
{
    const int chars = static_cast<int>(std::strlen(packed));
    // Whole bytes only: 3 characters carry 18 bits, which give 2 bytes, and the 2 spare bits are
    // dropped.
    const int count = (chars * 6) / 8;
    // Bytes are built by OR-ing bits in, so the output is cleared first.
    if (size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
    for (int k = 0; k < chars; ++k)
    {
        const char* at = std::strchr(kPackingAlphabet, packed[k]);
        if (!at || !*at) return -1;
        const int value = static_cast<int>(at - kPackingAlphabet);
        for (int b = 0; b < 6; ++b)
        {
            const long bit = static_cast<long>(k) * 6 + b;
            // Bits past the whole-byte count or past the buffer are skipped; the result is the
            // smaller of the two counts.
            if (bit / 8 >= count || bit / 8 >= size) break;
            if (value & (1 << b)) bytes[bit / 8] |= static_cast<unsigned char>(1 << (bit % 8));
        }
    }
    return count < size ? count : size;
}

void AppendEscapedField(std::string& out, const char* value)
{
    for (const char* p = value ? value : ""; *p; ++p)
    {
        // '%' is escaped as well as '|', so a literal "%7C" in a value travels as "%257C" and
        // cannot decode to a delimiter: "50%|x" becomes "50%25%7Cx".
        if (*p == '%')
            out += "%25";
        else if (*p == '|')
            out += "%7C";
        else
            out += *p;
    }
}

void ToLowerN(const char* in, char* out, int size)
{
    if (!out || size <= 0) return;
    int i = 0;
    // Stops at the source's end, at size - 1 characters, or at once for a null source, and always
    // terminates: "ABCDE" with size 4 gives "abc".
    for (; in && in[i] && i < size - 1; ++i)
        out[i] = (in[i] >= 'A' && in[i] <= 'Z') ? static_cast<char>(in[i] - 'A' + 'a') : in[i];
    out[i] = 0;
}
} // namespace orvane
