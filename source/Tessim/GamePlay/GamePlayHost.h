#pragma once
#include "GameDefine.h"

class CFont;
class CMenuFactory;
class ITessimSoundManagerInterface;
class EffectManager;

// What the match model and its players need of the application object and the shell around them:
// the clocks, the play type and its settings, the career's position, the touch pad's
// touches, the pause and activity-indicator calls, the music box, the message centre and the
// neighbouring services. The application object installs its implementation at start-up
// (SetGamePlayHost); until then a host that answers 0, null or false for everything is in place,
// so a match can also run with no engine and no window.
class IGamePlayHost
{
public:
    virtual ~IGamePlayHost() {}

    // The game-wide millisecond clock; it wraps, so users compare unsigned differences.
    virtual unsigned int GetCurMTime() = 0;
    // Milliseconds taken by the last frame, 0 while the application is paused.
    virtual int GetTimeDiff() = 0;

    // Play type of the application: 0 quick game, 1 career, 2 multiplayer, 3 tutorial.
    virtual int GetPlayType() = 0;
    // GameMode of the setting of a play type.
    virtual int GetModeSettingGameMode(int playType) = 0;
    // Cup (0-5) and round (0-4) of the career being played.
    virtual int GetCareerCup() = 0;
    virtual int GetCareerRound() = 0;

    // Touch pad: whether slot i was released in this frame, where, and whether the finger did not slide.
    virtual int GetTouchCount() = 0;
    virtual bool IsTouchUp(int slot) = 0;
    virtual SquerePos GetTouchPosition(int slot) = 0;
    virtual bool IsTouchTap() = 0;
    // Whether slot i went down in this frame, and whether it is down (new or held).
    virtual bool IsTouchClicked(int slot) = 0;
    virtual bool IsTouchDown(int slot) = 0;
    // Keeps slot i's touch of this frame from every later reader: the tray, the pieces, the board.
    virtual void TakeTouch(int slot) = 0;

    // The application's pause (which reaches the match through its Pause).
    virtual void PauseGame() = 0;
    virtual void IndicatorHide() = 0;
    // The spinning activity indicator at (x, y), shown while a computer thinks.
    virtual void IndicatorShow(int x, int y) { (void)x, (void)y; }
    // Whether the music box's song list is open; hiding its song-title label.
    virtual bool IsMusicBoxOpen() = 0;
    virtual void HideMusicBoxMiniLabel() = 0;
    // Restarts the endless in-game sprite animations (corner markers, tray plate, flash) and leaves
    // the plate's per-colour placement animations finished.
    virtual void RestartInGameAnimations() = 0;
    // The message centre's queue.
    virtual void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data) = 0;

    // Painting on the current 2D target. Sprites are the registry's shared sprite slots; a frame is painted
    // with the paint flags and scaled by `scale` in x and y (the sprite's scale is put back afterwards).
    // Nothing is painted, and false returned, when the slot holds no sprite.
    virtual bool PaintSpriteFrame(int spriteSlot, int frame, int x, int y, int flags, float scale) = 0;
    // Fills a rectangle (corners in screen pixels) with one alpha-blended colour.
    virtual void FillRect(int x1, int y1, int x2, int y2, int alpha, int red, int green, int blue) = 0;
    // Text number id of the current language (UTF-16, zero-terminated); null when there is none.
    virtual const unsigned short* GetString(int id) = 0;
    // Width in pixels of a UTF-16 text in a font; fonts by number (0 the game's main font).
    virtual int GetTextWidth(CFont* font, const unsigned short* text) = 0;
    virtual CFont* GetFont(int index) = 0;
    // Lays a UTF-16 text out in lines of at most maxWidth pixels and draws it with the anchor flags.
    virtual void DrawTextWrapped(CFont* font, const unsigned short* text, int maxWidth, int x, int y,
                                 int anchor) = 0;
    // The cell-mark setting of the options.
    virtual bool IsCellMarks() = 0;

    // Frames the application has run; the board's pinch counts its idle frames with it.
    virtual int GetFrameCount() { return 0; }
    // The hidden cheat: whether its tap area is live, and the switch it flips (the new value).
    virtual bool IsCheatModeAvailable() { return false; }
    virtual bool SwitchCheat() { return false; }
    // Whether the match in play is the single-player match (a multiplayer seat's board gives up control
    // while its move travels to the host).
    virtual bool IsSingleGame() { return true; }

    virtual CMenuFactory* GetMenuFactory() = 0;
    virtual ITessimSoundManagerInterface* GetSoundManager() = 0;
    virtual EffectManager* GetEffectManager() = 0;
};

// The installed host, never null. Passing null puts the idle host back.
IGamePlayHost& GetGamePlayHost();
void SetGamePlayHost(IGamePlayHost* host);
