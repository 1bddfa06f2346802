#pragma once
// The keyboard as the engine's GUI sees it: key presses with the engine's key codes, and typed text as
// whole characters (Unicode code points), whatever the layout or script; and the system clipboard.
#include <cstdint>
#include <string>

namespace platform
{
// Key codes the GUI acts on (the phone's engine uses these virtual-key numbers).
enum KeyCode : int
{
    KeyNone = 0,
    KeyBack = 0x08,
    KeyTab = 0x09,
    KeyReturn = 0x0D,
    KeyShift = 0x10,
    KeyEscape = 0x1B,
    KeySpace = 0x20,
    KeyPageUp = 0x21,
    KeyPageDown = 0x22,
    KeyEnd = 0x23,
    KeyHome = 0x24,
    KeyLeft = 0x25,
    KeyUp = 0x26,
    KeyRight = 0x27,
    KeyDown = 0x28,
    KeyDelete = 0x2E,
    KeyA = 0x41, // letters run to KeyA + 25
    KeyF1 = 0x70 // function keys run to KeyF1 + 23
};

struct KeyInput
{
    // A key press or release has a key code and no character; typed text comes one character at a time
    // with key code KeyNone, as a press.
    int key = KeyNone;
    char32_t character = 0;
    bool pressedDown = true;
    bool shift = false;
    bool control = false;
};

class KeyboardListener
{
public:
    virtual ~KeyboardListener() = default;
    virtual void keyInput(const KeyInput&) = 0;
    // Whether typed text is wanted now (an edit field has the focus); the window then opens its text input.
    virtual bool wantsText() const { return false; }
};

// The system clipboard; texts are UTF-8.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& utf8) = 0;
    // Empty when it holds no text.
    virtual std::string text() const = 0;
};

// A clipboard that lives in this process only: the headless back-end's, and the fallback without a platform.
class MemoryClipboard : public Clipboard
{
public:
    void setText(const std::string& utf8) override { Text = utf8; }
    std::string text() const override { return Text; }

private:
    std::string Text;
};

// UTF-8 to code points; a byte that begins no valid sequence becomes U+FFFD.
std::u32string utf8ToUtf32(const std::string& s);
} // namespace platform
