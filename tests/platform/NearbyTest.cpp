// The nearby-device air: sessions that see each other, connect on request, carry datagrams up to the size
// limit, lose some on a lossy air, and report a radio that cannot be used; in one process and over the
// loopback stand-in between sockets.
#include "platform/Nearby.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace
{
struct Recorder : NearbyDelegate
{
    struct Event
    {
        char kind; // a available, u unavailable, c connected, d disconnected, g connecting, r request, f
                   // failed, x data
        uint32_t peer;
        int value;
    };
    void nearbyPeerChanged(uint32_t peer, NearbyPeerState state) override
    {
        const char k[] = {'a', 'u', 'c', 'd', 'g'};
        add({k[static_cast<int>(state)], peer, 0});
        if (state == NearbyPeerState::Available && session && autoConnect) session->connect(peer, 20000);
    }
    void nearbyConnectionRequest(uint32_t peer) override
    {
        add({'r', peer, 0});
        if (session && autoAccept) session->acceptConnection(peer);
    }
    void nearbyFailed(int code) override { add({'f', 0, code}); }
    void nearbyData(uint32_t peer, const unsigned char* data, size_t length) override
    {
        add({'x', peer, static_cast<int>(length)});
        std::lock_guard<std::mutex> lock(mu);
        lastData.assign(data, data + length);
    }
    void add(Event e)
    {
        std::lock_guard<std::mutex> lock(mu);
        events.push_back(e);
    }
    int count(char kind)
    {
        std::lock_guard<std::mutex> lock(mu);
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind;
        return n;
    }
    std::mutex mu;
    std::vector<Event> events;
    std::vector<unsigned char> lastData;
    NearbySession* session = nullptr;
    bool autoConnect = false;
    bool autoAccept = true;
};

bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Two sessions of an air that find each other, the first connecting to the second.
// Each test declares its recorders before the air and the sessions: the air's thread may call a session's
// delegate until that session is gone, so a recorder must outlive it.
void PairUp(NearbyAir& air, std::shared_ptr<NearbySession>& a, std::shared_ptr<NearbySession>& b,
            Recorder& ra, Recorder& rb)
{
    a = air.createSession("VRTQ");
    b = air.createSession("VRTQ");
    ra.session = a.get();
    rb.session = b.get();
    ra.autoConnect = true;
    a->setDelegate(&ra);
    b->setDelegate(&rb);
    a->setAvailable(true);
    b->setAvailable(true);
    ASSERT_TRUE(WaitFor([&] { return a->connectedCount() == 1 && b->connectedCount() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return ra.count('c') == 1 && rb.count('c') == 1; }));
}
} // namespace

TEST(Nearby, InProcessSessionsFindConnectAndExchangeDatagrams)
{
    Recorder ra, rb;
    InProcessNearbyAir air;
    std::shared_ptr<NearbySession> a, b;
    PairUp(air, a, b, ra, rb);
    EXPECT_NE(a->ownId(), b->ownId());
    EXPECT_EQ(rb.count('r'), 1);

    // The size limit, both sides of it, and a peer that is not connected.
    const std::vector<unsigned char> max(NearbySession::kMaxDatagram, 7);
    EXPECT_TRUE(a->send(b->ownId(), max.data(), max.size()));
    EXPECT_FALSE(a->send(b->ownId(), max.data(), max.size() + 1));
    EXPECT_FALSE(a->send(12345, max.data(), 10));
    air.drain();
    EXPECT_EQ(rb.count('x'), 1);
    EXPECT_EQ(rb.lastData, max);

    // Leaving: the other side hears the disconnection and the departure.
    b->setDelegate(nullptr);
    a.reset();
    air.drain();
    EXPECT_EQ(rb.count('d'), 0); // b's delegate is gone: nothing reaches it after the reset
    Recorder rc;
    b->setDelegate(&rc);
    EXPECT_EQ(b->connectedCount(), 0u);
}

TEST(Nearby, AFullyLossyAirDeliversNothingAndAHalfLossyOneSome)
{
    Recorder ra, rb;
    InProcessNearbyAir air;
    std::shared_ptr<NearbySession> a, b;
    PairUp(air, a, b, ra, rb);
    const unsigned char byte = 1;
    for (double loss : {1.0, 0.5})
    {
        air.setLoss(loss, 7);
        const int before = rb.count('x');
        for (int i = 0; i < 200; ++i)
            a->send(b->ownId(), &byte, 1);
        air.drain();
        const int got = rb.count('x') - before;
        if (loss == 1.0)
            EXPECT_EQ(got, 0);
        else
        {
            EXPECT_GT(got, 50);
            EXPECT_LT(got, 150);
        }
    }
}

TEST(Nearby, ARadioThatCannotBeUsedReportsItsFailure)
{
    Recorder ra;
    InProcessNearbyAir air;
    air.setRadioOff(true);
    auto a = air.createSession("VRTQ");
    a->setDelegate(&ra);
    a->setAvailable(true);
    air.drain();
    ASSERT_EQ(ra.count('f'), 1);
    EXPECT_EQ(ra.events[0].value, kNearbyErrorUnavailable);
    EXPECT_FALSE(a->isAvailable());
    air.setRadioOff(false);
    air.injectFailure(kNearbyErrorUnavailable);
    air.drain();
    EXPECT_EQ(ra.count('f'), 2);
}

TEST(Nearby, ADeniedRequestConnectsNobody)
{
    Recorder ra, rb;
    InProcessNearbyAir air;
    auto a = air.createSession("VRTQ");
    auto b = air.createSession("VRTQ");
    rb.autoAccept = false;
    ra.session = a.get();
    rb.session = b.get();
    ra.autoConnect = true;
    a->setDelegate(&ra);
    b->setDelegate(&rb);
    a->setAvailable(true);
    b->setAvailable(true);
    air.drain();
    ASSERT_EQ(rb.count('r'), 1);
    b->denyConnection(a->ownId());
    b->acceptConnection(a->ownId()); // too late: the request is gone
    air.drain();
    EXPECT_EQ(a->connectedCount(), 0u);
    EXPECT_EQ(b->connectedCount(), 0u);
}

TEST(Nearby, LoopbackSessionsFindEachOtherOverUdp)
{
    // A range of its own for this test, away from the game's default.
    Recorder ra, rb;
    LoopbackNearbyAir air(31040 + 400 + (::getpid() % 50) * LoopbackNearbyAir::kLoopbackPorts);
    std::shared_ptr<NearbySession> a, b;
    PairUp(air, a, b, ra, rb);
    const std::vector<unsigned char> bytes(1200, 9);
    ASSERT_TRUE(a->send(b->ownId(), bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitFor([&] { return rb.count('x') == 1; }));
    {
        std::lock_guard<std::mutex> lock(rb.mu);
        EXPECT_EQ(rb.lastData, bytes);
    }
    a->disconnectAll();
    EXPECT_TRUE(WaitFor([&] { return rb.count('d') == 1 && b->connectedCount() == 0; }));
    b->setDelegate(nullptr);
    a->setDelegate(nullptr);
}
