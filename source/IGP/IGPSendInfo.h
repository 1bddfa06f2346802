#pragma once
// The install report: at every start the game tells the promotion service which game, language, catalogue
// version, device and install date it runs with. The same step writes the install date ("dateI" in the
// Documents folder) on the first start; a catalogue only starts once that file exists.
#include <atomic>
#include <ctime>
#include <memory>
#include <string>

// What the shell knows of the device. installId is the anonymous id of this installation, never an
// identifier of the device itself.
struct IGPInstallFacts
{
    std::string country; // two letters, or empty when the locale names none
    std::string model;
    std::string firmware;
    std::string installId;
    std::time_t now = 0; // 0: the current time
};

class IGPSendInfo
{
public:
    explicit IGPSendInfo(IGPInstallFacts facts = {}) : m_facts(std::move(facts)) {}
    // Builds the report's URL and sends it on a thread of its own; the reply is not read.
    void IGPSendGameInfo(int languageIndex, const char* gameVersion);
    // The report's URL for the promotion service (also writes "dateI" on the first start).
    std::string BuildLink(int languageIndex, const char* gameVersion);
    // The install date: the text of "dateI", or now formatted "yyyy-MM-dd_HH:mm:ss" (local time) and
    // written to "dateI" when the file does not exist yet.
    std::string InstallDate();

private:
    IGPInstallFacts m_facts;
};

// Sends one report on its own thread; the thread owns the sender until it ends.
class IGPInfoSender : public std::enable_shared_from_this<IGPInfoSender>
{
public:
    explicit IGPInfoSender(std::string link) : linkToSend(std::move(link)) {}
    void start();
    void sendInfo();
    // Reports still running (tests wait for them before tearing a server down).
    static int running();

private:
    std::string linkToSend;
    static std::atomic<int> s_running;
};
