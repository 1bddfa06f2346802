/*
 * Converts a player record to and from its fixed 156-byte block and checks the values it reads.
 * ReadBytes decodes into a temporary, checks it with IsValid and only then assigns it, so a
 * rejected block leaves the record as it was. WriteBytes puts every field at the same fixed
 * offsets that ReadBytes reads.
 */
#include "GamePlay/PlayerSave.h"
#include "SaveBytes.h"
#include <cstring>

using ostrel::u8;

PlayerSave::PlayerSave()
{
    std::memset(name, 0, sizeof(name));
    cpu = 0;
    std::memset(types, 0, sizeof(types));
    seat = 0;
    color = 0;
    remain = 0;
    over = 0;
    firstMove = 0;
    std::memset(placeable, 0, sizeof(placeable));
}

void PlayerSave::WriteBytes(u8* out) const
{
    for (int i = 0; i < kNameLen; ++i)
    {
        // Each UTF-16 unit is written low byte first; for example, 0x0041 becomes 41 00.
        out[2 * i] = static_cast<u8>(name[i]);
        out[2 * i + 1] = static_cast<u8>(name[i] >> 8);
    }
    savebytes::PutS32(out + 32, cpu);
    for (int k = 0; k < kPieceTypeNum; ++k)
        savebytes::PutS32(out + 36 + 4 * k, types[k]);
    savebytes::PutS32(out + 120, seat);
    savebytes::PutS32(out + 124, color);
    savebytes::PutS32(out + 128, remain);
    out[132] = over;
    out[133] = firstMove;
    for (int t = 0; t < kPieceTypeNum; ++t)
        out[134 + t] = placeable[t];
    out[155] = 0;
}

bool PlayerSave::ReadBytes(const u8* in, size_t size)
{
    // Short or null input is refused before anything is decoded.
    if (!in || size < kSize) return false;
    PlayerSave r;
    for (int i = 0; i < kNameLen; ++i)
        r.name[i] = static_cast<ostrel::u16>(in[2 * i] | (in[2 * i + 1] << 8));
    r.cpu = savebytes::GetS32(in + 32);
    for (int k = 0; k < kPieceTypeNum; ++k)
        r.types[k] = savebytes::GetS32(in + 36 + 4 * k);
    r.seat = savebytes::GetS32(in + 120);
    r.color = savebytes::GetS32(in + 124);
    r.remain = savebytes::GetS32(in + 128);
    r.over = in[132];
    r.firstMove = in[133];
    for (int t = 0; t < kPieceTypeNum; ++t)
        r.placeable[t] = in[134 + t];
    if (!r.IsValid()) return false;
    *this = r;
    return true;
}

bool PlayerSave::IsValid() const
{
    if (cpu != 0 && cpu != 1) return false;
    if (seat < 0 || seat > 3 || color < COLOR_BLUE || color > COLOR_ORANGE) return false;
    if (remain < 0 || remain > kPieceTypeNum) return false;
    if (over > 1 || firstMove > 1) return false;
    bool terminated = false;
    for (int i = 0; i < kNameLen && !terminated; ++i)
        terminated = name[i] == 0;
    if (!terminated) return false;
    bool seen[kPieceTypeNum] = {};
    // Only the first remain entries of types are checked. A repeated type is caught by seen, and
    // entries past remain are ignored.
    for (int k = 0; k < remain; ++k)
    {
        if (types[k] < 0 || types[k] >= kPieceTypeNum || seen[types[k]]) return false;
        seen[types[k]] = true;
    }
    for (int t = 0; t < kPieceTypeNum; ++t)
        if (placeable[t] > 1) return false;
    return true;
}
