#pragma once
// The saved form of a player: 156 bytes, little-endian, no header; four of them follow each other in a
// saved game. It keeps no score, no turn state and no piece positions (the pieces and the board have
// blocks of their own).
#include "GameDefine.h"
#include "ostrel/ostrelTypes.h"
#include <cstddef>

struct PlayerSave
{
    static constexpr size_t kSize = 156;
    static constexpr int kNameLen = 16; // 15 characters and the terminator

    ostrel::u16 name[kNameLen];          // 0: UTF-16, zero-terminated
    ostrel::s32 cpu;                     // 32: computer flag
    ostrel::s32 types[kPieceTypeNum];    // 36: type of the piece in slot k, for k below remain
    ostrel::s32 seat;                    // 120
    ostrel::s32 color;                   // 124
    ostrel::s32 remain;                  // 128: pieces still to be placed
    ostrel::u8 over;                     // 132: out flag
    ostrel::u8 firstMove;                // 133: a local player has not moved yet
    ostrel::u8 placeable[kPieceTypeNum]; // 134: by piece type; 155 is padding

    PlayerSave();

    // Writes the block field by field into out (kSize bytes); the padding byte is 0.
    void WriteBytes(ostrel::u8* out) const;
    // Reads a block; false, with this record unchanged, when fewer than kSize bytes are given or the
    // block does not hold a player (see IsValid).
    bool ReadBytes(const ostrel::u8* in, size_t size);
    // Whether every value lies in its range: computer flag and the byte flags 0 or 1, seat 0-3,
    // colour 0-5, remaining count 0-21, the name terminated within its 16 characters, and the types of
    // the remaining slots piece types that occur once each.
    bool IsValid() const;
};
