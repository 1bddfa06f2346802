#pragma once
// Shared pieces of the online client's tests: a recording observer, a plain web service component pointed at
// a URL, pumping helpers and a host resolver the tests control.
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexComponent.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvex_test
{
class RecordingObserver : public TolvexObserver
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
    std::vector<std::string> events;
};

// A web service object for any URL, as the concrete services are after they read the configuration.
class PlainService : public TolvexWebComponent
{
public:
    explicit PlainService(const std::string& url, const char* version = "1.0")
    {
        SplitServiceURL(url.c_str());
        m_phpVer = version;
        m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
    }
};

// Runs until the predicate holds, bounded in real time; the injected clock is left alone. The bound is generous:
// a machine busy with other work can take many seconds over what an idle one does in a fraction of one.
template <class Pred> bool pumpUntil(Pred done, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

inline bool updateUntilIdle(TolvexWebComponent& c, int seconds = 60)
{
    return pumpUntil(
        [&]()
        {
            c.Update();
            return !c.IsEnabled();
        },
        seconds);
}

// Runs a request until its reply is awaited, so that an injected clock moved afterwards times the reply only.
inline bool updateUntilReceiving(TolvexWebComponent& c, int seconds = 5)
{
    return pumpUntil(
        [&]()
        {
            c.Update();
            return c.GetHttp()->GetSocket()->GetState() == TolvexSocket::STATE_RECEIVE;
        },
        seconds);
}

// Names ending ".test" resolve to 127.0.0.1; "slow.test" waits until released; anything else fails.
struct TestResolver
{
    static std::atomic<int>& calls()
    {
        static std::atomic<int> n{0};
        return n;
    }
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& wake()
    {
        static std::condition_variable c;
        return c;
    }
    static bool& released()
    {
        static bool r = false;
        return r;
    }
    static void release()
    {
        std::lock_guard<std::mutex> l(lock());
        released() = true;
        wake().notify_all();
    }
    static void hold()
    {
        std::lock_guard<std::mutex> l(lock());
        released() = false;
    }
    static bool resolve(const char* name, in_addr* address)
    {
        ++calls();
        const std::string n = name;
        if (n == "slow.test")
        {
            std::unique_lock<std::mutex> l(lock());
            wake().wait(l, [] { return released(); });
        }
        if (n.size() < 5 || n.compare(n.size() - 5, 5, ".test") != 0) return false;
        return inet_pton(AF_INET, "127.0.0.1", address) == 1;
    }
};

// Installs the test resolver and an empty host cache for one test.
class ScopedResolver
{
public:
    ScopedResolver()
    {
        TestResolver::calls() = 0;
        TestResolver::hold();
        CIPhoneSocket::Clearup();
        CIPhoneSocket::SetResolver(&TestResolver::resolve);
    }
    ~ScopedResolver()
    {
        TestResolver::release();
        CIPhoneSocket::SetResolver(nullptr);
        CIPhoneSocket::Clearup();
    }
};
} // namespace tolvex_test
