/*
 * Keeps one log file open across calls in file-scope state. TessimLog opens it lazily at its first
 * call after start or after CloseTessimLog, at the path FormPath builds, and every later call
 * writes to that same object.
 */
#include "TessimLog.h"
#include "ostrel/io/IWriteFile.h"
#include "SaveLoad.h"
#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ostrel::io::IWriteFile* g_fLog = nullptr;
std::string g_logFolder;
std::string g_logPath;

// Takes the first non-empty of the set folder, DOCUMENT_PATH and the platform's documents
// directory, and adds a '/' if it is missing; "logs" gives "logs/Tessim.log".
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
        // The log tells what the player did: it is the owner's alone, whatever the umask or an older
        // file allowed. Not appended: each run starts the file anew.
        const int fd = ::open(g_logPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        // When open fails, the mode step is skipped and createWriteFile still runs.
        if (fd >= 0)
        {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
        g_fLog = ostrel::io::createWriteFile(g_logPath.c_str(), false);
        // Without a file the text is dropped, and the next call tries again.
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
    // While a file is open the path is not rebuilt, so it still names the file in use after
    // SetTessimLogFolder.
    if (!g_fLog) FormPath();
    return g_logPath.c_str();
}
