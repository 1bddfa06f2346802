/*
 * Small string helpers for reading service replies and writing requests. SplitReply breaks a
 * length-bounded text at a delimiter, and FieldAt reads a token with "" as the fallback, so
 * readers never index past the end. CutTo clips a string to a C buffer size, CompleteAvatarId adds
 * a suffix to an id and CutAvatarId strips it again, and TypeList turns a bit mask into the comma
 * list that requests carry.
 */
#include "Online/TolvexReply.h"

#include <cstring>

namespace orvane
{
std::vector<std::string> SplitReply(const char* text, size_t length, char delimiter)
{
    std::vector<std::string> out;
    if (!text) return out;
    size_t start = 0;
    // The end of the text acts as a last delimiter, but a trailing empty token is dropped: "a||"
    // gives "a" and "", while an empty text or a lone '|' gives no tokens at all.
    for (size_t i = 0; i <= length; ++i)
        if (i == length || text[i] == delimiter)
        {
            if (i == length && start == length && !out.empty()) break;
            out.emplace_back(text + start, i - start);
            start = i + 1;
        }
    if (out.size() == 1 && out[0].empty()) out.clear();
    return out;
}

const std::string& FieldAt(const std::vector<std::string>& fields, size_t n)
{
    static const std::string empty;
    return n < fields.size() ? fields[n] : empty;
}

std::string CutTo(const std::string& text, size_t size)
{
    if (size == 0) return std::string();
    // For example, size 4 turns "abcd" into "abc", while "abc" fits and is returned whole.
    return text.size() < size ? text : text.substr(0, size - 1);
}

std::string CompleteAvatarId(const std::string& id, const std::string& suffix, size_t size)
{
    if (id.empty() || id[0] != 's') return CutTo(id, size);
    // For example, "s1:2" with suffix "x" becomes "s1@2-x"; CutAvatarId later turns that back into
    // "s1@2", keeping the '@'.
    std::string out = id + "-" + suffix;
    for (char& c : out)
        if (c == ':') c = '@';
    return CutTo(out, size);
}

std::string CutAvatarId(const char* id)
{
    std::string out = CutTo(id ? id : "", 64);
    if (!out.empty() && out[0] == 's')
    {
        const size_t dash = out.find('-');
        if (dash != std::string::npos) out.resize(dash);
    }
    return out;
}

std::string TypeList(int types, int highest)
{
    std::string out;
    for (int bit = 1; bit <= highest; bit <<= 1)
        if (types & bit)
        {
            if (!out.empty()) out += ',';
            // Bits are tested from 1 upward, so the list is always in increasing order.
            out += std::to_string(bit);
        }
    return out;
}
} // namespace orvane
