#pragma once
// Deadlines of the catalogue's requests on a clock the test moves, and a wait for the loopback server to
// have seen a request (its deadline is set by then).
#include "../../servers/ScriptedServer.h"
#include "IGPHttp.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace igp_test
{
struct ManualClock
{
    // Shared, so that a request still running after the test keeps a clock to read.
    std::shared_ptr<std::atomic<long long>> now = std::make_shared<std::atomic<long long>>(1000);
    IGPClock fn() const
    {
        auto n = now;
        return [n] { return n->load(); };
    }
    void advance(long long ms) { *now += ms; }
};

inline bool waitForRequest(tessim_test::ScriptedServer& server, const std::string& part)
{
    for (int i = 0; i < 200; ++i)
    {
        for (const std::string& r : server.command("requests"))
            if (r.find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace igp_test
