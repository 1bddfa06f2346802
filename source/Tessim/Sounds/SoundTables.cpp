/*
 * Fixed tables from effect and music numbers to bundle paths, plus the byte charge of each effect.
 * The index into SFX_NAMES and FileSize is the effect id. A music id picks its WAV in the second
 * half of MUSIC_NAMES. The path functions check bounds and prefix "sound/".
 */
#include "Sounds/SoundTables.h"

// The position is the effect id: id 2 is sfx_block and id 34 is sfx_you_lose.
const char* const SFX_NAMES[35] = {
    "/SFX/sfx_3_2_1_GO.wav",
    "/SFX/sfx_achievement.wav",
    "/SFX/sfx_block.wav",
    "/SFX/sfx_calculation.wav",
    "/SFX/sfx_career_unlock.wav",
    "/SFX/sfx_choose_piece.wav",
    "/SFX/sfx_color_chosen.wav",
    "/SFX/sfx_connected.wav",
    "/SFX/sfx_connecting.wav",
    "/SFX/sfx_create_room.wav",
    "/SFX/sfx_final_piece.wav",
    "/SFX/sfx_great_block.wav",
    "/SFX/sfx_great_move.wav",
    "/SFX/sfx_IGM_open.wav",
    "/SFX/sfx_join_room.wav",
    "/SFX/sfx_menu_back.wav",
    "/SFX/sfx_menu_confirm.wav",
    "/SFX/sfx_move_piece.wav",
    "/SFX/sfx_navigate_reserve.wav",
    "/SFX/sfx_nomove.wav",
    "/SFX/sfx_option_change.wav",
    "/SFX/sfx_others_turn.wav",
    "/SFX/sfx_piece_back.wav",
    "/SFX/sfx_piece_cant_be_laid.wav",
    "/SFX/sfx_piece_freed.wav",
    "/SFX/sfx_piece_laid.wav",
    "/SFX/sfx_random_color.wav",
    "/SFX/sfx_ready.wav",
    "/SFX/sfx_right_place.wav",
    "/SFX/sfx_room_full.wav",
    "/SFX/sfx_rotate_piece.wav",
    "/SFX/sfx_time_limit.wav",
    "/SFX/sfx_unconnected.wav",
    "/SFX/sfx_your_turn.wav",
    "/SFX/sfx_you_lose.wav",
};

// Lines up with SFX_NAMES by index. The manager adds these numbers to SfxRamSize when it loads an
// effect and subtracts them when it evicts one.
const int FileSize[35] = {
    706980, // sfx_3_2_1_GO
    352920, // sfx_achievement
    231000, // sfx_block
    293104, // sfx_calculation
    356192, // sfx_career_unlock
    19236,  // sfx_choose_piece
    445584, // sfx_color_chosen
    63016,  // sfx_connected
    144884, // sfx_connecting
    147896, // sfx_create_room
    134872, // sfx_final_piece
    384996, // sfx_great_block
    176672, // sfx_great_move
    180048, // sfx_IGM_open
    200104, // sfx_join_room
    110540, // sfx_menu_back
    111688, // sfx_menu_confirm
    20870,  // sfx_move_piece
    7538,   // sfx_navigate_reserve
    226516, // sfx_nomove
    62822,  // sfx_option_change
    80726,  // sfx_others_turn
    35540,  // sfx_piece_back
    126356, // sfx_piece_cant_be_laid
    292592, // sfx_piece_freed
    22014,  // sfx_piece_laid
    308692, // sfx_random_color
    40848,  // sfx_ready
    88732,  // sfx_right_place
    49126,  // sfx_room_full
    18602,  // sfx_rotate_piece
    6148,   // sfx_time_limit
    87144,  // sfx_unconnected
    300076, // sfx_your_turn
    136166, // sfx_you_lose
};

// Entries 0-16 and 17-33 name the same 17 tracks in the same order, so entry k and entry k + 17
// are one track in two formats.
const char* const MUSIC_NAMES[34] = {
    "/Music/MPC8/m_career_lose.mpc", "/Music/MPC8/m_career_win.mpc", "/Music/MPC8/m_chart.mpc",
    "/Music/MPC8/m_CUP1.mpc",        "/Music/MPC8/m_CUP2.mpc",       "/Music/MPC8/m_CUP3.mpc",
    "/Music/MPC8/m_CUP4.mpc",        "/Music/MPC8/m_CUP5.mpc",       "/Music/MPC8/m_CUP6.mpc",
    "/Music/MPC8/m_lose.mpc",        "/Music/MPC8/m_start_C2.mpc",   "/Music/MPC8/m_start_C4.mpc",
    "/Music/MPC8/m_start_CT.mpc",    "/Music/MPC8/m_start_BIVO.mpc", "/Music/MPC8/m_start_MP.mpc",
    "/Music/MPC8/m_title.mpc",       "/Music/MPC8/m_win.mpc",        "/Music/WAV/m_career_lose.wav",
    "/Music/WAV/m_career_win.wav",   "/Music/WAV/m_chart.wav",       "/Music/WAV/m_CUP1.wav",
    "/Music/WAV/m_CUP2.wav",         "/Music/WAV/m_CUP3.wav",        "/Music/WAV/m_CUP4.wav",
    "/Music/WAV/m_CUP5.wav",         "/Music/WAV/m_CUP6.wav",        "/Music/WAV/m_lose.wav",
    "/Music/WAV/m_start_C2.wav",     "/Music/WAV/m_start_C4.wav",    "/Music/WAV/m_start_CT.wav",
    "/Music/WAV/m_start_BIVO.wav",   "/Music/WAV/m_start_MP.wav",    "/Music/WAV/m_title.wav",
    "/Music/WAV/m_win.wav",
};

std::string GetSfxPath(int id)
{
    // Any id outside 0-34 gives an empty string, which no load can open.
    if (id < 0 || id >= 35) return std::string();
    return std::string("sound/") + SFX_NAMES[id];
}

std::string GetMusicPath(int id)
{
    // The +17 offset leaves only 17 valid ids. For example, id 15 picks entry 32 and gives
    // "sound//Music/WAV/m_title.wav".
    if (id < 0 || id >= 17) return std::string();
    return std::string("sound/") + MUSIC_NAMES[id + 17];
}
