#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
class IEventReceiver;
namespace gui
{
class IGUIFont;

class IGUIEnvironment : public IReferenceCounted
{
public:
    // The application's receiver of GUI events; not owned.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
    // A font from the cache, loaded from an XML description or a font image on first use; null when
    // it cannot be loaded. The environment keeps the reference.
    virtual IGUIFont* getFont(const c8* filename) = 0;
    // The font built into the engine, null when it could not be loaded.
    virtual IGUIFont* getBuiltInFont() const = 0;
};
} // namespace gui
} // namespace ostrel
