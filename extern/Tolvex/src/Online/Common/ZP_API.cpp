/*
 * Implements the porting layer as C-linkage functions: thin wrappers over the C string, memory and
 * conversion routines, an 8-slot table of C streams addressed by 1-based handles, field splitting
 * on one separator, a wrapping millisecond clock with a helper that measures across its wrap, a
 * minimal printf for debug output, bounded path builders, and the 6-bit packing with its inverse.
 * Every field splitter goes through findField. The file table and the debug stream are the only
 * state shared between calls. A handle must come from ZP_API_FILE_OPEN before the other file
 * functions use it, and closing it frees its slot for reuse.
 */
#include "Common/ZP_API.h"
#include "Common/TolvexSettings.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C"
{
    // GetConfigFilePath joins this between the configuration folder and the file name; while it
    // stays zero-filled it adds nothing there.
    char g_moudlePath[32] = {0};

    // Index i (0..63) is the character for the 6-bit value i. The packer indexes by value and the
    // unpacker recovers the value from the character's position, so both sides depend on this
    // exact order.
    const char SSEncDec_Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

    int ZP_API_STRLEN(const char* text)
    {
        return static_cast<int>(std::strlen(text));
    }

    char* ZP_API_STRCPY(char* destination, const char* source)
    {
        return std::strcpy(destination, source);
    }

    char* ZP_API_STRCAT(char* destination, const char* source)
    {
        return std::strcat(destination, source);
    }

    char* ZP_API_STRNCPY(char* destination, const char* source, int count)
    {
        // A zero or negative count becomes 0, so nothing is copied instead of a negative int
        // turning into a huge size_t.
        return std::strncpy(destination, source, count > 0 ? static_cast<size_t>(count) : 0);
    }

    int ZP_API_STRCMP(const char* a, const char* b)
    {
        return std::strcmp(a, b);
    }

    char* ZP_API_STRCHR(const char* text, int character, int mode)
    {
        return const_cast<char*>(mode == 1 ? std::strchr(text, character) : std::strrchr(text, character));
    }

    void* ZP_API_MEMCPY(void* destination, const void* source, int count)
    {
        // Non-positive counts return the destination untouched, for the same reason as
        // ZP_API_STRNCPY.
        return count > 0 ? std::memcpy(destination, source, static_cast<size_t>(count)) : destination;
    }

    void* ZP_API_MEMSET(void* destination, int value, int count)
    {
        return count > 0 ? std::memset(destination, value, static_cast<size_t>(count)) : destination;
    }

    int ZP_API_ATOI(const char* text)
    {
        return std::atoi(text);
    }

    double ZP_API_ATOF(const char* text)
    {
        return std::atof(text);
    }

    char* ZP_API_ITOA(int value, char* destination, int base)
    {
        static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        char* out = destination;
        if (base < 2 || base > 36)
        {
            *out = 0;
            return destination;
        }
        // Through an unsigned magnitude, so that the most negative int has one too.
        unsigned int magnitude =
            value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
        // Base 2 on a 32-bit int gives at most 32 digits, so 40 leaves room.
        char reversed[40];
        int n = 0;
        // Digits come out least significant first and are reversed below, and do-while makes 0
        // give "0". Example: 255 in base 16 collects 'F','F' and gives "FF"; -10 in base 10 gives
        // "-10".
        do
        {
            reversed[n++] = digits[magnitude % static_cast<unsigned int>(base)];
            magnitude /= static_cast<unsigned int>(base);
        } while (magnitude != 0);
        if (value < 0) *out++ = '-';
        while (n > 0)
            *out++ = reversed[--n];
        *out = 0;
        return destination;
    }

    void ZP_API_TOLOWER(const char* source, char* destination)
    {
        // A null source or destination writes nothing.
        if (!source || !destination) return;
        while (*source)
        {
            const char c = *source++;
            *destination++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        *destination = 0;
    }

    void ZP_API_STRTRIM(char* text)
    {
        size_t skip = 0;
        while (text[skip] == ' ')
            ++skip;
        // Moves the rest of the text, with its NUL (+1), down over the leading blanks; trailing
        // blanks stay.
        if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    }

    char* ZP_API_STRNEW(const char* text)
    {
        const size_t len = std::strlen(text);
        // Zero-filled, with len + 1 places, so the terminator is already in place; the caller
        // frees it with delete[].
        char* copy = new char[len + 1]();
        std::memcpy(copy, text, len);
        return copy;
    }

    int ZP_API_GET_RANDOM(const char* text)
    {
        // Reseeds from whole seconds of the time of day on every call, so calls within the same
        // second get the same rand() value and differ only by the character sum of text; a null
        // text adds 0.
        std::srand(static_cast<unsigned int>(platform::clock().timeOfDayMs() / 1000));
        int sum = 0;
        if (text)
            for (const char* p = text; *p; ++p)
                sum += static_cast<signed char>(*p);
        return sum + std::rand();
    }

    int ZP_API_GET_TIME(void)
    {
        return GetMSTime();
    }

    // ---- files ----

    static FILE* l_file_list[8] = {nullptr};

    static FILE* fileOf(int handle)
    {
        // Handles are 1-based so that 0 can mean no file. Out-of-range handles and empty slots
        // both give null.
        return (handle >= 1 && handle <= 8) ? l_file_list[handle - 1] : nullptr;
    }

    int ZP_API_FILE_OPEN(const char* path, const char* mode)
    {
        // The first free slot is used. When all 8 are taken or fopen fails, 0 is returned and the
        // table is unchanged.
        for (int slot = 0; slot < 8; ++slot)
            if (!l_file_list[slot])
            {
                FILE* f = std::fopen(path, mode);
                if (!f) return 0;
                l_file_list[slot] = f;
                return slot + 1;
            }
        return 0;
    }

    int ZP_API_FILE_CLOSE(int handle)
    {
        FILE* f = fileOf(handle);
        if (!f) return EOF;
        // The slot is freed before fclose, so it is free even when fclose reports an error.
        l_file_list[handle - 1] = nullptr;
        return std::fclose(f);
    }

    int ZP_API_FILE_READ(void* buffer, int size, int count, int handle)
    {
        FILE* f = fileOf(handle);
        // Non-positive sizes or counts read nothing and return 0, instead of passing a negative
        // value on as size_t.
        if (!f || size <= 0 || count <= 0) return 0;
        return static_cast<int>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), f));
    }

    int ZP_API_FILE_WRITE(const void* buffer, int size, int count, int handle)
    {
        FILE* f = fileOf(handle);
        if (!f || size <= 0 || count <= 0) return 0;
        return static_cast<int>(
            std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), f));
    }

    int ZP_API_FILE_GET_LENGTH(int handle)
    {
        FILE* f = fileOf(handle);
        if (!f) return 0;
        // Rewinds, measures the distance to the end, then rewinds again, so a read after this
        // starts at byte 0 whatever the position was before; the result is cut to int.
        std::fseek(f, 0, SEEK_SET);
        const long start = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        const long end = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        return static_cast<int>(end - start);
    }

    // ---- field splitting ----

    // The one scan behind every splitter: where field n starts and ends. Returns false when the text has no
    // field n (fewer separators than n).
    static bool findField(const char* text, int n, char separator, int* start, int* end)
    {
        int counter = n;
        int i = 0;
        // Field 0 starts at the start of the text without a scan.
        if (counter == 0)
        {
            *start = 0;
        }
        else
        {
            // Counts down once per separator; the field starts just after the n-th one. Example:
            // "a|bc|d" with n = 1: the '|' at 1 brings the counter to 0, start = 2, and the scan
            // below stops at the next '|', end = 4, field "bc".
            for (; text[i]; ++i)
                if (text[i] == separator && --counter == 0) break;
            if (counter != 0) return false;
            *start = ++i;
        }
        int j = *start;
        // A field ends at the next separator or at the NUL, so the last field needs no trailing
        // separator, and two adjacent separators give start == end.
        while (text[j] && text[j] != separator)
            ++j;
        *end = j;
        return true;
    }

    int ZP_API_PARSE_DATA_N(const char* text, char* destination, int size, int n, char separator)
    {
        // Emptied first, so every -1 return leaves an empty text.
        if (size > 0) destination[0] = 0;
        int s = 0, e = 0;
        // An empty field is reported like a missing one: -1 for both.
        if (n < 0 || !findField(text, n, separator, &s, &e) || e == s) return -1;
        if (size > 0)
        {
            // Example: field "bc" with size 2 copies only "b". With size 0 nothing is written, but
            // the field's start is still returned.
            const int copy = (e - s < size - 1) ? e - s : size - 1;
            std::memcpy(destination, text + s, static_cast<size_t>(copy));
            destination[copy] = 0;
        }
        return s;
    }

    int getValueN(const char* text, char* destination, int size, int n, char separator)
    {
        // The result is dropped; a missing field still leaves the destination empty when size > 0.
        ZP_API_PARSE_DATA_N(text, destination, size, n, separator);
        return 0;
    }

    int ZP_API_PARSE_DATA(const char* text, char* destination, int n, char separator)
    {
        // The caller's buffer holds the field by contract; the field's own length bounds the copy.
        return ZP_API_PARSE_DATA_N(text, destination, static_cast<int>(std::strlen(text)) + 1, n, separator);
    }

    int getValue(const char* text, char* destination, int n, char separator)
    {
        ZP_API_PARSE_DATA(text, destination, n, separator);
        return 0;
    }

    int ZP_API_PARSE_DATA_NEW(const char* text, char** out, int n, char separator)
    {
        int s = 0, e = 0;
        // A missing field still gets a one-byte empty text, so *out always holds an array the
        // caller must delete[].
        if (n < 0 || !findField(text, n, separator, &s, &e))
        {
            *out = new char[1]();
            return -1;
        }
        char* field = new char[static_cast<size_t>(e - s) + 1]();
        std::memcpy(field, text + s, static_cast<size_t>(e - s));
        *out = field;
        // An empty field returns -1 like a missing one, but the caller still owns the allocated
        // empty text.
        return e == s ? -1 : s;
    }

    int ZP_API_ELAPSED_MS(int start, int now)
    {
        // Example: start 65,535,900 and now 100 give -65,535,800, plus the period 65,536,000 = 200
        // ms. Only gaps shorter than one period come out right.
        int d = now - start;
        if (d < 0) d += ZP_CLOCK_PERIOD_MS;
        return d;
    }

    int ZP_API_ESCAPE_FIELD(const char* value, char* destination, int size)
    {
        int w = 0;
        for (const char* p = value; *p; ++p)
        {
            // Each '%' or '|' takes 3 output characters and anything else takes 1. Example: "a|b"
            // becomes "a%7Cb", 5 characters, which needs a size of at least 6.
            const char* piece = *p == '%' ? "%25" : *p == '|' ? "%7C" : nullptr;
            const int len = piece ? 3 : 1;
            // One place is kept for the NUL. On overflow the partial text is replaced by an empty
            // one.
            if (w + len > size - 1)
            {
                if (size > 0) destination[0] = 0;
                return -1;
            }
            if (piece)
                std::memcpy(destination + w, piece, 3);
            else
                destination[w] = *p;
            w += len;
        }
        // With size 0 and an empty value nothing is written and 0 is returned.
        if (size > 0) destination[w] = 0;
        return w;
    }

    // ---- debug output ----

    static std::atomic<FILE*> l_debug_out{stdout};

    void* ZP_DEBUG_INIT(void* anything)
    {
        return anything;
    }

    void ZP_DEBUG_SET_OUTPUT(void* cStream)
    {
        // A null stream makes ZP_DEBUG_OUT print nothing and return only the formatted length. The
        // atomic lets a change made on another thread be seen by the next call.
        l_debug_out.store(static_cast<FILE*>(cStream));
    }

    int ZP_DEBUG_OUT(const char* format, ...)
    {
        // Messages are cut at the historical buffer size rather than written past it.
        const size_t limit = 81920 - 1;
        std::string out;
        va_list args;
        va_start(args, format);
        // The scan stops once the limit is reached, which cuts a long format mid-way. A single
        // long %s can still pass the limit, and the resize below trims that.
        for (const char* p = format; *p && out.size() < limit; ++p)
        {
            if (*p != '%')
            {
                out += *p;
                continue;
            }
            const char next = p[1];
            if (next == 'd')
            {
                // 16 places hold any 32-bit int in base 10, with its sign and NUL.
                char digits[16];
                out += ZP_API_ITOA(va_arg(args, int), digits, 10);
                ++p;
            }
            else if (next == 's')
            {
                const char* s = va_arg(args, const char*);
                if (s) out += s;
                ++p;
            }
            else if (next == 0)
                break;
            // Any other character after '%' is handled as ordinary text by the next round.
        }
        va_end(args);
        if (out.size() > limit) out.resize(limit);
        FILE* f = l_debug_out.load();
        // Printing through "%s" keeps any '%' left in the message from being read as a format
        // again.
        return f ? std::fprintf(f, "%s", out.c_str()) : static_cast<int>(out.size());
    }

    // ---- platform glue ----

    void GetSystemInfo(char** machine, char** systemVersion)
    {
        platform::DeviceInfo device;
        // The running platform's device service is used when one is current; otherwise the device
        // details come from the process environment.
        if (platform::Platform* p = platform::Platform::current())
            device = p->services().device();
        else
            device = platform::deviceFromEnvironment(platform::processEnvironment());
        if (machine) *machine = ZP_API_STRNEW(device.machine.c_str());
        if (systemVersion) *systemVersion = ZP_API_STRNEW(device.systemVersion.c_str());
    }

    int GetMSTime(void)
    {
        const int64_t ms = platform::clock().timeOfDayMs();
        const int64_t seconds = ms / 1000;
        // Seconds are reduced modulo 65,536 before the x 1,000, which keeps the result below
        // 65,536,000 so it fits an int. Example: 70,000.250 s into the day gives (70,000 % 65,536)
        // x 1,000 + 250 = 4,464,250.
        return static_cast<int>((seconds % 65536) * 1000 + ms % 1000);
    }

    static int writePath(char* destination, const std::string& path)
    {
        // ZP_MAX_PATH counts the NUL, so the longest accepted path has ZP_MAX_PATH - 1 characters;
        // the copy below includes the NUL (+1).
        if (path.size() >= ZP_MAX_PATH)
        {
            destination[0] = 0;
            return -1;
        }
        std::memcpy(destination, path.c_str(), path.size() + 1);
        return static_cast<int>(path.size());
    }

    int GetConfigFilePath(char* destination, const char* fileName)
    {
        // The three parts are joined with no separator added between them, unlike GetSaveFilePath,
        // which inserts '/'.
        return writePath(destination, tolvex::configDir() + g_moudlePath + fileName);
    }

    int GetSaveFilePath(char* destination, const char* fileName)
    {
        const std::string dir = tolvex::documentsDir();
        // No known Documents folder is no path, never one at the root of the file system.
        if (dir.empty())
        {
            destination[0] = 0;
            return -1;
        }
        return writePath(destination, dir + "/" + fileName);
    }

    // ---- the 6-bit packing ----

    char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int length)
    {
        if (length < 0) length = 0;
        // m is the count of whole 6-bit characters. The buffer holds m + 2 characters plus the
        // NUL, enough for a short last group and the extra character added for lengths divisible
        // by 3. Example: 3 bytes are 24 bits, 4 characters, then one more: 5.
        const int m = (length * 8) / 6;
        char* out = new char[static_cast<size_t>(m != 0 ? m + 2 : 1) + 1]();
        int k = 0;
        const long bits = static_cast<long>(length) * 8;
        // Bits are read least significant first within each byte and fill the 6-bit value from its
        // low end. A short last group keeps its missing high bits at 0.
        for (long bit = 0; bit < bits; bit += 6)
        {
            int value = 0;
            for (int b = 0; b < 6 && bit + b < bits; ++b)
                if (bytes[(bit + b) / 8] & (1 << ((bit + b) % 8))) value |= 1 << b;
            out[k++] = SSEncDec_Alphabet[value];
        }
        // The service reads a stream that ends on a character boundary as one more character long.
        if (length != 0 && length % 3 == 0) out[k++] = SSEncDec_Alphabet[0];
        out[k] = 0;
        return out;
    }

    char* SSEncDec_String2Blob(const char* text)
    {
        return SSEncDec_ByteArray2Blob(reinterpret_cast<const unsigned char*>(text), ZP_API_STRLEN(text));
    }

    int SSEncDec_Blob2ByteArray(const char* packed, unsigned char* bytes, int size)
    {
        const int chars = static_cast<int>(std::strlen(packed));
        // count is the whole bytes the characters carry; leftover bits, such as a short last group
        // or the packer's extra character, are dropped. Example: 5 characters are 30 bits, 3
        // bytes.
        const int count = (chars * 6) / 8;
        // Zeroed first, because bits are only ever ORed in below.
        if (size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
        for (int k = 0; k < chars; ++k)
        {
            const char* at = std::strchr(SSEncDec_Alphabet, packed[k]);
            // A character outside the alphabet stops decoding with -1; bytes decoded before it
            // stay written.
            if (!at || !*at) return -1;
            const int value = static_cast<int>(at - SSEncDec_Alphabet);
            for (int b = 0; b < 6; ++b)
            {
                const long bit = static_cast<long>(k) * 6 + b;
                // Stops at the smaller of the text's byte count and the caller's size.
                if (bit / 8 >= count || bit / 8 >= size) break;
                if (value & (1 << b)) bytes[bit / 8] |= static_cast<unsigned char>(1 << (bit % 8));
            }
        }
        return count < size ? count : size;
    }
}
