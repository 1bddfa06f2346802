/*
 * Converts the game settings to and from a fixed-size byte image. WriteBytes clears the whole
 * image and puts each field at a fixed offset, with multi-byte integers written by PutS32.
 * ReadBytes reverses the same layout into a temporary copy and keeps it only when IsValid accepts
 * it. WriteBytes and ReadBytes must therefore use the same offsets, or saved data will read back
 * into the wrong fields.
 */
#include "GameSetting.h"
#include "SaveBytes.h"
#include <cstring>
#include <initializer_list>

using namespace savebytes;

void CRoomPlayerInfo::Init()
{
    m_nPlayerType = 1;
    m_bFlag0 = 0;
    m_bFlag1 = 1;
    m_nIcon = 0;
    m_bFlag2 = 0;
    std::memset(m_szName, 0, sizeof(m_szName));
    m_nReserved = 0;
}

GameSetting::GameSetting()
    : m_bHost(0), m_bSingleGame(0), m_bOnlinePlay(0), m_szConfigText{}, m_OptionItems{},
      m_nIcon(-1), m_nReserved{0, 0}, m_nSfxVolume(100), m_nMusicVolume(100), m_bOfferTutorial(1),
      m_nLanguage(-1), m_bCellMarks(0), m_szVersion{}
{
    for (int t : {PLAYTYPE_QUICK, PLAYTYPE_MULTI, PLAYTYPE_TUTORIAL})
    {
        m_ModeSetting[t].m_eGameMode = 0;
        m_ModeSetting[t].m_eGameLevel = 1;
        m_ModeSetting[t].m_ePieceTimer = 0;
        m_ModeSetting[t].m_eColor = 0;
    }
    // Six bytes copies the five characters and their terminating zero.
    std::memcpy(m_szVersion, "1.0.0", 6);
}

void GameSetting::WriteBytes(ostrel::u8* out) const
{
    // Clearing kSize bytes first gives fixed values to the gaps the layout skips, such as the
    // bytes between offsets 152 and 156.
    std::memset(out, 0, kSize);
    out[0] = m_bHost;
    out[1] = m_bSingleGame;
    out[2] = m_bOnlinePlay;
    std::memcpy(out + 3, m_szConfigText, kConfigTextLen);
    for (int i = 0; i < PLAYTYPE_NUM; ++i)
    {
        // Each play type takes a 16-byte record of four 32-bit values; type 1 starts at 36 + 16 =
        // 52.
        ostrel::u8* m = out + 36 + 16 * i;
        PutS32(m, m_ModeSetting[i].m_eGameMode);
        PutS32(m + 4, m_ModeSetting[i].m_eGameLevel);
        PutS32(m + 8, m_ModeSetting[i].m_ePieceTimer);
        PutS32(m + 12, m_ModeSetting[i].m_eColor);
    }
    for (int i = 0; i < OptionItems::kNameLen; ++i)
    {
        // Each 16-bit name unit is stored low byte first, so unit 0x0141 becomes 0x41 at the even
        // offset and 0x01 after it.
        out[100 + 2 * i] = static_cast<ostrel::u8>(m_OptionItems.m_szName[i]);
        out[101 + 2 * i] = static_cast<ostrel::u8>(m_OptionItems.m_szName[i] >> 8);
    }
    PutS32(out + 132, m_nIcon);
    PutS32(out + 136, m_nReserved[0]);
    PutS32(out + 140, m_nReserved[1]);
    PutS32(out + 144, m_nSfxVolume);
    PutS32(out + 148, m_nMusicVolume);
    out[152] = m_bOfferTutorial;
    PutS32(out + 156, m_nLanguage);
    out[160] = m_bCellMarks;
    std::memcpy(out + 164, m_szVersion, kVersionLen);
}

bool GameSetting::ReadBytes(const ostrel::u8* in, size_t size)
{
    if (!in || size < kSize) return false;
    // Decoding into a separate object means a rejected image leaves the current settings
    // untouched.
    GameSetting s;
    s.m_bHost = in[0];
    s.m_bSingleGame = in[1];
    s.m_bOnlinePlay = in[2];
    std::memcpy(s.m_szConfigText, in + 3, kConfigTextLen);
    for (int i = 0; i < PLAYTYPE_NUM; ++i)
    {
        const ostrel::u8* m = in + 36 + 16 * i;
        s.m_ModeSetting[i].m_eGameMode = GetS32(m);
        s.m_ModeSetting[i].m_eGameLevel = GetS32(m + 4);
        s.m_ModeSetting[i].m_ePieceTimer = GetS32(m + 8);
        s.m_ModeSetting[i].m_eColor = GetS32(m + 12);
    }
    for (int i = 0; i < OptionItems::kNameLen; ++i)
        s.m_OptionItems.m_szName[i] = static_cast<ostrel::u16>(in[100 + 2 * i] | (in[101 + 2 * i] << 8));
    s.m_nIcon = GetS32(in + 132);
    s.m_nReserved[0] = GetS32(in + 136);
    s.m_nReserved[1] = GetS32(in + 140);
    s.m_nSfxVolume = GetS32(in + 144);
    s.m_nMusicVolume = GetS32(in + 148);
    s.m_bOfferTutorial = in[152];
    s.m_nLanguage = GetS32(in + 156);
    s.m_bCellMarks = in[160];
    std::memcpy(s.m_szVersion, in + 164, kVersionLen);
    if (!s.IsValid()) return false;
    *this = s;
    return true;
}

bool GameSetting::IsValid() const
{
    // Every flag byte must be exactly 0 or 1.
    auto flag = [](ostrel::u8 b) { return b <= 1; };
    if (!flag(m_bHost) || !flag(m_bSingleGame) || !flag(m_bOnlinePlay) || !flag(m_bOfferTutorial) ||
        !flag(m_bCellMarks))
        return false;
    // Each text field must hold a zero byte within its length, so it can be read as a terminated
    // string.
    if (!std::memchr(m_szConfigText, 0, kConfigTextLen) || !std::memchr(m_szVersion, 0, kVersionLen))
        return false;
    for (const ModeSetting& m : m_ModeSetting)
    {
        if (m.m_eGameMode < 0 || m.m_eGameMode > 3 || m.m_eGameLevel < 0 || m.m_eGameLevel > 2) return false;
        if (m.m_ePieceTimer < 0 || m.m_ePieceTimer > 99 || m.m_eColor < -1 || m.m_eColor > 5) return false;
    }
    bool terminated = false;
    // The name likewise needs at least one zero unit somewhere in its array.
    for (ostrel::u16 c : m_OptionItems.m_szName)
        terminated = terminated || c == 0;
    if (!terminated) return false;
    // -1 is accepted here, the same value the constructor gives a new object.
    if (m_nIcon < -1 || m_nIcon >= kPlayerIconMax) return false;
    if (m_nSfxVolume < 0 || m_nSfxVolume > 100 || m_nMusicVolume < 0 || m_nMusicVolume > 100) return false;
    return m_nLanguage >= -1 && m_nLanguage <= 7;
}
