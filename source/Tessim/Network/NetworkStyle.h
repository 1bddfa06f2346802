#pragma once
// The transport styles of multiplayer.
namespace ENV
{
enum MULTI_PLAYER_STYLE
{
    // None (after a release).
    MULTI_PLAYER_STYLE_NONE = 0,
    // Every packet goes to the online service's match server.
    MULTI_PLAYER_STYLE_ONLINE = 1,
    // UDP on the local network, with discovery broadcasts.
    MULTI_PLAYER_STYLE_WIFI = 2,
    // The Bluetooth peer-to-peer session.
    MULTI_PLAYER_STYLE_BLUETOOTH = 3,
};
} // namespace ENV
