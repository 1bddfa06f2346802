/*
 * Forwards log calls to one shared CLogger when it is set and discards them otherwise; getLogLevel
 * reports ELL_NONE when there is no logger. print bypasses the logger entirely, writes one line to
 * stdout and flushes it.
 */
#include "ostrel/os/Printer.h"
#include <cstdio>

namespace ostrel
{
namespace os
{
CLogger* Printer::Logger = nullptr;

void Printer::log(const char* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, hint, level);
}

void Printer::setLogLevel(ELOG_LEVEL level)
{
    if (Logger)
        Logger->setLogLevel(level);
}

ELOG_LEVEL Printer::getLogLevel() { return Logger ? Logger->getLogLevel() : ELL_NONE; }

void Printer::print(const char* text)
{
    std::fputs(text ? text : "", stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace os
} // namespace ostrel
