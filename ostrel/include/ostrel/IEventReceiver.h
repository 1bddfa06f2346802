#pragma once

namespace ostrel
{
struct SEvent;

// Receiver of engine events; the application installs one on the device.
class IEventReceiver
{
public:
    virtual ~IEventReceiver() {}
    // True when the event was consumed.
    virtual bool onEvent(const SEvent& event) = 0;
};
} // namespace ostrel
