// The simulated links the multiplayer tests run over: seeded, so a run repeats exactly.
#include "LinkSimulator.h"
#include <algorithm>
#include <gtest/gtest.h>

using tessim_test::LinkConditions;
using tessim_test::LinkSimulator;
using tessim_test::SimAddress;
using tessim_test::SimDatagram;

namespace
{
// Sends 200 one-byte datagrams from a to b, one millisecond apart, then advances 1000 ms so
// delayed ones land. It returns the byte values in the order b received them.
std::vector<int> Deliveries(uint32_t seed, const LinkConditions& c)
{
    LinkSimulator sim(seed);
    sim.setConditions(c);
    const SimAddress a{"127.0.0.1", 1}, b{"127.0.0.1", 2};
    for (int i = 0; i < 200; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(i);
        sim.send(a, b, &byte, 1);
        sim.advance(1);
    }
    sim.advance(1000);
    std::vector<int> got;
    SimDatagram d;
    while (sim.receive(b, d))
        got.push_back(d.bytes[0]);
    // Nothing reaches the sender's own address.
    EXPECT_FALSE(sim.receive(a, d));
    return got;
}
} // namespace

TEST(LinkSimulator, SameSeedSameOutcome)
{
    LinkConditions c;
    c.loss = 0.2;
    c.duplicate = 0.1;
    c.reorder = 0.2;
    c.delayMs = 5;
    c.jitterMs = 5;
    // The same seed must give the same sequence, loss and duplicates included, while seed 8 must
    // differ.
    EXPECT_EQ(Deliveries(7, c), Deliveries(7, c));
    EXPECT_NE(Deliveries(7, c), Deliveries(8, c));
    const std::vector<int> got = Deliveries(7, c);
    // 200 sends with 20% loss and 10% duplication should land between 140 and 240 deliveries.
    EXPECT_GT(got.size(), 140u);
    EXPECT_LT(got.size(), 200u + 40u);
    // Reordering and jitter must leave the received order unsorted.
    EXPECT_FALSE(std::is_sorted(got.begin(), got.end()));
    // A clean link keeps everything in order.
    const std::vector<int> clean = Deliveries(7, LinkConditions());
    ASSERT_EQ(clean.size(), 200u);
    EXPECT_TRUE(std::is_sorted(clean.begin(), clean.end()));
}

TEST(LinkSimulator, DelayAndCut)
{
    LinkSimulator sim(1);
    const SimAddress a{"127.0.0.1", 1}, b{"127.0.0.1", 2};
    LinkConditions slow;
    slow.delayMs = 20;
    // Conditions set for the pair (a, b) apply to the a-to-b direction only.
    sim.setConditions(a, b, slow);
    const char x = 'x';
    sim.send(a, b, &x, 1);
    sim.send(b, a, &x, 1); // the other direction has no delay
    SimDatagram d;
    // With no delay, a datagram can be received without any advance.
    EXPECT_TRUE(sim.receive(a, d));
    EXPECT_EQ(d.from, b);
    // At 19 ms the 20 ms delay has not elapsed; one more millisecond releases it.
    sim.advance(19);
    EXPECT_FALSE(sim.receive(b, d));
    sim.advance(1);
    EXPECT_TRUE(sim.receive(b, d));
    // Cut while in flight: it never arrives.
    sim.send(a, b, &x, 1);
    slow.cut = true;
    // Cutting the pair after the send drops the datagram already in flight. It counts as lost and
    // leaves nothing in flight.
    sim.setConditions(a, b, slow);
    sim.advance(50);
    EXPECT_FALSE(sim.receive(b, d));
    EXPECT_EQ(sim.inFlight(), 0u);
    EXPECT_EQ(sim.stats().lost, 1u);
}
