// The play screen (board, players, turn banner, score strip, held piece) and the result panel over it.
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayerBase.h"
#include <algorithm>

namespace
{
// Frame of the score plate, painted centred at (160, 157) in every mode but 2.
const int kScorePlateFrame = 78;
// Each of these is a base index: the current colour c is added to it, so colour c uses banner
// animation 24 + c, view animation 30 + c and resting banner frame 72 + c.
const int kBannerAnim = 24, kViewAnim = 30, kBannerRestFrame = 72;
// Frames 67 and 68 are the taller panels for a draw shared by three or four players. Adding a
// player's colour to kColourIcon gives that colour's icon frame.
const int kResultPanel = 17, kResultPanel3 = 67, kResultPanel4 = 68, kColourIcon = 26;
const int kNameFlags = 4, kScoreFlags = 8, kResultNameFlags = 6;

// Baseline y of the text on the bottom strip, chosen by the language: 5 gives 310, 6 or 7 gives
// 314, any other gives 319. With no Root the language counts as 0, so the result is 319.
int TextY()
{
    Root* r = Root::Get();
    const int lang = r ? r->m_eLanguage : 0;
    if (lang == 5) return 310;
    if (lang == 6 || lang == 7) return 314;
    return 319;
}

// Mode 2 has only colours 4 and 5. Colour 4 gives 5, and every other value, 5 included, gives 4.
int OtherColour(int c)
{
    return c == 4 ? 5 : 4;
}
} // namespace

// The shown frame is clamped to the animation's last frame, or to 0 when the count is 0 or less.
// The slide is 10 pixels per frame with a ceiling of 50: frame 3 gives 30, frame 7 gives 50.
int CGamePlayDataBase::BannerSlide(int c, int* frameOut)
{
    IPlayPainter& p = GetPlayPainter();
    const int n = p.GetAnimFrameCount(Root::SPRITE_PLATE, kBannerAnim + c);
    const int f = std::min(p.GetAnimFrame(Root::SPRITE_PLATE, kBannerAnim + c), n > 0 ? n - 1 : 0);
    if (frameOut) *frameOut = f;
    return std::min(10 * f, 50);
}

// Drawing order: board, players, score plate, turn banner with name and icon, scores, then the
// held piece on top. Without a current player, only the board and the players are drawn.
void CGamePlayDataBase::DrawGamePlay()
{
    IPlayPainter& p = GetPlayPainter();
    IGamePlayHost& host = GetGamePlayHost();
    CTessimPlayerBase* cur = GetCurPlayer();
    CBoard* board = GetBoard();
    if (board)
    {
        // During the tutorial, while seat 3 moves (except in steps 16 and 17), the board draws
        // without its active piece. The pointer is restored straight after, so the board's state
        // is left as it was.
        const bool hide =
            m_bTutorial && cur && cur->GetSeat() == 3 && m_nCurTutorial != 16 && m_nCurTutorial != 17;
        CPiece* active = board->m_pActivePiece;
        if (hide) board->m_pActivePiece = nullptr;
        board->Draw();
        if (hide) board->m_pActivePiece = active;
    }
    // Mode 2 draws only colours 4 and 5 and no score plate. Every other mode draws colours 0-3 and
    // then the plate.
    if (m_eGameMode == 2)
    {
        for (int c = 4; c <= 5; ++c)
            if (CTessimPlayerBase* pl = GetPlayerByColor(c)) pl->Draw();
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            if (CTessimPlayerBase* pl = GetPlayerByColor(c)) pl->Draw();
        p.PaintFrame(Root::SPRITE_PLATE, kScorePlateFrame, 160, 157, 0);
    }
    if (!cur) return;

    const int c = cur->GetColor();
    const int textY = TextY();
    p.UpdateAnim(Root::SPRITE_PLATE, kBannerAnim + c, static_cast<float>(host.GetTimeDiff()));
    int v = 0;
    // While the banner animation runs, its slide goes into v. Once it has ended, v stays 0, and
    // the resting banner or the view animation is drawn with the name.
    if (!p.HasEnded(Root::SPRITE_PLATE, kBannerAnim + c))
    {
        p.PlaceAnim(Root::SPRITE_PLATE, kBannerAnim + c, 0, 314);
        p.DrawAnim(Root::SPRITE_PLATE, kBannerAnim + c);
        v = BannerSlide(c, nullptr);
    }
    else
    {
        if (cur->IsViewOthers())
        {
            p.PlaceAnim(Root::SPRITE_PLATE, kViewAnim + c, 0, 314);
            // The view animation runs on the match's own GetTimeDiff, not on the host clock that
            // drives the banner.
            p.UpdateAnim(Root::SPRITE_PLATE, kViewAnim + c, static_cast<float>(GetTimeDiff()));
            p.DrawAnim(Root::SPRITE_PLATE, kViewAnim + c);
        }
        else
            p.PaintFrame(Root::SPRITE_PLATE, kBannerRestFrame + c, 0, 314, 0);
        if (m_eGameMode != 2)
        {
            unsigned short name[64] = {0};
            if (cur->GetName()) GetPlayerShortName(host.GetFont(0), name, cur->GetName(), cur->GetScore());
            p.DrawString(0, name, 47, textY, kNameFlags);
        }
    }
    // A player without an icon (-1) shows none: sheets do not check their frame numbers.
    if (cur->m_nIcon >= 0 && cur->m_nIcon < 16) p.PaintFrame(Root::SPRITE_ICON_LIB, cur->m_nIcon, 0, 304, 0);

    auto score = [&](int colour)
    {
        CTessimPlayerBase* pl = GetPlayerByColor(colour);
        return pl ? pl->GetScore() : 0;
    };
    // At rest, slot (c + 4 - i) % 4 puts the current colour first, at x 161. For c = 1, colour 0
    // lands at 213, 3 at 265 and 2 at 317. During the slide, (c + 3 - i) % 4 moves the current
    // colour to the last slot, plus v, and draws it again at 3v + 11. For v = 30 that is x 349 and
    // x 101.
    if (m_eGameMode != 2)
    {
        if (v > 0)
        {
            for (int i = 0; i < 4; ++i)
                p.DrawNumber(0, score(i), 52 * ((c + 3 - i) % 4) + 163 + v, textY, kScoreFlags);
            p.DrawNumber(0, score(c), 3 * v + 11, textY, kScoreFlags);
        }
        else
            for (int i = 0; i < 4; ++i)
                p.DrawNumber(0, score(i), 52 * ((c + 4 - i) % 4) + 161, textY, kScoreFlags);
    }
    else
    {
        // The mode-2 layout follows the banner's frame f. For f 0-3, r = 20f and X = 20f + 152 (f
        // = 2 gives 40 and 192). f = 4 gives 108 and 260, and later frames give 160 and 312. Only
        // then does r exceed 154, and the current player's extra score and short name appear.
        int f = 0;
        BannerSlide(c, &f);
        int r, X;
        if (f <= 3)
            r = 20 * f, X = 20 * f + 152;
        else if (f == 4)
            r = 108, X = 260;
        else
            r = 160, X = 312;
        const int o = OtherColour(c);
        CTessimPlayerBase* po = GetPlayerByColor(o);
        if (r > 154)
        {
            p.DrawNumber(0, score(c), X - 150, textY, kScoreFlags);
            unsigned short name[64] = {0};
            if (cur->GetName()) GetPlayerShortName(host.GetFont(0), name, cur->GetName(), cur->GetScore());
            p.DrawString(0, name, r - 110, textY, kNameFlags);
        }
        p.DrawNumber(0, score(o), c == 4 ? X + 5 : X, textY, kScoreFlags);
        p.DrawNumber(0, score(c), X + 160, textY, kScoreFlags);
        if (po) p.DrawString(0, po->GetName(), r + 10, textY, kNameFlags);
        p.DrawString(0, cur->GetName(), r + 210, textY, kNameFlags);
    }

    // The held piece is drawn only while the board has no active piece of its own. Big pieces and
    // small ones have different anchor points.
    CPiece* held = cur->m_pCurPiece;
    if (held && board && !board->m_pActivePiece)
    {
        const int ox = held->IsBig() ? CBoard::kPieceDrawBigX + 13
                                     : CBoard::kBoardOffsetSmallX + CBoard::kPieceDrawSmallX;
        const int oy = held->IsBig() ? CBoard::kPieceDrawBigY + 16
                                     : CBoard::kBoardOffsetSmallY + CBoard::kPieceDrawSmallY;
        const CPiece::EPieceState st = held->GetState();
        // A chosen piece in mode 2, and a placed small piece when the board is not zoomed, follow
        // the board's scroll offset. A piece that is not yet placed stays at the fixed anchor.
        if (m_eGameMode == 2 && st == CPiece::PIECE_CHOSEN)
            held->Draw(static_cast<int>(ox - board->m_fOffsetX), static_cast<int>(oy - board->m_fOffsetY),
                       false);
        else if (st != CPiece::PIECE_PLACED)
            held->Draw(ox, oy, false);
        else if (board->m_nZoomMode == 0 && !held->IsBig())
            held->Draw(static_cast<int>(ox - board->m_fOffsetX), static_cast<int>(oy - board->m_fOffsetY),
                       false);
        else
        {
            // A placed piece on a zoomed board, or a big one, is drawn at the board's scale. Its
            // scale is set back to 1 afterwards, so that later draws are unscaled.
            const float k = board->m_fScale;
            held->m_fScale = k;
            held->Draw(static_cast<int>(13 - board->m_fOffsetX + k * CBoard::kPieceDrawSmallX),
                       static_cast<int>(16 - board->m_fOffsetY + k * CBoard::kPieceDrawSmallY), false);
            held->m_fScale = 1.0f;
        }
    }
}

// In the result panel, a name plus its colour icon is centred in 320 pixels. For a name 100 wide
// and an icon 20 wide, x is 100.
void CGamePlayDataBase::DrawWin()
{
    IPlayPainter& p = GetPlayPainter();
    CTessimPlayerBase* w = GetCampion();
    const int iw = p.GetFrameWidth(Root::SPRITE_IN_GAME_RES, kColourIcon);
    const int ih = p.GetFrameHeight(Root::SPRITE_IN_GAME_RES, kColourIcon);
    auto named = [&](CTessimPlayerBase* pl, int y, int flags)
    {
        if (!pl) return;
        const int width = p.StringWidth(2, pl->GetName());
        const int x = (320 - width - iw) / 2;
        p.DrawString(2, pl->GetName(), x, y, kResultNameFlags);
        p.PaintFrame(Root::SPRITE_IN_GAME_RES, kColourIcon + pl->GetColor(), x + width, y - 10, flags);
    };
    if (IsDrawGame())
    {
        // A draw outside mode 0 shows only the panel and the draw caption.
        if (m_eGameMode != 0)
        {
            p.PaintFrame(Root::SPRITE_IN_GAME_RES, kResultPanel, 12, 70, 0);
            p.PaintFrame(Root::SPRITE_RESULT_FONT, 2, 160, 140, 0);
            return;
        }
        // In mode 0, every player whose score equals the champion's is listed (the score is 0 when
        // there is no champion). Rows start at l and lie 10 + icon height apart. Three or four
        // tied players need the taller panel, set 10 pixels higher.
        const int best = w ? w->GetScore() : 0;
        int n = 0;
        for (int i = 0; i < UsedPlayerNum(); ++i)
            if (m_players[i] && m_players[i]->GetScore() == best) ++n;
        int l;
        if (n <= 2)
        {
            p.PaintFrame(Root::SPRITE_IN_GAME_RES, kResultPanel, 12, 70, 0);
            p.PaintFrame(Root::SPRITE_RESULT_FONT, 2, 160, 100, 0);
            l = 140;
        }
        else
        {
            p.PaintFrame(Root::SPRITE_IN_GAME_RES, n == 3 ? kResultPanel3 : kResultPanel4, 12, 60, 0);
            p.PaintFrame(Root::SPRITE_RESULT_FONT, 2, 160, 90, 0);
            l = 130;
        }
        for (int i = 0; i < UsedPlayerNum(); ++i)
        {
            CTessimPlayerBase* pl = m_players[i];
            if (!pl || pl->GetScore() != best) continue;
            const int width = p.StringWidth(2, pl->GetName());
            const int x = (320 - width - iw) / 2;
            p.DrawString(2, pl->GetName(), x, l + 10, kResultNameFlags);
            p.PaintFrame(Root::SPRITE_IN_GAME_RES, kColourIcon + pl->GetColor(), x + width, l, 6);
            l += 10 + ih;
        }
        return;
    }
    p.PaintFrame(Root::SPRITE_IN_GAME_RES, kResultPanel, 12, 70, 0);
    // With no champion only the empty panel shows. A human winner gets only caption frame 0.
    if (!w) return;
    if (!w->IsCpu())
    {
        p.PaintFrame(Root::SPRITE_RESULT_FONT, 0, 160, 150, 0);
        return;
    }
    switch (m_eGameMode)
    {
    // In mode 1 the winner's name is centred with room for two icons in 310 pixels: its own colour
    // and its team mate's, 10 pixels apart.
    case 1:
    {
        p.PaintFrame(Root::SPRITE_RESULT_FONT, 1, 160, 130, 0);
        const int width = p.StringWidth(2, w->GetName());
        const int x = (310 - width - 2 * iw) / 2;
        p.DrawString(2, w->GetName(), x, 180, kResultNameFlags);
        p.PaintFrame(Root::SPRITE_IN_GAME_RES, kColourIcon + w->GetColor(), x + width, 170, 6);
        p.PaintFrame(Root::SPRITE_IN_GAME_RES, kColourIcon + GetTeamMateColor(w->GetColor()),
                     x + width + iw + 10, 170, 6);
        break;
    }
    case 3:
        p.PaintFrame(Root::SPRITE_RESULT_FONT, 1, 160, 100, 0);
        // In mode 3 the team mate is named on a second line, one icon height lower. Nothing is
        // drawn for it when it is null.
        named(w, 150, 6);
        named(GetTeamMate(w), ih + 160, 10);
        break;
    default:
        p.PaintFrame(Root::SPRITE_RESULT_FONT, 1, 160, 130, 0);
        named(w, 180, 6);
        break;
    }
}
