#pragma once
// Every menu of the factory over a real application object (not started), a save record in a scratch
// Documents folder, the career, a recording effect pool, and touch layouts laid out by the test.
#include "../MenuTestSupport.h"
#include "../GamePlay/MatchFixture.h"
#include "CareerMode.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tessim_test
{
struct MenuApp : MenuWorld
{
    MenuApp()
    {
        GameApp_SetSavePath(dir.path().c_str());
        app.m_pSaveLoad = new CSaveLoad();
        app.m_pSaveLoad->Initialize();
        app.m_pSaveLoad->ResetRecord();
        app.m_pCareer = new CCareerMode();
        app.m_pCareer->StartNewCareer();
        app.m_pEffectManager = &effects;
        app.m_nLanguage = 0;
        root.m_pApp = &app;
        root.m_pMenuFactory = &factory;
        factory.ClearTouch();
        factory.SetGameApp(&app);
        while (factory.LoadMenus(0))
        {
        }
    }
    ~MenuApp()
    {
        factory.ExitMenu();
        app.m_pEffectManager = nullptr; // the test's
        root.m_pApp = nullptr;
    }
    template <class T> T* Menu(int id) { return static_cast<T*>(factory.GetMenu(id)); }
    void Open(int id, int arg = 0) { factory.DoChangeMenu(id, arg); }
    // One frame of the menus: the touch pad was updated by the caller.
    void Frame()
    {
        factory.UpdateMenu();
        factory.PaintMenu();
    }
    void Tap(int x, int y)
    {
        Down(x, y);
        Frame();
        Up();
        Frame();
    }
    // Frames with no touch until the click effect of the current menu has run its action.
    void Settle(int frames = 6)
    {
        for (int i = 0; i < frames; ++i)
        {
            Idle();
            Frame();
        }
    }
    void Area(int group, int list, int x, int y, int w, int h, int id, int value)
    {
        AddArea(factory, group, list, x, y, w, h, id, value);
    }
    // A 40 x 40 area at (x, y).
    void Item(int group, int list, int value, int x, int y, int id = CMenu::AREA_ITEM)
    {
        Area(group, list, x, y, 40, 40, id, value);
    }
    bool SlotValid(int playType) { return app.m_pSaveLoad->GetGameSlot(playType)[0] != 0; }
    void SetSlotValid(int playType, bool v) { app.m_pSaveLoad->GetGameSlot(playType)[0] = v ? 1 : 0; }
    // The settings as the save file holds them.
    GameSetting Saved()
    {
        GameSetting s;
        std::vector<unsigned char> bytes = readAll(dir.file(CSaveLoad::kFileName));
        if (bytes.size() == CSaveLoad::kRecordSize)
            s.ReadBytes(bytes.data() + CSaveLoad::kSettingOffset, GameSetting::kSize);
        return s;
    }
    void SetName(const char* name)
    {
        int i = 0;
        for (; name[i] && i < 15; ++i)
            app.m_OptionItems.m_szName[i] = static_cast<unsigned char>(name[i]);
        app.m_OptionItems.m_szName[i] = 0;
    }

    TempDir dir;
    TestMenuHost host;
    RecordingEffects effects;
    CTessimApp app;
    CMenuFactory factory;
};
} // namespace tessim_test
