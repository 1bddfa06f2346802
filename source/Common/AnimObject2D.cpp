/*
 * Plays sprite-sheet animations for one object. Load fetches the object's texture, takes a
 * reference-counted sheet from the static cache keyed by file name, and sizes one slot per
 * animation in each per-animation array. Update or AddTime turns elapsed time into whole ticks of
 * m_fTickTime and maps the tick count to a frame through the sheet's frame times. Draw paints that
 * frame at the animation's position with the shared paint flags and render effect. IsLoaded rests
 * on the texture alone, and every per-animation access goes through validAnim, which also needs an
 * index below the animation count of the last Load.
 */
#include "AnimObject2D.h"
#include "Root.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/ITexture.h"
#include <climits>

using namespace ostrel;

// Shared by every object. Entries stay in the map after their count falls to zero.
std::map<std::string, AnimObject2D::ASpriteCnt> AnimObject2D::m_ASpriteRefCount;

AnimObject2D::AnimObject2D()
    : m_pASprite(nullptr), m_nCurAnim(-1), m_fTickTime(100.f), m_bVisible(true), m_nPaintFlags(0),
      m_nAnimCount(0), m_bPrivateSheet(false)
{
}

AnimObject2D::~AnimObject2D()
{
    // Unload gives back the sheet and frees the arrays; only here is the texture pointer itself
    // released.
    Unload();
    m_texture.reset();
}

ASprite* AnimObject2D::AcquireSprite(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    std::map<std::string, ASpriteCnt>::iterator it = m_ASpriteRefCount.find(name);
    // A held entry is shared. An entry whose count has fallen to zero or below gets a freshly
    // loaded sheet in its place.
    if (it != m_ASpriteRefCount.end() && it->second.count > 0)
    {
        it->second.count += 1;
        return it->second.sprite;
    }
    ASprite* sprite = new ASprite();
    sprite->Load(name.c_str());
    ASpriteCnt& entry = m_ASpriteRefCount[name];
    entry.count = 1;
    entry.sprite = sprite;
    return sprite;
}

void AnimObject2D::ReleaseSprite(const std::string& fileName)
{
    // A name never acquired gets an empty entry, so its count goes negative below and no sheet is
    // dropped.
    std::map<std::string, ASpriteCnt>::iterator it = m_ASpriteRefCount.find(fileName);
    if (it == m_ASpriteRefCount.end())
        it = m_ASpriteRefCount.insert(std::make_pair(fileName, ASpriteCnt{0, nullptr})).first;
    const int was = it->second.count;
    it->second.count = was - 1;
    // Only the step from one holder to none drops the sheet; the entry stays, so the next
    // AcquireSprite of the name loads the sheet again.
    if (was == 1)
    {
        ASprite* sprite = it->second.sprite;
        it->second.sprite = nullptr;
        if (sprite) sprite->drop();
    }
}

int AnimObject2D::Load(const char* sheetFile, const char* textureFile)
{
    Root* root = Root::msSingleton;
    TexturePtr texture;
    if (textureFile && root && root->m_pTextureManager)
        texture = root->m_pTextureManager->getTexture(textureFile, nullptr);
    if (!texture)
    {
        os::Printer::log("Sprite texture missing; the object stays empty",
                         textureFile ? textureFile : "(null)", ELL_ERROR);
        return 0;
    }
    // Reloading the same texture keeps it; a different one first clears the sprite's current
    // texture and releases the old one.
    if (texture != m_texture)
    {
        ASprite::clearCurTexture();
        ASprite::ReleaseTexture(m_texture);
        m_texture = texture;
    }
    m_texture->ClearImage();
    m_texture->setMagFilter(0);
    // A sheet already held, shared or private, is kept, whatever sheetFile names.
    if (!m_pASprite)
    {
        m_pASprite = AcquireSprite(sheetFile);
        m_bPrivateSheet = false;
    }
    const int n = m_pASprite->GetNumberOfAnims();
    // A negative count from the sheet gives zero-length arrays, so validAnim refuses every index.
    m_nAnimCount = n > 0 ? n : 0;
    const size_t count = static_cast<size_t>(m_nAnimCount);
    // The trailing () zero-fills each array: frame 0, time 0, no loops, position (0, 0), inactive.
    m_pAFrame.reset(new int[count]());
    m_pTime.reset(new unsigned int[count]());
    m_pLastTime.reset(new unsigned int[count]());
    m_pLoop.reset(new int[count]());
    m_pPosX.reset(new int[count]());
    m_pPosY.reset(new int[count]());
    m_pActive.reset(new bool[count]());
    m_pTicks.reset(new int[count]());
    return 1;
}

int AnimObject2D::LoadFullPath(const char* sheetFile, const char*)
{
    // No texture is taken here, so IsLoaded and validAnim stay false until a Load. A sheet already
    // held makes this do nothing.
    if (m_pASprite) return 1;
    m_pASprite = new ASprite();
    m_pASprite->Load(sheetFile);
    m_bPrivateSheet = true;
    return 1;
}

void AnimObject2D::Unload()
{
    if (m_pASprite)
    {
        if (m_bPrivateSheet)
            m_pASprite->drop();
        else
            ReleaseSprite(m_pASprite->GetName());
        m_pASprite = nullptr;
        m_bPrivateSheet = false;
    }
    // m_texture still points at the texture, so IsLoaded can stay true, but m_nAnimCount set to
    // zero below keeps validAnim false.
    if (m_texture)
    {
        ASprite::clearCurTexture();
        ASprite::ReleaseTexture(m_texture);
    }
    m_pAFrame.reset();
    m_pTime.reset();
    m_pLastTime.reset();
    m_pLoop.reset();
    m_pPosX.reset();
    m_pPosY.reset();
    m_pActive.reset();
    m_pTicks.reset();
    m_nAnimCount = 0;
}

void AnimObject2D::Update(float dt)
{
    if (!IsLoaded()) return;
    // Each active or still-looping animation advances by dt. m_nCurAnim is left at the last one
    // stepped, which HasEnded reads.
    for (int a = 0; a < m_nAnimCount; ++a)
        if (m_pActive[a] || m_pLoop[a] != 0)
        {
            m_nCurAnim = a;
            AddTime(dt);
        }
}

void AnimObject2D::Update(float dt, int anim)
{
    if (!validAnim(anim)) return;
    if (m_pActive[anim] || m_pLoop[anim] != 0)
    {
        m_nCurAnim = anim;
        AddTime(dt);
    }
}

void AnimObject2D::AddTime(float dt)
{
    const int a = m_nCurAnim;
    if (!validAnim(a) || !m_pASprite) return;
    const int D = m_pASprite->GetAnimDuration(a);
    // An animation without duration has no frame to step to; neither has a tick of no length.
    if (D <= 0 || !(m_fTickTime > 0.f)) return;
    // Time accumulates in whole units in m_pTime and wraps past 2^32. A negative or NaN sum is
    // held at zero.
    float sum = static_cast<float>(m_pTime[a]) + dt;
    if (!(sum >= 0.f)) sum = 0.f;
    if (sum >= 4294967296.f) sum -= 4294967296.f;
    m_pTime[a] = sum >= 4294967296.f ? 0u : static_cast<unsigned int>(sum);
    // Unsigned subtraction keeps the elapsed time right across the wrap. Until a whole tick has
    // passed nothing moves and m_pLastTime stays, so small dt values add up.
    const float e = static_cast<float>(m_pTime[a] - m_pLastTime[a]);
    if (e < m_fTickTime) return;
    // m is the tick within the current cycle and k the whole ticks elapsed. For example, tick 100
    // and e 250 give k 2, and the remaining 50 is dropped when m_pLastTime is set at the end.
    const int m = m_pTicks[a] % D;
    const float steps = e / m_fTickTime;
    int k = steps >= static_cast<float>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(steps);
    // At the end of a cycle with no loops left, the animation stops on its last tick; for example,
    // D 30, m 28 and k 5 give k 1 and tick 29. Otherwise one loop is used up, and INT_MIN is never
    // decremented, so it plays forever.
    if (m + k >= D)
    {
        if (m_pLoop[a] == 0)
            k = D - 1 - m;
        else
        {
            if (m_pLoop[a] != INT_MIN) m_pLoop[a] -= 1;
            if (m_pLoop[a] == 0)
                k = D - 1 - m;
            else if (k > D)
                k = k % D + D; // the same frame, without running the tick count into overflow
        }
    }
    // Near INT_MAX the count is first reduced to its position in the cycle, which leaves the frame
    // the same.
    if (m_pTicks[a] > INT_MAX - k) m_pTicks[a] %= D;
    m_pTicks[a] += k;
    const int t = m_pTicks[a] % D;
    const int n = m_pASprite->GetNumberOfAFrames(a);
    int run = 0;
    // Frame times add up until they pass t; times 10, 10, 10 and t 15 give frame 1. If they never
    // pass t, the frame stays as it was.
    for (int i = 0; i < n; ++i)
    {
        run += m_pASprite->GetAFrameTime(a, i);
        if (run > t)
        {
            m_pAFrame[a] = i;
            break;
        }
    }
    m_pLastTime[a] = m_pTime[a];
}

void AnimObject2D::SetAnimation(int anim, int loops)
{
    if (!validAnim(anim)) return;
    // Restarts at frame and tick 0 and makes the animation active. loops 0 and 1 both play one
    // cycle, n plays n cycles, and INT_MIN plays without end.
    m_pAFrame[anim] = 0;
    m_pLoop[anim] = loops;
    m_pTicks[anim] = 0;
    m_pActive[anim] = true;
}

bool AnimObject2D::HasEnded(int anim) const
{
    if (!validAnim(anim) || m_nCurAnim == -1 || !m_pASprite) return false;
    // False before any animation has been stepped, since m_nCurAnim starts at -1.
    return m_pTicks[anim] >= m_pASprite->GetAnimDuration(anim) - 1 && m_pLoop[anim] == 0;
}

int AnimObject2D::GetNumAnimations() const
{
    return IsLoaded() && m_pASprite ? m_pASprite->GetNumberOfAnims() : 0;
}

void AnimObject2D::Draw(int anim)
{
    if (!validAnim(anim) || !m_bVisible || !m_pActive[anim] || !m_pASprite) return;
    const int frames = m_pASprite->GetNumberOfAFrames(anim);
    if (frames <= 0) return;
    // A frame index past the animation's frames is drawn as its last frame.
    const int aframe = m_pAFrame[anim] < frames - 1 ? m_pAFrame[anim] : frames - 1;
    m_pASprite->PaintAFrame(anim, aframe, static_cast<float>(m_pPosX[anim]),
                            static_cast<float>(m_pPosY[anim]), m_nPaintFlags, m_texture, nullptr, nullptr,
                            &m_renderFX);
}

void AnimObject2D::DrawAll()
{
    if (!IsLoaded() || !m_bVisible) return;
    for (int a = 0; a < m_nAnimCount; ++a)
        Draw(a);
}

void AnimObject2D::PaintFrame(int frame, float x, float y, int flags, video::SColor colour)
{
    if (!IsLoaded() || !m_pASprite) return;
    m_pASprite->PaintFrame(frame, x, y, flags, m_texture, nullptr, nullptr, &m_renderFX, colour);
}

int AnimObject2D::GetModuleHeight(int module) const
{
    if (!IsLoaded() || !m_pASprite) return 0;
    return static_cast<int>(m_pASprite->GetModuleHeight(module) * m_renderFX.GetScaleY());
}

int AnimObject2D::GetFrameWidth(int frame) const
{
    if (!IsLoaded() || !m_pASprite) return 0;
    const ASprite::SRect r = m_pASprite->GetFrameBoundingRect(frame);
    // The edge difference is taken in long long so wide rectangles cannot overflow int before
    // scaling.
    return ASprite::ClampToInt(static_cast<double>(static_cast<long long>(r.right) - r.left) *
                               m_renderFX.GetScaleX());
}

int AnimObject2D::GetFrameHeight(int frame) const
{
    if (!IsLoaded() || !m_pASprite) return 0;
    const ASprite::SRect r = m_pASprite->GetFrameBoundingRect(frame);
    return ASprite::ClampToInt(static_cast<double>(static_cast<long long>(r.bottom) - r.top) *
                               m_renderFX.GetScaleY());
}
