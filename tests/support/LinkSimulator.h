#pragma once
// An in-process network of lossy links for tests and benchmarks: datagrams sent between addresses arrive
// after a delay, or are lost, duplicated or reordered, or vanish on a cut link, all drawn from one seeded
// generator, so a run repeats exactly. Time moves only through advance().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tessim_test
{
struct SimAddress
{
    std::string ip;
    int port = 0;

    bool operator==(const SimAddress& o) const { return port == o.port && ip == o.ip; }
    bool operator<(const SimAddress& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
};

struct SimDatagram
{
    SimAddress from;
    SimAddress to;
    std::vector<unsigned char> bytes;
};

// What a link does to each datagram. Probabilities are 0 to 1.
struct LinkConditions
{
    double loss = 0;
    double duplicate = 0;
    // A reordered datagram is held back by up to reorderMs more than the others.
    double reorder = 0;
    int reorderMs = 30;
    int delayMs = 0;
    // Extra delay drawn uniformly from 0 to jitterMs.
    int jitterMs = 0;
    // Nothing passes while the link is cut.
    bool cut = false;
};

class LinkSimulator
{
public:
    explicit LinkSimulator(uint32_t seed);

    // The conditions of every link without conditions of its own.
    void setConditions(const LinkConditions& all) { defaults = all; }
    // The conditions of the one direction from -> to.
    void setConditions(const SimAddress& from, const SimAddress& to, const LinkConditions& one);
    const LinkConditions& conditions(const SimAddress& from, const SimAddress& to) const;
    // A test's own say on each datagram sent: true drops it (counted as lost). Null removes the filter.
    void setDropFilter(std::function<bool(const SimDatagram&)> filter) { dropFilter = std::move(filter); }

    void send(const SimAddress& from, const SimAddress& to, const void* data, size_t size);
    // Moves simulated time on by ms.
    void advance(int64_t ms) { clock += ms; }
    int64_t now() const { return clock; }
    // The next datagram that has arrived at `at`, oldest arrival first.
    bool receive(const SimAddress& at, SimDatagram& out);
    size_t inFlight() const { return queue.size(); }

    struct Stats
    {
        size_t sent = 0;
        size_t lost = 0;
        size_t duplicated = 0;
        size_t reordered = 0;
        size_t delivered = 0;
    };
    const Stats& stats() const { return counts; }

private:
    void schedule(const SimDatagram& d, int64_t arrival);
    double draw() { return uniform(rng); }

    std::mt19937 rng;
    std::uniform_real_distribution<double> uniform{0.0, 1.0};
    int64_t clock = 0;
    uint64_t sequence = 0;
    LinkConditions defaults;
    std::function<bool(const SimDatagram&)> dropFilter;
    std::map<std::pair<SimAddress, SimAddress>, LinkConditions> perLink;
    // By arrival time, then by sending order.
    std::map<std::pair<int64_t, uint64_t>, SimDatagram> queue;
    Stats counts;
};
} // namespace tessim_test
