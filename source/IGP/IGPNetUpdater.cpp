/*
 * Downloads the catalogue's configuration, one game's data file and one game's demo files over
 * HTTP, each on a worker thread that holds the same Shared block as the updater. The configuration
 * thread writes its outcome straight into the atomic state. The data and demo threads post their
 * results under the lock and never touch the catalogue's games. apply, run from getState on the
 * main thread, takes those posts, joins the finished thread and updates the game and the
 * catalogue. The abort flag, set by CancelConnection and the destructor, reaches every request
 * through downloadOptions and is checked again once a request returns.
 */
#include "IGPNetUpdater.h"
#include "IGP.h"
#include "IGPConfig.h"
#include "IGPHttp.h"
#include "IGPUtil.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Raised only in apply, and only the first time a given game turns available.
int IGPNetUpdater::s_gamesUpdatedInThisSession = 0;

namespace
{
void replaceAll(std::string& text, const std::string& word, const std::string& value)
{
    // The search resumes after the inserted value, so a value that holds the word is not replaced
    // again: replacing "FROM" with "FROMX" continues five characters past the match.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
}

// A value goes into a query as the server reads it; bytes that could break the URL or the request line are
// dropped.
std::string queryValue(const std::string& text)
{
    // Keeps only printable ASCII other than space, '&', '#' and '?': a model "Phone 6,1" goes out
    // as "Phone6,1".
    std::string out;
    for (unsigned char c : text)
        if (c > 0x20 && c < 0x7F && c != '&' && c != '#' && c != '?') out += static_cast<char>(c);
    return out;
}

std::string serverUrl(const std::string& pathAndQuery)
{
    const IGPNetSettings& net = IGPGetNetSettings();
    // The configured host and port are always used; only the path and query come from the caller.
    return "http://" + net.configHost + ":" + std::to_string(net.configPort) + pathAndQuery;
}

// fetched means a 200 reply with a non-empty body; saved is set only after the size check passes
// and the write succeeds.
struct DemoFile
{
    bool fetched = false;
    bool saved = false;
};
} // namespace

// Held by the updater and by every running thread through its captured shared_ptr, so the abort
// flag that downloadOptions points at stays alive while a thread uses it.
struct IGPNetUpdater::Shared
{
    std::mutex lock;
    // -1 failed, 0 idle, 1 configuration downloading, 2 configuration ready or game data applied,
    // 3 game data downloading. It is atomic because the configuration thread sets it while
    // getState reads it.
    std::atomic<int> state{0};
    std::atomic<bool> abort{false};
    // Posted by the threads, taken by the main thread.
    bool dataFinished = false;
    bool dataSaved = false;
    bool demoFinished = false;
    DemoFile demo[3];
};

int IGPCheckDemoSizeRecord(const std::string& record, const char* language, long long total)
{
    // A null or empty language, or a negative total, says nothing rather than failing.
    if (!language || !*language || total < 0) return 0;
    const std::string number = std::to_string(total);
    const size_t lang = record.find(language);
    const size_t size = record.find(number);
    if (lang == std::string::npos || size == std::string::npos) return 0;
    // Only first occurrences are compared: with "FR:12 EN:300", language "EN" and total 12, the
    // language is at 6 and the number at 3, so -1.
    if (size != lang + 3) return -1;
    // The whole number must be the total: "EN:3001" is no record of 300 bytes.
    const size_t after = size + number.size();
    if (after < record.size() && record[after] >= '0' && record[after] <= '9') return -1;
    return 1;
}

IGPNetUpdater::IGPNetUpdater(IGPDeviceFacts facts, IGPReachability reachability)
    : m_shared(std::make_shared<Shared>()), m_facts(std::move(facts)), m_reachability(std::move(reachability))
{
}

IGPNetUpdater::~IGPNetUpdater()
{
    // Set before joining so that a thread checking it drops its result; a std::thread still
    // joinable when destroyed would end the program.
    m_shared->abort = true;
    joinThreads();
    trace(1, "Releasing updater resources\n");
}

void IGPNetUpdater::joinThreads()
{
    if (m_download.joinable()) m_download.join();
    if (m_demo.joinable()) m_demo.join();
}

std::string IGPNetUpdater::getCfgUrl()
{
    char name[64];
    // The saved file's name follows the data language and locale; snprintf cuts it at 63
    // characters.
    std::snprintf(name, sizeof(name), "IGPCFG_%s_%s", IGP::s_igpDataLang, IGP::s_igpDataLocale);
    m_cfgFileName = name;
    std::string url = "/getAdvertisedGames140.php?lang=LANG&reg=COUNTRY&game=FROM&version=VERSION&d=DEVICE&f="
                      "FIRMWARE&udid=UDIDPHONE";
    replaceAll(url, "VERSION", queryValue(IGP::s_igpDataVersion));
    replaceAll(url, "FROM", queryValue(IGP::s_igpDataGame));
    replaceAll(url, "LANG", queryValue(IGP::s_igpDataLang));
    replaceAll(url, "COUNTRY", queryValue(IGP::s_igpDataLocale));
    replaceAll(url, "DEVICE", queryValue(m_facts.model));
    replaceAll(url, "FIRMWARE", queryValue(m_facts.firmware));
    replaceAll(url, "UDIDPHONE", queryValue(m_facts.installId));
    return serverUrl(url);
}

IGPHttpOptions IGPNetUpdater::downloadOptions() const
{
    IGPHttpOptions o;
    o.timeoutMs = downloadTimeoutMs;
    // Points into Shared; each thread copies these options and holds Shared, so the pointer
    // outlives the copy.
    o.abort = &m_shared->abort;
    o.extraHeaders = "From: IGPClient!\r\nUser-Agent: IGPClient\r\n";
    o.lookupAttempts = 3;
    o.connectAttempts = 6;
    o.clock = clock;
    o.resolve = resolve;
    o.trace = [](const std::string& line) { trace(1, "%s", line.c_str()); };
    return o;
}

void IGPNetUpdater::initAndDownloadConfig()
{
    // A previous cancellation's abort is cleared so it does not stop this download.
    m_shared->state = 0;
    m_shared->abort = false;
    const int reach = m_reachability ? m_reachability() : 0;
    m_wifi = reach == 2;
    m_carrier = reach == 1;
    trace(1, m_wifi || m_carrier ? "Connectivity found!\n" : "Connectivity not found!\n");
    // Built before the connectivity test so the file name is filled even when no download runs.
    const std::string url = getCfgUrl();
    if (!m_wifi && !m_carrier)
    {
        m_shared->state = -1;
        return;
    }
    // Assigning a new thread to a joinable std::thread would end the program, so the previous one
    // is reaped first.
    if (m_download.joinable()) m_download.join();
    m_shared->state = 1;
    trace(1, "Grabbing config file from:%s\n", url.c_str());
    // Copied so the thread never reads the updater's members.
    const std::string fileName = m_cfgFileName;
    IGPDataPlaces places;
    places.lang = IGP::s_igpDataLang;
    places.country = IGP::s_igpDataLocale;
    m_download = std::thread(
        [shared = m_shared, url, fileName, places, o = downloadOptions()]() mutable
        {
            const IGPHttpResult r = IGPHttpGet(url, o);
            // Even a complete reply is dropped once the download was aborted.
            if (shared->abort)
            {
                trace(1, "Aborting download\n");
                shared->state = -1;
                return;
            }
            // A lookup or connection that failed has told why already; there is nothing to complete.
            if (!r.connected)
            {
                shared->state = -1;
                return;
            }
            trace(1, "Received %d bytes\n", static_cast<int>(r.body.size()));
            // Only a whole 200 reply that reads as a whole configuration listing a game replaces the one
            // held: an error page, an empty body, a cut reply, a valid head over junk or records that would
            // leave every list empty keep it and count as a failure.
            if (!r.ok || r.status != 200)
            {
                trace(1, "The configuration download failed: %s\n",
                      r.ok ? ("status " + std::to_string(r.status)).c_str() : r.error.c_str());
                shared->state = -1;
                return;
            }
            // The games' data are looked for where the catalogue will look once it reads the configuration.
            std::vector<IGPPackEntry> packs;
            // The lambda is mutable so the pack names can be added to its own copy of places.
            IGPReadPackEntries(packs);
            for (const IGPPackEntry& p : packs)
                places.packs.emplace_back(p.name);
            const char* why = nullptr;
            if (!IGPIsWholeConfig(r.body.data(), r.body.size(), &why, &places))
            {
                IGPWarn("The catalogue server's configuration is refused: %s\n", why);
                shared->state = -1;
                return;
            }
            trace(1, "Writing config file to:%s\n", fileName.c_str());
            // Written under a ".part" name and renamed into place, so a failed write leaves the
            // current configuration untouched.
            const std::string part = fileName + ".part";
            bool saved = writeDocumentsFile(part.c_str(), r.body.data(), r.body.size());
            if (saved)
            {
                char current[256], old[256], temp[256];
                GetFileName(fileName.c_str(), true, current);
                GetFileName((fileName + "_old").c_str(), true, old);
                GetFileName(part.c_str(), true, temp);
                // The previous configuration is kept under its "_old" name: the price changes are read from
                // it.
                if (fileExists(fileName.c_str())) std::rename(current, old);
                saved = std::rename(temp, current) == 0;
            }
            if (!saved) IGPWarn("Error writing config file!\n");
            shared->state = saved ? 2 : -1;
        });
}

void IGPNetUpdater::UpdateGame(IGPGame* game)
{
    // Runs only with the configuration ready: while a data download runs the state is 3, so a
    // second call is ignored.
    if (!game || m_shared->state != 2) return;
    // Reaps the finished configuration thread or a finished earlier data thread.
    if (m_download.joinable()) m_download.join();
    m_gameBeingUpdated = game;
    m_shared->state = 3;
    // The game is read here on the main thread; the worker gets only copies.
    const std::string url = game->GetURL();
    const std::string fileName = game->GetFileName();
    const std::string md5 = game->GetMD5();
    char marker[64];
    // A marker named "<code>_<language>_save", holding its own name, is written only after the
    // data file is saved.
    std::snprintf(marker, sizeof(marker), "%s_%s_save", game->m_code, IGP::s_igpDataLang);
    const std::string markerName = marker;
    m_download = std::thread(
        [shared = m_shared, url, fileName, md5, markerName, o = downloadOptions()]
        {
            // Background data downloads give way to the catalogue's drawing.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
            bool saved = false;
            IGPUrl checked;
            // A name or URL from the configuration that could leave the Documents folder or add to a request
            // is never used.
            if (!IGPIsPlainFileName(fileName.c_str(), 14) || !IGPParseUrl(url, checked))
                IGPWarn("The game's data file or its address is refused\n");
            else
            {
                // Only the path of the configured URL is used; the request always goes to the
                // configuration server.
                const IGPHttpResult r = IGPHttpGet(serverUrl(checked.path), o);
                if (shared->abort)
                {
                    trace(1, "Aborting download\n");
                    shared->state = -1;
                    return;
                }
                if (r.connected) trace(1, "Received %d bytes\n", static_cast<int>(r.body.size()));
                char hex[33];
                // The body's digest is compared case-insensitively with the first 32 characters of
                // the expected one.
                IGPMD5Hex(r.body.data(), r.body.size(), hex);
                if (r.ok && r.status == 200 && !r.body.empty() && md5.size() >= 32 &&
                    strncasecmp(hex, md5.c_str(), 32) == 0)
                {
                    trace(1, "Wrote %d bytes\n", static_cast<int>(r.body.size()));
                    saved = writeDocumentsFile(fileName.c_str(), r.body.data(), r.body.size()) &&
                            writeDocumentsFile(markerName.c_str(), markerName.data(), markerName.size());
                }
                else
                    trace(1, "The game's data download failed: %s\n",
                          r.ok ? "wrong status or digest" : r.error.c_str());
            }
            // The state stays 3 until apply takes this post.
            std::lock_guard<std::mutex> lock(shared->lock);
            shared->dataSaved = saved;
            shared->dataFinished = true;
        });
}

void IGPNetUpdater::DownloadDemoFiles(IGPGame* game)
{
    if (!game) return;
    // A demo download still running blocks the main thread here until it ends.
    if (m_demo.joinable()) m_demo.join();
    // Keeps demoRunning true until apply takes the result.
    m_demoGame = game;
    const std::string code = game->GetDemoCode();
    const std::string lang = IGP::s_igpDataLang;
    IGPHttpOptions options = downloadOptions();
    // The demo files use the system's URL loading, which tells nothing of its socket steps.
    options.trace = nullptr;
    options.lookupAttempts = options.connectAttempts = 1;
    m_demo = std::thread(
        [shared = m_shared, code, lang, o = options]
        {
            // Everything is kept in memory; nothing is written until the size record confirms all
            // three bodies.
            DemoFile files[3];
            const std::string names[3] = {code + "_icon.png", code + "_gametitle_" + lang + ".txt",
                                          code + "_gamedescription_" + lang + ".txt"};
            // If the code or the language is refused, no request is made and check stays 0.
            bool plain = IGPIsPlainFileName(code.c_str(), 4) && IGPIsPlainFileName(lang.c_str(), 2);
            std::string bodies[3];
            for (int i = 0; i < 3 && plain; ++i)
            {
                const IGPHttpResult r = IGPHttpGet(serverUrl("/IGPPackages/" + names[i]), o);
                files[i].fetched = r.ok && r.status == 200 && !r.body.empty();
                if (files[i].fetched) bodies[i] = r.body;
            }
            const IGPHttpResult sizes =
                plain ? IGPHttpGet(serverUrl("/IGPPackages/" + code + ".fsz"), o) : IGPHttpResult();
            // A file that was not fetched counts 0 bytes, so a missing file fails the size check
            // unless the record happens to match the smaller total.
            const long long total =
                static_cast<long long>(bodies[0].size() + bodies[1].size() + bodies[2].size());
            const int check =
                sizes.ok && sizes.status == 200 ? IGPCheckDemoSizeRecord(sizes.body, lang.c_str(), total) : 0;
            if (check < 0) trace(1, "Bad checksum: icon, title or description download error\n");
            // The files are saved only when the record matches and the updater was not aborted;
            // unsaved files keep saved false.
            if (check > 0 && !shared->abort)
            {
                trace(1, "Data icon, title and description are OK\n");
                static const char* what[3] = {"Icon", "title", "description"};
                for (int i = 0; i < 3; ++i)
                {
                    if (!files[i].fetched)
                        trace(1, "Update demo %s failed download!\n", what[i]);
                    else if (!(files[i].saved =
                                   writeDocumentsFile(names[i].c_str(), bodies[i].data(), bodies[i].size())))
                        IGPWarn("Update demo %s failed save!\n", what[i]);
                }
            }
            // Posted even after an abort; CancelConnection then discards it.
            std::lock_guard<std::mutex> lock(shared->lock);
            for (int i = 0; i < 3; ++i)
                shared->demo[i] = files[i];
            shared->demoFinished = true;
        });
}

void IGPNetUpdater::CancelConnection()
{
    m_shared->abort = true;
    if (m_download.joinable()) m_download.join();
    if (m_demo.joinable()) m_demo.join();
    // What the stopped downloads posted is dropped: the catalogue is closing.
    std::lock_guard<std::mutex> lock(m_shared->lock);
    // A finished data download is reported as a failure; an aborted one already set -1 itself.
    if (m_shared->dataFinished) m_shared->state = -1;
    m_shared->dataFinished = m_shared->demoFinished = false;
}

int IGPNetUpdater::getState() const
{
    // The const call changes the catalogue through apply, so it belongs on the main thread only.
    const_cast<IGPNetUpdater*>(this)->apply();
    return m_shared->state;
}

void IGPNetUpdater::apply()
{
    bool dataFinished = false, dataSaved = false, demoFinished = false;
    DemoFile demo[3];
    {
        // The posts are copied and cleared under the lock so each is applied exactly once, and the
        // work on the game runs outside the lock.
        std::lock_guard<std::mutex> lock(m_shared->lock);
        dataFinished = m_shared->dataFinished;
        dataSaved = m_shared->dataSaved;
        demoFinished = m_shared->demoFinished;
        for (int i = 0; i < 3; ++i)
            demo[i] = m_shared->demo[i];
        m_shared->dataFinished = m_shared->demoFinished = false;
    }
    IGP* igp = IGP::s_igpInstance;
    if (dataFinished)
    {
        // The thread has posted and is ending, so this join returns promptly.
        if (m_download.joinable()) m_download.join();
        IGPGame* game = m_gameBeingUpdated;
        m_gameBeingUpdated = nullptr;
        if (!dataSaved || !game)
            m_shared->state = -1;
        else
        {
            if (!game->m_available)
            {
                game->m_available = true;
                ++s_gamesUpdatedInThisSession;
            }
            game->m_updated = true;
            // The game's resources are marked not loaded after its new data arrives.
            game->m_resLoaded = false;
            m_shared->state = 2;
            if (igp) igp->GameDataArrived(game, s_gamesUpdatedInThisSession);
        }
    }
    if (demoFinished)
    {
        if (m_demo.joinable()) m_demo.join();
        IGPGame* game = m_demoGame;
        m_demoGame = nullptr;
        if (game)
        {
            const char* code = game->GetDemoCode();
            // Each demo file is loaded only if it was saved; the status is 1 when the description
            // was saved and 3 otherwise, whatever happened to the icon and title.
            if (demo[0].saved) game->m_demoIcon = loadDemoIcon(code);
            if (demo[1].saved) game->m_demoTitle = loadDemoTitle(code, IGP::s_igpDataLang);
            if (demo[2].saved)
            {
                game->m_demoDescription = loadDemoDescription(code, IGP::s_igpDataLang);
                game->m_demoStatus = 1;
            }
            else
                game->m_demoStatus = 3;
        }
        // Cleared even when no game was waiting.
        if (igp) igp->m_demoDownloadBusy = 0;
    }
}

std::unique_ptr<IGPUpdater> IGPMakeNetUpdater(const IGPDeviceFacts& facts)
{
    // Uses the default reachability test.
    return std::make_unique<IGPNetUpdater>(facts);
}
