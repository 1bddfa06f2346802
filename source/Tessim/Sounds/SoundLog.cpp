/*
 * Formats a printf-style message and sends it to the engine's printer as a warning.
 */
#include "Sounds/SoundLog.h"

#include "ostrel/os/Printer.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

void SoundLog(const char* format, ...)
{
    // vsnprintf cuts messages longer than 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    size_t n = std::strlen(text);
    // Trailing newlines and spaces go, so "load buffer err 3\n\n" is logged as "load buffer err
    // 3".
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = 0;
    ostrel::os::Printer::log(text, ostrel::ELL_WARNING);
}
