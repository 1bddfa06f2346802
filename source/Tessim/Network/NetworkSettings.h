#pragma once
// Where local multiplayer talks: the game port, the discovery port and the broadcast address. The defaults
// are those of the game; TESSIM_NET_PORT, TESSIM_NET_DISCOVERY_PORT, TESSIM_NET_BROADCAST and
// TESSIM_NET_LOCAL_IP override them, so tests and two game processes on one machine can stay on loopback.

struct NetworkSettings
{
    static constexpr int kDefaultGamePort = 31020;
    static constexpr int kDefaultDiscoveryPort = 6654;

    int gamePort;
    int discoveryPort;
    // The address that broadcasts go to ("255.255.255.255" by default).
    char broadcastAddress[64];
    // When not empty, the address GetLocalIP reports instead of looking at the interfaces.
    char localAddress[64];
    // When not empty, the local-network sockets listen on this address alone (a server that serves one
    // address sets it). Empty by default: the game listens on every interface, which broadcasts need.
    char bindAddress[64];
};

// The settings in use, read from the environment on first use; tests may change them in place.
NetworkSettings& GetNetworkSettings();
// Puts the defaults back (and reads the environment again).
void ResetNetworkSettings();
