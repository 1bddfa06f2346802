#pragma once
// A registry with a real touch pad driven by scripted fingers, a menu host whose clocks the test moves,
// and a sound manager that records what it is asked to play: what every menu test stands on.
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "MenuHost.h"
#include "Sounds/ITessimSoundManagerInterface.h"

#include <utility>
#include <vector>

namespace tessim_test
{
class MenuSoundLog : public ITessimSoundManagerInterface
{
public:
    void PlayBackgroundMusic(int track, bool loop) override { music.push_back({track, loop}); }
    void PlaySoundEffect(int id, float volume, bool) override { effects.push_back({id, volume}); }
    void SoundInit() override {}
    void MenuSoundLoad() override {}
    void GameSoundLoad() override {}
    void ReleaseMenuSound() override {}
    void ReleaseGameSound() override {}
    bool StopMusic() override
    {
        ++stops;
        return true;
    }
    bool Update(int) override { return true; }
    void SetSfxVolume(float v) override { sfxVolume = v; }
    void SetMusicVolume(float v, bool) override { musicVolume = v; }
    float GetMusicVolume() override { return musicVolume; }
    float GetSfxVolume() override { return sfxVolume; }
    void Pause() override {}
    void Resume() override {}
    void PushMusic() override {}
    void PopMusic() override {}
    void InterruptPause() override {}
    void InterruptResume() override {}
    bool StopAllSounds() override { return true; }
    bool IsPlaying(int) override { return false; }
    bool StopEffect(int) override { return false; }
    bool IsOtherAudioPlaying(int) override { return false; }
    std::vector<std::pair<int, float>> effects;
    std::vector<std::pair<int, bool>> music;
    int stops = 0;
    float musicVolume = -1, sfxVolume = -1;
};

class TestMenuHost : public IMenuHost
{
public:
    TestMenuHost() { SetMenuHost(this); }
    ~TestMenuHost() override { SetMenuHost(nullptr); }
    unsigned int GetCurMTime() override { return now; }
    int GetTimeDiff() override { return frameMs; }
    ITessimSoundManagerInterface* GetSoundManager() override { return &sound; }
    bool IsMenuState() override { return menuState; }
    unsigned int now = 100000;
    int frameMs = 34;
    bool menuState = true;
    MenuSoundLog sound;
};

// The registry for the length of a test, with a touch pad that one scripted finger drives.
class MenuWorld
{
public:
    MenuWorld()
    {
        Root::msSingleton = &root;
        root.m_pTouchpad = &pad;
    }
    ~MenuWorld()
    {
        // A language chosen in a menu loads fonts into the root; the application frees them at exit, so here
        // the world does.
        root.FreeFont();
        root.m_pTouchpad = nullptr;
        root.m_pMenuFactory = nullptr;
        Root::msSingleton = nullptr;
    }
    // Each call is one frame of the touch pad.
    void Down(int x, int y)
    {
        finger = {&pad, true, x, y};
        pad.TouchBegin(finger);
        pad.Update();
    }
    void Move(int x, int y)
    {
        finger.x = x;
        finger.y = y;
        pad.TouchUpdate(finger);
        pad.Update();
    }
    void Up()
    {
        pad.TouchEnd(finger);
        pad.Update();
    }
    void Idle() { pad.Update(); }

    Root root;
    CTouchpad pad;
    TouchParam finger;
};

// Adds an area to a list of a factory's layout.
inline void AddArea(CMenuFactory& f, int group, int list, int x, int y, int w, int h, int id, int value)
{
    STouchList& l = f.GetTouchListForWrite(group, list);
    l.m_Areas[l.m_nCount++] =
        STouchArea{int16_t(x), int16_t(y), int16_t(w), int16_t(h), int16_t(id), int16_t(value)};
}
} // namespace tessim_test
