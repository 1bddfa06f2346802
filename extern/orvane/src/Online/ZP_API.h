#pragma once
// The overlay's porting layer: the plain functions its online client, chat and screens are written against.
// Texts are NUL-terminated byte strings; heap texts handed out here are arrays (free them with delete[]).
//
// Every copy of a field of outside input into a fixed buffer goes through a bounded form (the _N functions),
// which cuts the copy at the buffer's size.
#include <string>
#include <vector>

namespace orvane
{
// Where the overlay's online client goes. The defaults are the shipped game's; tests point them at loopback.
struct OnlineSettings
{
    // "host" or "host:port" that takes the place of the host of "PyrellURI"; empty: the configured one.
    std::string webHost;
    // The web service's port on the host of "PyrellURI".
    int webPort = 80;
    // The host the chat connects to in place of "ChatServer" (or of the user domain); empty: as configured.
    std::string chatServer;
    // Authority files (PEM) the chat server's certificate must chain to; empty: the system's store.
    std::vector<std::string> chatCaFiles;
    // The chat server's port (the XMPP client port).
    int chatPort = 5222;
    // Where datagram broadcasts go (tests use 127.255.255.255).
    std::string broadcastAddress = "255.255.255.255";
    // A reply body larger than this is refused rather than buffered.
    int maxReplyBytes = 1024 * 1024;
};
// The settings in use; the environment (ApplyOnlineEnvironment) counts from the first call on.
OnlineSettings& onlineSettings();
// TESSIM_ONLINE_HOST ("host" or "host:port", the game's own client reads it too) and TESSIM_ONLINE_PORT: the
// web service; TESSIM_CHAT_HOST ("host" or "host:port"), TESSIM_CHAT_PORT and TESSIM_CHAT_CA (a PEM file of
// the authorities the chat server's certificate must chain to): the chat. Unset or unreadable values leave
// the defaults.
void ApplyOnlineEnvironment(OnlineSettings& settings, const char* (*lookup)(const char* name));
// Whether a host ("name" or "name:port") names no service: empty, or under the reserved top-level domain
// "invalid", which is never looked up.
bool NamesNoService(const char* host);

int ZP_API_STRLEN(const char* text);
char* ZP_API_STRCPY(char* destination, const char* source);
char* ZP_API_STRNCPY(char* destination, const char* source, int count);
char* ZP_API_STRCAT(char* destination, const char* source);
int ZP_API_STRCMP(const char* a, const char* b);
int ZP_API_STRNCMP(const char* a, const char* b, int count);
// Case-blind compare of at most `length` characters, of all when it is negative; -1 when either is null.
int ZP_API_STRICMP(const char* a, const char* b, int length);
// Mode 1: the first occurrence; any other mode: the last one.
char* ZP_API_STRCHR(const char* text, int character, int mode);
// Fills the text with the character up to its end.
void ZP_API_STRSET(char* text, int character);
void* ZP_API_MEMCPY(void* destination, const void* source, int count);
void* ZP_API_MEMSET(void* destination, int value, int count);
int ZP_API_ATOI(const char* text);
double ZP_API_ATOF(const char* text);
// Removes the blanks (' ') at the start, in place.
void ZP_API_STRTRIM(char* text);
char* ZP_API_STRNEW(const char* text);
// The overlay's millisecond clock (the platform's monotonic clock, cut to 32 bits).
int ZP_API_GET_TIME();

// Files: handles 1..8 over a table of 8 C streams; 0 is no file.
int ZP_API_FILE_OPEN(const char* path, const char* mode);
int ZP_API_FILE_CLOSE(int handle);
int ZP_API_FILE_READ(void* buffer, int size, int count, int handle);
int ZP_API_FILE_WRITE(const void* buffer, int size, int count, int handle);
// The file's length; the position is left at the start.
int ZP_API_FILE_GET_LENGTH(int handle);

// Field n (from 0) of a text split at one delimiter, copied into the destination of `size` bytes (cut to fit,
// always terminated; empty when missing). Returns the index of the field's first character, or -1 when the
// field is missing or empty.
int ZP_API_PARSE_DATA_N(const char* text, char* destination, int size, int n, char delimiter);
// The same into a new heap text of the whole field (an empty text when missing).
int ZP_API_PARSE_DATA_NEW(const char* text, char** out, int n, char delimiter);
// Field n into the destination of `size` bytes (empty when missing).
void getValueN(const char* text, char* destination, int size, int n, char delimiter);

// The overlay's debug output does nothing, so no request, password or reply ever reaches a log from here.
inline void ZP_DEBUG_OUT(const char*, ...) {}
inline void ZP_DEBUG_FINALIZE() {}

// The 6-bit packing of every request: ceil(8 n / 6) characters of the service's alphabet, least significant
// bits first, in a new heap text.
char* SSEncDec_String2Blob(const char* text);
char* SSEncDec_ByteArray2Blob(const unsigned char* bytes, int length);
// The inverse, for tests and tools: -1 for a character outside the alphabet, else the bytes written.
int SSEncDec_Blob2ByteArray(const char* packed, unsigned char* bytes, int size);
extern const char kPackingAlphabet[65];

// Request values are joined with '|'; a value must not be able to start a field of its own, so '%' and '|'
// travel as "%25" and "%7C" (the service percent-decodes every field). Appends to `out`.
void AppendEscapedField(std::string& out, const char* value);

// Lower-cases ASCII letters while copying at most size - 1 characters.
void ToLowerN(const char* in, char* out, int size);
} // namespace orvane
