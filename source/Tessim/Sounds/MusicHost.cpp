/*
 * Keeps the installed music host in a file-local pointer and hands out a static idle host whenever
 * that pointer is null.
 */
#include "Sounds/MusicHost.h"

#include "Media/MediaPlayer.h"
#include "iPhone/DeviceServices.h"

namespace
{
class IdleMusicHost : public IMusicHost
{
public:
    int& MusicSource() override { return m_source; }
    IMediaPlayState* MediaPlayer() override { return nullptr; }
    IMusicBoxControl* MusicBox() override { return nullptr; }
    // Even the idle host passes this question on to the device services' free function rather than
    // answering with a fixed value.
    bool IsMusicBoxNeeded() override { return ::IsMusicBoxNeeded(); }
    ITessimSoundManagerInterface* GetSoundManager() override { return nullptr; }
    cMediaPlayer* GetMediaPlayer() override { return nullptr; }
    CMusicBox* GetMusicBoxObject() override { return nullptr; }
    void PauseGame() override {}
    void ResumeGame() override {}

private:
    int m_source = 0;
};

IdleMusicHost g_idleHost;
IMusicHost* g_host = nullptr;
} // namespace

IMusicHost& GetMusicHost()
{
    return g_host ? *g_host : g_idleHost;
}

void SetMusicHost(IMusicHost* host)
{
    g_host = host;
}
