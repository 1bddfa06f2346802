#pragma once
// Whether the local network can be reached, read from the machine's network interfaces the way the phone's
// reachability service reports it: flags for a target address, and a callback when they change. The
// callback is delivered on the main thread when the flags are next looked at (the phone delivered it on
// the main run loop). Tests force the flags to make the network go and come back.
#include <cstdint>
#include <functional>
#include <string>

struct sockaddr;

// The flags, with the values the phone's reachability service gives them.
enum : unsigned
{
    kNetReachabilityTransientConnection = 1u << 0,
    kNetReachabilityReachable = 1u << 1,
    kNetReachabilityConnectionRequired = 1u << 2,
    kNetReachabilityIsLocalAddress = 1u << 16,
    kNetReachabilityIsDirect = 1u << 17,
    kNetReachabilityIsWWAN = 1u << 18,
};

class NetReachability
{
public:
    using Callback = void (*)(NetReachability* target, unsigned flags, void* info);

    // 0.0.0.0 (any route) when true, the link-local network 169.254.0.0 when false.
    static NetReachability* initWithDefaultRoute(bool defaultRoute);
    // An IPv4 address in host order.
    static NetReachability* initWithIPv4Address(uint32_t address);
    // Null for a null or non-IPv4 address.
    static NetReachability* initWithAddress(const struct sockaddr* address);
    // Null for an empty name. A name is reachable when a route to the network exists; it is not resolved.
    static NetReachability* initWithHostName(const char* name);
    ~NetReachability();
    NetReachability(const NetReachability&) = delete;
    NetReachability& operator=(const NetReachability&) = delete;

    // Installs the change callback with its context.
    bool setCallback(Callback callback, void* info);
    // False when the flags cannot be read.
    bool getFlags(unsigned& flags) const;
    // Reachable, and no connection must be made first.
    bool isReachable() const;
    // Reachable over the cellular network only.
    bool isUsingCell() const;
    std::string description() const;
    // Reads the flags and calls the callback when they differ from the last reading.
    void poll();

    // The flags every reachability reports from now on, or -1 to read the interfaces again.
    static void ForceFlags(long flags);
    // How often poll reads the interfaces at most (forced flags are seen at once).
    static constexpr int64_t kPollIntervalMs = 500;

private:
    NetReachability(bool named, uint32_t address);
    unsigned ReadFlags() const;

    bool m_bNamed;
    uint32_t m_nAddress;
    Callback m_pCallback;
    void* m_pInfo;
    unsigned m_nLastFlags;
    bool m_bPolled;
    int64_t m_nLastPollMs;
};

// The transport's view: one shared reachability of the default route and whether a network is reachable
// directly, not over the cellular network.
void ReachabilityCallBack(NetReachability* target, unsigned flags, void* info);
void Reachability_Init();
bool Reachability_IsWifiNetWorkEnable();
void Reachability_Destroy();
// The phone's "UIRequiresPersistentWiFi" default: true while the shared reachability lives.
bool Reachability_RequiresPersistentWiFi();
