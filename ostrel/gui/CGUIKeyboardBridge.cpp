#include "ostrel/gui/CGUIKeyboardBridge.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/gui/IGUIEnvironment.h"

namespace ostrel
{
namespace gui
{
void CGUIKeyboardBridge::keyInput(const platform::KeyInput& key)
{
    if (!Environment) return;
    // Characters beyond what a wide character holds, or control codes typed as text, are not text.
    if (key.key == platform::KeyNone && (key.character < 0x20 || key.character > 0x10FFFF)) return;
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key.key;
    e.KeyInput.Char = static_cast<wchar_t>(key.character);
    e.KeyInput.PressedDown = key.pressedDown;
    e.KeyInput.Shift = key.shift;
    e.KeyInput.Control = key.control;
    Environment->postEventFromUser(e);
}

bool CGUIKeyboardBridge::wantsText() const
{
    const IGUIElement* focus = Environment ? Environment->getFocus() : nullptr;
    return focus && (focus->getType() == EGUIET_EDIT_BOX || focus->getType() == EGUIET_SPIN_BOX);
}
} // namespace gui
} // namespace ostrel
