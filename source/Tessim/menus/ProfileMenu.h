#pragma once
// The player's name (menu 19), typed into a native text field laid over the screen; a name of 1 to 5
// letters or digits is stored and the icon menu follows, anything else opens a warning page.
#include "Menu.h"
#include <functional>

// The native text field as the profile menu uses it. The shell supplies the real one (CMenu's
// s_pCreateTextField); without it a field that only holds its text is used, which a script or test fills.
class IMenuTextField
{
public:
    virtual ~IMenuTextField() {}
    virtual void SetFrame(int x, int y, int w, int h) = 0;
    virtual void SetEditFrame(int x, int y, int w, int h) = 0;
    virtual void SetInputTextLengthMax(int n) = 0;
    virtual void SetActive(bool active) = 0;
    virtual void BecomeFirstResponder() = 0;
    virtual void SetText(const unsigned short* text) = 0;
    virtual const unsigned short* GetText() = 0;
    // Whether the field holds no text now (GetText may still answer the last text it read).
    virtual bool IsEmpty()
    {
        const unsigned short* t = GetText();
        return !t || !t[0];
    }
    // What the field's Return key does besides ending the edit.
    virtual void SetOnReturn(std::function<void()> onReturn) { (void)onReturn; }
    // A secure field shows a '*' for every character it holds (passwords).
    virtual void SetSecure(bool secure) { (void)secure; }
    virtual bool IsSecure() const { return false; }
};

class CProfileMenu : public CMenu
{
public:
    enum
    {
        NAME_MAX = 5,
    };
    explicit CProfileMenu(CMenuFactory* factory);
    ~CProfileMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawWarningMessage();
    // 1 to 5 units, each a digit or a Latin letter.
    static bool IsValidName(const unsigned short* name);

    IMenuTextField* m_pNameBox;
};
