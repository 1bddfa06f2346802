#pragma once
// The way into a career round: the six cups (menu 20), the five rounds of a cup (21) and the round's mode
// and goal (22). A newly opened cup or round is greeted once per career by a particle effect.
#include "Menu.h"

class EffectImpl;

// An effect of the application's pool held by a menu. The pool may release a finished effect by itself and
// give its slot to another; the menu then must not destroy that one. The pool's handles name a generation
// of their slot, so a stale one names nothing; the menu also keeps the effect object and destroys only while
// the handle still gives that object.
struct MenuEffect
{
    int m_nHandle = -1;
    EffectImpl* m_pEffect = nullptr;
    // Creates "EffectEditor1.beff" released when finished, at scale 2 and (x, y, 0); -1 when it fails.
    int Start(CMenu& menu, float x, float y);
    void Stop(CMenu& menu);
};

class CCupSelectMenu : public CMenu
{
public:
    explicit CCupSelectMenu(CMenuFactory* factory);
    void Update() override;
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_nInfoText;
    int m_nSelCup;
    int m_nLastOpenCup;
    int m_nInfoTimer;
    int m_nUnlockEffect;
    MenuEffect m_Effect;
};

class CRoundSelectMenu : public CMenu
{
public:
    explicit CRoundSelectMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_nSelRound;
    int m_nLastOpenRound;
    int m_nUnlockEffect;
    MenuEffect m_Effect;
};

class CRoundInfoMenu : public CMenu
{
public:
    explicit CRoundInfoMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
};

namespace MenuCommon
{
// The achievements button of the cup and round selections at (260, 433).
void DrawAchievementButton(const CMenu& m, int item);
// Highlighted cup or round: held on its press area, or the current item with pending action 128 while
// the click counter's remainder by 6 is at most 2.
bool CareerLit(const CMenu& m, int i);
} // namespace MenuCommon
