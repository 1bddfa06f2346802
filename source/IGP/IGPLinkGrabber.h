#pragma once
// The catalogue's probe of the configuration server and its resolution of buy and video links through the
// redirect service. Each request runs on a thread of its own; the catalogue reads the outcome from its frame
// through getStatus, and a grabber that goes away first leaves its threads nothing of its own to touch.
#include "IGPHttp.h"
#include "IGPServices.h"

#include <functional>
#include <memory>
#include <string>

// The connection towards the outside as the phone's reachability service answers it: 0 none, 1 the
// carrier's data network, 2 Wi-Fi. The default counts any running interface other than loopback as Wi-Fi.
using IGPReachability = std::function<int()>;
int IGPInterfaceReachability();

class IGPNetLinkGrabber : public IGPLinkGrabber
{
public:
    // The longest final link kept: a longer body is refused rather than cut into a wrong address.
    static constexpr size_t MaxLinkLength = 254;

    explicit IGPNetLinkGrabber(IGPReachability reachability = IGPInterfaceReachability);
    ~IGPNetLinkGrabber() override;

    void pokeConnectivity() override;
    // -1 failed, 0 idle or probe done, 1 resolving, 2 link ready, 3 probe running.
    int getStatus() const override;
    void getRedirectLink(const std::string& link) override;
    std::string resolvedLink() const override;

    // Time-outs of the probe and of a link request, on `clock`; the host lookup (tests give their own).
    int probeTimeoutMs = 10000;
    int linkTimeoutMs = 13000;
    IGPClock clock;
    IGPResolver resolve;

private:
    struct Shared;
    void start(const std::string& url, bool probe);
    std::shared_ptr<Shared> m_shared;
    IGPReachability m_reachability;
};

// A factory for the catalogue's services.
std::unique_ptr<IGPLinkGrabber> IGPMakeNetLinkGrabber();
