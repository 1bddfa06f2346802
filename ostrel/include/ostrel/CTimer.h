#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/os/Timer.h"

namespace ostrel
{
// Object form of the process clock that the device hands out; every instance shares os::Timer.
class CTimer : public IReferenceCounted
{
public:
    CTimer() { os::Timer::initTimer(); }

    virtual u32 getRealTime() const { return os::Timer::getRealTime(); }
    virtual u32 getTime() const { return os::Timer::getTime(); }
    virtual void setTime(u32 time) { os::Timer::setTime(time); }
    virtual void stop() { os::Timer::stopTimer(); }
    virtual void start() { os::Timer::startTimer(); }
    virtual void setSpeed(f32 speed) { os::Timer::setSpeed(speed); }
    virtual f32 getSpeed() const { return os::Timer::getSpeed(); }
    virtual bool isStopped() const { return os::Timer::isStopped(); }
    virtual void tick() { os::Timer::tick(); }
};
} // namespace ostrel
