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
    // The window keeps the game running while another window has the focus (minimising still pauses it).
    bool runUnfocused = false;
    std::string documentsDir;
    std::string musicDir;
    std::string bundleDir;
    // A push payload (JSON file) delivered after launch, as if the push service had sent it.
    std::string pushFile;
    // A push payload that launches the program (an invitation starts its game at once on OS 3 and later).
    std::string launchPushFile;
    // The device token that push registration answers with, as hex text (none: registration fails).
    std::string pushToken;
    bool help = false;
};

// Parses argv; false with a message in *error for an unknown option or a bad value.
bool parseCommandLine(int argc, const char* const* argv, TessimOptions& options, std::string* error);

enum class CaptureFormat
{
    None,
    Png,
    Jpeg,
    Tga
};
// The picture format a capture file's extension asks for (letter case ignored).
CaptureFormat captureFormatOf(const std::string& path);

// Makes every path of the options absolute against the current working folder, which the device changes
// to the bundle once it starts: "--capture out.png" then still means the folder the program started in.
void makePathsAbsolute(TessimOptions& options);

// Before anything runs: a --bundle folder exists, the Documents folder exists or is made, and the
// capture file can be written. False with a message in *error otherwise.
bool checkStartFolders(const TessimOptions& options, std::string* error);
const char* commandLineHelp();
