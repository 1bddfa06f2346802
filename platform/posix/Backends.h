#pragma once
// Constructors of the back-ends, for Platform::create.
#include "platform/Platform.h"

namespace platform
{
std::unique_ptr<Platform> createHeadlessPlatform(const PlatformOptions& options, std::string* error);
std::unique_ptr<Platform> createSdlPlatform(const PlatformOptions& options, std::string* error);
} // namespace platform
