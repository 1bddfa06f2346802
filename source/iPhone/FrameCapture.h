#pragma once
// Writes the last presented frame in the format its file's extension names.
#include "platform/Image.h"
#include <string>

// PNG, JPEG or TGA by the extension (see captureFormatOf); false with a message in *error when
// the extension is none of them, there is no frame, or the file cannot be written in full.
bool writeCapture(const std::string& path, const platform::Image& frame, std::string* error);
