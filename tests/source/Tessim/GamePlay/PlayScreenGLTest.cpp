// The play screen drawn by the real application frame on Mesa: a four-colour match and a 14 x 14 match played
// by computers to the middle, in the normal and the zoomed view, compared with golden pictures.
#include "../GLAppFixture.h"
#include "AppState/AppStateSingleGame.h"
#include "Common/GameMath.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/SingleGameStates.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/video/IImageWriter.h"
#include <GLES/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
int FirstChoice(int lo, int)
{
    return lo;
}

class GLPlayScreen : public tessim_test::GLAppFixture
{
protected:
    GLPlayScreen()
    {
        CTessimPlayer::SetRandomSource(FirstChoice);
        Math::Seed(7);
    }
    ~GLPlayScreen() override { CTessimPlayer::SetRandomSource(nullptr); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(Options(false)));
        app->m_bOfferTutorial = 0;
    }

    void StartMatch(int mode, int colour)
    {
        app->m_nPlayType = PLAYTYPE_QUICK;
        ModeSetting& s = app->m_ModeSetting[PLAYTYPE_QUICK];
        s.m_eGameMode = mode;
        s.m_eColor = colour;
        s.m_eGameLevel = 0;
        s.m_ePieceTimer = 0;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        ASSERT_NE(Game(), nullptr);
        for (int i = 0; i < Game()->m_nPlayerNum; ++i)
            Game()->m_players[i]->m_bCpu = 1;
        // The loading screen has the in-game sprites ready before a match starts their animations; here
        // they load during the first frames.
        for (int i = 0; i < 25; ++i)
            Frame();
        GetGamePlayHost().RestartInGameAnimations();
    }
    int Laid()
    {
        int laid = 0;
        for (int i = 0; i < Game()->m_nPlayerNum; ++i)
            laid += 21 - Game()->m_players[i]->m_nRemain;
        return laid;
    }
    // Plays until `pieces` are laid and the next turn has settled (its sweep over).
    void PlayTo(int pieces)
    {
        int frames = 0;
        while (Laid() < pieces && frames++ < 20000)
            Frame();
        for (int i = 0; i < 40; ++i)
            Frame();
    }

    // Compares the last frame with tests/golden/<name>.png, every channel within `tolerance` on all but a
    // few pixels; TESSIM_UPDATE_GOLDEN writes the picture instead.
    void CompareWithGolden(const std::string& name, int tolerance)
    {
        const std::string golden = std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".png";
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            const std::string note =
                std::string("GL renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n";
            tessim_test::writeAll(std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".txt", note.data(),
                                  note.size());
        }
        tessim_test::GoldenDiff diff;
        ASSERT_NO_FATAL_FAILURE(DiffWithGolden(name, golden, tolerance, &diff));
        EXPECT_LE(diff.off, 40) << "pixels off the golden " << golden;
    }
};
} // namespace

TEST_F(GLPlayScreen, FourColourMatchInTheNormalAndTheZoomedView)
{
    StartMatch(0, 3);
    PlayTo(32);
    CompareWithGolden("play_four_colour_normal", 8);
    CBoard* board = Game()->GetBoard();
    board->m_nZoomMode = 3;
    board->m_fOffsetX = 40;
    board->m_fOffsetY = 60;
    board->m_bZoomLocked = true;
    Frame();
    CompareWithGolden("play_four_colour_zoomed", 8);
}

TEST_F(GLPlayScreen, SmallBoardMatch)
{
    StartMatch(2, 4);
    PlayTo(14);
    CompareWithGolden("play_14_normal", 8);
}

TEST_F(GLPlayScreen, HumansTray)
{
    StartMatch(0, 3);
    // The human plays green from the start; the computers move until its turn comes.
    CTessimPlayerBase* human = nullptr;
    for (int i = 0; i < Game()->m_nPlayerNum; ++i)
        if (Game()->m_players[i]->GetColor() == 3) human = Game()->m_players[i];
    ASSERT_NE(human, nullptr);
    human->m_bCpu = 0;
    int frames = 0;
    while ((Game()->GetCurPlayer() != human || Game()->GetCurState() != Game()->m_pStatePlay) &&
           frames++ < 4000)
        Frame();
    for (int i = 0; i < 40; ++i)
        Frame();
    CompareWithGolden("play_tray", 8);

    // A piece on the board under the finger's control: the hint ring round it and the control plate.
    CPiece* piece = nullptr;
    for (CPiece* p : human->m_pieces)
        if (p && p->GetType() == 2) piece = p;
    ASSERT_NE(piece, nullptr);
    piece->SetState(CPiece::PIECE_CHOSEN);
    piece->SetVariant(0);
    piece->SetPosX(3);
    piece->SetPosY(14);
    human->m_pCurPiece = piece;
    human->SetPlayerState(PLAYER_CONFIRM);
    Game()->GetBoard()->PushPiece(piece);
    for (int i = 0; i < 15; ++i)
        Frame();
    CompareWithGolden("play_control_plate", 8);
}
