#pragma once
// The program's command line.
#include <string>

struct TessimOptions
{
    bool headless = false;
    // Display frames to run; 0 runs until the window closes (headless runs 1 unless told).
    long frames = 0;
    std::string capture;
    int scale = 1;
    std::string documentsDir;
    std::string bundleDir;
    bool help = false;
};

// Parses argv; false with a message in *error for an unknown option or a bad value.
bool parseCommandLine(int argc, const char* const* argv, TessimOptions& options, std::string* error);
const char* commandLineHelp();
