/*
 * Splits reply payloads into fields and reads them as numbers or as texts cut to a buffer's size.
 * Assign fills the field list that operator[], Int, Double and Copy read. An index past the end
 * reads an empty text, and every cut copy goes through CopyBounded.
 */
#include "Account/TolvexPayload.h"

#include "Common/ZP_API.h"

#include <cstring>

namespace tolvex
{
void Fields::Assign(const char* text, size_t length, char separator)
{
    m_fields.clear();
    if (!text) length = 0;
    size_t start = 0;
    // Running the loop up to i == length closes the last field, so "a|b|" gives three fields, and
    // an empty or null text gives one empty field.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            m_fields.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
}

const std::string& Fields::Empty()
{
    static const std::string empty;
    return empty;
}

int Fields::Int(size_t i) const
{
    return ZP_API_ATOI((*this)[i].c_str());
}

double Fields::Double(size_t i) const
{
    return ZP_API_ATOF((*this)[i].c_str());
}

void Fields::Copy(size_t i, char* destination, size_t size) const
{
    CopyBounded(destination, size, (*this)[i]);
}

void CopyBounded(char* destination, size_t size, const std::string& text)
{
    if (!destination || size == 0) return;
    // A field stops at a zero byte, as the C texts it is kept in do.
    const size_t length = std::strlen(text.c_str());
    // Example: with size 4, "hello" copies "hel" and then the zero byte.
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(destination, text.data(), n);
    destination[n] = 0;
}
} // namespace tolvex
