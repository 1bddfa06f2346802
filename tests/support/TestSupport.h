#pragma once
// Helpers shared by the tests: a logger that records engine messages, and a scratch folder.
#include "ostrel/CLogger.h"
#include <string>
#include <vector>

namespace tessim_test
{
struct LoggedMessage
{
    std::string text;
    std::string hint;
    ostrel::ELOG_LEVEL level;
};

// Installs itself as the engine's logger while alive and records every message.
class RecordingLogger : public ostrel::CLogger
{
public:
    RecordingLogger();
    ~RecordingLogger() override;
    void log(const char* text, ostrel::ELOG_LEVEL level) override;
    void log(const char* text, const char* hint, ostrel::ELOG_LEVEL level) override;

    bool contains(const std::string& fragment) const;
    bool hasLevel(ostrel::ELOG_LEVEL level) const;
    // Every message, one a line, for failure output.
    std::string text() const;
    std::vector<LoggedMessage> messages;

private:
    ostrel::CLogger* previous;
};

// A fresh empty folder under the system temp folder, removed when the object dies.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// The system's python3 (a per-user shim in PATH can take seconds to start).
std::string pythonCommand();

std::vector<unsigned char> readAll(const std::string& path);
bool writeAll(const std::string& path, const void* data, size_t size);
} // namespace tessim_test
