/*
 * Declares the sound numbering and the abstract sound manager interface. Effects are named by
 * SfxId and music by MusicId, and each numbering runs without gaps from 0. Every operation is a
 * pure virtual call, so what a call does comes entirely from the implementation the application
 * object holds.
 */
#pragma once
// The sound interface that every subsystem calls through the application object. Sounds are named by
// number: effects 0-34 and music tracks 0-16 (SoundTables.h turns a number into a bundle file).

enum SfxId
{
    sfx_3_2_1_GO = 0,
    sfx_achievement = 1,
    sfx_block = 2,
    sfx_calculation = 3,
    sfx_career_unlock = 4,
    sfx_choose_piece = 5,
    sfx_color_chosen = 6,
    sfx_connected = 7,
    sfx_connecting = 8,
    sfx_create_room = 9,
    sfx_final_piece = 10,
    sfx_great_block = 11,
    sfx_great_move = 12,
    sfx_IGM_open = 13,
    sfx_join_room = 14,
    sfx_menu_back = 15,
    sfx_menu_confirm = 16,
    sfx_move_piece = 17,
    sfx_navigate_reserve = 18,
    sfx_nomove = 19,
    sfx_option_change = 20,
    sfx_others_turn = 21,
    sfx_piece_back = 22,
    sfx_piece_cant_be_laid = 23,
    sfx_piece_freed = 24,
    sfx_piece_laid = 25,
    sfx_random_color = 26,
    sfx_ready = 27,
    sfx_right_place = 28,
    sfx_room_full = 29,
    sfx_rotate_piece = 30,
    sfx_time_limit = 31,
    sfx_unconnected = 32,
    sfx_your_turn = 33,
    sfx_you_lose = 34,
    // One past the last effect, so it equals the number of effects (35) and bounds any check or
    // table indexed by SfxId.
    SFX_NUM = 35
};

enum MusicId
{
    m_career_lose = 0,
    m_career_win = 1,
    m_chart = 2,
    m_CUP1 = 3,
    m_CUP2 = 4,
    m_CUP3 = 5,
    m_CUP4 = 6,
    m_CUP5 = 7,
    m_CUP6 = 8,
    m_lose = 9,
    m_start_C2 = 10,
    m_start_C4 = 11,
    m_start_CT = 12,
    m_start_BIVO = 13,
    m_start_MP = 14,
    m_title = 15,
    m_win = 16,
    // One past the last track, equal to the number of music tracks (17).
    MUSIC_NUM = 17
};

// Every member apart from the destructor is pure virtual, so the class holds no state and cannot
// be instantiated itself.
class ITessimSoundManagerInterface
{
public:
    virtual void PlayBackgroundMusic(int id, bool loop) = 0;
    // Plays effect id (0-34) at volume x the effect volume; the flag has no effect.
    virtual void PlaySoundEffect(int id, float volume, bool flag) = 0;
    virtual void SoundInit() = 0;
    virtual void MenuSoundLoad() = 0;
    virtual void GameSoundLoad() = 0;
    virtual void ReleaseMenuSound() = 0;
    virtual void ReleaseGameSound() = 0;
    virtual bool StopMusic() = 0;
    virtual bool Update(int ms) = 0;
    virtual void SetSfxVolume(float volume) = 0;
    virtual void SetMusicVolume(float volume, bool flag) = 0;
    virtual float GetMusicVolume() = 0;
    virtual float GetSfxVolume() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The virtual destructor lets an implementation be deleted through an interface pointer with
    // its own destructor run.
    virtual ~ITessimSoundManagerInterface() {}
    virtual void PushMusic() = 0;
    virtual void PopMusic() = 0;
    virtual void InterruptPause() = 0;
    virtual void InterruptResume() = 0;
    virtual bool StopAllSounds() = 0;
    virtual bool IsPlaying(int id) = 0;
    virtual bool StopEffect(int id) = 0;
    virtual bool IsOtherAudioPlaying(int arg) = 0;
};
