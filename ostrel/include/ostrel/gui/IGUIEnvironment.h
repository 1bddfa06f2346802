#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
class IEventReceiver;
namespace gui
{
class IGUIEnvironment : public IReferenceCounted
{
public:
    // The application's receiver of GUI events; not owned.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
};
} // namespace gui
} // namespace ostrel
