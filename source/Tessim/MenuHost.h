#pragma once
// What the menu framework needs of the application object every frame: its two clocks, its sound
// manager, and whether the menu state with its sprites is current (menus then draw with the menu sprite,
// otherwise with the in-game sprite). The application installs its implementation at start-up
// (SetMenuHost); until then an idle host is in place whose clocks stand at 0, which has no sound and is
// not in the menu state.
class ITessimSoundManagerInterface;

class IMenuHost
{
public:
    virtual ~IMenuHost() {}
    // The millisecond clock of all menu time-outs; it wraps, so users compare unsigned differences.
    virtual unsigned int GetCurMTime() = 0;
    // Milliseconds taken by the last frame, 0 while the application is paused.
    virtual int GetTimeDiff() = 0;
    virtual ITessimSoundManagerInterface* GetSoundManager() = 0;
    virtual bool IsMenuState() = 0;
};

// The installed host, never null. Passing null puts the idle host back.
IMenuHost& GetMenuHost();
void SetMenuHost(IMenuHost* host);
