/*
 * Plays one sprite-sheet animation tick by tick and draws its current frame at the position.
 * Update moves the frame on and handles the end of each play, while Draw and GetAnimRect only read
 * what SetAnim and Update leave.
 */
#include "Media/ASpriteInstance.h"
#include "ostrel/video/ITexture.h"

#include <algorithm>

ASpriteInstance::ASpriteInstance(ASprite* sprite)
{
    SetASprite(sprite);
}

ASpriteInstance::~ASpriteInstance()
{
    m_texture.reset();
}

void ASpriteInstance::SetASprite(ASprite* sprite)
{
    m_pSprite = sprite;
    m_texture = sprite ? sprite->GetTexture() : TexturePtr();
}

void ASpriteInstance::SetAnim(int anim, int loops)
{
    m_anim = anim;
    m_aframe = 0;
    m_ticks = 0;
    m_totalTicks = 0;
    // Any negative count becomes LOOP_FOREVER, and a pending next animation is dropped.
    m_loops = loops < 0 ? LOOP_FOREVER : loops;
    m_nextAnim = -1;
}

void ASpriteInstance::Update()
{
    if (!m_pSprite || m_anim < 0) return;
    int frames = m_pSprite->GetNumberOfAFrames(m_anim);
    if (frames <= 0) return;
    // A frame lasts three Update calls per unit of its time, so a time of 2 shows it for 6 calls.
    int length = m_pSprite->GetAFrameTime(m_anim, m_aframe) * 3;
    // A frame without time stays for ever.
    if (length == 0) return;
    ++m_ticks;
    ++m_totalTicks;
    if (m_ticks < length) return;
    m_ticks = 0;
    if (++m_aframe < frames) return;
    m_aframe = 0;
    if (m_nextAnim >= 0)
    {
        int next = m_nextAnim;
        // The chained animation repeats for ever, and SetAnim clears m_nextAnim so the chain does
        // not fire again.
        SetAnim(next, -1);
        return;
    }
    // SetAnim(a, 1) plays a twice: the first end drops the count from 1 to 0, and the second sets
    // m_anim to -1, after which Update and Draw do nothing.
    if (m_loops == 0)
    {
        m_anim = -1;
        return;
    }
    if (m_loops != LOOP_FOREVER) --m_loops;
}

void ASpriteInstance::Draw()
{
    if (!m_pSprite || m_anim < 0) return;
    m_pSprite->PaintAFrame(m_anim, m_aframe, static_cast<float>(m_posX), static_cast<float>(m_posY),
                           m_bFlip ? 16 : 0, m_texture, nullptr, nullptr, &m_fx);
}

ASpriteInstance::Rect ASpriteInstance::GetAnimRect() const
{
    Rect r = {0, 0, 0, 0};
    if (!m_pSprite || m_anim < 0) return r;
    int frames = m_pSprite->GetNumberOfAFrames(m_anim);
    bool first = true;
    for (int i = 0; i < frames; ++i)
    {
        ASprite::SRect f = m_pSprite->GetFrameBoundingRect(m_pSprite->GetFrameFromAFrame(m_anim, i));
        if (first)
        {
            r = {f.left, f.top, f.right, f.bottom};
            first = false;
            continue;
        }
        r.left = std::min(r.left, f.left);
        r.top = std::min(r.top, f.top);
        r.right = std::max(r.right, f.right);
        r.bottom = std::max(r.bottom, f.bottom);
    }
    // With no frames the rectangle stays all 0, without the position added.
    if (first) return r;
    // Edges are moved in 64 bits and passed through ClampToInt rather than added as ints.
    r.left = ASprite::ClampToInt(static_cast<long long>(r.left) + m_posX);
    r.right = ASprite::ClampToInt(static_cast<long long>(r.right) + m_posX);
    r.top = ASprite::ClampToInt(static_cast<long long>(r.top) + m_posY);
    r.bottom = ASprite::ClampToInt(static_cast<long long>(r.bottom) + m_posY);
    return r;
}
