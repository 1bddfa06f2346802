// A human's turn with scripted touches and in-game input: choosing a tray piece by a tap or a long press,
// the flight, dropping, confirming and cancelling, refused placements, the automatic choice when the turn
// time runs out, and what a career placement earns.
#include "ComputerMatch.h"
#include "Common/Touchpad.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/AIBoard.h"
#include "GamePlay/Panel.h"
#include "Input.h"
#include "MenuFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessim_test;

namespace
{
// The real in-game input over a factory of its own, so the switches between its touch sets are seen.
class FakeInput : public CInput
{
public:
    FakeInput() : CInput(&factory, nullptr) {}
    CMenuFactory factory;
};

// Finger 0 down, lifted in this frame or away, at pos: a real touch pad brought into that state.
struct FakeTouchpad
{
    CTouchpad* Get()
    {
        pad.Clear();
        TouchParam t{&pad, true, pos.x, pos.y};
        pad.TouchBegin(t);
        pad.Update();
        if (down) return &pad;
        pad.TouchEnd(t);
        pad.Update();
        if (!up) pad.Update(); // idle, still at the last position
        return &pad;
    }
    CTouchpad pad;
    bool down = false, up = false;
    SquerePos pos{0, 0};
};

class FakeServices : public ILocalPlayerServices
{
public:
    FakeServices() { SetLocalPlayerServices(this); }
    ~FakeServices() override { SetLocalPlayerServices(nullptr); }
    CInput* GetInput() override { return &input; }
    CTouchpad* GetTouchpad() override { return touch.Get(); }
    void PushPiece(CBoard* board, CPiece* piece) override
    {
        ++pushes;
        ILocalPlayerServices::PushPiece(board, piece);
    }
    CPiece* PopPiece(CBoard* board) override
    {
        ++pops;
        return ILocalPlayerServices::PopPiece(board);
    }
    void UpdatePiece(CPiece* piece) override { updated.push_back(piece); }
    AchievementRecord* GetAchievements() override { return &record; }
    MatchAchievementFlags* GetMatchAchievementFlags() override { return &flags; }
    void NotifyTrophy(int id) override { trophies.push_back(id); }
    FakeInput input;
    FakeTouchpad touch;
    AchievementRecord record;
    MatchAchievementFlags flags;
    std::vector<int> trophies;
    std::vector<CPiece*> updated;
    int pushes = 0, pops = 0;
};

class HumanTurn : public ::testing::Test
{
protected:
    HumanTurn() : match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0})
    {
        human = match.player(0); // blue, seat 3, start (0, 19)
        match.Start();
    }

    // One frame with finger 0 down, lifted in this frame, or away; `released` is the input entry let go.
    void Step(bool down, bool up, SquerePos pos, int released = -1)
    {
        services.touch.down = down;
        services.touch.up = up;
        services.touch.pos = pos;
        services.input.SetReleased(released);
        match.Frame(host);
        services.touch.up = false;
    }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step(false, false, services.touch.pos);
    }
    bool Played(int id) const
    {
        return std::any_of(host.sound.effects.begin(), host.sound.effects.end(),
                           [id](const std::pair<int, float>& e) { return e.first == id; });
    }
    // Taps the tray's first piece (the line of five) and lets it fly onto the board.
    void TapAndFly()
    {
        Step(true, false, {30, 380});
        Step(false, true, {32, 383});
        ASSERT_EQ(human->m_ePlayerState, PLAYER_MOVING);
        Idle(14);
        ASSERT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    }

    FakeHost host;
    FakeServices services;
    ComputerMatch match;
    CTessimPlayer* human;
};
} // namespace

TEST_F(HumanTurn, QuickTapFliesToItsPlacementAndConfirmLaysIt)
{
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_EQ(services.input.m_eState, CInput::STATE_CHOOSER);
    Step(true, false, {30, 380});
    EXPECT_EQ(human->m_nTapSlot, 0);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    Step(false, true, {32, 383});
    ASSERT_EQ(human->m_ePlayerState, PLAYER_MOVING);
    CPiece* piece = human->m_pCurPiece;
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetType(), 10);
    EXPECT_TRUE(Played(5));
    Idle(14);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_EQ(services.pushes, 1);
    EXPECT_EQ(match.m_pBoard->m_pActivePiece, piece);
    EXPECT_EQ(services.input.m_eState, CInput::STATE_TRANSFORM);
    EXPECT_EQ(piece->GetState(), CPiece::PIECE_CHOSEN);
    // In the first moves the flight ends on the quick placement at the start corner: it fits.
    EXPECT_EQ(piece->GetVariant(), human->m_nChosenVariant);
    EXPECT_EQ(piece->GetPosX(), human->m_nChosenX);
    EXPECT_EQ(piece->GetPosY(), human->m_nChosenY);
    EXPECT_TRUE(match.m_pBoard->CanPut(piece));

    Step(false, false, {300, 460}, CInput::ENTRY_CONFIRM);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM) << "the confirm entry under (300, 460) does nothing";
    Step(false, false, {200, 460}, CInput::ENTRY_CONFIRM);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_PUTTING);
    ASSERT_EQ(match.moves.size(), 1u);
    EXPECT_TRUE(match.moves[0].laid);
    EXPECT_EQ(services.pops, 1);
    EXPECT_EQ(match.m_pBoard->GetCell(0, 19), COLOR_BLUE);
    EXPECT_EQ(human->m_nScore, 0) << "scored once the placing delay has run";
    Idle(31);
    EXPECT_EQ(match.m_nCurPlayer, 0);
    Idle(2);
    EXPECT_EQ(match.m_nCurPlayer, 1) << "the turn has moved on";
    EXPECT_EQ(human->m_nScore, 5);
    EXPECT_EQ(human->m_nRemain, 20);
    EXPECT_FALSE(human->m_bPlaceable[10]);
    EXPECT_FALSE(piece->m_bVisible);
}

TEST_F(HumanTurn, TapAndLongPressThresholds)
{
    struct Case
    {
        const char* what;
        int heldFrames; // frames with the finger down on the piece
        int gapMs;      // time from the last down frame to the lift
        int dx;
        bool flies; // a tap: the piece flies
        bool taken; // a long press: the piece is taken up for dragging
    };
    const Case cases[] = {
        {"quick tap", 1, 33, 2, true, false},
        {"tap that moved 9 px", 1, 33, 9, true, false},
        {"tap that moved 10 px", 1, 33, 10, false, false},
        {"lift after 300 ms", 1, 330, 0, false, false},
        {"held 198 ms", 6, 33, 0, true, false},
        {"held 231 ms", 8, 33, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeHost caseHost;
        ComputerMatch m(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0});
        m.Start();
        CTessimPlayer* p = m.player(0);
        services.updated.clear();
        services.touch.down = true;
        services.touch.pos = {30, 380};
        for (int f = 0; f < c.heldFrames; ++f)
            m.Frame(caseHost);
        services.touch.down = false;
        caseHost.now += c.gapMs - 33;
        services.touch.up = true;
        services.touch.pos = {30 + c.dx, 380};
        m.Frame(caseHost);
        services.touch.up = false;
        EXPECT_EQ(p->m_ePlayerState == PLAYER_MOVING, c.flies);
        if (c.taken)
        {
            ASSERT_NE(p->m_pCurPiece, nullptr);
            EXPECT_EQ(p->m_ePlayerState, PLAYER_CHOOSE);
            ASSERT_FALSE(caseHost.sound.effects.empty());
            EXPECT_EQ(caseHost.sound.effects.back().first, 5);
            EXPECT_FALSE(services.updated.empty()) << "the piece's own update takes over the drag";
        }
        else if (!c.flies)
        {
            EXPECT_EQ(p->m_pCurPiece, nullptr);
        }
    }
}

TEST_F(HumanTurn, DroppedBelowTheBoardGoesBackOnTheBoardStays)
{
    for (int below : {1, 0})
    {
        SCOPED_TRACE(below ? "below the board" : "over the board");
        for (int f = 0; f < 8; ++f)
            Step(true, false, {30, 380});
        CPiece* piece = human->m_pCurPiece;
        ASSERT_NE(piece, nullptr);
        // The piece's own update has dragged it (that is the board touch control's part).
        piece->SetState(CPiece::PIECE_DRAG);
        piece->MoveTo(100, below ? 330 - 5 * 14 : 100);
        services.updated.clear();
        Step(false, true, {100, 300});
        if (below)
        {
            EXPECT_EQ(human->m_pCurPiece, nullptr);
            EXPECT_EQ(piece->GetState(), CPiece::PIECE_FREE);
            EXPECT_TRUE(services.updated.empty());
        }
        else
        {
            EXPECT_EQ(human->m_pCurPiece, piece);
            ASSERT_EQ(services.updated.size(), 1u);
            EXPECT_EQ(services.updated[0], piece);
        }
    }
}

TEST_F(HumanTurn, CancelReturnsThePieceAndTheTutorialCanHoldIt)
{
    TapAndFly();
    match.m_bTutorial = true;
    match.m_nCurTutorial = 11;
    Step(false, false, {20, 460}, CInput::ENTRY_CANCEL);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM) << "the learner may not cancel at step 11";
    match.m_nCurTutorial = 12;
    CPiece* piece = human->m_pCurPiece;
    Step(false, false, {20, 460}, CInput::ENTRY_CANCEL);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    EXPECT_EQ(piece->GetState(), CPiece::PIECE_FREE);
    EXPECT_EQ(piece->GetVariant(), 0);
    EXPECT_EQ(services.pops, 1);
    EXPECT_EQ(match.m_pBoard->m_pActivePiece, nullptr);
    EXPECT_EQ(services.input.m_eState, CInput::STATE_CHOOSER);
    EXPECT_TRUE(Played(22));
}

// The small buttons under the wheel turn and flip the piece being positioned, as the gestures do.
TEST_F(HumanTurn, TheTurnAndFlipButtonsChangeThePiece)
{
    TapAndFly();
    CPiece* piece = human->m_pCurPiece;
    struct Case
    {
        int entry;
        E_CHANGE_TYPE change;
    } cases[] = {{CInput::ENTRY_TURN, CHANGE_TURN_CW},
                 {CInput::ENTRY_FLIP_X, CHANGE_MIRROR_X},
                 {CInput::ENTRY_FLIP_Y, CHANGE_MIRROR_Y},
                 {CInput::ENTRY_TURN, CHANGE_TURN_CW}};
    for (const Case& c : cases)
    {
        CPiece expected(piece);
        expected.SetVariant(piece->GetVariant());
        expected.Change(c.change);
        Step(false, true, {160, 466}, c.entry);
        EXPECT_EQ(piece->GetVariant(), expected.GetVariant()) << "entry " << c.entry;
        EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
        const int n = match.m_pBoard->GetWidth();
        EXPECT_GE(piece->GetPosX(), 0);
        EXPECT_GE(piece->GetPosY(), 0);
        EXPECT_LE(piece->GetPosX() + piece->GetWidth(), n) << "a turn keeps the piece on the board";
        EXPECT_LE(piece->GetPosY() + piece->GetHeight(), n);
    }
    EXPECT_TRUE(Played(30));
}

// The game's millisecond clock wraps from 65,535,999 to 0 once in 18.2 hours: the human's and the computers'
// flights under way then still land, and the match goes on.
TEST_F(HumanTurn, FlightsAcrossTheClocksWrapLand)
{
    host.now = 65535900;
    Step(true, false, {30, 380});
    Step(false, true, {32, 383});
    ASSERT_EQ(human->m_ePlayerState, PLAYER_MOVING);
    host.now = 5; // wrapped
    Idle(14);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    Step(false, false, {200, 460}, CInput::ENTRY_CONFIRM);
    for (int i = 0; i < 100 && match.m_nCurPlayer == 0; ++i)
        Idle(1);
    ASSERT_NE(match.m_nCurPlayer, 0);
    // The computers' flights: each starts just before a wrap and the clock wraps under it.
    int wraps = 0;
    match.beforeUpdate = [&](CTessimPlayer& p)
    {
        if (p.m_ePlayerState != PLAYER_MOVING)
            host.now = 65535900;
        else if (host.now > static_cast<unsigned int>(p.m_nStateTime) && host.now > 65535900)
        {
            host.now = 3; // wrapped
            ++wraps;
        }
    };
    for (int i = 0; i < 3000 && match.m_nCurPlayer != 0; ++i)
        Idle(1);
    EXPECT_EQ(wraps, 3);
    EXPECT_EQ(match.m_nCurPlayer, 0) << "every computer laid its piece and the turn came back";
}

TEST_F(HumanTurn, RefusedPlacementsAreNeverScored)
{
    TapAndFly();
    CPiece* piece = human->m_pCurPiece;
    piece->SetPosX(8);
    piece->SetPosY(8);
    Step(false, false, {200, 460}, CInput::ENTRY_CONFIRM);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_EQ(piece->GetColorState(), CPiece::PCOLOR_REFUSED);
    EXPECT_TRUE(Played(23));
    EXPECT_TRUE(match.moves.empty());

    // A placement carried out although the board refuses it (as when a host accepted a stale move):
    // nothing is laid or scored and the piece stays on the board to be moved.
    human->SetPlayerState(PLAYER_PUT_REQUEST);
    human->ExecPut();
    EXPECT_FALSE(human->m_bLaid);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_EQ(piece->GetState(), CPiece::PIECE_CHOSEN);
    Idle(60);
    EXPECT_EQ(match.m_nCurPlayer, 0);
    EXPECT_EQ(human->m_nScore, 0);
    EXPECT_EQ(human->m_nRemain, 21);
    EXPECT_TRUE(human->m_bPlaceable[10]);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(match.m_pBoard->GetCell(x, y), COLOR_NONE);
}

TEST_F(HumanTurn, TimeOutChoosesAndPlacesAutomatically)
{
    TapAndFly();
    // The play state's time-out: the piece goes back, the board lets it go, the automatic choice runs.
    human->ReleasePiece();
    human->SetPlayerState(PLAYER_AUTO_CHOOSE);
    services.PopPiece(match.m_pBoard);
    EXPECT_TRUE(human->m_bAutoChoose);
    const int popsBefore = services.pops;
    for (int f = 0; f < 80 && match.m_nCurPlayer == 0; ++f)
        Idle(1);
    ASSERT_EQ(match.moves.size(), 1u);
    const MoveRecord& m = match.moves[0];
    EXPECT_TRUE(m.laid);
    // The first legal placement: first candidate, first piece (the line of five), variant 0, piece square 1.
    EXPECT_EQ(m.type, 10);
    EXPECT_EQ(m.variant, 0);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 15);
    EXPECT_EQ(human->m_nScore, 5);
    EXPECT_FALSE(human->m_bAutoChoose);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_WAIT);
    EXPECT_EQ(services.pops, popsBefore) << "no active piece to take back in automatic mode";
    EXPECT_EQ(match.m_nCurPlayer, 1);
}

TEST_F(HumanTurn, CareerSingleSquareTakesThePartnersAndCountsTowardsAchievements)
{
    host.playType = 1;
    host.cup = 5;
    host.round = 2;
    services.record.placements = 49;
    auto placeSingle = [&]()
    {
        CPiece* single = human->GetPieceByType(19);
        ASSERT_NE(single, nullptr);
        human->m_pCurPiece = single;
        single->SetState(CPiece::PIECE_CHOSEN);
        single->SetPosX(0);
        single->SetPosY(19);
        human->SetPlayerState(PLAYER_CONFIRM);
        Step(false, false, {100, 100}, CInput::ENTRY_CONFIRM);
        ASSERT_EQ(human->m_ePlayerState, PLAYER_PUTTING);
        Idle(33);
    };
    // Red (colour 2) is blue's partner.
    CTessimPlayer* partner = match.player(2);
    placeSingle();
    EXPECT_EQ(partner->GetPieceByType(19)->GetState(), CPiece::PIECE_PLACED);
    EXPECT_FALSE(partner->m_bPlaceable[19]);
    EXPECT_EQ(human->m_nScore, 1);
    // The 50th career placement: achievement 1, once, with its banner, sound and trophy.
    EXPECT_TRUE(services.record.flags[1]);
    EXPECT_EQ(services.record.placements, 50);
    EXPECT_EQ(services.trophies, std::vector<int>{1});
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "AddMessage 4 1"), host.calls.end());
    EXPECT_TRUE(Played(1));
    EXPECT_FALSE(services.flags.allFivesFirst) << "a small piece went down before the fives";
    HandleAchievementAndSendMsg(1);
    EXPECT_EQ(services.trophies.size(), 1u) << "an achievement is granted once";
}

// Achievement 5 (a piece on the candidates of all three opponents, covering more than two of them) is
// granted in one place: in the career, outside the tutorial, with both conditions.
TEST_F(HumanTurn, BlockingAllThreeOpponentsIsJudgedOnce)
{
    struct Case
    {
        const char* what;
        bool spread; // the three opponents' candidates on three cells of the piece, or all on one
        bool tutorial;
        bool granted;
    } cases[] = {{"three cells", true, false, true},
                 {"one cell: the piece covers only one candidate", false, false, false},
                 {"in the tutorial", true, true, false}};
    for (const Case& c : cases)
    {
        FakeHost caseHost;
        FakeServices caseServices;
        ComputerMatch m(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0});
        caseHost.playType = 1;
        m.Start();
        CTessimPlayer* h = m.player(0);
        CPiece* line = h->GetPieceByType(10); // the line of five
        ASSERT_NE(line, nullptr);
        h->m_pCurPiece = line;
        line->SetState(CPiece::PIECE_CHOSEN);
        bool fits = false;
        for (int v = 0; v < line->GetVariantNum() && !fits; ++v)
        {
            line->SetVariant(v);
            line->SetPosX(0);
            line->SetPosY(20 - line->GetHeight());
            fits = m.m_pBoard->CanPut(line);
        }
        ASSERT_TRUE(fits) << c.what;
        SquerePos cells[5];
        ASSERT_EQ(line->GetBoardSquArray(cells), 5);
        const int own = m.m_pBoard->GetSlot(line->GetColor());
        for (int slot = 0, k = 1; slot < 4; ++slot)
            if (slot != own) m.m_pBoard->GetBoardCheck(slot)->PushJointPos(cells[c.spread ? k++ : 1], 0);
        ASSERT_TRUE(m.m_pBoard->IsBlock3Opponents(line)) << c.what;
        m.m_bTutorial = c.tutorial;
        h->SetPlayerState(PLAYER_CONFIRM);
        caseServices.touch.pos = {100, 100};
        caseServices.input.SetReleased(CInput::ENTRY_CONFIRM);
        m.Frame(caseHost);
        caseServices.input.SetReleased(-1);
        ASSERT_EQ(h->m_ePlayerState, PLAYER_PUTTING) << c.what;
        for (int i = 0; i < 33; ++i)
            m.Frame(caseHost);
        EXPECT_EQ(caseServices.record.flags[5], c.granted) << c.what;
        EXPECT_EQ(std::count(caseServices.trophies.begin(), caseServices.trophies.end(), 5), c.granted ? 1 : 0)
            << c.what;
    }
}

TEST_F(HumanTurn, CareerSingleSquareWhenThePartnerHasPlacedItsOwn)
{
    host.playType = 1;
    host.cup = 5;
    host.round = 2;
    CTessimPlayer* partner = match.player(2);
    // The partner's single square is already on the board (outside the turn course).
    CPiece* theirs = partner->GetPieceByType(19);
    theirs->SetPosX(19);
    theirs->SetPosY(0);
    match.m_nCurPlayer = 2;
    ASSERT_TRUE(match.m_pBoard->PutPiece(theirs));
    partner->MarkPiecePlaced(theirs);
    partner->ReOrgnizePiece();
    match.m_nCurPlayer = 0;
    const int partnerRemain = partner->m_nRemain;
    CPiece* single = human->GetPieceByType(19);
    human->m_pCurPiece = single;
    single->SetState(CPiece::PIECE_CHOSEN);
    single->SetPosX(0);
    single->SetPosY(19);
    human->SetPlayerState(PLAYER_CONFIRM);
    Step(false, false, {100, 100}, CInput::ENTRY_CONFIRM);
    Idle(33);
    EXPECT_EQ(human->m_nScore, 1);
    EXPECT_EQ(partner->m_nRemain, partnerRemain);
    EXPECT_EQ(partner->GetPieceByType(19), nullptr);
    EXPECT_EQ(match.m_nCurPlayer, 1);
}

TEST_F(HumanTurn, ResumeWhileConfirmingBringsBackTheTransformButtons)
{
    TapAndFly();
    services.input.m_eState = CInput::STATE_NONE;
    match.Pause();
    match.Resume();
    ASSERT_NE(services.input.m_eState, CInput::STATE_NONE);
    EXPECT_EQ(services.input.m_eState, CInput::STATE_TRANSFORM);
    EXPECT_TRUE(human->IsHumanOperate());
    human->m_pPanel->m_nState = CPanel::STATE_DRAG;
    EXPECT_FALSE(human->IsHumanOperate());
}

// Cup 4 round 4 takes the human's single square out of play: its last piece, confirmed, earns no bonus,
// while the same piece laid automatically after a time-out does.
TEST(HumanTurnCareer, LastPieceBonusWithTheSingleSquareLocked)
{
    for (bool automatic : {false, true})
    {
        SCOPED_TRACE(automatic ? "automatic" : "confirmed");
        FakeHost host;
        FakeServices services;
        host.playType = 1;
        host.cup = 4;
        host.round = 4;
        ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0});
        CTessimPlayer* human = match.player(0);
        ASSERT_EQ(human->GetPieceByType(19)->GetState(), CPiece::PIECE_PLACED);
        // Everything but the line of five has gone (counted off as placed).
        for (int i = 0; i < human->m_nRemain; ++i)
        {
            CPiece* p = human->m_pieces[i];
            if (p->GetType() == 10 || p->GetType() == 19) continue;
            p->SetState(CPiece::PIECE_PLACED);
            human->MarkPiecePlaced(p);
        }
        human->ReOrgnizePiece();
        ASSERT_EQ(human->m_nRemain, 1);
        match.Start();
        ASSERT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
        CPiece* line = human->m_pieces[0];
        if (automatic)
            human->SetPlayerState(PLAYER_AUTO_CHOOSE);
        else
        {
            human->m_pCurPiece = line;
            line->SetState(CPiece::PIECE_CHOSEN);
            line->SetPosX(0);
            line->SetPosY(15);
            human->SetPlayerState(PLAYER_CONFIRM);
            services.input.SetReleased(CInput::ENTRY_CONFIRM);
            services.touch.pos = {100, 100};
        }
        for (int f = 0; f < 80 && match.m_nCurPlayer == 0; ++f)
        {
            match.Frame(host);
            services.input.SetReleased(-1);
        }
        ASSERT_EQ(match.moves.size(), 1u);
        EXPECT_EQ(human->m_nRemain, 0);
        EXPECT_EQ(human->m_nScore, automatic ? 20 : 5);
        EXPECT_TRUE(std::any_of(host.sound.effects.begin(), host.sound.effects.end(),
                                [](const std::pair<int, float>& e) { return e.first == 10; }))
            << "the last piece sounds as such";
    }
}

// The seat copy of a computer caught at the start of its turn starts thinking at once.
TEST(HumanTurnCareer, CopiedComputerPlayerThinksAtItsLevel)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_HARD, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY});
    match.Start();
    CTessimPlayer* source = match.player(0);
    ASSERT_EQ(source->m_ePlayerState, PLAYER_CHOOSE);
    CTessimPlayer copy(&match, source);
    EXPECT_EQ(copy.m_eLevel, LEVEL_HARD);
    ASSERT_NE(copy.GetStrategy(), nullptr);
    EXPECT_EQ(copy.GetStrategy()->GetAIBoard()->m_nSize, 20) << "StartThink analysed the board";
    EXPECT_TRUE(copy.m_bFirstMove);
    EXPECT_EQ(copy.m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_NE(copy.m_pPanel, nullptr);
}

// A computer whose placement the board refuses when it is carried out scores nothing, takes its piece back
// and chooses again; a placement carried out with no piece at all starts the choice over.
TEST(HumanTurnCareer, ComputerPlacementRefusedOnExecutionIsTakenBack)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_MEDIUM, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY});
    match.Start();
    CTessimPlayer* cpu = match.player(0);
    while (cpu->m_ePlayerState != PLAYER_MOVING)
        ASSERT_TRUE(match.Frame(host));
    CPiece* piece = cpu->m_pCurPiece;
    ASSERT_EQ(cpu->m_nRemain, 20);
    // Another colour takes the start cell meanwhile.
    BoardSave save;
    match.m_pBoard->Save(&save);
    save.grid[19][0] = COLOR_GREEN;
    ASSERT_TRUE(match.m_pBoard->Load(&save));
    while (cpu->m_ePlayerState == PLAYER_MOVING)
        ASSERT_TRUE(match.Frame(host));
    ASSERT_EQ(match.moves.size(), 1u);
    EXPECT_FALSE(match.moves[0].laid);
    EXPECT_EQ(cpu->m_nScore, 0);
    EXPECT_EQ(cpu->m_nRemain, 21) << "the piece is back among the remaining ones";
    EXPECT_EQ(piece->GetState(), CPiece::PIECE_FREE);
    EXPECT_TRUE(cpu->m_bPlaceable[piece->GetType()]);
    EXPECT_EQ(cpu->m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_EQ(match.m_nCurPlayer, 0);

    cpu->m_pCurPiece = nullptr;
    cpu->SetPlayerState(PLAYER_PUT_REQUEST);
    cpu->ExecPut();
    EXPECT_EQ(cpu->m_ePlayerState, PLAYER_CHOOSE);
}

TEST(Achievements, SummaryFlagsFollowTheCountOfHeldOnes)
{
    struct Case
    {
        int heldBefore; // achievements 0 .. heldBefore-1 held
        int grant;
        bool s9, s23, s36;
        bool notice;
    };
    const Case cases[] = {
        {7, 7, false, false, false, false}, {8, 8, true, false, false, true},
        {22, 22, true, true, false, true},  {35, 35, true, true, true, true},
        {9, 3, true, false, false, true}, // already held: the count still runs
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("held " + std::to_string(c.heldBefore) + " grant " + std::to_string(c.grant));
        FakeHost host;
        FakeServices services;
        for (int i = 0; i < c.heldBefore; ++i)
            services.record.flags[i] = true;
        HandleAchievementAndSendMsg(c.grant);
        EXPECT_TRUE(services.record.flags[c.grant]);
        EXPECT_EQ(services.record.summary9, c.s9);
        EXPECT_EQ(services.record.summary23, c.s23);
        EXPECT_EQ(services.record.summary36, c.s36);
        const bool notice =
            std::find(host.calls.begin(), host.calls.end(), "AddMessage 5 293") != host.calls.end();
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(services.trophies.size(), c.grant < c.heldBefore ? 0u : 1u);
    }
}

TEST(Achievements, TwelveFivesFirstAndTheRoundFlags)
{
    FakeHost host;
    FakeServices services;
    host.playType = 1;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0});
    CTessimPlayer* human = match.player(0);
    // Eleven fives are down already (counted off); the line of five is the twelfth.
    for (int i = 0; i < human->m_nRemain; ++i)
    {
        CPiece* p = human->m_pieces[i];
        if (p->GetSquNum() != 5 || p->GetType() == 10) continue;
        p->SetState(CPiece::PIECE_PLACED);
        human->MarkPiecePlaced(p);
    }
    human->ReOrgnizePiece();
    ASSERT_EQ(human->m_nRemain, 10);
    match.player(1)->m_bOver = true; // out with pieces in hand
    match.player(2)->m_nScore = 10;  // 10 ahead of the human
    match.Start();
    CPiece* line = human->GetPieceByType(10);
    human->m_pCurPiece = line;
    line->SetState(CPiece::PIECE_CHOSEN);
    line->SetPosX(0);
    line->SetPosY(15);
    human->SetPlayerState(PLAYER_CONFIRM);
    services.input.SetReleased(CInput::ENTRY_CONFIRM);
    services.touch.pos = {100, 100};
    for (int f = 0; f < 40 && match.m_nCurPlayer == 0; ++f)
    {
        match.Frame(host);
        services.input.SetReleased(-1);
    }
    ASSERT_EQ(human->m_nRemain, 9);
    EXPECT_TRUE(services.record.flags[0]);
    EXPECT_TRUE(services.flags.allFivesFirst);
    EXPECT_TRUE(services.flags.shutOut);
    EXPECT_TRUE(services.flags.behind10);
    EXPECT_TRUE(services.flags.sizeOrder) << "the pieces went down from the largest";
    EXPECT_EQ(services.record.placements, 1);
}

// Where a tapped piece comes to rest after the first three moves: the board's middle, lower in the
// tutorial, the middle of the visible window when zoomed, and the 14 x 14 board's own middle.
TEST(HumanTurnCareer, FlightEndsWhereTheViewShowsIt)
{
    struct Case
    {
        const char* what;
        GameMode mode;
        bool tutorial;
        int zoom;
        float offX, offY;
        int cellX, cellY;
    };
    const Case cases[] = {
        {"normal view", GAMEMODE_FOUR_COLORS, false, 0, 0.0f, 0.0f, 10, 10},
        {"tutorial", GAMEMODE_FOUR_COLORS, true, 0, 0.0f, 0.0f, 10, 13},
        {"zoomed", GAMEMODE_FOUR_COLORS, false, 3, 100.0f, 50.0f, (100 + 295 / 2) / 21, (50 + 287 / 2) / 21},
        {"small board", GAMEMODE_SMALL_BOARD, false, 0, 9.0f, 9.0f, 7, 7},
        {"small board tutorial", GAMEMODE_SMALL_BOARD, true, 0, 9.0f, 9.0f, 7, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeServices services;
        const int n = c.mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        ComputerMatch match(c.mode, std::vector<GameLevel>(n, LEVEL_EASY), {0});
        CTessimPlayer* human = match.player(0);
        // Three pieces are down: no quick placement any more.
        for (int k = 0; k < 3; ++k)
        {
            human->m_pieces[k]->SetState(CPiece::PIECE_PLACED);
            human->MarkPiecePlaced(human->m_pieces[k]);
        }
        human->ReOrgnizePiece();
        ASSERT_EQ(human->m_nRemain, 18);
        match.m_bTutorial = c.tutorial;
        match.m_nCurTutorial = 12;
        match.m_pBoard->m_nZoomMode = c.zoom;
        match.m_pBoard->m_fOffsetX = c.offX;
        match.m_pBoard->m_fOffsetY = c.offY;
        match.Start();
        services.touch.down = true;
        services.touch.pos = {30, 360};
        match.Frame(host);
        services.touch.down = false;
        services.touch.up = true;
        match.Frame(host);
        services.touch.up = false;
        ASSERT_EQ(human->m_ePlayerState, PLAYER_MOVING);
        CPiece* piece = human->m_pCurPiece;
        for (int f = 0; f < 14; ++f)
            match.Frame(host);
        ASSERT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
        EXPECT_EQ(piece->GetVariant(), 0);
        EXPECT_EQ(piece->GetPosX(), c.cellX);
        EXPECT_EQ(piece->GetPosY(), c.cellY);
        EXPECT_EQ(piece->IsBig(), c.zoom != 0);
        EXPECT_EQ(match.m_pBoard->m_pActivePiece, piece);
    }
}
