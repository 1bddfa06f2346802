#pragma once
// The text entry screen: the caller's char buffer edited in a text field the overlay draws itself with its
// own fonts, typed into through the platform's keyboard. OK (or the return key of a one-line field) writes
// the text back cut to the buffer's byte limit at a whole UTF-8 character; Back leaves the buffer alone.
#include "NEW_STYLE_Game/OrvaneState.h"
#include "platform/Keyboard.h"

#include <string>

// The edit field: what the native text view was on the phone. It takes the keyboard while the screen runs.
class OrvaneTextField : public platform::KeyboardListener
{
public:
    OrvaneTextField(char* buffer, int maxlen, bool multiLine, bool password);
    ~OrvaneTextField() override;
    OrvaneTextField(const OrvaneTextField&) = delete;
    OrvaneTextField& operator=(const OrvaneTextField&) = delete;

    void keyInput(const platform::KeyInput& input) override;
    bool wantsText() const override { return m_active; }

    // A change is taken whole or not at all: the text stays within the limit in bytes.
    bool Insert(const std::string& utf8);
    void DeleteBack();
    // Copies the text into the caller's buffer (clearing limit + 1 bytes first) and ends the input.
    void ClickOK();
    void ClickBack();
    void EndInput();

    const std::string& GetText() const { return m_text; }
    // What is drawn: '*' for each character of a password.
    std::string GetShownText() const;
    bool IsMultiLine() const { return m_isView; }
    bool IsActive() const { return m_active; }
    // Set by the return key of a one-line field: the text was stored and the screen is to close.
    bool m_returnPressed = false;

    // The field that has the keyboard, or null; the shell hands key input to it.
    static OrvaneTextField* Active();

    // The largest prefix of at most `limit` bytes that ends at a whole UTF-8 character.
    static size_t CutToCharacter(const char* s, size_t limit);

private:
    std::string m_text;
    char* m_buffer;
    int m_maxlen;
    bool m_isView;
    bool m_isPwd;
    bool m_active = true;
};

class OrvaneStateEdit : public OrvaneState
{
public:
    // A field for buffer of at most limit bytes (the buffer holds limit + 1).
    OrvaneStateEdit(OrvaneStateHandler* handler, const char* title, char* buffer, bool password, int limit,
                    bool multiLine);
    // A chat text (127 bytes, several lines) typed over the dimmed screen below.
    OrvaneStateEdit(OrvaneStateHandler* handler, char* buffer, OrvaneState* below);
    ~OrvaneStateEdit() override;

    void OnMenuItemClicked(int id) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override {}
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenTextEntry; }
    bool IsProcess() override { return false; }

    OrvaneTextField* GetField() { return m_field; }
    OrvaneMenu* GetEditMenu() { return m_pEditMenu; }

private:
    void BuildMenu();

    OrvaneTextField* m_field;
    const char* m_title;
    bool m_isPwd;
    OrvaneMenu* m_pEditMenu = nullptr;
    bool m_lastOrientation;
    OrvaneState* m_below = nullptr;
};
