#pragma once
// A match of local players driven frame by frame the way the single-player match states drive it: turn
// start with the out check, the current player's update each frame, CheckPut carried out at once, and the
// change of player after NextPlayer. Every placement is recorded, so that the result can be replayed on a
// fresh board and checked. Used by the tests and by the match benchmark.
#include "MatchFixture.h"

#include "GamePlay/TessimPlayer.h"
#include "GamePlay/TessimStrategy.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tessim_test
{
struct MoveRecord
{
    int seat, colour, type, variant, x, y;
    std::vector<SquerePos> squares;
    bool laid;
};

class ComputerMatch : public LocalMatch<CTessimPlayer>
{
public:
    // levels: one per player (colour order). humans: indexes of human players.
    ComputerMatch(GameMode mode, std::vector<GameLevel> levels, std::vector<int> humans = {})
        : LocalMatch(mode, std::move(humans), [levels](int i, CTessimPlayer& p) {
              p.InitAI(i < static_cast<int>(levels.size()) ? levels[i] : LEVEL_EASY);
          })
    {
    }
    void NextPlayer() override { m_bChange = true; }
    void CheckPut(CPiece* piece) override
    {
        auto* cur = player(m_nCurPlayer);
        MoveRecord m{cur->m_nSeat,
                     cur->m_eColor,
                     piece->GetType(),
                     piece->GetVariant(),
                     piece->GetPosX(),
                     piece->GetPosY(),
                     {},
                     false};
        SquerePos sq[kMaxPieceSquare];
        const int n = piece->GetBoardSquArray(sq);
        m.squares.assign(sq, sq + n);
        cur->ExecPut();
        m.laid = cur->m_bLaid;
        moves.push_back(m);
        if (onMove) onMove(moves.back());
    }

    // The first turn; the first player is player 0.
    void Start()
    {
        m_nCurPlayer = m_nPlayerNum - 1;
        ChangePlayer();
    }
    // One frame; false once the match has ended.
    bool Frame(FakeHost& host, int frameMs = 33)
    {
        if (ended) return false;
        host.timeDiff = frameMs;
        if (m_bChange)
        {
            m_bChange = false;
            ChangePlayer();
        }
        else if (CTessimPlayerBase* cur = GetCurPlayer())
        {
            if (beforeUpdate) beforeUpdate(*player(m_nCurPlayer));
            cur->Update();
        }
        host.now += frameMs;
        ++frames;
        return !ended;
    }
    // Plays to the end or until maxFrames; whether it ended.
    bool Run(FakeHost& host, int maxFrames = 100000)
    {
        Start();
        while (frames < maxFrames && Frame(host))
        {
        }
        return ended;
    }

    std::vector<MoveRecord> moves;
    std::function<void(const MoveRecord&)> onMove;
    std::function<void(CTessimPlayer&)> beforeUpdate;
    bool ended = false;
    int frames = 0;

private:
    void ChangePlayer()
    {
        if (CTessimPlayerBase* old = GetCurPlayer())
        {
            old->SetPlayerState(PLAYER_WAIT);
            old->ReleasePiece();
        }
        m_nCurPlayer = (m_nCurPlayer + 1) % m_nPlayerNum;
        while (m_players[m_nCurPlayer]->m_bOver)
        {
            if (m_nOverNum >= m_nPlayerNum)
            {
                ended = true;
                return;
            }
            m_nCurPlayer = (m_nCurPlayer + 1) % m_nPlayerNum;
        }
        CTessimPlayerBase* cur = m_players[m_nCurPlayer];
        if (cur->CheckOver())
        {
            ++m_nOverNum;
            if (m_nOverNum >= m_nPlayerNum)
                ended = true;
            else
                m_bChange = true;
            return;
        }
        cur->SetPlayerState(PLAYER_CHOOSE);
    }

    bool m_bChange = false;
};

// The lines in which the match benchmark prints its matches (bench/game/check_moves.py reads them back):
//   G <match> <mode> <level> <seed>
//   M <match> <seat> <colour> <type> <variant> <column> <row> <x>,<y> ...   (top-left cell, squares covered)
//   E <match> <colour>:<score> ...
inline std::string FormatMatchStart(int match, int mode, int level, unsigned seed)
{
    char line[64];
    std::snprintf(line, sizeof(line), "G %d %d %d %u\n", match, mode, level, seed);
    return line;
}

inline std::string FormatMove(int match, const MoveRecord& m)
{
    char line[160];
    int n = std::snprintf(line, sizeof(line), "M %d %d %d %d %d %d %d", match, m.seat, m.colour, m.type,
                          m.variant, m.x, m.y);
    for (const SquerePos& q : m.squares)
        n += std::snprintf(line + n, sizeof(line) - n, " %d,%d", q.x, q.y);
    std::snprintf(line + n, sizeof(line) - n, "\n");
    return line;
}

inline std::string FormatMatchEnd(int match, CGamePlayDataBase& game)
{
    std::string line = "E " + std::to_string(match);
    for (int i = 0; i < game.m_nPlayerNum; ++i)
        line += " " + std::to_string(game.m_players[i]->m_eColor) + ":" +
                std::to_string(game.m_players[i]->m_nScore);
    return line + "\n";
}

// Replays recorded moves on a fresh board of the mode: every move must be legal there. Returns the index
// of the first illegal move, -1 when all were legal.
class ReplayMatch : public IBoardMatch
{
public:
    ReplayMatch(GameMode mode, CGamePlayDataBase& from) : mode(mode)
    {
        for (int c = 0; c < kColorNum; ++c)
            starts[c] = from.GetStartPos(static_cast<E_COLOR>(c));
    }
    GameMode GetBoardGameMode() const override { return mode; }
    int GetBoardPlayerNum() const override { return mode == GAMEMODE_SMALL_BOARD ? 2 : 4; }
    int GetBoardCurSeat() const override { return seat; }
    SquerePos GetBoardStartPos(E_COLOR c) override
    {
        return c >= 0 && c < kColorNum ? starts[c] : SquerePos(-1, -1);
    }
    GameMode mode;
    int seat = 0;
    SquerePos starts[kColorNum];
};

inline int ReplayMoves(ComputerMatch& match, CBoard& board, ReplayMatch& rm)
{
    for (size_t i = 0; i < match.moves.size(); ++i)
    {
        const MoveRecord& m = match.moves[i];
        if (!m.laid) continue;
        CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
        piece.SetColor(static_cast<E_COLOR>(m.colour));
        piece.SetType(m.type);
        piece.SetVariant(m.variant);
        piece.SetPosX(m.x);
        piece.SetPosY(m.y);
        rm.seat = m.seat;
        if (!board.PutPiece(&piece)) return static_cast<int>(i);
    }
    return -1;
}
} // namespace tessim_test
