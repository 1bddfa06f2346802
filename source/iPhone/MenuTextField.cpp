/*
 * Gives the menu layer native text fields. InstallShellTextFields points the menu's factory hook
 * at CreateField, so each field a menu asks for is a CCustomEditBox behind an IMenuTextField
 * adapter. RemoveShellTextFields clears the hook only while it is still this one.
 */
#include "iPhone/MenuTextField.h"
#include "Menu.h"
#include "iPhone/CustomControl.h"
#include "menus/ProfileMenu.h"
#include <utility>

namespace
{
class ShellMenuTextField : public IMenuTextField
{
public:
    explicit ShellMenuTextField(int orientation) : Box(orientation) {}
    void SetFrame(int x, int y, int w, int h) override { Box.SetFrame(x, y, w, h); }
    void SetEditFrame(int x, int y, int w, int h) override { Box.SetEditFrame(x, y, w, h); }
    void SetInputTextLengthMax(int n) override { Box.SetInputTextLengthMax(n); }
    void SetActive(bool active) override { Box.SetActive(active); }
    void BecomeFirstResponder() override { Box.BecomeFirstResponder(); }
    void SetText(const unsigned short* text) override { Box.SetText(text); }
    const unsigned short* GetText() override { return Box.GetText(); }
    // With a native field present, emptiness follows the field's text; without one, it follows the
    // buffer's first unit.
    bool IsEmpty() override { return Box.Field() ? Box.Field()->text().empty() : !Box.m_text[0]; }
    void SetOnReturn(std::function<void()> onReturn) override { Box.m_onReturn = std::move(onReturn); }
    void SetSecure(bool secure) override { Box.SetSecureMode(secure); }
    bool IsSecure() const override { return Box.IsSecureMode(); }

private:
    // Held by value, so deleting the adapter runs the edit box destructor, which removes the
    // native field.
    CCustomEditBox Box;
};

IMenuTextField* CreateField(int orientation)
{
    return new ShellMenuTextField(orientation);
}
} // namespace

void InstallShellTextFields()
{
    CMenu::s_pCreateTextField = CreateField;
}

void RemoveShellTextFields()
{
    // Leaves any other factory that has since been installed in place.
    if (CMenu::s_pCreateTextField == CreateField) CMenu::s_pCreateTextField = nullptr;
}
