#pragma once
#include "ostrel/CLogger.h"

namespace ostrel
{
namespace os
{
// Every engine message goes through here to the installed logger; without one it is dropped.
class Printer
{
public:
    static CLogger* Logger;

    static void log(const char* text, ELOG_LEVEL level = ELL_INFORMATION);
    static void log(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION);
    static void setLogLevel(ELOG_LEVEL level);
    static ELOG_LEVEL getLogLevel();
    // Writes to standard output, logger or not.
    static void print(const char* text);
};
} // namespace os
} // namespace ostrel
