// Room descriptions as the lobby hands them on from other players ("host&mode&timer&letters"): any text
// reads as a mode, a turn time, a capacity and seat letters within their ranges, and a description this game writes reads back
// as it was written.
#include "menus/OnlineRoomMenus.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lobby's texts are short; nothing is gained beyond a few kilobytes.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* description = text.c_str();
    const int mode = OnlineRoom::GetGameMode(description);
    const int volume = OnlineRoom::GetLobbyVolume(description);
    if (mode < -1) __builtin_trap();
    if (volume != 0 && volume != 2 && volume != 4) __builtin_trap();
    if ((mode < 0) != (volume == 0)) __builtin_trap();
    const int timer = OnlineRoom::GetPieceTimer(description);
    if (timer != -1 && (timer < 1 || timer > 6)) __builtin_trap();
    for (int seat = -1; seat <= 4; ++seat)
    {
        const int letter = OnlineRoom::GetPlayerColor(description, seat);
        if (letter < -1 || letter > 255) __builtin_trap();
        if ((seat < 0 || seat > 3) && letter != -1) __builtin_trap();
    }

    // The first bytes choose a mode and colours, the rest is the host's name (up to the first '&' or NUL,
    // which a user name never holds).
    if (size < 5) return 0;
    const int writtenMode = data[0] % 4;
    const int writtenTimer = 1 + data[0] / 4 % 6;
    int colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = data[1 + i] % 7 == 6 ? OnlineRoom::kNoColour : data[1 + i] % 7;
    std::string host(reinterpret_cast<const char*>(data + 5), size - 5);
    host = host.substr(0, host.find_first_of(std::string("&\0", 2)));
    char written[128];
    if (!OnlineRoom::MakeDescription(written, sizeof written, host.c_str(), writtenMode, writtenTimer,
                                     colours))
    {
        if (host.size() + 16 < sizeof written) __builtin_trap();
        return 0;
    }
    if (OnlineRoom::GetGameMode(written) != writtenMode) __builtin_trap();
    if (OnlineRoom::GetPieceTimer(written) != writtenTimer) __builtin_trap();
    for (int i = 0; i < 4; ++i)
    {
        const int letter = OnlineRoom::GetPlayerColor(written, i);
        const int want = colours[i] == OnlineRoom::kNoColour ? '`' : 'a' + colours[i];
        if (letter != want) __builtin_trap();
    }
    return 0;
}
