/*
 * Simulates an unreliable datagram network for tests. send looks up the conditions of the ordered
 * link, or the defaults, then drops, delays, reorders or duplicates each datagram and queues the
 * survivors keyed by arrival time and a send sequence number. receive hands out the earliest due
 * datagram addressed to one address, once the clock has reached its arrival time. counts tallies
 * every outcome, and the seeded rng makes a run repeatable for the same seed.
 */
#include "LinkSimulator.h"

namespace tessim_test
{
LinkSimulator::LinkSimulator(uint32_t seed) : rng(seed) {}

void LinkSimulator::setConditions(const SimAddress& from, const SimAddress& to, const LinkConditions& one)
{
    // Conditions are set per direction: setting from A to B leaves B to A on the defaults.
    perLink[{from, to}] = one;
}

const LinkConditions& LinkSimulator::conditions(const SimAddress& from, const SimAddress& to) const
{
    auto it = perLink.find({from, to});
    return it != perLink.end() ? it->second : defaults;
}

void LinkSimulator::schedule(const SimDatagram& d, int64_t arrival)
{
    // The sequence number breaks ties, so datagrams due at the same time keep the order in which
    // they were sent.
    queue.emplace(std::make_pair(arrival, sequence++), d);
}

void LinkSimulator::send(const SimAddress& from, const SimAddress& to, const void* data, size_t size)
{
    ++counts.sent;
    const LinkConditions& c = conditions(from, to);
    // Every draw is made whatever the outcome, so that one link's conditions do not shift another's luck.
    const double lossDraw = draw();
    const double dupDraw = draw();
    const double reorderDraw = draw();
    const double jitterDraw = draw();
    const double extraDraw = draw();
    if (c.cut || lossDraw < c.loss)
    {
        ++counts.lost;
        return;
    }
    SimDatagram d;
    d.from = from;
    d.to = to;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    d.bytes.assign(p, p + size);
    if (dropFilter && dropFilter(d))
    {
        ++counts.lost;
        return;
    }
    // For example, clock 100, delayMs 50, jitterMs 20 and a jitter draw of 0.5 give an arrival of
    // 100 + 50 + 10 = 160.
    int64_t arrival = clock + c.delayMs + static_cast<int64_t>(jitterDraw * c.jitterMs);
    if (reorderDraw < c.reorder)
    {
        ++counts.reordered;
        // Adding at least 1 puts a reordered datagram strictly behind anything sent at the same
        // moment without reordering.
        arrival += 1 + static_cast<int64_t>(extraDraw * c.reorderMs);
    }
    schedule(d, arrival);
    if (dupDraw < c.duplicate)
    {
        ++counts.duplicated;
        // The copy always lands at least one tick after the original's arrival, so a duplicate
        // never overtakes it.
        schedule(d, arrival + 1 + static_cast<int64_t>(extraDraw * (c.reorderMs + 1)));
    }
}

bool LinkSimulator::receive(const SimAddress& at, SimDatagram& out)
{
    // The loop stops at the first entry not yet due; due entries for other addresses are skipped
    // and stay queued.
    for (auto it = queue.begin(); it != queue.end() && it->first.first <= clock;)
    {
        if (!(it->second.to == at))
        {
            ++it;
            continue;
        }
        // A link cut after the datagram left still swallows it.
        if (conditions(it->second.from, at).cut)
        {
            ++counts.lost;
            it = queue.erase(it);
            continue;
        }
        out = std::move(it->second);
        queue.erase(it);
        ++counts.delivered;
        return true;
    }
    return false;
}
} // namespace tessim_test
