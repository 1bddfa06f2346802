#pragma once
// The window of a test that plays the game through SDL's mouse events on the display it finds.
#include "platform/Platform.h"

#include <string>

namespace tessim_test
{
// An SDL window of the phone's size on those Documents and that bundle, which keeps running while another
// window has the focus: on a desktop, ctest runs several window tests at once on one display, and each new
// window takes the focus from the others, which would pause them.
inline platform::PlatformOptions MouseWindowOptions(const std::string& documents, const std::string& bundle)
{
    platform::PlatformOptions options;
    options.backend = platform::Backend::Sdl;
    options.documentsDir = documents;
    options.bundleDir = bundle;
    options.pauseWhenUnfocused = false;
    return options;
}
} // namespace tessim_test
