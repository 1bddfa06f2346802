/*
 * Records engine log messages by installing itself as the global logger while alive and restoring
 * the previous one on destruction; also makes and removes a unique temp folder, picks a python
 * interpreter, and reads or writes whole files. Nested loggers must die in reverse order of
 * creation, since each restores the one it replaced.
 */
#include "TestSupport.h"
#include "ostrel/os/Printer.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tessim_test
{
RecordingLogger::RecordingLogger() : previous(ostrel::os::Printer::Logger)
{
    ostrel::os::Printer::Logger = this;
}

RecordingLogger::~RecordingLogger() { ostrel::os::Printer::Logger = previous; }

void RecordingLogger::log(const char* text, ostrel::ELOG_LEVEL level)
{
    // A null text is stored as an empty string.
    messages.push_back({text ? text : "", "", level});
}

void RecordingLogger::log(const char* text, const char* hint, ostrel::ELOG_LEVEL level)
{
    messages.push_back({text ? text : "", hint ? hint : "", level});
}

std::string RecordingLogger::text() const
{
    std::string all;
    for (const auto& m : messages)
        all += m.text + (m.hint.empty() ? "" : " | " + m.hint) + "\n";
    return all;
}

bool RecordingLogger::contains(const std::string& fragment) const
{
    for (const auto& m : messages)
        if (m.text.find(fragment) != std::string::npos || m.hint.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool RecordingLogger::hasLevel(ostrel::ELOG_LEVEL level) const
{
    for (const auto& m : messages)
        if (m.level == level)
            return true;
    return false;
}

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessim-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // If mkdtemp fails, dir stays empty, so path() is empty and nothing is removed.
    if (mkdtemp(buf.data()))
        dir = buf.data();
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing.
    std::error_code ec;
    if (!dir.empty())
        std::filesystem::remove_all(dir, ec);
}

std::string pythonCommand()
{
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

std::vector<unsigned char> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // False if opening or writing failed.
    return static_cast<bool>(out);
}
} // namespace tessim_test
