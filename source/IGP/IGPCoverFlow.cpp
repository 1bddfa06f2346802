// The cover flow's per-frame motion and its touches.
#include "IGPCoverFlow.h"

#include "IGP.h"
#include "IGPResource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Integer truncation sets the edges. (20, 360) gives '1' and (300, 420) gives '2'. (300, 380)
// gives '3' because 30 is not above 49, so the right corner starts 50 points lower than the left.
char IGPTapClass(float x, float y)
{
    if (static_cast<int>(x - 50) <= 0 && static_cast<int>(y - 350) >= 0) return '1';
    if (static_cast<int>(x - 270) >= 0 && static_cast<int>(y - 350) > 49) return '2';
    return '3';
}

namespace
{
class CoverFlow : public IGPCoverFlow
{
public:
    // Each frame, eases an undragged drag toward 0 and moves every cover of the current view a
    // step toward its targets. A moving row settles to idle once no drag is held and the selected
    // cover lies within 9 points of the centre.
    void animate(IGP& igp) override
    {
        if (!igp.m_coverPos) return;
        if (!igp.m_dragging) igp.m_drag = static_cast<int>(blendDif(static_cast<float>(igp.m_drag), 0));
        int* count = nullptr;
        igp.ListOfView(igp.m_currentViewId, count);
        const int n = std::min(*count, IGP::MaxGames);
        const int s = igp.GetGameIndex();
        if (igp.m_state == IGP_STATE_MOVING && !igp.m_dragging && s >= 0 && s < n &&
            std::abs(static_cast<int>(igp.m_coverPos[2 * s])) <= 9)
        {
            igp.m_drag = 0;
            igp.m_dragging = 0;
            igp.setState(IGP_STATE_IDLE);
        }
        // The drag pulls every target left. With drag 25, pull is 0.5: the selected cover's target
        // is 12 points left of centre, and its right neighbour's is 115 instead of 120.
        const float pull = static_cast<float>(igp.m_drag) / 50.0f;
        for (int i = 0; i < n; ++i)
        {
            const int d = i - s;
            const float w = d == 0 ? 120.0f : 50.0f;
            float& x = igp.m_coverPos[2 * i];
            x -= blendDif(x, IGPRestingX(d) - w * pull / 5.0f);
            igp.m_coverPos[2 * i + 1] = 0;
            // Only the distance beyond 60 points from the centre feeds the shade, so covers within
            // 60 points shade alike.
            const int far = std::max(0, static_cast<int>(std::fabs(x)) - 60);
            igp.m_coverShade[i] = parabolic(static_cast<float>(far), 240, 1, 0);
            const float angle = d == 0 ? 0.0f : (d < 0 ? 55.0f : -55.0f);
            igp.m_coverAngle[i] -= blendDif(igp.m_coverAngle[i], angle);
            igp.m_coverScale[i] -= blendDif(igp.m_coverScale[i], d == 0 ? 1.3f : 1.0f);
        }
    }

    bool handleTouch(IGP& igp, const Touch& touch) override
    {
        // Every touch-down feeds the tap code first, whatever the state.
        if (touch.phase == 0) tapCode(igp, touch);
        if (igp.m_state != IGP_STATE_IDLE && igp.m_state != IGP_STATE_MOVING) return false;
        int* count = nullptr;
        IGPGame** list = igp.ListOfView(igp.m_currentViewId, count);
        int* selected = igp.SelectedOfView(igp.m_currentViewId);
        const int n = std::min(*count, IGP::MaxGames);
        switch (touch.phase)
        {
        case 0:
            // Only a touch starting at y 240 or more drags the row.
            if (touch.prevY >= 240) igp.m_dragging = 1;
            return true;
        case 1:
        {
            if (igp.m_state != IGP_STATE_MOVING) igp.setState(IGP_STATE_MOVING);
            if (igp.m_dragging)
            {
                const float dx = std::clamp(touch.x - touch.prevX, -50.0f, 50.0f);
                igp.m_drag = static_cast<int>(static_cast<float>(igp.m_drag) - dx);
            }
            // Every 25 points of drag steps the selection. Drag 30 with cover 2 selected moves to
            // cover 3 and leaves 5; drag −30 moves to cover 1 and leaves 20. At either end of the
            // list the drag is dropped instead.
            if (!selected || std::abs(igp.m_drag) < 25) return true;
            if (igp.m_drag > 0)
            {
                if (*selected >= n - 1)
                    igp.m_drag = 0;
                else
                {
                    ++*selected;
                    igp.m_drag -= 25;
                }
            }
            else if (*selected <= 0)
                igp.m_drag = 0;
            else
            {
                --*selected;
                igp.m_drag += 50;
            }
            return true;
        }
        case 3:
        {
            igp.m_dragging = 0;
            // A release within 14 points sideways of its previous x counts as a tap, and only an
            // idle row takes it.
            const bool tap = std::abs(static_cast<int>(touch.prevX - touch.x)) <= 14;
            if (igp.m_state == IGP_STATE_IDLE && tap && selected)
            {
                const int s = *selected;
                const int hit = hitCover(list, n, s, touch.x, touch.y);
                if (hit == s)
                {
                    // Only a single tap on the selected cover opens its page; any other tap count
                    // on it is consumed.
                    if (touch.tapCount == 1 && igp.m_tabs) igp.m_tabs->openGameInformation();
                    return true;
                }
                if (hit >= 0)
                {
                    *selected = hit;
                    igp.setState(IGP_STATE_MOVING);
                    return true;
                }
            }
            igp.m_drag = 0;
            return true;
        }
        case 4:
            igp.m_drag = 0;
            igp.m_dragging = 0;
            return true;
        default:
            return false;
        }
    }

private:
    // The covers in front first: those right of the selection, the selection, then those left of it.
    static int hitCover(IGPGame** list, int n, int s, float x, float y)
    {
        auto hits = [&](int i)
        { return list[i] && list[i]->GetSplash() && list[i]->GetSplash()->pointInRect(x, y); };
        for (int i = s + 1; i < n; ++i)
            if (hits(i)) return i;
        if (s >= 0 && s < n && hits(s)) return s;
        for (int i = std::min(s, n) - 1; i >= 0; --i)
            if (hits(i)) return i;
        return -1;
    }

    static void tapCode(IGP& igp, const Touch& touch)
    {
        constexpr int Length = sizeof(IGPTapCode) - 1;
        // After a completed sequence the index sits at Length, so the next touch-down only resets
        // it.
        if (igp.m_tapIndex >= Length)
        {
            igp.m_tapIndex = 0;
            return;
        }
        // A wrong corner restarts the sequence and does not count as its first tap.
        if (IGPTapClass(touch.x, touch.y) != IGPTapCode[igp.m_tapIndex])
        {
            igp.m_tapIndex = 0;
            return;
        }
        if (++igp.m_tapIndex < Length) return;
        // Each completed sequence flips link-check mode between 0 and 1.
        igp.m_linkCheck = igp.m_linkCheck ? 0 : 1;
        if (platform::Shell* shell = igp.Environment().shell)
        {
            platform::Alert a;
            a.title = "Cheat enabled";
            a.message = "Hold the buy button for 3 seconds before releasing to check links";
            a.buttons = {IGPcStr::GetNSString(19)};
            shell->showAlert(std::move(a));
        }
    }
};
} // namespace

std::unique_ptr<IGPCoverFlow> IGPMakeCoverFlow()
{
    return std::make_unique<CoverFlow>();
}
