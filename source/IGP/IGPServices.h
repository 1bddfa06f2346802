#pragma once
// The seams of the catalogue: the downloader, the link resolver, the tab screens and the cover flow's motion
// are objects of their own that the catalogue drives. Each comes from a factory in IGPServices; a catalogue
// made without one runs as described at each interface.
#include <functional>
#include <memory>
#include <string>

class IGP;
class IGPGame;
struct Touch;

// Downloads the configuration, the games' data files and demo files. Without one the catalogue is offline:
// it is built from the configuration files already present.
class IGPUpdater
{
public:
    virtual ~IGPUpdater() = default;
    // -1 failed or no connection, 0 starting, 1 downloading, 2 configuration ready, others busy.
    virtual int getState() const = 0;
    virtual bool hasWifi() const = 0;
    virtual bool hasCarrier() const = 0;
    virtual void initAndDownloadConfig() = 0;
    virtual void UpdateGame(IGPGame* game) = 0;
    virtual void DownloadDemoFiles(IGPGame* game) = 0;
    virtual void CancelConnection() = 0;
};

// Probes the connection and resolves store links through the redirect service.
class IGPLinkGrabber
{
public:
    virtual ~IGPLinkGrabber() = default;
    virtual void pokeConnectivity() = 0;
    // -1 or 0 failed, 2 link ready, 3 probe running, others busy.
    virtual int getStatus() const = 0;
    virtual void getRedirectLink(const std::string& link) = 0;
    virtual std::string resolvedLink() const = 0;
};

// The five tab screens over the game's window (0 best-seller, 1 what's-new, 2 catalogue, 3 feedback, 4
// for-you). Without them the catalogue shows the best-seller list's covers with a back button.
class IGPTabs
{
public:
    virtual ~IGPTabs() = default;
    virtual int visibleViewId() const = 0;
    virtual bool shouldRender(int viewId) const = 0;
    virtual void enableTabs(bool enabled) = 0;
    virtual void setBadge(int count) = 0;
    virtual void setGameList() = 0;
    virtual void show() = 0;
    virtual void grayScreen() = 0;
    virtual void setGame(IGPGame* game) = 0;
    virtual void openGameInformation() = 0;
    virtual void stopLoadingAnimation() = 0;
    virtual void unhighlightIcons() = 0;
    // The closing sequence's first frame: timers stopped, views removed, tabs disabled and blank.
    virtual void close() = 0;
};

// The covers' motion: per-frame animation of the idle and moving states, and touches on the covers.
// Without it the covers stay at their resting places.
class IGPCoverFlow
{
public:
    virtual ~IGPCoverFlow() = default;
    virtual void animate(IGP& igp) = 0;
    // True when the touch was taken.
    virtual bool handleTouch(IGP& igp, const Touch& touch) = 0;
};

struct IGPServices
{
    std::function<std::unique_ptr<IGPUpdater>()> updater;
    std::function<std::unique_ptr<IGPLinkGrabber>()> linkGrabber;
    std::function<std::unique_ptr<IGPTabs>(IGP&)> tabs;
    std::function<std::unique_ptr<IGPCoverFlow>()> coverFlow;
};

// Offline stand-ins used when no factory is given: the updater reports no connection; the link grabber has
// no probe and hands a link on as it is, so the desktop's browser follows the redirect itself.
std::unique_ptr<IGPUpdater> IGPOfflineUpdater();
std::unique_ptr<IGPLinkGrabber> IGPDirectLinkGrabber();
