#pragma once
// The game's 16-bit text: NUL-terminated arrays of UTF-16 code units, as the text tables store them.
// The C library's wide functions use 32-bit characters, so the game has its own small set. The copies do
// not check the size of a destination: callers give room for the result and its terminator. The
// formatter does, because its output length depends on translated texts that no caller controls.
#include <cwchar>

// Code units before the terminator; 0 for null.
int _strlen(const unsigned short* s);
// Copies src with its terminator; nothing when either is null. Returns dst.
unsigned short* _strcpy(unsigned short* dst, const unsigned short* src);
// Copies src into dst from dst[index] on and terminates it; nothing when either is null. Returns dst.
unsigned short* _strncat(unsigned short* dst, const unsigned short* src, int index);
// At most n code units of src into the 32-bit characters of dst, then a 0 character. Returns n.
int _wcsncpy(wchar_t* dst, const unsigned short* src, int n);
// Formats into out, which holds `size` code units, from a UTF-16 format: %s (UTF-16 string), %c, %d,
// %u/%D, %x (upper-case digits), %%, with an optional "0" flag, a width and an ignored "l". An unknown
// conversion ends the output there. Output beyond size - 1 units is cut (a number may lose its last
// digits) and the terminator is always written when size > 0. Returns the code units written, the
// terminator not counted.
int _sprintf(unsigned short* out, int size, const unsigned short* format, ...);
// The same into an array, whose size bounds the output.
template <int N, typename... Args>
int _sprintf(unsigned short (&out)[N], const unsigned short* format, Args... args)
{
    return _sprintf(static_cast<unsigned short*>(out), N, format, args...);
}

// A UTF-16 literal of plain ASCII as the helpers take it, for code and tests that build formats.
// Writes at most size - 1 units and a terminator into out; returns out.
unsigned short* _ascii(unsigned short* out, const char* text, int size);

// The integer point of the music-box widgets.
struct Point2D
{
    int x;
    int y;
};
