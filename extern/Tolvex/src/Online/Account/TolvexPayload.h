#pragma once
// Reading the payload of a success reply: '|'-separated fields, each of '^'- or ','-separated parts. Fields
// past the end read as empty texts, so a short reply leaves values at their defaults instead of reading past
// the data. Copies into fixed buffers are cut to the buffer's size.
#include <cstddef>
#include <string>
#include <vector>

namespace tolvex
{
class Fields
{
public:
    Fields() = default;
    Fields(const char* text, size_t length, char separator) { Assign(text, length, separator); }
    Fields(const std::string& text, char separator) { Assign(text.data(), text.size(), separator); }
    void Assign(const char* text, size_t length, char separator);

    // Number of fields: the number of separators plus one.
    size_t Count() const { return m_fields.size(); }
    size_t Separators() const { return m_fields.empty() ? 0 : m_fields.size() - 1; }
    const std::string& operator[](size_t i) const { return i < m_fields.size() ? m_fields[i] : Empty(); }
    bool Is(size_t i, const char* text) const { return (*this)[i] == text; }
    int Int(size_t i) const;
    double Double(size_t i) const;
    // Copies field i into a buffer of `size` bytes, at most size - 1 characters.
    void Copy(size_t i, char* destination, size_t size) const;

private:
    static const std::string& Empty();
    std::vector<std::string> m_fields;
};

void CopyBounded(char* destination, size_t size, const std::string& text);
template <size_t N> void CopyBounded(char (&destination)[N], const std::string& text)
{
    CopyBounded(destination, N, text);
}
} // namespace tolvex
