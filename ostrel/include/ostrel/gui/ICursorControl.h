#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"

namespace ostrel
{
namespace gui
{
// The pointer position in window pixels and relative to the window (or a reference rectangle).
class ICursorControl : public IReferenceCounted
{
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setPosition(const core::position2d<f32>& position) = 0;
    virtual void setPosition(f32 x, f32 y) = 0;
    virtual void setPosition(const core::position2d<s32>& position) = 0;
    virtual void setPosition(s32 x, s32 y) = 0;
    virtual const core::position2d<s32>& getPosition() = 0;
    virtual core::position2d<f32> getRelativePosition() = 0;
    // Null stops the use of a reference rectangle.
    virtual void setReferenceRect(core::rect<s32>* rect = nullptr) = 0;
};
} // namespace gui
} // namespace ostrel
