#pragma once
// UTF-8 for the texts that leave the engine or come into it as bytes (the clipboard, text files), so that
// text in any script survives the way out and back.
#include "ostrel/core/SAllocator.h"
#include "ostrel/ostrelTypes.h"
#include <cstddef>
#include <string>

namespace ostrel
{
namespace core
{
// The UTF-8 bytes of `length` wide characters; one beyond Unicode or a lone surrogate becomes U+FFFD.
std::string toUtf8(const wchar_t* text, size_t length);
// The wide text of UTF-8 bytes up to the terminating zero; a byte that starts no valid sequence stands for
// itself, as in a plain 8-bit text.
stringw fromUtf8(const c8* text);
} // namespace core
} // namespace ostrel
