/*
 * Every control carries an id, a hit rectangle and an observer pointer, and implements update,
 * draw and the three pointer events. A control list is itself a control: it owns the children it
 * forwards these calls to and tracks which one has the focus. Buttons keep a separate animation
 * set for each state, plus a public m_pos that places their drawing apart from the hit rect.
 * Labels accept no pointer events. The Move variants add no state of their own: callers shift
 * their m_pos, and the moving label draws there.
 */
#pragma once
// The small controls of the music box bar and its song list, apart from the menu framework: buttons and
// labels of sprite animations in control lists that pass update, drawing and pointer events to their
// children and report clicks to an event handler.
#include "Common/UString.h"
#include "Media/ASpriteInstance.h"
#include <vector>

class IEventHandler
{
public:
    enum
    {
        EVENT_CLICK = 3
    };
    virtual ~IEventHandler() {}
    // Receives the control's id, an event such as EVENT_CLICK, and the sending control. Callers
    // here treat the return value as their own.
    virtual int HandleEvent(int id, int event, void* data) = 0;
};

class CMenuUiBaseControl
{
public:
    struct Rect
    {
        int left, top, right, bottom;
        // Bounds included.
        bool Contains(const Point2D& p) const
        {
            return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
        }
    };

    // m_rect starts as {0, 0, 0, 0}, so until it is set a control contains only the point (0, 0).
    explicit CMenuUiBaseControl(int id) : m_id(id) {}
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual bool HandlePointerDown(const Point2D& p) = 0;
    virtual bool HandlePointerMove(const Point2D& p) = 0;
    virtual bool HandlePointerUp(const Point2D& p) = 0;
    virtual ~CMenuUiBaseControl() {}

    // The observer is not owned. Buttons stay inert to moves and releases without one.
    void SetEventObserver(IEventHandler* observer) { m_pObserver = observer; }
    int GetControlID() const { return m_id; }
    const Rect& GetRect() const { return m_rect; }
    void SetRect(const Rect& r) { m_rect = r; }

protected:
    int m_id;
    Rect m_rect = {0, 0, 0, 0};
    IEventHandler* m_pObserver = nullptr;
};

class CMenuUiControlList : public CMenuUiBaseControl
{
public:
    // The list takes id -1 and keeps the default rect; its pointer handling looks only at its
    // children.
    CMenuUiControlList() : CMenuUiBaseControl(-1) {}
    ~CMenuUiControlList() override;
    void Update() override;
    void Draw() override;
    bool HandlePointerDown(const Point2D& p) override;
    bool HandlePointerMove(const Point2D& p) override;
    bool HandlePointerUp(const Point2D& p) override;

    // The list owns its children.
    void AddChild(CMenuUiBaseControl* child);
    CMenuUiBaseControl* GetChildById(int id) const;
    CMenuUiBaseControl* GetChildAt(int index) const;
    int GetChildrenCount() const { return static_cast<int>(m_children.size()); }
    // The child that took the last accepted press, or null after a release.
    CMenuUiBaseControl* GetFocus() const { return m_pFocus; }

private:
    std::vector<CMenuUiBaseControl*> m_children;
    CMenuUiBaseControl* m_pFocus = nullptr;
};

class CMenuUiAnimation
{
public:
    CMenuUiAnimation(ASprite* sprite, int anim);
    ~CMenuUiAnimation();
    // Copying is deleted because the destructor deletes the instance, and a copy would delete it a
    // second time.
    CMenuUiAnimation(const CMenuUiAnimation&) = delete;
    CMenuUiAnimation& operator=(const CMenuUiAnimation&) = delete;
    ASpriteInstance* GetAnimation() const { return m_pInstance; }
    // The animation number given at construction, kept even when no instance was made.
    int GetAnim() const { return m_anim; }

private:
    int m_anim;
    ASpriteInstance* m_pInstance = nullptr;
};

class CMenuUiButton : public CMenuUiBaseControl
{
public:
    CMenuUiButton(int id, Point2D pos, int textId, ASprite* sprite, int normalAnim, int disabledAnim,
                  int checkedAnim, int pressedAnim);
    ~CMenuUiButton() override;
    void Update() override;
    void Draw() override;
    bool HandlePointerDown(const Point2D& p) override;
    bool HandlePointerMove(const Point2D& p) override;
    bool HandlePointerUp(const Point2D& p) override;

    // Unlike SetHide, this leaves the button drawn.
    void SetDisable(bool v) { m_bDisabled = v; }
    void SetCheck(bool v) { m_bChecked = v; }
    void SetFontID(int id) { m_fontId = id; }
    // Hidden buttons take no press either.
    void SetHide(bool v)
    {
        m_bHidden = v;
        m_bDisabled = v;
    }
    void SetBtnAnim(int anim);
    void SetBtnDownAnim(int anim);
    void SetBtnScale(int xPercent, int yPercent);

    bool IsDisabled() const { return m_bDisabled; }
    bool IsChecked() const { return m_bChecked; }
    bool IsPressed() const { return m_bPressed; }
    bool IsHidden() const { return m_bHidden; }
    // The animation number of the normal look, -1 none.
    int GetBtnAnim() const { return m_normal.empty() ? -1 : m_normal.front()->GetAnim(); }

    // Where the button's animations are drawn. Hits use m_rect, so moving m_pos alone does not
    // move the hit area.
    Point2D m_pos;

protected:
    // The animations of the look that the button shows now.
    const std::vector<CMenuUiAnimation*>& CurrentLook() const;
    static void Clear(std::vector<CMenuUiAnimation*>& list);

    int m_textId;
    ASprite* m_pSprite;
    // Kept from construction; only m_pDisabled is used to draw that look.
    int m_disabledAnim;
    ASpriteInstance* m_pDisabled = nullptr;
    // Each look may hold several animations drawn together; the constructor and setters put at
    // most one in each.
    std::vector<CMenuUiAnimation*> m_normal, m_checked, m_pressed;
    bool m_bDisabled = false;
    bool m_bChecked = false;
    bool m_bPressed = false;
    bool m_bHidden = false;
    // Percentages, where 100 means unscaled.
    int m_scaleX = 100, m_scaleY = 100;
    int m_fontId = 0;
};

class CMenuUiMoveButton : public CMenuUiButton
{
public:
    using CMenuUiButton::CMenuUiButton;
};

class CMenuUiLabel : public CMenuUiBaseControl
{
public:
    CMenuUiLabel(int id, Point2D pos, ASprite* sprite, int anim);
    ~CMenuUiLabel() override;
    void Update() override;
    void Draw() override;
    // Labels take no pointer events, so a control list never makes one its focus.
    bool HandlePointerDown(const Point2D&) override { return false; }
    bool HandlePointerMove(const Point2D&) override { return false; }
    bool HandlePointerUp(const Point2D&) override { return false; }
    // Unlike the button's SetHide, this only hides, since labels have no disabled state.
    void SetHide(bool v) { m_bHidden = v; }
    bool IsHidden() const { return m_bHidden; }

    // Set by the constructor; only CMenuUiMoveLabel draws at it.
    Point2D m_pos;

protected:
    void DrawAt(int x, int y);
    ASprite* m_pSprite;
    std::vector<CMenuUiAnimation*> m_anims;
    bool m_bHidden = false;
};

class CMenuUiMoveLabel : public CMenuUiLabel
{
public:
    using CMenuUiLabel::CMenuUiLabel;
    // Draws at m_pos instead of at the rect's corner.
    void Draw() override;
};
