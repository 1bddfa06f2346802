#pragma once
// The timing loop of the micro benchmarks: runs a body a number of times and prints one table row with
// the mean cost of a call (which it also returns). Bodies take the iteration index so that inputs can vary
// from call to call.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace bench
{
// CPU time in microseconds of a clock: this thread's by default, or the whole process's (the GL renderer's
// threads included) with CLOCK_PROCESS_CPUTIME_ID.
inline double cpuMicroseconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// A "name  figure ns/op" table; the widths keep a program's rows aligned under each other.
class NsPerOpTable
{
public:
    explicit NsPerOpTable(int nameWidth = 44, int figureWidth = 10)
        : m_nameWidth(nameWidth), m_figureWidth(figureWidth)
    {
    }

    template <class F> double measure(const char* name, int iterations, F&& body) const
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i)
            body(i);
        const auto end = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(end - start).count() / iterations;
        std::printf("%-*s %*.1f ns/op\n", m_nameWidth, name, m_figureWidth, ns);
        return ns;
    }

private:
    int m_nameWidth;
    int m_figureWidth;
};

// A row of the table with the usual widths.
template <class F> double measure(const char* name, int iterations, F&& body)
{
    return NsPerOpTable().measure(name, iterations, std::forward<F>(body));
}
} // namespace bench
