#pragma once
// A host that records what the match asks of the shell, and a small concrete match with players that
// place pieces the way a computer or remote player does, so that the match model runs with no engine.
#include "Effect/EffectManager.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/Placements.h"
#include "GamePlay/TessimPlayerBase.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tessim_test
{
class RecordingSound : public ITessimSoundManagerInterface
{
public:
    void PlayBackgroundMusic(int, bool) override {}
    void PlaySoundEffect(int id, float volume, bool) override { effects.push_back({id, volume}); }
    void SoundInit() override {}
    void MenuSoundLoad() override {}
    void GameSoundLoad() override {}
    void ReleaseMenuSound() override {}
    void ReleaseGameSound() override {}
    bool StopMusic() override { return false; }
    bool Update(int) override { return true; }
    void SetSfxVolume(float) override {}
    void SetMusicVolume(float, bool) override {}
    float GetMusicVolume() override { return 1.0f; }
    float GetSfxVolume() override { return 1.0f; }
    void Pause() override {}
    void Resume() override {}
    void PushMusic() override {}
    void PopMusic() override {}
    void InterruptPause() override {}
    void InterruptResume() override {}
    bool StopAllSounds() override { return true; }
    bool IsPlaying(int) override { return false; }
    bool StopEffect(int) override { return false; }
    bool IsOtherAudioPlaying(int) override { return false; }
    std::vector<std::pair<int, float>> effects;
};

class RecordingEffect : public EffectImpl
{
public:
    void SetScale(float x, float y, float z) override { scale = {x, y, z}; }
    void SetPosition(float x, float y, float z) override { pos = {x, y, z}; }
    std::vector<float> scale, pos;
    bool finished = false;
};

// A pool of 20 slots; files named in `missing` fail to load.
class RecordingEffects : public EffectManager
{
public:
    ~RecordingEffects() override
    {
        for (auto* e : slots)
            delete e;
        for (auto* e : retired)
            delete e;
    }
    int CreateEffectInstance(const char* file) override
    {
        created.push_back(file);
        for (const auto& m : missing)
            if (m == file) return -1;
        for (int i = 0; i < SLOT_NUM; ++i)
            if (!slots[i])
            {
                slots[i] = new RecordingEffect;
                return i;
            }
        return -1;
    }
    void DestoryEffectInstance(int slot) override
    {
        destroyed.push_back(slot);
        if (slot >= 0 && slot < SLOT_NUM)
        {
            retire(slots[slot]);
            slots[slot] = nullptr;
        }
    }
    EffectImpl* GetEffect(int slot) override { return slot >= 0 && slot < SLOT_NUM ? slots[slot] : nullptr; }
    void Update(unsigned int) override
    {
        for (auto*& e : slots)
            if (e && e->m_releaseWhenFinished && e->finished)
            {
                retire(e);
                e = nullptr;
            }
    }
    // Gone effects are kept until the pool goes, so that a new effect never takes a gone one's
    // address and a caller comparing effect pointers sees the difference.
    void retire(RecordingEffect* e)
    {
        if (e) retired.push_back(e);
    }
    RecordingEffect* slots[SLOT_NUM] = {};
    std::vector<RecordingEffect*> retired;
    std::vector<std::string> created, missing;
    std::vector<int> destroyed;
};

struct FakeTouch
{
    bool up = false;
    SquerePos pos{0, 0};
    bool clicked = false; // went down in this frame
    bool down = false;    // down, new or held
};

class FakeHost : public IGamePlayHost
{
public:
    FakeHost() { SetGamePlayHost(this); }
    ~FakeHost() override { SetGamePlayHost(nullptr); }

    unsigned int GetCurMTime() override { return now; }
    int GetTimeDiff() override { return timeDiff; }
    int GetPlayType() override { return playType; }
    int GetModeSettingGameMode(int pt) override { return pt == 2 ? multiplayerMode : 0; }
    int GetCareerCup() override { return cup; }
    int GetCareerRound() override { return round; }
    int GetTouchCount() override { return 2; }
    bool IsTouchUp(int slot) override { return touches[slot].up; }
    SquerePos GetTouchPosition(int slot) override { return touches[slot].pos; }
    bool IsTouchTap() override { return tap; }
    bool IsTouchClicked(int slot) override { return touches[slot].clicked; }
    bool IsTouchDown(int slot) override { return touches[slot].down; }
    void TakeTouch(int slot) override { calls.push_back("TakeTouch " + std::to_string(slot)); }
    void PauseGame() override { calls.push_back("PauseGame"); }
    void IndicatorHide() override { calls.push_back("IndicatorHide"); }
    bool IsMusicBoxOpen() override { return musicBoxOpen; }
    void HideMusicBoxMiniLabel() override { calls.push_back("HideMiniLabel"); }
    void RestartInGameAnimations() override { calls.push_back("RestartAnimations"); }
    void AddMessage(int type, int value, int, int, int, int, void*) override
    {
        calls.push_back("AddMessage " + std::to_string(type) + " " + std::to_string(value));
    }
    struct Paint
    {
        int slot, frame, x, y;
        float scale;
        bool operator==(const Paint& o) const
        {
            return slot == o.slot && frame == o.frame && x == o.x && y == o.y && scale == o.scale;
        }
    };
    bool PaintSpriteFrame(int slot, int frame, int x, int y, int, float scale) override
    {
        paints.push_back({slot, frame, x, y, scale});
        return true;
    }
    void FillRect(int x1, int y1, int x2, int y2, int a, int r, int g, int b) override
    {
        calls.push_back("FillRect " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                        std::to_string(x2) + " " + std::to_string(y2) + " " + std::to_string(a) + " " +
                        std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    const unsigned short* GetString(int id) override { return id == 319 ? thinking : nullptr; }
    // Every character is 6 pixels wide.
    int GetTextWidth(CFont*, const unsigned short* text) override
    {
        int n = 0;
        while (text[n])
            ++n;
        return 6 * n;
    }
    CFont* GetFont(int) override { return nullptr; }
    void DrawTextWrapped(CFont*, const unsigned short* text, int maxWidth, int x, int y, int anchor) override
    {
        std::string s;
        for (int i = 0; text[i]; ++i)
            s += static_cast<char>(text[i]);
        calls.push_back("Text " + s + " " + std::to_string(maxWidth) + " " + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(anchor));
    }
    bool IsCellMarks() override { return cellMarks; }
    CMenuFactory* GetMenuFactory() override { return &menus; }
    ITessimSoundManagerInterface* GetSoundManager() override { return &sound; }
    EffectManager* GetEffectManager() override { return &effects; }

    unsigned int now = 1000;
    int timeDiff = 33;
    int playType = 0;
    int multiplayerMode = 0;
    int cup = 0;
    int round = 0;
    bool tap = true;
    bool musicBoxOpen = false;
    bool cellMarks = false;
    unsigned short thinking[9] = {'t', 'h', 'i', 'n', 'k', 's', 0};
    std::vector<Paint> paints;
    FakeTouch touches[2];
    std::vector<std::string> calls;
    CMenuFactory menus;
    RecordingSound sound;
    RecordingEffects effects;
};

// A player that lays a chosen placement as a computer or remote player does: the piece leaves the tray
// (reorganised), the board lays it, then it is counted off and scored.
class TestPlayer : public CTessimPlayerBase
{
public:
    explicit TestPlayer(CGamePlayDataBase* game) : CTessimPlayerBase(game) {}
    TestPlayer(CGamePlayDataBase* game, CTessimPlayerBase* source) : CTessimPlayerBase(game, source) {}

    void InitStartPos() override
    {
        const int n = GetBoard() ? GetBoard()->GetWidth() : 20;
        if (m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
            m_startPos = m_nSeat == 3 ? SquerePos(4, 9) : SquerePos(9, 4);
        else
        {
            static const int kx[4] = {0, 1, 1, 0}, ky[4] = {0, 0, 1, 1};
            m_startPos = SquerePos(kx[m_nSeat] * (n - 1), ky[m_nSeat] * (n - 1));
        }
    }
    void SetPanelRange(int range) override { panelRange = range; }

    // Lays the piece of `slot` with `variant` and its top-left at cell (x, y); the board's answer.
    bool Place(int slot, int variant, int x, int y, bool humanConfirmed = false)
    {
        CPiece* p = m_pieces[slot];
        m_pCurPiece = p;
        p->SetState(CPiece::PIECE_PLACED);
        p->SetState(CPiece::PIECE_MOVING);
        ReOrgnizePiece();
        p->SetVariant(variant);
        p->SetPosX(x);
        p->SetPosY(y);
        p->SetState(CPiece::PIECE_CHOSEN);
        const bool laid = GetBoard()->PutPiece(p);
        MarkPiecePlaced(p);
        AddPlacementScore(p, humanConfirmed);
        lastType = p->GetType();
        m_pCurPiece = nullptr;
        return laid;
    }

    // Picks a random legal placement among every remaining piece, candidate, variant and joint.
    bool PlaceRandom(std::mt19937& rng)
    {
        struct Move
        {
            int slot, variant, x, y;
        };
        std::vector<Move> moves;
        ForEachPlacement(*this,
                         [&](int slot, int variant, int x, int y) {
                             moves.push_back({slot, variant, x, y});
                         });
        if (moves.empty()) return false;
        // mt19937's output is fixed by the standard (a distribution's use of it is not): the same
        // seed plays the same game with every standard library.
        const Move m = moves[static_cast<size_t>(rng()) % moves.size()];
        return Place(m.slot, m.variant, m.x, m.y);
    }

    int panelRange = -1;
    int lastType = -1;
};

// A match of local players of type Player: player i holds colour i (colours 5 and 4 on the small board, as
// the single-player match gives them), human flags as given. prepare, when given, finishes each new player
// (its index and itself) once its start position is set.
template <class Player> class LocalMatch : public CGamePlayDataBase
{
public:
    LocalMatch(GameMode mode, std::vector<int> humans = {},
               std::function<void(int, Player&)> prepare = nullptr)
        : humanIdx(std::move(humans)), prepare(std::move(prepare))
    {
        m_eGameMode = mode;
        m_nPlayerNum = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        CBoard::SetBoardType(mode != GAMEMODE_SMALL_BOARD);
        m_pBoard = new CBoard(this);
        InitPlayers();
        m_pBoard->InitStartPoint(mode);
        InitPiece();
    }
    ~LocalMatch() override
    {
        for (int i = 0; i < m_nPlayerNum; ++i)
            delete m_players[i];
        delete m_pBoard;
    }
    void InitPlayers() override
    {
        for (int i = 0; i < m_nPlayerNum; ++i)
        {
            auto* p = new Player(this);
            if (m_eGameMode == GAMEMODE_SMALL_BOARD)
            {
                p->m_eColor = i == 0 ? COLOR_ORANGE : COLOR_PURPLE;
                p->m_nSeat = i == 0 ? 3 : 1;
            }
            else
            {
                p->m_eColor = static_cast<E_COLOR>(i);
                p->m_nSeat = (i + 3) % 4;
            }
            p->m_bCpu = 1;
            for (int h : humanIdx)
                if (h == i) p->m_bCpu = 0;
            m_players[i] = p;
            p->InitStartPos();
            if (prepare) prepare(i, *p);
        }
    }
    CBoard* GetBoard() override { return m_pBoard; }
    CTessimPlayerBase* GetCurPlayer() override
    {
        return m_nCurPlayer >= 0 && m_nCurPlayer < m_nPlayerNum ? m_players[m_nCurPlayer] : nullptr;
    }
    CPiece* GetCurPiece() override { return GetCurPlayer() ? GetCurPlayer()->m_pCurPiece : nullptr; }
    Player* player(int i) { return static_cast<Player*>(m_players[i]); }

    std::vector<int> humanIdx;

private:
    std::function<void(int, Player&)> prepare;
};

// A match of TestPlayers.
class TestMatch : public LocalMatch<TestPlayer>
{
public:
    TestMatch(GameMode mode, std::vector<int> humans = {}) : LocalMatch(mode, std::move(humans)) {}
};
} // namespace tessim_test
