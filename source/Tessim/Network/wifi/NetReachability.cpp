/*
 * Estimates reachability by listing the device's IPv4 interfaces. Any up, running, non-loopback
 * interface makes a target reachable. The WWAN flag is added only when every such interface is
 * cellular, and the direct flag when one shares the target's network. poll rereads the flags at
 * most once per kPollIntervalMs and calls the callback on the first poll or a change. The
 * Reachability_ functions keep one default-route object whose callback turns new flags into the
 * canConnect answer.
 */
#include "Network/wifi/NetReachability.h"
#include "platform/Clock.h"
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace
{
// -1 reads the real interfaces; any value from 0 on is returned as the flags and also makes poll
// read on every call.
long g_forcedFlags = -1;

NetReachability* reachability = nullptr;
bool canConnect = false;
bool requiresPersistentWiFi = false;

// A cellular modem's interface, as Linux names them.
bool IsCellInterface(const char* name)
{
    return name && (std::strncmp(name, "wwan", 4) == 0 || std::strncmp(name, "rmnet", 5) == 0);
}
} // namespace

NetReachability::NetReachability(bool named, uint32_t address)
    : m_bNamed(named), m_nAddress(address), m_pCallback(nullptr), m_pInfo(nullptr), m_nLastFlags(0),
      m_bPolled(false), m_nLastPollMs(0)
{
}

NetReachability::~NetReachability() = default;

NetReachability* NetReachability::initWithDefaultRoute(bool defaultRoute)
{
    // true gives address 0, which ReadFlags never treats as direct; false gives a fixed address
    // checked like any other.
    return initWithIPv4Address(defaultRoute ? 0u : 0xA9FE0000u);
}

NetReachability* NetReachability::initWithIPv4Address(uint32_t address)
{
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address);
    return initWithAddress(reinterpret_cast<const sockaddr*>(&in));
}

NetReachability* NetReachability::initWithAddress(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET) return nullptr;
    sockaddr_in in;
    std::memcpy(&in, address, sizeof(in));
    return new NetReachability(false, ntohl(in.sin_addr.s_addr));
}

NetReachability* NetReachability::initWithHostName(const char* name)
{
    if (!name || !*name) return nullptr;
    // Only whether a name was given is kept, so such an object never sees the loopback or the
    // direct case.
    return new NetReachability(true, 0);
}

bool NetReachability::setCallback(Callback callback, void* info)
{
    m_pCallback = callback;
    m_pInfo = info;
    return true;
}

unsigned NetReachability::ReadFlags() const
{
    if (g_forcedFlags >= 0) return static_cast<unsigned>(g_forcedFlags);
    // The loopback network is always there.
    if (!m_bNamed && (m_nAddress >> 24) == 127)
        return kNetReachabilityReachable | kNetReachabilityIsLocalAddress | kNetReachabilityIsDirect;
    ifaddrs* list = nullptr;
    // A failed interface listing reads as unreachable, flags 0.
    if (getifaddrs(&list) != 0) return 0;
    bool any = false;
    bool onlyCell = true;
    bool direct = false;
    for (ifaddrs* a = list; a; a = a->ifa_next)
    {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        any = true;
        if (!IsCellInterface(a->ifa_name)) onlyCell = false;
        // A target on one of the interfaces' own networks is reached without a router.
        if (!m_bNamed && m_nAddress != 0 && a->ifa_netmask)
        {
            sockaddr_in ip, mask;
            std::memcpy(&ip, a->ifa_addr, sizeof(ip));
            std::memcpy(&mask, a->ifa_netmask, sizeof(mask));
            const uint32_t m = ntohl(mask.sin_addr.s_addr);
            // Interface 0x0A000005 with mask 0xFF000000 and target 0x0A0B0C0D both mask to
            // 0x0A000000, so the target is direct.
            if ((ntohl(ip.sin_addr.s_addr) & m) == (m_nAddress & m)) direct = true;
        }
    }
    freeifaddrs(list);
    // With no usable interface onlyCell is still true, and this return keeps WWAN from being set
    // alone.
    if (!any) return 0;
    unsigned flags = kNetReachabilityReachable;
    if (onlyCell) flags |= kNetReachabilityIsWWAN;
    if (direct) flags |= kNetReachabilityIsDirect;
    return flags;
}

bool NetReachability::getFlags(unsigned& flags) const
{
    flags = ReadFlags();
    return true;
}

bool NetReachability::isReachable() const
{
    unsigned flags = 0;
    if (!getFlags(flags)) return false;
    // ReadFlags never sets ConnectionRequired, so only forced flags can make reachable flags
    // answer false here.
    return (flags & kNetReachabilityReachable) && !(flags & kNetReachabilityConnectionRequired);
}

bool NetReachability::isUsingCell() const
{
    unsigned flags = 0;
    if (!getFlags(flags)) return false;
    const unsigned mask =
        kNetReachabilityReachable | kNetReachabilityConnectionRequired | kNetReachabilityIsWWAN;
    // True only when reachable, WWAN and not connection-required hold together.
    return (flags & mask) == (kNetReachabilityReachable | kNetReachabilityIsWWAN);
}

std::string NetReachability::description() const
{
    char text[96];
    std::snprintf(text, sizeof(text), "<NetReachability = 0x%08X | reachable = %i>",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), isReachable() ? 1 : 0);
    return text;
}

void NetReachability::poll()
{
    const int64_t now = platform::clock().monotonicMs();
    // Skipped when polled within the interval; a clock reading earlier than the last poll forces a
    // read.
    if (g_forcedFlags < 0 && m_bPolled && now - m_nLastPollMs < kPollIntervalMs && now >= m_nLastPollMs)
        return;
    m_nLastPollMs = now;
    const unsigned flags = ReadFlags();
    // The first poll always reports, so the callback learns the starting flags.
    const bool changed = !m_bPolled || flags != m_nLastFlags;
    m_bPolled = true;
    m_nLastFlags = flags;
    if (changed && m_pCallback) m_pCallback(this, flags, m_pInfo);
}

void NetReachability::ForceFlags(long flags)
{
    g_forcedFlags = flags;
}

void ReachabilityCallBack(NetReachability*, unsigned flags, void*)
{
    // Reachability over cellular only counts as not connectable.
    canConnect = (flags & kNetReachabilityReachable) && !(flags & kNetReachabilityConnectionRequired) &&
                 !(flags & kNetReachabilityIsWWAN);
}

void Reachability_Init()
{
    if (reachability) return;
    // Set before the object is made; calling again while one exists does nothing.
    requiresPersistentWiFi = true;
    reachability = NetReachability::initWithDefaultRoute(true);
    if (!reachability) return;
    reachability->setCallback(ReachabilityCallBack, reachability);
    // canConnect starts from a direct reading, since the callback fires only from poll.
    canConnect = reachability->isReachable() && !reachability->isUsingCell();
}

bool Reachability_IsWifiNetWorkEnable()
{
    Reachability_Init();
    // Polling may call ReachabilityCallBack and so update canConnect before it is returned.
    if (reachability) reachability->poll();
    return canConnect;
}

void Reachability_Destroy()
{
    if (!reachability) return;
    // canConnect keeps its last value until the next check makes a new object and recomputes it.
    requiresPersistentWiFi = false;
    delete reachability;
    reachability = nullptr;
}

bool Reachability_RequiresPersistentWiFi()
{
    return requiresPersistentWiFi;
}
