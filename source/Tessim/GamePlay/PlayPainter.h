#pragma once
// What the play screen's drawing does with the shared sprites, the clip, the 3D paint layers and the fonts.
// The application's painter works on the registry's sprite slots, the paint object and the fonts; tests
// install a recording painter to see every paint with its numbers. The application's painter is in place
// unless another is installed; without a registry (no engine) it paints nothing, so a match runs anyway.
class IPlayPainter
{
public:
    virtual ~IPlayPainter() {}

    // Sprites are the registry's shared sprite slots (Root::SPRITE_*); a slot without a sprite paints
    // nothing and answers 0 or false.
    virtual bool HasSprite(int slot) = 0;
    virtual void PaintFrame(int slot, int frame, int x, int y, int flags) = 0;
    virtual int GetFrameWidth(int slot, int frame) = 0;
    virtual int GetFrameHeight(int slot, int frame) = 0;

    // The slot's paint effect.
    virtual void SetScale(int slot, float sx, float sy) = 0;
    virtual void SetAlpha(int slot, float alpha) = 0;
    // A turn by `angle` radians about the axis out of the screen, round (cx, cy).
    virtual void SetRotate(int slot, float cx, float cy, float angle) = 0;
    virtual void ResetRotate(int slot) = 0;
    // Copies the paint effect of one slot into another, then moves its rotation centre by (dx, dy).
    virtual void CopyEffect(int fromSlot, int toSlot, float dx, float dy) = 0;

    // Animations of a slot.
    virtual void SetAnimation(int slot, int anim, int loops) = 0;
    virtual void UpdateAnim(int slot, int anim, float dt) = 0;
    virtual void PlaceAnim(int slot, int anim, int x, int y) = 0;
    virtual void DrawAnim(int slot, int anim) = 0;
    virtual bool HasEnded(int slot, int anim) = 0;
    // The animation's current animation frame and its number of animation frames.
    virtual int GetAnimFrame(int slot, int anim) = 0;
    virtual int GetAnimFrameCount(int slot, int anim) = 0;
    // The animation's tick length in milliseconds.
    virtual void SetTickTime(int slot, float ms) = 0;

    // Clip rectangle of every paint (x, y, width, height), and the filled rectangle of the engine.
    virtual void SetClip(int x, int y, int w, int h) = 0;
    virtual void GetClip(int& x, int& y, int& w, int& h) = 0;
    virtual void FillRect(int x1, int y1, int x2, int y2, int alpha, int red, int green, int blue) = 0;
    // A 3D paint layer: paints until EndRender3D are replayed with this world matrix (16 values).
    virtual void StartRender3D(const float* matrix) = 0;
    virtual void EndRender3D() = 0;

    // Texts of the registry's fonts (0-4), with the fonts' anchor flags.
    virtual void DrawString(int font, const unsigned short* text, int x, int y, int flags) = 0;
    virtual void DrawNumber(int font, int n, int x, int y, int flags) = 0;
    virtual int StringWidth(int font, const unsigned short* text) = 0;
};

// The installed painter, never null. Passing null puts the idle painter back.
IPlayPainter& GetPlayPainter();
void SetPlayPainter(IPlayPainter* painter);
