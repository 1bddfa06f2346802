#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// An invisible layer over its parent that keeps the focus among its children and swallows the input
// meant for what lies behind; it removes itself with its last child.
class CGUIModalScreen : public IGUIElement
{
public:
    CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id);

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void addChild(IGUIElement* child) override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) override {}

    u32 getMouseDownTime() const { return MouseDownTime; }

private:
    bool isInside(const IGUIElement* element) const;
    bool toParent(const SEvent& event);

    u32 MouseDownTime;
};
} // namespace gui
} // namespace ostrel
