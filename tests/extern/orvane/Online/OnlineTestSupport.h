#pragma once
// Shared pieces of the overlay's online tests: a recording observer, a resource folder with an "oconf.bar",
// pumping helpers and a host resolver the tests control.
#include "Online/TolvexComponent.h"
#include "Online/TolvexSocket.h"
#include "System/OrvaneStream.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane_test
{
class RecordingObserver : public orvane::TolvexObserver
{
public:
    void OnNetworkError() override { events.push_back("network"); }
    void OnRequestTimeout(int id) override { events.push_back("timeout " + std::to_string(id)); }
    void OnRequestSuccess(int id, char* text, int length) override
    {
        events.push_back("success " + std::to_string(id) + " " +
                         (text ? std::string(text, length) : "(null)"));
    }
    void OnRequestFailure(int id, int code) override
    {
        events.push_back("failure " + std::to_string(id) + " " + std::to_string(code));
    }
    std::string last() const { return events.empty() ? std::string() : events.back(); }
    std::vector<std::string> events;
};

// A resource folder holding the given "oconf.bar", installed as the overlay's for the object's life.
class OverlayConfigFolder
{
public:
    explicit OverlayConfigFolder(const std::string& oconf)
    {
        if (!oconf.empty()) std::ofstream(dir.file("oconf.bar"), std::ios::binary) << oconf;
        orvane::g_ovnResourcePath = dir.path() + "/";
    }
    ~OverlayConfigFolder() { orvane::g_ovnResourcePath.clear(); }

private:
    tessim_test::TempDir dir;
};

// The configuration of the overlay's endpoint on the loopback web service at `port`.
inline std::string overlayConfig(int port, const std::string& extra = "")
{
    return "QVD:1234\nPyrellURI:http://127.0.0.1:" + std::to_string(port) +
           "/ope/Orvane.php\nZPPHPVerNo:2.1\n" + extra;
}

// Runs until the predicate holds, bounded in real time; an injected clock is left alone. The bound is generous:
// a machine busy with other work can take many seconds over what an idle one does in a fraction of one.
template <class Pred> bool pumpUntil(Pred done, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

inline bool updateUntilIdle(orvane::TolvexWebComponent& c, int seconds = 60)
{
    return pumpUntil(
        [&]()
        {
            c.Update();
            return !c.IsBusy();
        },
        seconds);
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The decoded request text out of one recorded request of the web service ("text": "...").
inline std::string requestText(const std::string& json)
{
    const std::string key = "\"text\": \"";
    const size_t at = json.find(key);
    if (at == std::string::npos) return "";
    const size_t end = json.find('"', at + key.size());
    return json.substr(at + key.size(), end - at - key.size());
}

// Names ending ".test" resolve to 127.0.0.1, anything else finds no address; installed with an empty cache.
class ScopedResolver
{
public:
    ScopedResolver()
    {
        orvane::CIPhoneSocket::Clearup();
        orvane::CIPhoneSocket::SetResolver(&resolve);
    }
    ~ScopedResolver()
    {
        orvane::CIPhoneSocket::SetResolver(nullptr);
        orvane::CIPhoneSocket::Clearup();
    }
    static bool resolve(const char* name, in_addr* address)
    {
        const std::string n = name;
        if (n.size() < 5 || n.compare(n.size() - 5, 5, ".test") != 0) return false;
        return inet_pton(AF_INET, "127.0.0.1", address) == 1;
    }
};
} // namespace orvane_test
