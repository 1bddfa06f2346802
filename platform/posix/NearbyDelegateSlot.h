#pragma once
// The delegate of a nearby session as its air's thread calls it: a call runs under the slot's lock, so a
// delegate replaced from another thread is never called after the replacement returns. A replacement made
// on the air's thread itself (from inside a call) cannot wait for that call and does not.
#include "platform/Nearby.h"
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace platform
{
class NearbyDelegateSlot
{
public:
    void set(NearbyDelegate* delegate, std::thread::id airThread)
    {
        if (std::this_thread::get_id() == airThread)
        {
            Delegate.store(delegate);
            return;
        }
        std::lock_guard<std::mutex> lock(Mutex);
        Delegate.store(delegate);
    }
    void call(const std::function<void(NearbyDelegate*)>& fn)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (NearbyDelegate* d = Delegate.load()) fn(d);
    }

private:
    std::mutex Mutex;
    std::atomic<NearbyDelegate*> Delegate{nullptr};
};
} // namespace platform
