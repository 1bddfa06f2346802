/*
 * Runs link requests and reachability probes on detached threads and reports their outcome through
 * a status code and a link held in state shared with those threads. Each start bumps a generation
 * number under the lock, and a thread writes its result only if its number is still the latest, so
 * a late answer to an older request can't overwrite a newer one. The code sets 1 while a link is
 * fetched, 3 while probing, 2 with a good link, 0 after a good probe and -1 on failure. The
 * threads hold the shared state through a shared pointer, so they may outlive the grabber.
 */
#include "IGPLinkGrabber.h"
#include "IGPHttp.h"
#include "IGPUtil.h"

#include <atomic>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <thread>

// The lock guards status, finalLink and generation; abort is atomic and is read by the requests
// without the lock.
struct IGPNetLinkGrabber::Shared
{
    mutable std::mutex lock;
    int status = 0;
    std::string finalLink;
    unsigned generation = 0; // a newer request makes an older one's outcome stale
    std::atomic<bool> abort{false};
};

// 2 when any interface with an address is up, running and not loopback; 0 otherwise, including
// when the list can't be read.
int IGPInterfaceReachability()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int found = 0;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            !(a->ifa_flags & IFF_LOOPBACK))
            found = 2;
    freeifaddrs(list);
    return found;
}

IGPNetLinkGrabber::IGPNetLinkGrabber(IGPReachability reachability)
    : m_shared(std::make_shared<Shared>()), m_reachability(std::move(reachability))
{
}

// The abort flag is never reset, so every request already started ends early, not only the latest
// one.
IGPNetLinkGrabber::~IGPNetLinkGrabber()
{
    // A request still running ends at its next wait and finds only the shared state it holds itself.
    m_shared->abort = true;
    trace(128, "Releasing LinkGrabber\n");
}

int IGPNetLinkGrabber::getStatus() const
{
    std::lock_guard<std::mutex> lock(m_shared->lock);
    return m_shared->status;
}

std::string IGPNetLinkGrabber::resolvedLink() const
{
    std::lock_guard<std::mutex> lock(m_shared->lock);
    return m_shared->finalLink;
}

void IGPNetLinkGrabber::pokeConnectivity()
{
    const IGPNetSettings& net = IGPGetNetSettings();
    const std::string url = "http://" + net.configHost + ":" + std::to_string(net.configPort) + "/empty.txt";
    start(url, true);
}

// When reachability is missing or reports 0, the status becomes -1, but the request still starts,
// and its thread's outcome replaces the -1 when it arrives.
void IGPNetLinkGrabber::getRedirectLink(const std::string& link)
{
    trace(4, "Attempting to get redirect link\n");
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->status = 1;
    }
    if (!m_reachability || m_reachability() == 0)
    {
        trace(4, "Connectivity not found!\n");
        std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->status = -1;
    }
    start(link, false);
}

void IGPNetLinkGrabber::start(const std::string& url, bool probe)
{
    IGPUrl checked;
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(m_shared->lock);
        // The generation is bumped even when the URL is rejected, so any request still running
        // becomes stale.
        generation = ++m_shared->generation;
        if (!IGPParseUrl(url, checked))
        {
            trace(4, "Unable to connect!\n");
            m_shared->status = -1;
            return;
        }
        if (probe)
        {
            trace(4, "Trying to poke!\n");
            m_shared->status = 3;
        }
    }
    IGPHttpOptions options;
    // Probes get their own time-out and follow no redirects. A link request follows up to 8
    // redirects and keeps at most 4096 body bytes.
    options.timeoutMs = probe ? probeTimeoutMs : linkTimeoutMs;
    options.maxRedirects = probe ? 0 : 8;
    options.maxBody = probe ? IGP_MAX_BODY : 4096;
    options.clock = clock;
    options.resolve = resolve;
    std::thread(
        [shared = m_shared, url, options, probe, generation]() mutable
        {
            options.abort = &shared->abort;
            const IGPHttpResult r = IGPHttpGet(url, options);
            std::lock_guard<std::mutex> lock(shared->lock);
            // A request that is no longer the newest drops its outcome and leaves status and link
            // as the newer request sets them.
            if (generation != shared->generation) return;
            if (!r.ok)
            {
                trace(4, "Error while trying to connect\n");
                shared->status = -1;
                return;
            }
            if (probe)
            {
                // Any whole reply, an error page too, shows that the server can be reached.
                trace(4, "Poke successful\n");
                shared->status = 0;
                return;
            }
            trace(4, "Link received\n");
            // Only a successful page's body names the store: an error page's text is no link.
            std::string body = r.body;
            while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' '))
                body.pop_back();
            bool printable = true;
            for (unsigned char c : body)
                if (c < 0x20 || c == 0x7F) printable = false;
            // A link is kept only for status 200 with no control characters and a length from 5 up
            // to MaxLinkLength; otherwise any earlier link is cleared.
            if (r.status == 200 && printable && body.size() > 4 && body.size() <= MaxLinkLength)
            {
                shared->finalLink = body;
                trace(4, "Good link:%s\n", shared->finalLink.c_str());
                shared->status = 2;
            }
            else
            {
                trace(4, "Bad link:%s\n", r.body.substr(0, MaxLinkLength).c_str());
                shared->finalLink.clear();
                shared->status = -1;
            }
        })
        .detach();
}

std::unique_ptr<IGPLinkGrabber> IGPMakeNetLinkGrabber()
{
    return std::make_unique<IGPNetLinkGrabber>();
}
