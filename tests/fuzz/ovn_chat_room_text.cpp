// What other chat clients and the chat server put in front of the chat screen: room messages with their
// colour prefix, nicknames in presences and notices, invitation names, and the friend list the flags are read
// from.
// The input is lines; the first character of each picks what the line is:
//   m<nick> <text>   a room message      p<kind><nick>   a presence (kind '0'..'9')
//   f<reply>         a friend list       y<digits>       a press on the name column at that y
// Every line also goes whole through the colour prefix and the notice formatting, checked for their bounds.
#include "NEW_STYLE_Game/OrvaneStateChat.h"
#include "NEW_STYLE_Game/OrvaneStateChatInvitation.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexUserFriend.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void CheckText(const std::string& line)
{
    int color = -1;
    const char* body = OrvaneStateChat::ParseColorPrefix(line.c_str(), &color);
    if (color < 0 || color >= OrvaneStateChat::kColorCount) __builtin_trap();
    if (body < line.c_str() || body > line.c_str() + line.size()) __builtin_trap();
    char notice[OrvaneStateChat::kNoticeSize];
    const size_t half = line.size() / 2;
    OrvaneStateChat::FormatNotice(notice, sizeof notice, line.substr(0, half).c_str(), line.c_str() + half);
    const size_t n = std::strlen(notice);
    if (n >= sizeof notice) __builtin_trap();
    char name[OrvaneStateChatInvitation::kNameSize];
    OrvaneStateChatInvitation::GameInviterName(line.c_str(), name, sizeof name);
    if (std::strlen(name) > 15 || std::strchr(name, '@')) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The screen without a host: it keeps its rooms, messages and flags, and draws nothing.
    OrvaneStateChat* chat = new OrvaneStateChat(nullptr, nullptr);
    orvane::TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-me", "me");
    chat->AddChatRoom(room);
    const std::string address = room->GetRoomAddress();
    size_t at = 0;
    for (int lines = 0; at <= input.size() && lines < 64; ++lines)
    {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        CheckText(line);
        if (line.empty()) continue;
        const std::string rest = line.substr(1);
        switch (line[0])
        {
        case 'm':
        {
            const size_t space = rest.find(' ');
            const std::string nick = rest.substr(0, space);
            chat->OnChatRoomMessage(address.c_str(), nick.c_str(),
                                    space == std::string::npos ? "" : rest.c_str() + space + 1);
            break;
        }
        case 'p':
            if (!rest.empty())
                chat->OnChatRoomPresence(address.c_str(), rest.c_str() + 1, (rest[0] - '0') & 15);
            break;
        case 'f':
        {
            OrvaneState::m_vn_userFriend->ReadReply(61, rest.data(), rest.size());
            std::string copy = rest;
            chat->OnRequestSuccess(61, &copy[0], static_cast<int>(copy.size()));
            break;
        }
        case 'y':
        {
            const char* talker = chat->GetPosTalker(std::atoi(rest.c_str()) % 400);
            if (talker && std::strlen(talker) > 4096) __builtin_trap();
            break;
        }
        default:
            break;
        }
    }
    const OrvaneStateChat::ChatRoomInfo* info = chat->GetRoomInfo(address.c_str());
    if (!info) __builtin_trap();
    for (const auto& m : info->messages)
        if (m.color < 0 || m.color >= OrvaneStateChat::kColorCount) __builtin_trap();
    delete chat;
    return 0;
}
