// How fast the board answers the placement rule on a mid-game position: single placement tests, full
// enumerations of the legal moves of the colour to move (every remaining piece, variant, corner candidate and
// piece joint), and trial placements laid and lifted as the computer players do.
#include "GameDefine.h"
#include "GamePlay/Board.h"
#include "GamePlay/BoardMatch.h"
#include "GamePlay/Piece.h"
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The match the board queries: four-colour mode, four players, and the seat that `main` writes
// before each move.
class BenchMatch : public IBoardMatch
{
public:
    GameMode GetBoardGameMode() const override { return GAMEMODE_FOUR_COLORS; }
    int GetBoardPlayerNum() const override { return 4; }
    int GetBoardCurSeat() const override { return seat; }
    // Colours 0 to 3 map in order to the four corners of the 20 x 20 grid. Any other value gives
    // (-1, -1).
    SquerePos GetBoardStartPos(E_COLOR c) override
    {
        static const SquerePos corners[4] = {SquerePos(0, 0), SquerePos(19, 0), SquerePos(19, 19),
                                             SquerePos(0, 19)};
        return c >= 0 && c < 4 ? corners[c] : SquerePos(-1, -1);
    }
    // Written by `main` before each placement and before the measurements, and read back through
    // GetBoardCurSeat.
    int seat = 0;
};

typedef std::vector<std::unique_ptr<CPiece>> PieceSet;

// One placement to test: the piece, the board cell of a corner candidate, the piece's variant, and
// which of its joints lands on that cell.
struct Trial
{
    CPiece* piece;
    int x, y, variant, joint;
};

// Every (piece, candidate, variant, piece joint) of the colour: the work of one full enumeration.
std::vector<Trial> trialsOf(CBoard& board, PieceSet& pieces, E_COLOR c)
{
    std::vector<Trial> out;
    for (auto& p : pieces)
    {
        // Placed pieces are skipped, so the list shrinks as the colour lays pieces.
        if (p->GetState() == CPiece::PIECE_PLACED) continue;
        // The trial count is the product over remaining pieces. For example, 3 pieces with 8
        // variants and 2 joints each, at 5 candidates, give 3 * 5 * 8 * 2 = 240 trials.
        for (int i = 0; i < board.GetJointNum(c); ++i)
        {
            const SquerePos j = board.GetJointPos(i, c);
            for (int v = 0; v < p->GetVariantNum(); ++v)
                for (int k = 0; k < p->GetJointNum(); ++k)
                    out.push_back(Trial{p.get(), j.x, j.y, v, k});
        }
    }
    return out;
}

// Walks the same loops as trialsOf but calls CanPut directly and sums its results. The timed
// enumeration therefore builds no vector, and its result is the number of trials that fit.
int enumerate(CBoard& board, PieceSet& pieces, E_COLOR c)
{
    int fits = 0;
    for (auto& p : pieces)
    {
        if (p->GetState() == CPiece::PIECE_PLACED) continue;
        const int variants = p->GetVariantNum();
        const int joints = p->GetJointNum();
        for (int i = 0; i < board.GetJointNum(c); ++i)
        {
            const SquerePos j = board.GetJointPos(i, c);
            for (int v = 0; v < variants; ++v)
                for (int k = 0; k < joints; ++k)
                    fits += p->CanPut(j.x, j.y, v, k, &board);
        }
    }
    return fits;
}

// Repeats `work` until `seconds` of wall time have passed, summing its return values into `count`.
// The rate is that sum over the measured elapsed time, which includes the last call's overrun. For
// example, 40 calls of 5,000 tests in 1.02 s give 200,000 tests, about 196,000 per second.
template <typename F> double perSecond(F work, double seconds, long long& count)
{
    using clock = std::chrono::steady_clock;
    count = 0;
    const auto start = clock::now();
    double elapsed = 0.0;
    while (elapsed < seconds)
    {
        count += work();
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    return count / elapsed;
}
} // namespace

int main()
{
    // Called before any piece is typed, and paired with ReleasePieceData at the end of main.
    InitPieceData();
    BenchMatch match;
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    std::vector<PieceSet> pieces(4);
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            // Each colour gets one piece of every type, owned by the PieceSet and not tied to any
            // player.
            pieces[c].emplace_back(new CPiece(static_cast<CTessimPlayerBase*>(nullptr)));
            pieces[c].back()->SetType(t);
            pieces[c].back()->SetColor(static_cast<E_COLOR>(c));
        }

    // Mid-game: eight rounds of seeded random legal moves, big pieces first as players tend to.
    std::mt19937 rng(2026);
    int laid = 0;
    // Thirty-two turns with the colour cycling 0, 1, 2, 3, which is eight per colour. A colour
    // with no fit simply skips its turn.
    for (int turn = 0; turn < 32; ++turn)
    {
        const E_COLOR c = static_cast<E_COLOR>(turn % 4);
        match.seat = c;
        std::vector<Trial> fits;
        // Only fits of the largest square count seen so far are kept. A bigger fit clears the
        // list, and smaller pieces are rejected before CanPut runs. The list therefore ends
        // holding every fit of the biggest size that fits anywhere.
        int best = 0;
        for (const Trial& t : trialsOf(board, pieces[c], c))
        {
            const int squares = t.piece->GetSquNum();
            if (squares < best || !t.piece->CanPut(t.x, t.y, t.variant, t.joint, &board)) continue;
            if (squares > best) fits.clear();
            best = squares;
            fits.push_back(t);
        }
        if (fits.empty()) continue;
        // A uniform pick among the best fits, drawn from the seeded generator, so the position is
        // the same on every run.
        const Trial& m = fits[rng() % fits.size()];
        m.piece->SetVariant(m.variant);
        // The piece's position is the candidate cell minus that joint's offset in the chosen
        // variant, so the chosen joint sits on the candidate.
        m.piece->SetPosX(m.x - CPiece::GetJointOff_X(m.piece->GetType(), m.variant, m.joint));
        m.piece->SetPosY(m.y - CPiece::GetJointOff_Y(m.piece->GetType(), m.variant, m.joint));
        laid += board.PutPiece(m.piece);
    }

    const E_COLOR toMove = COLOR_BLUE;
    match.seat = 0;
    // Built once. All three measurements below reuse this list, or its legal subset, on this one
    // position.
    std::vector<Trial> trials = trialsOf(board, pieces[toMove], toMove);
    std::vector<Trial> legal;
    for (const Trial& t : trials)
        if (t.piece->CanPut(t.x, t.y, t.variant, t.joint, &board)) legal.push_back(t);
    std::printf("position: %d pieces laid, colour %d to move with %d candidates, %zu tests per enumeration, "
                "%zu fit\n",
                laid, toMove, board.GetJointNum(toMove), trials.size(), legal.size());

    long long n = 0;
    // Volatile, so every result has to be stored and the timed CanPut calls cannot be dropped as
    // unused.
    volatile int sink = 0;
    const double tests = perSecond(
        [&]()
        {
            int fits = 0;
            for (const Trial& t : trials)
                fits += t.piece->CanPut(t.x, t.y, t.variant, t.joint, &board);
            sink = fits;
            // Returns the number of trials tested, so the rate is CanPut calls per second rather
            // than passes per second.
            return static_cast<long long>(trials.size());
        },
        1.0, n);
    std::printf("CanPut tests:              %12.0f per second (%lld tests)\n", tests, n);

    const double enums = perSecond(
        [&]()
        {
            sink = enumerate(board, pieces[toMove], toMove);
            // Counts one per call, so the rate is enumerations per second. `sink` keeps the last
            // enumeration's fit count for the printout.
            return 1LL;
        },
        1.0, n);
    std::printf("full legal-move enumerations: %9.0f per second (%lld enumerations, %d moves each)\n", enums,
                n, static_cast<int>(sink));

    const double trialsPerSecond = perSecond(
        [&]()
        {
            for (const Trial& t : legal)
            {
                // Positions the piece the same way as the mid-game set-up, so the chosen joint
                // lands on the candidate cell.
                t.piece->SetVariant(t.variant);
                t.piece->SetPosX(t.x - CPiece::GetJointOff_X(t.piece->GetType(), t.variant, t.joint));
                t.piece->SetPosY(t.y - CPiece::GetJointOff_Y(t.piece->GetType(), t.variant, t.joint));
                board.PutPiece(t.piece);
                board.RemovePiece(t.piece);
            }
            // The rate is lay-and-lift pairs per second, one pair per legal trial.
            return static_cast<long long>(legal.size());
        },
        1.0, n);
    std::printf("trial PutPiece+RemovePiece: %10.0f per second (%lld pairs)\n", trialsPerSecond, n);

    ReleasePieceData();
    return 0;
}
