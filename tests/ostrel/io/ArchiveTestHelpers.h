#pragma once
// Builds test archives with python3's zipfile module, so the reader is tested against a standard writer.
#include "TestSupport.h"
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace archive_test
{
// Runs a python3 script (given as text) with the working folder dir; true when it succeeded.
inline bool runPython(const tessim_test::TempDir& dir, const std::string& script)
{
    const std::string path = dir.file("make_archive.py");
    {
        std::ofstream out(path);
        out << "import zipfile, os, struct, io\nos.chdir(" << '"' << dir.path() << '"' << ")\n" << script;
    }
    const std::string cmd = tessim_test::pythonCommand() + " '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

inline std::string bytesToString(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }
} // namespace archive_test
