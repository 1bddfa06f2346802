/*
 * Builds the install report's query URL from the catalogue's identity file, the install date and
 * the device facts, then sends it to the promotion service on a detached thread. BuildLink reads
 * "igpdata" and calls InstallDate, which creates "dateI" when it is missing or empty. It then
 * fills the placeholders of a fixed template. IGPSendGameInfo sends only when the promotion host
 * is not reserved. Each send is an IGPInfoSender that its thread keeps alive through
 * shared_from_this, and the static s_running counts the sends in flight.
 */
#include "IGPSendInfo.h"
#include "IGPConfig.h"
#include "IGPHttp.h"
#include "IGPUtil.h"

#include <cstdio>
#include <cstring>
#include <thread>

// Raised before the thread starts and lowered after its request returns, so running() already
// counts a send when start() returns.
std::atomic<int> IGPInfoSender::s_running{0};

namespace
{
void replaceAll(std::string& text, const std::string& word, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains the word itself is not
    // replaced again and the loop ends.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
}

std::string withoutSpaces(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Values go into the query unescaped, as the service reads them; a byte that could end the request line or
// break the URL is dropped rather than sent.
std::string queryValue(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        if (c > 0x20 && c < 0x7F && c != '&' && c != '#' && c != '?') out += static_cast<char>(c);
    return out;
}
} // namespace

std::string IGPSendInfo::InstallDate()
{
    char path[256];
    GetFileName("dateI", true, path);
    // An empty path, a missing file and an empty file all fall through to writing a fresh date.
    if (path[0])
        if (FILE* f = std::fopen(path, "rb"))
        {
            char text[64];
            const size_t n = std::fread(text, 1, sizeof(text) - 1, f);
            std::fclose(f);
            if (n > 0) return std::string(text, n);
            // An empty file (a write cut short long ago) is written again below.
        }
    const std::time_t now = m_facts.now ? m_facts.now : std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H:%M:%S", &local);
    // The date is returned even when the write fails, so the next start writes a new one.
    if (!writeDocumentsFile("dateI", text, std::strlen(text)))
        IGPWarn("The install date could not be written\n");
    return text;
}

std::string IGPSendInfo::BuildLink(int languageIndex, const char* gameVersion)
{
    IGPDataInfo info;
    FILE* f = openFile("igpdata");
    const bool ok = f && IGPReadIGPData(f, languageIndex, info);
    if (f) std::fclose(f);
    if (!ok) IGPWarn("The catalogue's identity file is missing; the install report goes without it\n");
    const std::string date = InstallDate();

    const IGPNetSettings& net = IGPGetNetSettings();
    std::string link =
        "http://" + net.promoHost + (net.promoPort == 80 ? "" : ":" + std::to_string(net.promoPort)) +
        "/redir/iphoneloading.php?game=GAMECODE&country=CTRY&lg=LANGUAGE&ver=IGPVERSION&d=IPHONE&"
        "f=FIRMWARE&udid=UDIDPHONE&date_r=INSTALLDATE&g_ver=GAMEVERSION";
    const std::string country = queryValue(m_facts.country);
    replaceAll(link, "GAMECODE", queryValue(std::string(info.game, strnlen(info.game, sizeof(info.game)))));
    // The country is used only when exactly two characters survive filtering; anything else,
    // including an empty locale, becomes "XX".
    replaceAll(link, "CTRY", country.size() == 2 ? country : "XX");
    replaceAll(link, "LANGUAGE", queryValue(std::string(info.lang, strnlen(info.lang, sizeof(info.lang)))));
    replaceAll(link, "IGPVERSION",
               queryValue(std::string(info.version, strnlen(info.version, sizeof(info.version)))));
    replaceAll(link, "IPHONE", queryValue(m_facts.model));
    replaceAll(link, "FIRMWARE", queryValue(m_facts.firmware));
    replaceAll(link, "UDIDPHONE", queryValue(m_facts.installId));
    replaceAll(link, "INSTALLDATE", queryValue(date));
    replaceAll(link, "GAMEVERSION", queryValue(withoutSpaces(gameVersion ? gameVersion : "")));
    // The query values already hold no spaces, so this strips only spaces the host setting may
    // carry.
    return withoutSpaces(link);
}

void IGPSendInfo::IGPSendGameInfo(int languageIndex, const char* gameVersion)
{
    const std::string link = BuildLink(languageIndex, gameVersion);
    // Until a promotion host is set, the default one names no host: the install date is kept, nothing is
    // looked up or sent, and there is no failure to tell.
    if (IGPIsReservedHost(IGPGetNetSettings().promoHost)) return;
    // The sender has to be made by make_shared, because start() calls shared_from_this.
    std::make_shared<IGPInfoSender>(link)->start();
}

void IGPInfoSender::start()
{
    ++s_running;
    std::thread(
        [self = shared_from_this()]
        {
            self->sendInfo();
            --s_running;
        })
        .detach();
}

void IGPInfoSender::sendInfo()
{
    IGPHttpOptions options;
    options.timeoutMs = 15000;
    options.maxRedirects = 4;
    // Only success is checked and any body is ignored; a failure is traced at level 1 with its
    // error text.
    const IGPHttpResult r = IGPHttpGet(linkToSend, options);
    if (!r.ok) trace(1, "The install report was not sent: %s\n", r.error.c_str());
    linkToSend.clear();
}

int IGPInfoSender::running()
{
    return s_running.load();
}
