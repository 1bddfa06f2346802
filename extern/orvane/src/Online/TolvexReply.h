#pragma once
// Reading the rest of a reply: tokens at '|', record fields at '^', values cut to the sizes of the fields
// they land in, and the avatar ids that the replies hand out in two parts.
#include <string>
#include <vector>

namespace orvane
{
// The tokens of `length` bytes of text split at the delimiter. A text ending in the delimiter has no empty
// token after it (the service ends its lists with one).
std::vector<std::string> SplitReply(const char* text, size_t length, char delimiter);
// Field n of a split text, or "" when missing.
const std::string& FieldAt(const std::vector<std::string>& fields, size_t n);
// The text cut to fit a buffer of `size` bytes with its terminating zero (at most size - 1 characters).
std::string CutTo(const std::string& text, size_t size);
// An id that begins with 's' becomes id '-' suffix with every ':' turned to '@', cut to `size`; any other
// id stays as it is.
std::string CompleteAvatarId(const std::string& id, const std::string& suffix, size_t size);
// An avatar id as it is sent back: at most 63 characters, and one that begins with 's' ends before its
// first '-'.
std::string CutAvatarId(const char* id);
// The chosen type bits (from 1 up to `highest`) in increasing order, separated by ','.
std::string TypeList(int types, int highest);
} // namespace orvane
