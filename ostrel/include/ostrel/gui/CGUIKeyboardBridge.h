#pragma once
#include "ostrel/ostrelTypes.h"
#include "platform/Keyboard.h"

namespace ostrel
{
namespace gui
{
class IGUIEnvironment;

// Hands the window's keys and typed text to the GUI as key input: key codes as they are, each typed
// character (any script, any layout) as a press of its own.
class CGUIKeyboardBridge : public platform::KeyboardListener
{
public:
    explicit CGUIKeyboardBridge(IGUIEnvironment* environment) : Environment(environment) {}
    void keyInput(const platform::KeyInput& key) override;
    // While an edit box has the focus.
    bool wantsText() const override;

private:
    IGUIEnvironment* Environment;
};
} // namespace gui
} // namespace ostrel
