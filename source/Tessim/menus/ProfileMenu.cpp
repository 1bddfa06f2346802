/*
 * Edits the player's name through a text field made by the s_pCreateTextField hook or, without
 * one, a HeldTextField that only stores text. Entry copies the stored name into the field; Next,
 * or Return in the field, checks the text with IsValidName, saves a valid name and opens the icon
 * menu, or else shows a warning overlay with one button. m_nTouchList tells the modes apart: 0
 * while editing, 1 while the warning shows. Back returns to m_nProfileReturnMenu, set by the menu
 * that opened the profile.
 */
#include "menus/ProfileMenu.h"
#include "GameSetting.h"
#include "MenuPaint.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

namespace
{
// A field that only keeps its text, for runs without the shell's native field.
class HeldTextField : public IMenuTextField
{
public:
    void SetFrame(int, int, int, int) override {}
    void SetEditFrame(int, int, int, int) override {}
    // Limits out of range become 129; SetText still cuts at the buffer size, not at m_nMax.
    void SetInputTextLengthMax(int n) override { m_nMax = n > 0 && n < kCap ? n : kCap - 1; }
    void SetActive(bool active) override { m_bActive = active; }
    void BecomeFirstResponder() override {}
    void SetText(const unsigned short* text) override
    {
        // A pasted or stored text longer than the field is cut, never copied past it.
        int n = 0;
        if (text)
            for (; n < kCap - 1 && text[n]; ++n)
                m_szText[n] = text[n];
        m_szText[n] = 0;
    }
    const unsigned short* GetText() override { return m_szText; }

private:
    static const int kCap = 130;
    // 130 units, the last one kept for the terminator.
    unsigned short m_szText[kCap] = {};
    int m_nMax = 5;
    bool m_bActive = false;
};
} // namespace

IMenuTextField* (*CMenu::s_pCreateTextField)(int kind) = nullptr;

CProfileMenu::CProfileMenu(CMenuFactory* factory) : CMenu(factory), m_pNameBox(nullptr)
{
    m_pNameBox = s_pCreateTextField ? s_pCreateTextField(2) : nullptr;
    // Whether the hook is absent or gives no field, m_pNameBox is never null after construction.
    if (!m_pNameBox) m_pNameBox = new HeldTextField();
    m_pNameBox->SetFrame(65, 107, 184, 24);
    m_pNameBox->SetEditFrame(65, 107, 184, 24);
    m_pNameBox->SetInputTextLengthMax(NAME_MAX);
    // Return in the name field goes on as the Next button does.
    m_pNameBox->SetOnReturn(
        [this]
        {
            // Return does nothing while the warning shows, during a click effect or when another
            // menu is current.
            if (m_nTouchList != 0 || m_nClickCounter >= 0 || m_pFactory->GetCurMenu() != this) return;
            GoNextPlaySound();
            StartClickEffect();
            m_nAction = ACTION_GO_NEXT;
        });
}

CProfileMenu::~CProfileMenu()
{
    delete m_pNameBox;
}

bool CProfileMenu::IsValidName(const unsigned short* name)
{
    if (!name) return false;
    int n = 0;
    for (; name[n]; ++n)
    {
        const unsigned short c = name[n];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // Only ASCII digits and letters pass; a name of NAME_MAX characters is accepted, one more
        // fails at index NAME_MAX, and an empty name fails below.
        if (!ok || n >= NAME_MAX) return false;
    }
    return n >= 1;
}

void CProfileMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nTouchList = 0;
    m_pNameBox->SetActive(true);
    m_pNameBox->BecomeFirstResponder();
    // One unit longer than the stored name, so the copy is always terminated even when the name
    // fills kNameLen.
    unsigned short name[OptionItems::kNameLen + 1] = {};
    for (int i = 0; i < OptionItems::kNameLen && m_pApp->m_OptionItems.m_szName[i]; ++i)
        name[i] = m_pApp->m_OptionItems.m_szName[i];
    m_pNameBox->SetText(name);
    m_bShowBack = 1;
    StartFadeIn();
}

void CProfileMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    m_pNameBox->SetActive(false);
}

void CProfileMenu::GoBack()
{
    m_pFactory->DoChangeMenu(m_pApp->m_nProfileReturnMenu, 0);
}

void CProfileMenu::GoNext()
{
    // While the warning shows, Next is its button: it returns to editing with the field active
    // again.
    if (m_nTouchList == 1)
    {
        m_nTouchList = 0;
        m_nItemCount = 0;
        m_nItem = -1;
        m_bShowBack = 1;
        m_bShowNext = 1;
        m_pNameBox->SetActive(true);
        m_pNameBox->BecomeFirstResponder();
        return;
    }
    // The edit box keeps its last text when the field is emptied: an emptied field is an empty name.
    static const unsigned short kEmpty[1] = {0};
    const unsigned short* text = m_pNameBox->IsEmpty() ? kEmpty : m_pNameBox->GetText();
    if (IsValidName(text))
    {
        int i = 0;
        // At most kNameLen - 1 characters are kept and the rest zero-filled, so the stored name is
        // terminated and no tail of an older, longer name remains.
        for (; i < OptionItems::kNameLen - 1 && text[i]; ++i)
            m_pApp->m_OptionItems.m_szName[i] = text[i];
        for (; i < OptionItems::kNameLen; ++i)
            m_pApp->m_OptionItems.m_szName[i] = 0;
        m_pApp->SaveGameSetting();
        // The icon menu is told to return here.
        m_pApp->m_nIconReturnMenu = MenuProfile;
        m_pFactory->DoChangeMenu(MenuIcon, 0);
        return;
    }
    // An invalid name switches to the warning: the field is inactive, the only item is the
    // warning's button, and Back and Next are hidden.
    m_pNameBox->SetActive(false);
    m_nTouchList = 1;
    m_nItemCount = 1;
    m_nItem = -1;
    m_bShowBack = 0;
    m_bShowNext = 0;
}

void CProfileMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 10);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 29, 17, 166);
}

void CProfileMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 51, 2, 12, 6);
}

void CProfileMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 12, 50, 98);
    MenuPaint::DrawPage(0, MenuPaint::Text(73), 250, 35, 177, 0);
    if (m_nTouchList == 1) DrawWarningMessage();
    CMenu::DrawItems();
}

void CProfileMenu::DrawWarningMessage()
{
    // The whole 320×480 screen is darkened with black at alpha 180 behind the warning.
    MenuPaint::FillRect(0, 0, 320, 480, ostrel::video::SColor(180, 0, 0, 0));
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 29, 17, 120);
    MenuPaint::DrawPage(0, MenuPaint::Text(205), 250, 160, 175, 1);
    // The button frame is lit while hovered.
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, m_nHoverItem == 0 ? 35 : 36, 25, 254);
    MenuPaint::DrawTextId(0, 2, 160, 279, 3);
}
