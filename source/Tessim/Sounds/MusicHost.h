#pragma once
// What the music box, the device music player and the song list need of the application object: the
// sound manager's view of it (music source, device player, music box), the sound manager itself, and
// the pause and resume of the match. The application installs its implementation at start-up
// (SetMusicHost); until then an idle host is in place: its own music source, no sound manager, no
// player, no music box, and pausing does nothing.
#include "Sounds/TessimSoundManager.h"

class cMediaPlayer;
class CMusicBox;

class IMusicHost : public ISoundManagerHost
{
public:
    virtual ITessimSoundManagerInterface* GetSoundManager() = 0;
    virtual cMediaPlayer* GetMediaPlayer() = 0;
    virtual CMusicBox* GetMusicBoxObject() = 0;
    virtual void PauseGame() = 0;
    virtual void ResumeGame() = 0;
};

// The installed host, never null. Passing null puts the idle host back.
IMusicHost& GetMusicHost();
void SetMusicHost(IMusicHost* host);
