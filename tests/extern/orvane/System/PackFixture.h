/*
 * Test packs are built by writing a small Python script into a temporary folder and running it, so
 * each pack comes from the writer's own encoder. The script receives that folder as its first
 * argument. pyBytes and pyName turn C++ strings into Python literals for the record list that
 * makePack hands to the encoder. SetUp points the global resource path at the folder before any
 * test body runs, and TearDown clears both that path and the global resource manager.
 */
#pragma once
// Packs for the overlay's tests, written by the bundle's own pack writer (tools/tessim_data/ovnpak.py), with
// a temporary resource folder that the readers open them from.
#include "System/OrvaneResFile.h"
#include "System/OrvaneStream.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace orvane_test
{
using Records = std::vector<std::pair<std::string, std::string>>;

// Each byte becomes two lowercase hex digits, so NULs, quotes and high bytes all survive. For
// example, "A\0" becomes bytes.fromhex('4100').
inline std::string pyBytes(const std::string& data)
{
    static const char* hex = "0123456789abcdef";
    std::string s = "bytes.fromhex('";
    for (unsigned char c : data)
    {
        // The high nibble comes first; c is unsigned, so both indexes stay within 0..15.
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s + "')";
}

// Only backslashes are escaped: a\b is written as 'a\\b', which Python reads back as a\b.
inline std::string pyName(const std::string& name)
{
    std::string s = "'";
    for (char c : name)
        s += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return s + "'";
}

class ResourceFolder : public ::testing::Test
{
protected:
    void SetUp() override { orvane::g_ovnResourcePath = dir.path() + "/"; }
    void TearDown() override
    {
        orvane::SetResourceManager(nullptr);
        orvane::g_ovnResourcePath.clear();
    }

    // Runs python with the pack writer importable; `body` may use ovnpak and `out(name)` (a path in the
    // folder).
    void runWriter(const std::string& body)
    {
        // TESSIM_SOURCE_DIR is joined to the neighbouring literals at compile time.
        const std::string script = "import sys\n"
                                   "sys.path.insert(0, '" TESSIM_SOURCE_DIR "/tools')\n"
                                   "from tessim_data import ovnpak\n"
                                   "def out(name):\n"
                                   "    return sys.argv[1] + '/' + name\n" +
                                   body;
        // A fatal assertion here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(tessim_test::writeAll(dir.file("make.py"), script.data(), script.size()));
        const std::string command =
            tessim_test::pythonCommand() + " " + dir.file("make.py") + " " + dir.path();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // For records {{"a", "\x01"}} and mode 1, the script runs ovnpak.encode([('a',
    // bytes.fromhex('01')),], 1).
    void makePack(const std::string& file, int mode, const Records& records)
    {
        std::string list = "[";
        for (const auto& r : records)
            list += "(" + pyName(r.first) + ", " + pyBytes(r.second) + "),";
        list += "]";
        runWriter("open(out('" + file + "'), 'wb').write(ovnpak.encode(" + list + ", " +
                  std::to_string(mode) + "))\n");
    }

    std::vector<unsigned char> readFile(const std::string& file)
    {
        return tessim_test::readAll(dir.file(file));
    }
    void writeFile(const std::string& file, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(tessim_test::writeAll(dir.file(file), bytes.data(), bytes.size()));
    }

    tessim_test::TempDir dir;
};
} // namespace orvane_test
