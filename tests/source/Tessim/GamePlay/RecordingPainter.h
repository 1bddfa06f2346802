/*
 * Records the play screen's paint calls as a list of `Op` entries, so tests can check what was
 * drawn, in what order and with which numbers. The constructor installs the recorder with
 * `SetPlayPainter`, and the destructor clears it again with `nullptr`. Scale, alpha, rotation,
 * animation places and the clip are kept per slot in public maps and fields, and later calls read
 * them back: a frame records its slot's current turn, and an animation records its last place.
 * Size, width and state queries answer with fixed numbers or with public fields that tests can
 * set. `Of` filters the recorded list.
 */
#pragma once
// A painter that records every paint of the play screen with its numbers, for tests that check what the
// drawing chooses: frames with their places and the turn their slot had, animations, clips, rectangles and
// texts. It installs itself for its lifetime.
#include "GameDefine.h"
#include "GamePlay/PlayPainter.h"
#include <map>
#include <string>
#include <vector>

namespace tessim_test
{
// The meaning of the numbers depends on `what`: for "clip" and "rect" the four ints hold the
// rectangle, for "text" and "number" `slot` is the font, and for "update" `x` is `dt` cut to an
// int.
struct Op
{
    std::string what;
    int slot, n, x, y;
    // For frames: the turn (radians) their slot had when painted, and whether it had one.
    float angle = 0.f;
    bool turned = false;
};

class RecordingPainter : public IPlayPainter
{
public:
    RecordingPainter() { SetPlayPainter(this); }
    ~RecordingPainter() override { SetPlayPainter(nullptr); }

    bool HasSprite(int) override { return true; }
    void PaintFrame(int slot, int frame, int x, int y, int) override
    {
        Op op{"frame", slot, frame, x, y};
        // `turn` holds only slots rotated since their last `ResetRotate`, so a frame painted after
        // a reset records `turned` as false.
        if (turn.count(slot))
        {
            op.angle = turn[slot];
            op.turned = true;
        }
        ops.push_back(op);
    }
    int GetFrameWidth(int, int) override { return 20; }
    int GetFrameHeight(int, int) override { return 20; }
    void SetScale(int slot, float sx, float) override { scale[slot] = sx; }
    void SetAlpha(int slot, float a) override { alpha[slot] = a; }
    void SetRotate(int slot, float cx, float cy, float angle) override
    {
        turn[slot] = angle;
        centre[slot] = SquerePos(static_cast<int>(cx), static_cast<int>(cy));
    }
    void ResetRotate(int slot) override { turn.erase(slot); }
    void CopyEffect(int, int, float, float) override {}
    void SetAnimation(int slot, int anim, int) override { ops.push_back({"set", slot, anim, 0, 0}); }
    void UpdateAnim(int slot, int anim, float dt) override
    {
        ops.push_back({"update", slot, anim, static_cast<int>(dt), 0});
    }
    // The key joins slot and animation, for example slot 3 with animation 7 gives 3007.
    void PlaceAnim(int slot, int anim, int x, int y) override { placed[slot * 1000 + anim] = {x, y}; }
    void DrawAnim(int slot, int anim) override
    {
        // An animation that was never placed is recorded at (0, 0).
        const SquerePos at = placed.count(slot * 1000 + anim) ? placed[slot * 1000 + anim] : SquerePos(0, 0);
        ops.push_back({"anim", slot, anim, at.x, at.y});
    }
    // Tests set `ended` and `animFrame` to steer the animation logic.
    bool HasEnded(int, int) override { return ended; }
    int GetAnimFrame(int, int) override { return animFrame; }
    int GetAnimFrameCount(int, int) override { return 6; }
    void SetTickTime(int, float) override {}
    void SetClip(int x, int y, int w, int h) override
    {
        clip[0] = x, clip[1] = y, clip[2] = w, clip[3] = h;
        ops.push_back({"clip", x, y, w, h});
    }
    void GetClip(int& x, int& y, int& w, int& h) override
    {
        x = clip[0], y = clip[1], w = clip[2], h = clip[3];
    }
    void FillRect(int x1, int y1, int x2, int y2, int, int, int, int) override
    {
        ops.push_back({"rect", x1, y1, x2, y2});
    }
    void StartRender3D(const float*) override { ops.push_back({"layer", 0, 0, 0, 0}); }
    void EndRender3D() override {}
    void DrawString(int font, const unsigned short*, int x, int y, int) override
    {
        ops.push_back({"text", font, 0, x, y});
    }
    void DrawNumber(int font, int n, int x, int y, int) override { ops.push_back({"number", font, n, x, y}); }
    int StringWidth(int, const unsigned short*) override { return 40; }

    // A negative `slot` matches every entry; for "clip" and "rect" the slot field holds x.
    std::vector<Op> Of(const std::string& what, int slot = -1) const
    {
        std::vector<Op> out;
        for (const Op& o : ops)
            if (o.what == what && (slot < 0 || o.slot == slot)) out.push_back(o);
        return out;
    }

    std::vector<Op> ops;
    std::map<int, float> scale, alpha, turn;
    std::map<int, SquerePos> placed, centre;
    // Stays at the 320 x 480 default until `SetClip` is called.
    int clip[4] = {0, 0, 320, 480};
    bool ended = true;
    int animFrame = 0;
};
} // namespace tessim_test
