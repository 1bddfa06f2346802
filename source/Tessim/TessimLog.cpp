#include "TessimLog.h"
#include "ostrel/io/IWriteFile.h"
#include "SaveLoad.h"
#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
ostrel::io::IWriteFile* g_fLog = nullptr;
std::string g_logFolder;
std::string g_logPath;

void FormPath()
{
    std::string folder = g_logFolder;
    if (folder.empty() && DOCUMENT_PATH) folder = DOCUMENT_PATH;
    if (folder.empty())
        if (platform::Platform* p = platform::Platform::current()) folder = p->services().documentsDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    g_logPath = folder + "Tessim.log";
}
} // namespace

void TessimLog(const char* text)
{
    if (!text) return;
    if (!g_fLog)
    {
        FormPath();
        // Not appended: each run starts the file anew.
        g_fLog = ostrel::io::createWriteFile(g_logPath.c_str(), false);
        if (!g_fLog) return;
    }
    g_fLog->write(text, static_cast<unsigned>(std::strlen(text)));
}

void TessimLogf(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TessimLog(line);
}

void CloseTessimLog()
{
    if (g_fLog) g_fLog->drop();
    g_fLog = nullptr;
}

void SetTessimLogFolder(const char* folder)
{
    g_logFolder = folder ? folder : "";
}

const char* GetTessimLogPath()
{
    if (!g_fLog) FormPath();
    return g_logPath.c_str();
}
