#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace core
{
// 10 to the power of minus the index, entry 0 being 0: scales n fraction digits.
extern const f32 fast_atof_table[16];

// The engine's decimal reader of 8-bit text: an optional '-', digits, then optionally '.' and digits, and only
// after a '.', an 'e' with an optional '-' and digits. No leading blanks, no '+', no 'E'. Reads from in, stores
// the number in out and returns a pointer to the first character it did not use.
const c8* fast_atof_move(const c8* in, f32& out);

// The number at the start of in (0 for null).
f32 fast_atof(const c8* in);
} // namespace core
} // namespace ostrel
