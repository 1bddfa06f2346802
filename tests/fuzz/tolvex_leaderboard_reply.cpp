// Ranking payloads (functions 12, 8888, 13 and 0): row counts come from the number of separators, so the rows
// never outnumber the fields.
#include "Account/TolvexSocial.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int functions[] = {12, 8888, 13, 0};
    if (size < 1 || size > 70000) return 0;
    TolvexLeaderboard board;
    board.StorePayload(functions[data[0] % 4], reinterpret_cast<const char*>(data + 1), size - 1);
    if (board.GetRows().size() > size) __builtin_trap();
    return 0;
}
