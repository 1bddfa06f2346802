#include "menus/OnlineRoomMenus.h"

#include "Common/GameMath.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Network/NetworkEngine.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const int kSfxOptionChange = 20;
const int kSfxCreated = 9;

PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = MenuCommon::Sound()) s->PlaySoundEffect(id, 1.0f, false);
}

int GameRand(int a, int b)
{
    return Math::Rand(a, b, 0);
}

// Field i of a '&'-separated text: its start and length; false when there are fewer fields.
bool Field(const char* text, int i, const char** start, int* length)
{
    if (!text) return false;
    const char* p = text;
    for (int k = 0; k < i; ++k)
    {
        p = std::strchr(p, '&');
        if (!p) return false;
        ++p;
    }
    const char* end = std::strchr(p, '&');
    *start = p;
    *length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
    return true;
}
} // namespace

namespace OnlineRoom
{
void GenerateColor(int mode, int colours[4], int (*rand)(int a, int b))
{
    if (mode == 2)
    {
        const bool swap = rand(0, 1) != 0;
        colours[0] = swap ? 4 : 5;
        colours[1] = swap ? 5 : 4;
        colours[2] = colours[3] = kNoColour;
    }
    else if (mode == 1)
    {
        const int r = rand(0, 3);
        for (int i = 0; i < 4; ++i)
            colours[i] = (r + i) % 4;
    }
    else
    {
        int pool[4] = {0, 1, 2, 3};
        for (int seat = 3; seat >= 1; --seat)
        {
            const int k = rand(0, seat);
            colours[seat] = pool[k];
            pool[k] = pool[seat];
        }
        colours[0] = pool[0];
    }
}

bool MakeDescription(char* dst, int dstSize, const char* host, int mode, const int colours[4])
{
    char letters[5];
    for (int i = 0; i < 4; ++i)
        letters[i] = static_cast<char>(static_cast<unsigned char>('a' + colours[i]));
    letters[4] = 0;
    const int n =
        std::snprintf(dst, static_cast<size_t>(dstSize), "%s&%d&%d&%s", host ? host : "", mode, 0, letters);
    return n >= 0 && n < dstSize;
}

int GetGameMode(const char* description)
{
    const char* p;
    int n;
    if (!Field(description, 1, &p, &n) || n <= 0 || n > 9) return -1;
    char digits[10];
    std::memcpy(digits, p, static_cast<size_t>(n));
    digits[n] = 0;
    char* end = nullptr;
    const long v = std::strtol(digits, &end, 10);
    return end && *end == 0 ? static_cast<int>(v) : -1;
}

int GetLobbyVolume(const char* description)
{
    const int mode = GetGameMode(description);
    if (mode < 0) return 0;
    return mode == 1 || mode == 2 ? 2 : 4;
}

int GetPlayerColor(const char* description, int seat)
{
    const char* p;
    int n;
    if (seat < 0 || seat > 3 || !Field(description, 3, &p, &n) || seat >= n) return -1;
    return static_cast<unsigned char>(p[seat]);
}
} // namespace OnlineRoom

SwitchItem COnlineCreatRoomMenu::Settings[2] = {
    {5, 4, 0, {6, 7, 8, 9}},
    {20, 7, 0, {14, 183, 184, 185, 186, 187, 188}},
};

COnlineCreatRoomMenu::COnlineCreatRoomMenu(CMenuFactory* factory) : CMenu(factory), m_bCreating(0)
{
    m_nItemCount = 3;
    m_bShowNext = 0;
}

void COnlineCreatRoomMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_MULTI];
    if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 3;
    Settings[0].m_nCurrent = s.m_eGameMode;
    Settings[1].m_nCurrent = s.m_ePieceTimer;
    m_bCreating = 0;
}

void COnlineCreatRoomMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void COnlineCreatRoomMenu::OnItemPressed()
{
    if (m_bCreating) return;
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_MULTI];
    if (m_nItem == 0)
    {
        s.m_eGameMode = (s.m_eGameMode + 1) % 4;
        Settings[0].m_nCurrent = s.m_eGameMode;
    }
    else if (m_nItem == 1)
    {
        s.m_ePieceTimer = (s.m_ePieceTimer + 1) % 7;
        if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 1;
        Settings[1].m_nCurrent = s.m_ePieceTimer;
    }
    else
        return;
    Sfx(kSfxOptionChange);
}

void COnlineCreatRoomMenu::GoNext()
{
    if (m_bCreating) return;
    PyrellManager* manager = Manager();
    if (!manager || !manager->m_lobby) return;
    const int mode = m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
    int colours[4];
    OnlineRoom::GenerateColor(mode, colours, GameRand);
    char description[PyrellManager::kNameSize + 32];
    if (!OnlineRoom::MakeDescription(description, sizeof description, manager->m_szUserName, mode, colours))
        return;
    for (int i = 0; i < 4; ++i)
        manager->m_nSeatColour[i] = colours[i] == OnlineRoom::kNoColour ? -1 : colours[i];
    CLobbyParameterAndQuery query;
    query.SetParameterValue(0, manager->m_szUserName);
    const int players = mode == 1 || mode == 2 ? 2 : 4;
    manager->m_lobby->mpSendCreateLobby(manager->m_szUserName, 1, 1, players, description,
                                        static_cast<int>(std::strlen(description)), nullptr, 0, &query);
    m_bCreating = 1;
    manager->SetOnlineSubState(PyrellManager::OSS_LOBBY);
    Root* root = Root::Get();
    if (root && root->m_pNetworkEngine) root->m_pNetworkEngine->m_bMatchServerSet = 0;
}

void COnlineCreatRoomMenu::GoBack()
{
    m_pApp->m_nAutoStartMode = 0;
    if (!m_bCreating) m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
}

void COnlineCreatRoomMenu::Update()
{
    if (!m_bCreating && m_pApp->m_nAutoStartMode == 1) GoNext();
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    PyrellManager* manager = Manager();
    if (manager && manager->m_bRoomCreated && manager->m_pOwnPlayer && manager->m_pOwnPlayer->status == 3)
    {
        manager->m_nOwnSeat = 0;
        m_pFactory->DoChangeMenu(MenuOnlineCreateWait, 0);
        Sfx(kSfxCreated);
        manager->m_bRoomCreated = 0;
        m_bCreating = 0;
    }
}

void COnlineCreatRoomMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void COnlineCreatRoomMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(87);
}

void COnlineCreatRoomMenu::DrawItems()
{
    static const int kY[2] = {155, 235};
    for (int row = 0; row < 2; ++row)
    {
        const SwitchItem& item = Settings[row];
        const bool lit = m_nHoverPress == row && !m_bCreating;
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 17 : 15, 31, kY[row]);
        MenuPaint::DrawTextId(0, item.m_nLabel, 31 + 60, kY[row] + 25, 3);
        if (item.m_nCurrent >= 0 && item.m_nCurrent < item.m_nCount)
            MenuPaint::DrawTextId(0, item.m_nChoices[item.m_nCurrent], 31 + 192, kY[row] + 25, 3);
    }
    const int mode = m_pApp->m_nAutoStartMode;
    if (mode == 0 || mode == 3)
    {
        const bool blinkOff = m_nItem == 2 && m_nClickCounter >= 0 && m_nClickCounter % 6 > 2;
        if (!blinkOff)
        {
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, m_nItem == 2 || m_nHoverItem == 2 ? 0 : 1, 107, 320);
            MenuPaint::DrawTextId(0, 208, 160, 345, 3);
        }
    }
    CMenu::DrawItems();
}
