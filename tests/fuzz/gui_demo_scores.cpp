// A score list file as the GUI demo's File > Open... reads it: any bytes, split into rows of a name and a
// score, each decoded from UTF-8.
#include "GUIDemo.h"
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10)) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const ostrel::demo::CGUIDemo::ScoreList rows = ostrel::demo::CGUIDemo::readScoreList(in);
    size_t total = 0;
    for (const auto& row : rows)
        total += row.first.size() + row.second.size();
    // No row holds more characters than the input had bytes.
    if (total > size) __builtin_trap();
    return 0;
}
