#pragma once
// Frames of a game on the tests' fast clock that wait on another process: a stand-in service, the other
// device or the match server. The game times such a process out on its own clock, which runs many times as
// fast as the real one; a process that a loaded machine starves for a few real seconds would be taken as
// gone. While the game waits on it, each frame lasts at least the clock's step of real time, so the clock
// runs no faster than the real one; the rest of the time the clock runs ahead.
#include <chrono>
#include <functional>
#include <thread>

namespace tessim_test
{
// Runs `frame` (one frame that moves the clock on by `stepMs`) until `done` holds, for `realSeconds` of
// real time at most. Before each frame: `stepMs` of real time while `held` holds, else `idleMs`.
inline bool HeldUntil(const std::function<bool()>& done, const std::function<bool()>& held,
                      const std::function<void()>& frame, int stepMs, int realSeconds, int idleMs = 0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        const int pause = held() ? stepMs : idleMs;
        if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        frame();
    }
    return true;
}

// Runs `frame` until `done` holds: at most `most` frames while `awaiting` does not hold, as many as it takes
// while it does (a reply that a starved process sends late is no fault of the game's), for `realSeconds` of
// real time at most. For games whose clock stands still while they wait, so that only the frames are counted.
inline bool CountedUntil(const std::function<bool()>& done, const std::function<bool()>& awaiting,
                         const std::function<void()>& frame, int most, int realSeconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
    int counted = 0;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end || (!awaiting() && counted++ >= most)) return false;
        frame();
    }
    return true;
}
} // namespace tessim_test
