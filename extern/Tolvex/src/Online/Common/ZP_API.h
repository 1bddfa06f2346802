#pragma once
// The porting layer: the plain functions the online client is written against, so that its classes never call
// the C library or the operating system directly. Texts are NUL-terminated byte strings; heap texts handed
// out here are arrays (free them with delete[]).
//
// The table functions keep their historical contract of unbounded destinations for callers whose buffers are
// sized by construction. Everything that copies a field of outside input (a reply, a file) into a fixed
// buffer uses the bounded forms (the _N functions), which cut the copy at the buffer's size.
#include <cstddef>

extern "C"
{
    // Folder prefix of the configuration files; nothing writes it, so they are opened by their bare names
    // (relative to the configuration folder of TolvexSettings, see GetConfigFilePath).
    extern char g_moudlePath[32];

    int ZP_API_STRLEN(const char* text);
    char* ZP_API_STRCPY(char* destination, const char* source);
    char* ZP_API_STRCAT(char* destination, const char* source);
    char* ZP_API_STRNCPY(char* destination, const char* source, int count);
    int ZP_API_STRCMP(const char* a, const char* b);
    // Mode 1: the first occurrence; any other mode: the last one.
    char* ZP_API_STRCHR(const char* text, int character, int mode);
    void* ZP_API_MEMCPY(void* destination, const void* source, int count);
    void* ZP_API_MEMSET(void* destination, int value, int count);
    int ZP_API_ATOI(const char* text);
    double ZP_API_ATOF(const char* text);
    // Digits "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; bases outside 2..36 give an empty text.
    char* ZP_API_ITOA(int value, char* destination, int base);
    void ZP_API_TOLOWER(const char* source, char* destination);
    // Removes the blanks (' ') at the start only.
    void ZP_API_STRTRIM(char* text);
    char* ZP_API_STRNEW(const char* text);
    int ZP_API_GET_RANDOM(const char* text);
    int ZP_API_GET_TIME(void);

    // Files: handles 1..8 over a table of 8 C streams; 0 is no file.
    int ZP_API_FILE_OPEN(const char* path, const char* mode);
    int ZP_API_FILE_CLOSE(int handle);
    int ZP_API_FILE_READ(void* buffer, int size, int count, int handle);
    int ZP_API_FILE_WRITE(const void* buffer, int size, int count, int handle);
    int ZP_API_FILE_GET_LENGTH(int handle);

    // Field n (from 0) of a text split on one separator character. Returns the index of the field's first
    // character, -1 when the field is empty or missing (the destination is then empty).
    int ZP_API_PARSE_DATA(const char* text, char* destination, int n, char separator);
    // The same copy; always returns 0.
    int getValue(const char* text, char* destination, int n, char separator);
    // Field n in a new zero-filled heap text stored in *out (an empty text when the field is missing);
    // returns the index of its first character or -1.
    int ZP_API_PARSE_DATA_NEW(const char* text, char** out, int n, char separator);
    // Bounded forms: at most size - 1 characters are copied (the rest of the field is dropped), always
    // NUL-terminated when size is above 0.
    int ZP_API_PARSE_DATA_N(const char* text, char* destination, int size, int n, char separator);
    int getValueN(const char* text, char* destination, int size, int n, char separator);

    // Milliseconds from `start` to `now` on the wrapping clock of GetMSTime: a wait that spans the wrap
    // counts the time it really took, so a time-out neither expires at the wrap nor stalls after it.
    int ZP_API_ELAPSED_MS(int start, int now);
// The period of GetMSTime: 65,536 s.
#define ZP_CLOCK_PERIOD_MS 65536000

    // Request values are joined with '|'. A value must not be able to start a field of its own, so '%' and
    // '|' travel as "%25" and "%7C"; the service decodes every field with percent-decoding. Returns the
    // length written, or -1 (destination emptied) when the escaped text needs more than size - 1 characters.
    int ZP_API_ESCAPE_FIELD(const char* value, char* destination, int size);

    void* ZP_DEBUG_INIT(void* anything);
    // "%d" and "%s" only; any other '%' is dropped. Prints with the C print function to the debug output
    // (standard output unless ZP_DEBUG_SET_OUTPUT chose another stream or none).
    int ZP_DEBUG_OUT(const char* format, ...);
    void ZP_DEBUG_SET_OUTPUT(void* cStream);

    // New heap texts with the device's machine name and its OS version; the caller frees both.
    void GetSystemInfo(char** machine, char** systemVersion);
    // (seconds of the time of day modulo 65,536) x 1,000 + milliseconds; wraps to 0 every 65,536 s.
    int GetMSTime(void);
// Paths of at most ZP_MAX_PATH - 1 characters; a longer one is refused (-1, destination emptied), and so is a
// save path when no Documents folder is known. Otherwise the length written.
#define ZP_MAX_PATH 1024
    int GetConfigFilePath(char* destination, const char* fileName);
    int GetSaveFilePath(char* destination, const char* fileName);

    // The 6-bit packing of every request: new heap texts of printable characters from the alphabet below.
    char* SSEncDec_String2Blob(const char* text);
    char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int length);
    // The inverse, for tests and tools: decodes packed text into bytes; -1 for a character outside the
    // alphabet, else the number of bytes written (at most size).
    int SSEncDec_Blob2ByteArray(const char* packed, unsigned char* bytes, int size);
    // The 64 characters of the packing, shared with the service (tests/servers/tolvex_web_service.py).
    extern const char SSEncDec_Alphabet[65];
}
