// Prints what the turn-start test of a player (CheckOver: every remaining piece, variant and piece joint at
// every corner candidate, without an early exit) costs over whole random matches, per GameMode.
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/Piece.h"
#include "GamePlay/Placements.h"
#include "GamePlay/TessimPlayerBase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
class BenchPlayer : public CTessimPlayerBase
{
public:
    explicit BenchPlayer(CGamePlayDataBase* g) : CTessimPlayerBase(g) {}
    void InitStartPos() override
    {
        const int n = GetBoard()->GetWidth();
        if (m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
            m_startPos = m_nSeat == 3 ? SquerePos(4, 9) : SquerePos(9, 4);
        else
            m_startPos = SquerePos((m_nSeat == 1 || m_nSeat == 2) ? n - 1 : 0, m_nSeat >= 2 ? n - 1 : 0);
    }
    bool PlaceRandom(std::mt19937& rng)
    {
        struct Move
        {
            int slot, v, x, y;
        };
        std::vector<Move> moves;
        ForEachPlacement(*this,
                         [&](int slot, int variant, int x, int y) {
                             moves.push_back({slot, variant, x, y});
                         });
        if (moves.empty()) return false;
        const Move m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
        CPiece* p = m_pieces[m.slot];
        p->SetState(CPiece::PIECE_MOVING);
        ReOrgnizePiece();
        p->SetVariant(m.v);
        p->SetPosX(m.x);
        p->SetPosY(m.y);
        p->SetState(CPiece::PIECE_CHOSEN);
        GetBoard()->PutPiece(p);
        MarkPiecePlaced(p);
        AddPlacementScore(p, false);
        return true;
    }
};

class BenchMatch : public CGamePlayDataBase
{
public:
    explicit BenchMatch(GameMode mode)
    {
        m_eGameMode = mode;
        m_nPlayerNum = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        CBoard::SetBoardType(mode != GAMEMODE_SMALL_BOARD);
        m_pBoard = new CBoard(this);
        InitPlayers();
        m_pBoard->InitStartPoint(mode);
        InitPiece();
    }
    ~BenchMatch() override
    {
        for (int i = 0; i < m_nPlayerNum; ++i)
            delete m_players[i];
        delete m_pBoard;
    }
    void InitPlayers() override
    {
        for (int i = 0; i < m_nPlayerNum; ++i)
        {
            auto* p = new BenchPlayer(this);
            p->m_eColor = m_eGameMode == GAMEMODE_SMALL_BOARD ? (i == 0 ? COLOR_ORANGE : COLOR_PURPLE)
                                                              : static_cast<E_COLOR>(i);
            p->m_nSeat = m_eGameMode == GAMEMODE_SMALL_BOARD ? (i == 0 ? 3 : 1) : (i + 3) % 4;
            m_players[i] = p;
            p->InitStartPos();
        }
    }
    CBoard* GetBoard() override { return m_pBoard; }
    CTessimPlayerBase* GetCurPlayer() override { return m_players[m_nCurPlayer]; }
    CPiece* GetCurPiece() override { return m_players[m_nCurPlayer]->m_pCurPiece; }
};
} // namespace

int main()
{
    using Clock = std::chrono::steady_clock;
    InitPieceData();
    const char* names[4] = {"four colours", "two players", "14 x 14 board", "teams"};
    for (int mode = 0; mode < 4; ++mode)
    {
        std::vector<double> checks;
        double gameMs = 0;
        const int games = 20;
        for (int g = 0; g < games; ++g)
        {
            std::mt19937 rng(1000 * mode + g);
            const auto g0 = Clock::now();
            BenchMatch m(static_cast<GameMode>(mode));
            while (m.m_nOverNum < m.m_nPlayerNum)
            {
                auto* p = static_cast<BenchPlayer*>(m.m_players[m.m_nCurPlayer]);
                if (!p->m_bOver)
                {
                    const auto t0 = Clock::now();
                    const bool over = p->CheckOver();
                    checks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                    if (over)
                        ++m.m_nOverNum;
                    else
                        p->PlaceRandom(rng);
                }
                m.m_nCurPlayer = (m.m_nCurPlayer + 1) % m.m_nPlayerNum;
            }
            gameMs += std::chrono::duration<double, std::milli>(Clock::now() - g0).count();
        }
        std::sort(checks.begin(), checks.end());
        double sum = 0;
        for (double c : checks)
            sum += c;
        std::printf("GameMode %d (%s): %zu CheckOver calls, mean %.1f us, median %.1f us, max %.1f us; "
                    "whole random match %.2f ms\n",
                    mode, names[mode], checks.size(), sum / checks.size(), checks[checks.size() / 2],
                    checks.back(), gameMs / games);
    }
    ReleasePieceData();
    return 0;
}
