/*
 * Career ladder built from the kCups table of six cups with five rounds each. StartNewCareer sets
 * up every cup. SetResult stores a finished match's scores and remaining counts, rotated so the
 * player's side is slot 0. EvaluateResult judges the current cup and round, marks it finished,
 * keeps the best score, reports unlocks and saves a pending result. WriteBytes and ReadBytes use a
 * fixed byte layout, and ReadBytes keeps the data only when IsValid finds it matches the table.
 */
#include "CareerMode.h"
#include "SaveBytes.h"
#include <algorithm>
#include <cstring>

using namespace savebytes;

namespace
{
// Game mode and piece timer that a round is set up with.
struct RoundDef
{
    int mode;
    int timer;
};
struct CupDef
{
    int level;
    RoundDef rounds[CCupParam::kRoundNum];
};
// Level and round setups of each cup. SetupCupParam copies them, and IsValid requires loaded data
// to equal them.
const CupDef kCups[CUP_NUM] = {
    {0, {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {2, 0}}}, {0, {{0, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 0}}},
    {1, {{2, 0}, {0, 0}, {1, 0}, {3, 0}, {2, 0}}}, {1, {{0, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 2}}},
    {1, {{3, 0}, {0, 0}, {1, 2}, {3, 0}, {2, 0}}}, {2, {{1, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 0}}},
};
// Icons the final round of each cup awards.
const int kIconAward[CUP_NUM] = {2, 1, 2, 1, 2, 1};
// Rounds whose best value is S0 + S2, by round number.
bool BestIsTeam(int cup, int round)
{
    // Cups 0-4 count round 2 as a team round; cup 5 counts rounds 0 and 2.
    return (cup == 0 && round == 2) || (cup == 1 && round == 2) || (cup == 2 && round == 2) ||
           (cup == 3 && round == 2) || (cup == 4 && round == 2) || (cup == 5 && round == 0) ||
           (cup == 5 && round == 2);
}
} // namespace

void CCupParam::SetupCupParam(TournamentCupType c)
{
    // An out-of-range cup leaves the object unchanged.
    if (c < 0 || c >= CUP_NUM) return;
    m_eType = c;
    m_eLevel = kCups[c].level;
    // Name ids run from 350 by cup. Round numbers are 5*cup + round; for example, cup 2 round 3 is
    // round 13, the key IsGoalMet switches on.
    m_nNameId = 350 + c;
    for (int r = 0; r < kRoundNum; ++r)
    {
        m_rounds[r].m_eGameMode = kCups[c].rounds[r].mode;
        m_rounds[r].m_ePieceTimer = kCups[c].rounds[r].timer;
        m_rounds[r].m_nRoundNo = 5 * c + r;
        m_rounds[r].m_bFinished = 0;
        m_rounds[r].m_nBestScore = 0;
    }
}

int CCupParam::FirstUnfinishedRoundIndex() const
{
    for (int r = 0; r < kRoundNum; ++r)
        if (!m_rounds[r].m_bFinished) return r;
    // Gives kRoundNum when every round is finished, so the result counts rounds up to the first
    // gap.
    return kRoundNum;
}

CCareerMode::CCareerMode()
    : m_nCurCup(0), m_nCurRound(0), m_eResultMode(0), m_nScore{}, m_nRemain{}, m_bSpecialWin{},
      m_bResultPending(0), m_bCupShown{}, m_bRoundShown{}
{
    // Only the first cup and the first round start marked as shown.
    m_bCupShown[0] = 1;
    m_bRoundShown[0] = 1;
}

void CCareerMode::StartNewCareer()
{
    // Resets every round's finished mark and best score. The shown flags and the stored scores are
    // left as they are.
    for (int c = 0; c < CUP_NUM; ++c)
        m_cups[c].SetupCupParam(static_cast<TournamentCupType>(c));
    std::memset(m_bSpecialWin, 0, sizeof(m_bSpecialWin));
    m_nCurCup = 0;
    m_nCurRound = 0;
}

int CCareerMode::GetCompletion() const
{
    int n = 0;
    for (int c = 0; c < CUP_NUM; ++c)
    {
        n += m_cups[c].FirstUnfinishedRoundIndex();
        // Counting stops after the first cup that IsCupFinished rejects. For example, cups 0 and 1
        // fully finished and cup 2 with rounds 0 and 1 done give 5+5+2 = 12.
        if (!m_cups[c].IsCupFinished()) break;
    }
    return n;
}

void CCareerMode::UnlockAll()
{
    for (CCupParam& cup : m_cups)
        for (CRoundParam& r : cup.m_rounds)
            r.m_bFinished = 1;
}

void CCareerMode::SetResult(const int* scores, const int (*remain)[3], int mode, int colour)
{
    m_eResultMode = mode;
    // Copies source slot from into target slot to: its score and three remaining counts.
    auto take = [&](int to, int from)
    {
        m_nScore[to] = scores[from];
        for (int k = 0; k < 3; ++k)
            m_nRemain[to][k] = remain[from][k];
    };
    // Mode 2 has two sides picked by colour 4 or 5. Colour 5 puts source 1 in slot 0 and source 0
    // in slot 1.
    if (mode == 2)
    {
        // An invalid colour returns with the mode already stored and the old scores kept.
        if (colour < 4 || colour > 5) return;
        take(0, colour - 4);
        take(1, 5 - colour);
        return;
    }
    if (colour < 0 || colour > 3) return;
    // Slots rotate from the player's colour; for example, colour 2 takes sources 2, 3, 0, 1.
    for (int i = 0; i < 4; ++i)
        take(i, (colour + i) % 4);
}

bool CCareerMode::IsGoalMet() const
{
    const int cup = m_nCurCup, round = m_nCurRound;
    if (cup < 0 || cup >= CUP_NUM || round < 0 || round >= CCupParam::kRoundNum) return false;
    const int s0 = m_nScore[0], s1 = m_nScore[1], s2 = m_nScore[2], s3 = m_nScore[3];
    const int r1 = m_nRemain[0][0], r2 = m_nRemain[0][1], r5 = m_nRemain[0][2];
    // Counts the slots scoring above slot 0. Scores 50, 60, 40, 55 give higher = 2, and topAll is
    // false.
    const int higher = (s1 > s0) + (s2 > s0) + (s3 > s0);
    const bool topAll = s0 > s1 && s0 > s2 && s0 > s3;
    // Team totals pair slots 0 and 2 against slots 1 and 3.
    const bool teamWins = s0 + s2 > s1 + s3;
    // The key is 5*cup + round, the same number as m_nRoundNo.
    switch (cup * 5 + round)
    {
    case 0:
        return higher <= 2;
    case 1:
        return s0 >= 60;
    case 2:
        return s1 <= 74 || s3 <= 74;
    case 3:
        return s0 >= 60;
    case 4:
        return s0 > s1;
    case 5:
        return higher == 0 && s0 >= 70;
    case 6:
        return s0 >= 75 && teamWins;
    case 7:
        return teamWins;
    case 8:
        return s0 > s1 && r5 == 0;
    case 9:
        return s0 >= 81;
    case 10:
        return s0 >= 60;
    case 11:
        return higher <= 2;
    case 12:
        return s0 + s2 >= 130;
    case 13:
        return s1 <= 74 || s3 <= 74;
    case 14:
        return s0 > s1 && s0 >= 70;
    case 15:
        return topAll && s0 >= 70;
    case 16:
        return teamWins;
    case 17:
        return s1 <= 64 || s3 <= 64;
    case 18:
        return s0 > s1;
    case 19:
        return topAll;
    case 20:
        return teamWins && s0 >= 80;
    case 21:
        // Special-win flags 0-3 let rounds 21, 24, 27 and 28 pass whatever the scores.
        return m_bSpecialWin[0] || (topAll && r1 == 1 && r2 == 1);
    case 22:
        return teamWins;
    case 23:
        return r5 == 0;
    case 24:
        return m_bSpecialWin[1] || (s0 > s1 && r1 == 1);
    case 25:
        return s0 + s2 >= 130;
    case 26:
        return teamWins;
    case 27:
        // The only goal that reads another slot's remaining counts, slot 2's first.
        return m_bSpecialWin[2] || (teamWins && r1 + m_nRemain[2][0] > 0);
    case 28:
        return m_bSpecialWin[3] || (s0 > s1 && r1 == 1);
    case 29:
        return topAll;
    default:
        return false;
    }
}

bool CCareerMode::EvaluateResult(ICareerHost* host)
{
    const int cup = m_nCurCup, round = m_nCurRound;
    bool met = false;
    // An out-of-range cup or round skips the judging but still handles the pending save.
    if (cup >= 0 && cup < CUP_NUM && round >= 0 && round < CCupParam::kRoundNum)
    {
        CRoundParam& r = m_cups[cup].m_rounds[round];
        // Read before marking, so icons are added only on a final round's first clear. The sound
        // plays on every clear outside cup 4.
        const bool wasFinished = r.m_bFinished != 0;
        met = IsGoalMet();
        if (met) r.m_bFinished = 1;
        const int best = BestIsTeam(cup, round) ? m_nScore[0] + m_nScore[2] : m_nScore[0];
        // The best score updates even when the goal is missed.
        r.m_nBestScore = std::max<int>(r.m_nBestScore, best);
        if (round == CCupParam::kRoundNum - 1 && met)
        {
            if (cup != 4 && host) host->PlayCareerUnlockSound();
            if (!wasFinished && host) host->AddUnlockedIcons(kIconAward[cup]);
        }
    }
    // A pending result is saved once, and the flag is cleared even when there is no host to save.
    if (m_bResultPending)
    {
        m_bResultPending = 0;
        if (host) host->SaveCareer();
    }
    return met;
}

void CCareerMode::WriteBytes(ostrel::u8* out) const
{
    // Zero-fills first, so gaps such as the three bytes after each round's finished byte are
    // always 0.
    std::memset(out, 0, kSize);
    for (int c = 0; c < CUP_NUM; ++c)
    {
        // Each cup takes 112 bytes: three ints, then five 20-byte rounds from offset 12. For
        // example, cup 1 round 2 starts at 112+12+40 = 164.
        ostrel::u8* p = out + 112 * c;
        PutS32(p, m_cups[c].m_eType);
        PutS32(p + 4, m_cups[c].m_eLevel);
        PutS32(p + 8, m_cups[c].m_nNameId);
        for (int r = 0; r < CCupParam::kRoundNum; ++r)
        {
            ostrel::u8* q = p + 12 + 20 * r;
            const CRoundParam& rp = m_cups[c].m_rounds[r];
            PutS32(q, rp.m_eGameMode);
            PutS32(q + 4, rp.m_ePieceTimer);
            PutS32(q + 8, rp.m_nRoundNo);
            q[12] = rp.m_bFinished;
            PutS32(q + 16, rp.m_nBestScore);
        }
    }
    // The fields after the cups start at 672, which is six cups of 112 bytes.
    PutS32(out + 672, m_nCurCup);
    PutS32(out + 676, m_nCurRound);
    PutS32(out + 680, m_eResultMode);
    for (int i = 0; i < 4; ++i)
        PutS32(out + 684 + 4 * i, m_nScore[i]);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            PutS32(out + 700 + 12 * i + 4 * k, m_nRemain[i][k]);
    // Flag bytes follow from 748: the special wins, the pending byte at 752, cup shown flags from
    // 753 and round shown flags from 759.
    std::memcpy(out + 748, m_bSpecialWin, kSpecialWinNum);
    out[752] = m_bResultPending;
    std::memcpy(out + 753, m_bCupShown, CUP_NUM);
    std::memcpy(out + 759, m_bRoundShown, kRoundTotal);
}

bool CCareerMode::ReadBytes(const ostrel::u8* in, size_t size)
{
    // Null or short input is rejected before any read.
    if (!in || size < kSize) return false;
    // Decodes into a fresh object and assigns it only when it passes IsValid, so a rejected load
    // leaves this object as it was.
    CCareerMode c;
    for (int k = 0; k < CUP_NUM; ++k)
    {
        const ostrel::u8* p = in + 112 * k;
        c.m_cups[k].m_eType = GetS32(p);
        c.m_cups[k].m_eLevel = GetS32(p + 4);
        c.m_cups[k].m_nNameId = GetS32(p + 8);
        for (int r = 0; r < CCupParam::kRoundNum; ++r)
        {
            const ostrel::u8* q = p + 12 + 20 * r;
            CRoundParam& rp = c.m_cups[k].m_rounds[r];
            rp.m_eGameMode = GetS32(q);
            rp.m_ePieceTimer = GetS32(q + 4);
            rp.m_nRoundNo = GetS32(q + 8);
            rp.m_bFinished = q[12];
            rp.m_nBestScore = GetS32(q + 16);
        }
    }
    c.m_nCurCup = GetS32(in + 672);
    c.m_nCurRound = GetS32(in + 676);
    c.m_eResultMode = GetS32(in + 680);
    for (int i = 0; i < 4; ++i)
        c.m_nScore[i] = GetS32(in + 684 + 4 * i);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            c.m_nRemain[i][k] = GetS32(in + 700 + 12 * i + 4 * k);
    std::memcpy(c.m_bSpecialWin, in + 748, kSpecialWinNum);
    c.m_bResultPending = in[752];
    std::memcpy(c.m_bCupShown, in + 753, CUP_NUM);
    std::memcpy(c.m_bRoundShown, in + 759, kRoundTotal);
    if (!c.IsValid()) return false;
    *this = c;
    return true;
}

bool CCareerMode::IsValid() const
{
    // Every cup and round must equal what SetupCupParam gives. Finished and flag bytes must be 0
    // or 1, scores and best scores 0-300, and remaining counts 0-21.
    for (int c = 0; c < CUP_NUM; ++c)
    {
        const CCupParam& cup = m_cups[c];
        if (cup.m_eType != c || cup.m_eLevel != kCups[c].level || cup.m_nNameId != 350 + c) return false;
        for (int r = 0; r < CCupParam::kRoundNum; ++r)
        {
            const CRoundParam& rp = cup.m_rounds[r];
            if (rp.m_eGameMode != kCups[c].rounds[r].mode || rp.m_ePieceTimer != kCups[c].rounds[r].timer ||
                rp.m_nRoundNo != 5 * c + r || rp.m_bFinished > 1 || rp.m_nBestScore < 0 ||
                rp.m_nBestScore > 300)
                return false;
        }
    }
    // A current cup or round outside the ladder is kept: judging it meets no goal and changes nothing but
    // the pending flag, and the menus choose a cup and round before the next career match.
    if (m_bResultPending > 1) return false;
    for (int i = 0; i < 4; ++i)
    {
        if (m_nScore[i] < 0 || m_nScore[i] > 300) return false;
        for (int k = 0; k < 3; ++k)
            if (m_nRemain[i][k] < 0 || m_nRemain[i][k] > 21) return false;
    }
    for (ostrel::u8 b : m_bSpecialWin)
        if (b > 1) return false;
    for (ostrel::u8 b : m_bCupShown)
        if (b > 1) return false;
    for (ostrel::u8 b : m_bRoundShown)
        if (b > 1) return false;
    return true;
}
