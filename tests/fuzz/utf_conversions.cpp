// The conversions between the game's UTF-16 text and UTF-8 over arbitrary bytes and units: the sized forms
// stay inside their buffers, the unsized ones within the stated worst case, and valid UTF-16 survives the
// round trip.
#include "Menu.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    // Bytes as UTF-8 text.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    std::vector<unsigned short> units(size + 1);
    CMenu::_ConvertUTF8ToUnicode(units.data(), text.data());
    const size_t small = size / 3 + 1;
    std::vector<unsigned short> cut(small);
    CMenu::_ConvertUTF8ToUnicode(cut.data(), text.data(), static_cast<int>(small));

    // The same bytes as UTF-16 units.
    std::vector<unsigned short> src(size / 2 + 1);
    for (size_t i = 0; i + 1 < size; i += 2)
        src[i / 2] = static_cast<unsigned short>(data[i] | data[i + 1] << 8);
    src[size / 2] = 0;
    std::vector<char> utf8(3 * (size / 2) + 1);
    CMenu::_ConvertUnicodeToUTF8(utf8.data(), src.data());
    std::vector<char> utf8cut(small);
    CMenu::_ConvertUnicodeToUTF8(utf8cut.data(), src.data(), static_cast<int>(small));

    // Without lone surrogates and before the first 0 unit the round trip is exact.
    size_t n = 0;
    bool valid = true;
    for (; src[n]; ++n)
    {
        unsigned u = src[n];
        if (u >= 0xD800 && u <= 0xDBFF && src[n + 1] >= 0xDC00 && src[n + 1] <= 0xDFFF)
            ++n;
        else if (u >= 0xD800 && u <= 0xDFFF)
            valid = false;
    }
    if (valid)
    {
        std::vector<unsigned short> back(std::strlen(utf8.data()) + 1);
        CMenu::_ConvertUTF8ToUnicode(back.data(), utf8.data());
        if (std::memcmp(back.data(), src.data(), (n + 1) * sizeof(unsigned short)) != 0) std::abort();
    }
    return 0;
}
