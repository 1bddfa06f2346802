/*
 * Implements the controls declared alongside it. A control list owns its children and passes
 * Update and Draw to them in the order they were added. It routes pointer events through a single
 * focused child: a press makes the first child that accepts it the focus, moves go to whichever
 * child now holds the point, and a release goes only to the focus, which the list then forgets.
 * Buttons pick one of several animation sets from their disabled, checked and pressed flags, and
 * report a release to their observer as a click. Labels only draw. Buttons test hits against
 * m_rect but draw at m_pos, so the two can differ.
 */
#include "Media/MenuUiControls.h"
#include "ostrel/video/ITexture.h"

#include "Common/CFont.h"
#include "Common/Root.h"
#include <algorithm>

// Children are deleted here, so a control added to a list must not be deleted elsewhere or added
// to two lists.
CMenuUiControlList::~CMenuUiControlList()
{
    for (CMenuUiBaseControl* c : m_children)
        delete c;
}

void CMenuUiControlList::AddChild(CMenuUiBaseControl* child)
{
    // Null children are dropped, so the count and the indexes cover only real controls.
    if (child) m_children.push_back(child);
}

CMenuUiBaseControl* CMenuUiControlList::GetChildById(int id) const
{
    // With duplicate ids, the first child added wins.
    for (CMenuUiBaseControl* c : m_children)
        if (c->GetControlID() == id) return c;
    return nullptr;
}

CMenuUiBaseControl* CMenuUiControlList::GetChildAt(int index) const
{
    // An index out of range, negative ones included, gives null instead of reading the vector.
    return index >= 0 && index < GetChildrenCount() ? m_children[index] : nullptr;
}

void CMenuUiControlList::Update()
{
    for (CMenuUiBaseControl* c : m_children)
        c->Update();
}

void CMenuUiControlList::Draw()
{
    for (CMenuUiBaseControl* c : m_children)
        c->Draw();
}

bool CMenuUiControlList::HandlePointerDown(const Point2D& p)
{
    // The focused child gets the first chance, so a press inside it stays with it even when an
    // earlier child also covers the point.
    if (m_pFocus && m_pFocus->HandlePointerDown(p)) return true;
    for (CMenuUiBaseControl* c : m_children)
        if (c->HandlePointerDown(p))
        {
            // The accepting child becomes the focus that later moves and the release are sent to.
            m_pFocus = c;
            return true;
        }
    return false;
}

bool CMenuUiControlList::HandlePointerMove(const Point2D& p)
{
    // Children are probed with HandlePointerDown to find the one under the point. For a button
    // this also marks it pressed, which is how a finger slid onto another button presses that
    // button.
    CMenuUiBaseControl* accepting = nullptr;
    for (CMenuUiBaseControl* c : m_children)
        if (c->HandlePointerDown(p))
        {
            accepting = c;
            break;
        }
    // When no child is under the point, the focus still hears of the move, so a button can drop
    // its press.
    if (!accepting) return m_pFocus ? m_pFocus->HandlePointerMove(p) : false;
    if (accepting == m_pFocus) return m_pFocus->HandlePointerMove(p);
    // The old focus hears of the move first, which un-presses it: the point lies outside it.
    if (m_pFocus) m_pFocus->HandlePointerMove(p);
    m_pFocus = accepting;
    return m_pFocus->HandlePointerMove(p);
}

bool CMenuUiControlList::HandlePointerUp(const Point2D& p)
{
    CMenuUiBaseControl* focus = m_pFocus;
    // The focus is cleared before the call, so whatever the release triggers sees no focus. With
    // no focus, the release is ignored and false is returned.
    m_pFocus = nullptr;
    return focus ? focus->HandlePointerUp(p) : false;
}

CMenuUiAnimation::CMenuUiAnimation(ASprite* sprite, int anim) : m_anim(anim)
{
    // Without a sprite no instance exists and GetAnimation returns null, which every caller here
    // checks.
    if (!sprite) return;
    m_pInstance = new ASpriteInstance(sprite);
    m_pInstance->SetAnim(anim, -1);
}

CMenuUiAnimation::~CMenuUiAnimation()
{
    delete m_pInstance;
}

CMenuUiButton::CMenuUiButton(int id, Point2D pos, int textId, ASprite* sprite, int normalAnim,
                             int disabledAnim, int checkedAnim, int pressedAnim)
    : CMenuUiBaseControl(id), m_pos(pos), m_textId(textId), m_pSprite(sprite), m_disabledAnim(disabledAnim)
{
    // An animation number of -1 leaves that list empty, and CurrentLook then falls back to the
    // normal list.
    if (normalAnim != -1) m_normal.push_back(new CMenuUiAnimation(sprite, normalAnim));
    if (checkedAnim != -1) m_checked.push_back(new CMenuUiAnimation(sprite, checkedAnim));
    if (pressedAnim != -1) m_pressed.push_back(new CMenuUiAnimation(sprite, pressedAnim));
    if (disabledAnim != -1 && sprite)
    {
        m_pDisabled = new ASpriteInstance(sprite);
        m_pDisabled->SetAnim(disabledAnim, -1);
    }
    // The size comes from the first normal animation's rectangle. Without one, the rect collapses
    // to the point pos.
    int w = 0, h = 0;
    if (!m_normal.empty() && m_normal.front()->GetAnimation())
    {
        ASpriteInstance::Rect r = m_normal.front()->GetAnimation()->GetAnimRect();
        w = r.width();
        h = r.height();
    }
    // The sums are done in long long and clamped, so a position near the int limit cannot
    // overflow. For example, pos (17, 70) with a 40 x 35 animation gives {17, 70, 57, 105}.
    m_rect = {pos.x, pos.y, ASprite::ClampToInt(static_cast<long long>(pos.x) + w),
              ASprite::ClampToInt(static_cast<long long>(pos.y) + h)};
}

CMenuUiButton::~CMenuUiButton()
{
    Clear(m_normal);
    Clear(m_checked);
    Clear(m_pressed);
    delete m_pDisabled;
}

void CMenuUiButton::Clear(std::vector<CMenuUiAnimation*>& list)
{
    for (CMenuUiAnimation* a : list)
        delete a;
    // The vector is emptied after the deletes so it holds no dangling pointers when it is
    // refilled.
    list.clear();
}

void CMenuUiButton::SetBtnAnim(int anim)
{
    // A negative number is ignored and the current look is kept. m_rect is not resized for the new
    // animation.
    if (anim < 0) return;
    Clear(m_normal);
    m_normal.push_back(new CMenuUiAnimation(m_pSprite, anim));
}

void CMenuUiButton::SetBtnDownAnim(int anim)
{
    if (anim < 0) return;
    Clear(m_pressed);
    m_pressed.push_back(new CMenuUiAnimation(m_pSprite, anim));
}

void CMenuUiButton::SetBtnScale(int xPercent, int yPercent)
{
    m_scaleX = xPercent;
    m_scaleY = yPercent;
    // Scales m_rect about its centre. {0, 0, 100, 40} at 50 and 100 percent gives centre (50, 20),
    // half sizes 25 and 20, and so {25, 0, 75, 40}. Integer halving can move an edge by one on odd
    // sizes: a width of 41 at 100 percent becomes 40.
    const long long cx = (static_cast<long long>(m_rect.left) + m_rect.right) / 2;
    const long long cy = (static_cast<long long>(m_rect.top) + m_rect.bottom) / 2;
    const long long hw = (static_cast<long long>(m_rect.right) - m_rect.left) * xPercent / 100 / 2;
    const long long hh = (static_cast<long long>(m_rect.bottom) - m_rect.top) * yPercent / 100 / 2;
    m_rect = {ASprite::ClampToInt(cx - hw), ASprite::ClampToInt(cy - hh), ASprite::ClampToInt(cx + hw),
              ASprite::ClampToInt(cy + hh)};
}

const std::vector<CMenuUiAnimation*>& CMenuUiButton::CurrentLook() const
{
    // The disabled look is drawn from m_pDisabled elsewhere; here a disabled button falls back to
    // the normal set.
    if (m_bDisabled) return m_normal;
    // Checked wins over pressed, so a checked button shows no press. An empty set falls through to
    // the next test.
    if (m_bChecked && !m_checked.empty()) return m_checked;
    if (m_bPressed && !m_pressed.empty()) return m_pressed;
    return m_normal;
}

void CMenuUiButton::Update()
{
    if (m_bHidden) return;
    // While disabled, only the disabled instance advances, so the other looks hold their frame.
    if (m_bDisabled && m_pDisabled)
    {
        m_pDisabled->Update();
        return;
    }
    for (CMenuUiAnimation* a : CurrentLook())
        if (a->GetAnimation()) a->GetAnimation()->Update();
}

void CMenuUiButton::Draw()
{
    if (m_bHidden) return;
    bool any = false;
    ASpriteInstance::Rect box = {0, 0, 0, 0};
    // Draws one instance at m_pos and grows box to the union of the drawn rectangles, which later
    // centres the text.
    auto paint = [&](ASpriteInstance* instance)
    {
        instance->SetPosition(m_pos.x, m_pos.y);
        instance->Draw();
        ASpriteInstance::Rect r = instance->GetAnimRect();
        if (!any)
            box = r;
        else
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        any = true;
    };
    if (m_bDisabled && m_pDisabled)
    {
        // Only the disabled look takes the scale set by SetBtnScale.
        m_pDisabled->m_fx.SetScale(m_scaleX / 100.0f, m_scaleY / 100.0f);
        paint(m_pDisabled);
    }
    else
        for (CMenuUiAnimation* a : CurrentLook())
            if (a->GetAnimation()) paint(a->GetAnimation());
    Root* root = Root::Get();
    // Text is drawn only when there is a text id, the first font and a graphics target.
    if (m_textId == -1 || !root || !root->m_pFonts[0] || !root->m_pGraphics) return;
    // If nothing was drawn, the text centres on the hit rectangle instead.
    if (!any) box = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    root->m_pFonts[0]->DrawString(root->m_pGraphics, m_textId, (box.left + box.right) / 2,
                                  (box.top + box.bottom) / 2, 3);
}

bool CMenuUiButton::HandlePointerDown(const Point2D& p)
{
    // SetHide also disables a button, so a hidden button refuses presses here.
    if (m_bDisabled || !m_rect.Contains(p)) return false;
    m_bPressed = true;
    return true;
}

bool CMenuUiButton::HandlePointerMove(const Point2D& p)
{
    // Without an observer a button never stays pressed on a move. Leaving m_rect clears the press
    // and returns false.
    if (!m_pObserver || !m_bPressed) return false;
    m_bPressed = m_rect.Contains(p);
    return m_bPressed;
}

bool CMenuUiButton::HandlePointerUp(const Point2D&)
{
    // The release point is not checked: moves have already cleared the press if the finger left,
    // so a button that is still pressed clicks.
    if (!m_pObserver || m_bDisabled || !m_bPressed) return false;
    // The press is cleared before the observer is notified, so the handler sees the button in its
    // normal state.
    m_bPressed = false;
    m_pObserver->HandleEvent(m_id, IEventHandler::EVENT_CLICK, this);
    return true;
}

CMenuUiLabel::CMenuUiLabel(int id, Point2D pos, ASprite* sprite, int anim)
    : CMenuUiBaseControl(id), m_pos(pos), m_pSprite(sprite)
{
    // Exactly one animation is created, even for a number such as -1, and its rect sizes the label
    // as the button constructor does.
    m_anims.push_back(new CMenuUiAnimation(sprite, anim));
    int w = 0, h = 0;
    if (m_anims.front()->GetAnimation())
    {
        ASpriteInstance::Rect r = m_anims.front()->GetAnimation()->GetAnimRect();
        w = r.width();
        h = r.height();
    }
    m_rect = {pos.x, pos.y, ASprite::ClampToInt(static_cast<long long>(pos.x) + w),
              ASprite::ClampToInt(static_cast<long long>(pos.y) + h)};
}

CMenuUiLabel::~CMenuUiLabel()
{
    for (CMenuUiAnimation* a : m_anims)
        delete a;
}

void CMenuUiLabel::Update()
{
    if (m_bHidden) return;
    for (CMenuUiAnimation* a : m_anims)
        if (a->GetAnimation()) a->GetAnimation()->Update();
}

// Every instance is moved to (x, y) before drawing, so the caller decides the label's position on
// each call.
void CMenuUiLabel::DrawAt(int x, int y)
{
    if (m_bHidden) return;
    for (CMenuUiAnimation* a : m_anims)
        if (ASpriteInstance* i = a->GetAnimation())
        {
            i->SetPosition(x, y);
            i->Draw();
        }
}

void CMenuUiLabel::Draw()
{
    // A plain label stays where its rect was set at construction.
    DrawAt(m_rect.left, m_rect.top);
}

void CMenuUiMoveLabel::Draw()
{
    // A moving label follows m_pos, which callers shift each frame while m_rect stays put.
    DrawAt(m_pos.x, m_pos.y);
}
