#pragma once
// The catalogue's downloader: the configuration for this language and country, the data file of one game at
// a time and the demo files of one game at a time, from the catalogue's configuration server. Each download
// runs on a thread of its own and only fetches and saves; what it changes in the catalogue and its games is
// applied on the main thread when the catalogue next asks for the state. A file is replaced only by a whole,
// checked download, so a failed one never spoils what the catalogue holds.
#include "IGPHttp.h"
#include "IGPLinkGrabber.h"
#include "IGPServices.h"

#include <memory>
#include <string>
#include <thread>

struct IGPDeviceFacts
{
    std::string model;
    std::string firmware;
    std::string installId; // the anonymous id of this installation
};

class IGPNetUpdater : public IGPUpdater
{
public:
    explicit IGPNetUpdater(IGPDeviceFacts facts, IGPReachability reachability = IGPInterfaceReachability);
    ~IGPNetUpdater() override;

    // Also applies a finished download to the catalogue: call it from the main thread.
    int getState() const override;
    bool hasWifi() const override { return m_wifi; }
    bool hasCarrier() const override { return m_carrier; }
    void initAndDownloadConfig() override;
    void UpdateGame(IGPGame* game) override;
    void DownloadDemoFiles(IGPGame* game) override;
    // Stops a running download and waits for its thread; nothing of it is saved.
    void CancelConnection() override;

    // The configuration's URL; fills the file name it is saved as.
    std::string getCfgUrl();
    const std::string& configFileName() const { return m_cfgFileName; }
    // Whether a demo download has not been applied yet.
    bool demoRunning() const { return m_demoGame != nullptr; }

    // The time a download may take in all, on `clock`; the host lookup of the configuration server and the
    // connection to it (tests give their own).
    int downloadTimeoutMs = 30000;
    IGPClock clock;
    IGPResolver resolve;

    // Games that became available through a download since the program started.
    static int s_gamesUpdatedInThisSession;

private:
    struct Shared;
    void apply();
    void joinThreads();
    // How each socket download goes: three lookups, six connection attempts, the steps traced.
    IGPHttpOptions downloadOptions() const;

    std::shared_ptr<Shared> m_shared;
    IGPDeviceFacts m_facts;
    IGPReachability m_reachability;
    std::string m_cfgFileName;
    bool m_wifi = false;
    bool m_carrier = false;
    IGPGame* m_gameBeingUpdated = nullptr;
    IGPGame* m_demoGame = nullptr;
    std::thread m_download;
    std::thread m_demo;
};

// Whether a demo size record holds the total size for the language: the first occurrence of the decimal
// total must begin exactly three characters after the first occurrence of the language code.
// 1 passed, 0 the language or the total is missing (nothing said), -1 the sizes do not match.
int IGPCheckDemoSizeRecord(const std::string& record, const char* language, long long total);

// A factory for the catalogue's services.
std::unique_ptr<IGPUpdater> IGPMakeNetUpdater(const IGPDeviceFacts& facts);
