// Painting of modules, frames and animation frames: rectangles for plain and flipped paints (flipped ones
// clipped here, since the driver's clip does not know about mirrored rectangles), quads for turned and
// rotated ones, and recording instead of drawing while a 3D paint layer is open.
#include "ASprite.h"
#include "Graphics.h"
#include "Root.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdlib>

using namespace ostrel;

namespace
{
enum
{
    FILTER_NEAREST = 0,
    FILTER_LINEAR = 1
};

// A scale within 0.1% of 1 counts as unscaled: 1.0005 keeps nearest filtering, while 1.01 switches
// to linear.
bool isUnscaled(float s)
{
    return s > 0.999f && s < 1.001f;
}

// Writes a filter only when it changes, so that the driver re-applies sampler state only then.
void setFilter(video::ITexture* texture, u8 filter)
{
    if (texture->getMinFilter() != filter) texture->setMinFilter(filter);
    if (texture->getMagFilter() != filter) texture->setMagFilter(filter);
}

Graphics* rootGraphics()
{
    Root* root = Root::msSingleton;
    return root ? root->m_pGraphics : nullptr;
}

video::IVideoDriver* rootDriver()
{
    Root* root = Root::msSingleton;
    return root ? root->m_pVideoDriver : nullptr;
}

// Binds the shared material with `texture`; false (logged once) when there is no material to draw with.
bool bindMaterial(video::IVideoDriver* driver, const TexturePtr& texture)
{
    const boost::intrusive_ptr<video::CMaterial>& material = ASprite::GetSharedMaterial();
    if (!material)
    {
        // The static flag logs the missing material once per run, not once per paint.
        static bool reported = false;
        if (!reported) os::Printer::log("Sprites cannot be painted: no sprite material", ELL_ERROR);
        reported = true;
        return false;
    }
    // The texture parameter id is asked of the renderer on every bind instead of being cached
    // here.
    material->setParameter(material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0), 0,
                           texture);
    driver->setMaterial(material);
    return true;
}
} // namespace

void ASprite::PaintModule(int moduleIndex, float x, float y, int flags, const TexturePtr& texture,
                          void* user1, void* user2, const RenderFX* fx, video::SColor colour) const
{
    Graphics* g = rootGraphics();
    // While a 3D layer is open the paint is recorded: the heap parameter copies the effect (or
    // g_rfx) so the replay does not depend on fx, and it is handed to PaintModule3D without being
    // freed here.
    if (g && g->Is3DMode())
    {
        PaintModuleParameter* p =
            new PaintModuleParameter{moduleIndex, x, y, flags, texture, user1, user2, fx ? *fx : g_rfx, this};
        g->PaintModule3D(p);
        return;
    }
    const RenderFX& effect = fx ? *fx : g_rfx;
    SModule m;
    // An unknown module or a missing texture is logged once per sheet and draws nothing.
    if (!module(moduleIndex, m))
    {
        reportBadIndex("module", moduleIndex);
        return;
    }
    if (!texture)
    {
        reportBadIndex("texture for module", moduleIndex);
        return;
    }
    // Turned or rotated paints need free vertex positions, which the rectangle draw cannot give;
    // the quad path takes its colours from the effect's per-corner colours and ignores colour.
    if ((flags & PAINT_TURN) || effect.IsRotated())
        paintQuad(m, x, y, flags, texture, effect);
    else
        paintRectangle(m, x, y, flags, texture, effect, colour);
}

void ASprite::paintRectangle(const SModule& m, float x, float y, int flags, const TexturePtr& texture,
                             const RenderFX& fx, video::SColor colour) const
{
    video::IVideoDriver* driver = rootDriver();
    if (!driver) return;
    const float sx = fx.GetScaleX(), sy = fx.GetScaleY();
    // The colour's alpha is scaled by the effect's, so alpha 200 with m_fAlpha 0.5 gives 100.
    colour.setAlpha(static_cast<u32>(static_cast<float>(colour.getAlpha()) * fx.m_fAlpha));
    const video::SColor colours[4] = {colour, colour, colour, colour};
    setFilter(texture.get(), isUnscaled(sx) && isUnscaled(sy) ? FILTER_NEAREST : FILTER_LINEAR);
    if (!bindMaterial(driver, texture)) return;

    const int L = local_round(x), T = local_round(y);
    // The far edges are rounded from the scaled far position, not found as L or T plus a rounded
    // size.
    const int R = local_round(x + sx * m.w), B = local_round(y + sy * m.h);
    core::rect<s32> source(m.x, m.y, m.x + m.w, m.y + m.h);
    Graphics* g = rootGraphics();
    // Without Graphics the clip is the whole screen.
    const core::rect<s32> clip =
        g ? g->GetClip() : core::rect<s32>(0, 0, Graphics::SCREEN_WIDTH, Graphics::SCREEN_HEIGHT);
    const bool flipX = (flags & PAINT_FLIP_X) != 0, flipY = (flags & PAINT_FLIP_Y) != 0;
    if (!flipX && !flipY)
    {
        driver->draw2DRectangle(core::rect<s32>(L, T, R, B), source, colours, &clip);
        return;
    }

    // Mirrored: cut the unswapped edges to the clip and move the source edge that lands on each cut side.
    int l = L, r = R, t = T, b = B;
    // An empty or inverted rectangle, or one wholly outside the clip, draws nothing.
    if (r <= l || b <= t) return;
    if (l >= clip.LowerRightCorner.X || r <= clip.UpperLeftCorner.X || t >= clip.LowerRightCorner.Y ||
        b <= clip.UpperLeftCorner.Y)
        return;
    int& sL = source.UpperLeftCorner.X;
    int& sR = source.LowerRightCorner.X;
    int& sT = source.UpperLeftCorner.Y;
    int& sB = source.LowerRightCorner.Y;
    // For the right cut: destination 0 to 100 with clip right 80 gives f 0.2; a source 0 to 50
    // unflipped loses 10 from its right (sR 40), while flipped it loses 10 from its left (sL 10),
    // since the mirror puts the source's left edge at the screen's right.
    if (r > clip.LowerRightCorner.X)
    {
        const float f = static_cast<float>(r - clip.LowerRightCorner.X) / static_cast<float>(r - l);
        if (flipX)
            sL += static_cast<int>(f * static_cast<float>(sR - sL));
        else
            sR += static_cast<int>(f * static_cast<float>(sL - sR));
        r = clip.LowerRightCorner.X;
    }
    if (b > clip.LowerRightCorner.Y)
    {
        const float f = static_cast<float>(b - clip.LowerRightCorner.Y) / static_cast<float>(b - t);
        if (flipY)
            sT += static_cast<int>(f * static_cast<float>(sB - sT));
        else
            sB += static_cast<int>(f * static_cast<float>(sT - sB));
        b = clip.LowerRightCorner.Y;
    }
    // The left and top cuts divide by the width and height already cut on the other side, which
    // matches a source cut in the same proportion.
    if (l < clip.UpperLeftCorner.X)
    {
        const float f = static_cast<float>(clip.UpperLeftCorner.X - l) / static_cast<float>(r - l);
        if (flipX)
            sR += static_cast<int>(f * static_cast<float>(sL - sR));
        else
            sL += static_cast<int>(f * static_cast<float>(sR - sL));
        l = clip.UpperLeftCorner.X;
    }
    if (t < clip.UpperLeftCorner.Y)
    {
        const float f = static_cast<float>(clip.UpperLeftCorner.Y - t) / static_cast<float>(b - t);
        if (flipY)
            sB += static_cast<int>(f * static_cast<float>(sT - sB));
        else
            sT += static_cast<int>(f * static_cast<float>(sB - sT));
        t = clip.UpperLeftCorner.Y;
    }
    // The destination is given with swapped edges to mirror it, and no clip is passed because its
    // edges already lie inside the clip.
    core::rect<s32> dest(l, t, r, b);
    if (flipX) std::swap(dest.UpperLeftCorner.X, dest.LowerRightCorner.X);
    if (flipY) std::swap(dest.UpperLeftCorner.Y, dest.LowerRightCorner.Y);
    driver->draw2DRectangle(dest, source, colours, nullptr);
}

void ASprite::paintQuad(const SModule& m, float x, float y, int flags, const TexturePtr& texture,
                        const RenderFX& fx) const
{
    video::IVideoDriver* driver = rootDriver();
    Graphics* g = rootGraphics();
    if (!driver || !g) return;
    const float sx = fx.GetScaleX(), sy = fx.GetScaleY();
    const bool turn = (flags & PAINT_TURN) != 0;
    // A turned module is laid on its side, so its screen width comes from the module's height and
    // its height from the width.
    const float W = turn ? sx * m.h : sx * m.w;
    const float H = turn ? sy * m.w : sy * m.h;

    const core::dimension2d<s32>& size = texture->getSize();
    // A zero texture size is taken as 1 so that the texture coordinates never divide by zero.
    const float tw = size.Width ? static_cast<float>(size.Width) : 1.f;
    const float th = size.Height ? static_cast<float>(size.Height) : 1.f;
    const float ul = m.x / tw, vt = m.y / th, ur = (m.x + m.w) / tw, vb = (m.y + m.h) / th;
    // Vertex i is module corner i, clockwise from top-left, and u and v hold its texture
    // coordinates.
    const float u[4] = {ul, ur, ur, ul};
    const float v[4] = {vt, vt, vb, vb};

    // Which vertex (module corner) lands on each screen corner A, B, C, D (clockwise from top-left).
    int corner[4] = {0, 1, 2, 3};
    // Flip X swaps the left and right corners (0 with 1, 3 with 2); flip Y swaps top and bottom (0
    // with 3, 1 with 2).
    if (flags & PAINT_FLIP_X)
    {
        std::swap(corner[0], corner[1]);
        std::swap(corner[2], corner[3]);
    }
    if (flags & PAINT_FLIP_Y)
    {
        std::swap(corner[0], corner[3]);
        std::swap(corner[1], corner[2]);
    }
    // Turning shifts the assignment one place: with no flips A gets vertex 3, B vertex 0, C vertex
    // 1 and D vertex 2.
    if (turn)
    {
        const int a = corner[0], b = corner[1], c = corner[2], d = corner[3];
        corner[0] = d;
        corner[1] = a;
        corner[2] = b;
        corner[3] = c;
    }
    const float cx[4] = {x, x + W, x + W, x};
    const float cy[4] = {y, y, y + H, y + H};

    video::S3DVertex vertices[4];
    // Vertices stay stored by module corner and only their positions move to screen corner c.
    for (int c = 0; c < 4; ++c)
    {
        const int i = corner[c];
        video::S3DVertex& vert = vertices[i];
        video::SColor colour(fx.m_color[i]);
        // An effect alpha below 1 replaces the corner colour's alpha instead of scaling it: 0.5
        // gives 127.
        if (fx.m_fAlpha < 1.f) colour.setAlpha(static_cast<u32>(fx.m_fAlpha * 255.f));
        vert = video::S3DVertex(cx[c], cy[c], fx.m_fDepth, 0.f, 0.f, -1.f, colour, u[i], v[i]);
    }
    // Each vertex is turned by the matrix built from the quaternion about (m_fCenterX,
    // m_fCenterY); its new z is the rotated depth alone, with no centre added back.
    if (fx.IsRotated())
    {
        const float qx = fx.m_qRotation.X, qy = fx.m_qRotation.Y, qz = fx.m_qRotation.Z,
                    qw = fx.m_qRotation.W;
        const float m00 = 1 - 2 * qy * qy - 2 * qz * qz, m01 = 2 * qx * qy + 2 * qz * qw,
                    m02 = 2 * qx * qz - 2 * qy * qw;
        const float m10 = 2 * qx * qy - 2 * qz * qw, m11 = 1 - 2 * qx * qx - 2 * qz * qz,
                    m12 = 2 * qy * qz + 2 * qx * qw;
        const float m20 = 2 * qx * qz + 2 * qy * qw, m21 = 2 * qy * qz - 2 * qx * qw,
                    m22 = 1 - 2 * qx * qx - 2 * qy * qy;
        for (video::S3DVertex& vert : vertices)
        {
            const float px = vert.Pos.X - fx.m_fCenterX, py = vert.Pos.Y - fx.m_fCenterY, pz = vert.Pos.Z;
            vert.Pos.X = m00 * px + m01 * py + m02 * pz + fx.m_fCenterX;
            vert.Pos.Y = m10 * px + m11 * py + m12 * pz + fx.m_fCenterY;
            vert.Pos.Z = m20 * px + m21 * py + m22 * pz;
        }
    }
    // Any effect centre away from the origin selects linear filtering, even when the paint is
    // unscaled.
    const bool nearest = isUnscaled(sx) && isUnscaled(sy) && fx.m_fCenterX == 0.f && fx.m_fCenterY == 0.f;
    setFilter(texture.get(), nearest ? FILTER_NEAREST : FILTER_LINEAR);
    if (!bindMaterial(driver, texture)) return;
    g->RenderQuadPerspective(vertices, texture.get(), &fx, false);
}

void ASprite::paintFrameModules(int frame, float x, float y, int flags, int extraFlags,
                                const TexturePtr& texture, void* user1, void* user2, const RenderFX* fx,
                                video::SColor colour) const
{
    if (!IsLoaded()) return;
    const unsigned char* rec = record(WORD_FRAMES, FRAME_SIZE, frame);
    if (!rec)
    {
        reportBadIndex("frame", frame);
        return;
    }
    const SFrame f = GetFrame(frame);
    const RenderFX& effect = fx ? *fx : g_rfx;
    const float sx = effect.GetScaleX(), sy = effect.GetScaleY();
    // A frame-module record outside the file stops the frame there; the modules already painted
    // stay.
    for (int k = 0; k < f.moduleCount; ++k)
    {
        const unsigned char* fm =
            record(WORD_FMODULES, FMODULE_SIZE, static_cast<long long>(f.firstModule) + k);
        if (!fm)
        {
            reportBadIndex("frame module of frame", frame);
            return;
        }
        // Frame-module record: module index u16 at 0, offsets dx and dy as s16 at 2 and 4, and its
        // own flags in the low four bits of byte 7.
        const int moduleIndex = fm[0] | (fm[1] << 8);
        const int dx = static_cast<s16>(static_cast<u16>(fm[2] | (fm[3] << 8)));
        const int dy = static_cast<s16>(static_cast<u16>(fm[4] | (fm[5] << 8)));
        // own is moved to bits 4 to 7 and XORed into the flags together with extraFlags, so a bit
        // set both by the caller and by a record cancels out.
        const int own = fm[7] & 0x0F;
        SModule m = {0, 0, 0, 0};
        // An unreadable module leaves m zero here; PaintModule then reports it.
        module(moduleIndex, m);
        // Under a flip the offset is mirrored and the unscaled module size subtracted: x 100, dx
        // 10, width 20 and scale 1 place the module at 70.
        const float px = (flags & PAINT_FLIP_X) ? x - dx * sx - std::abs(m.w) : x + dx * sx;
        const float py = (flags & PAINT_FLIP_Y) ? y - dy * sy - std::abs(m.h) : y + dy * sy;
        PaintModule(moduleIndex, px, py, flags ^ extraFlags ^ (own << 4), texture, user1, user2, fx, colour);
    }
}

void ASprite::PaintFrame(int frame, float x, float y, int flags, const TexturePtr& texture, void* user1,
                         void* user2, const RenderFX* fx, video::SColor colour) const
{
    paintFrameModules(frame, x, y, flags, 0, texture, user1, user2, fx, colour);
}

void ASprite::PaintAFrame(int anim, int aframe, float x, float y, int flags, const TexturePtr& texture,
                          void* user1, void* user2, const RenderFX* fx) const
{
    if (!IsLoaded()) return;
    const unsigned char* af = aframeRecord(anim, aframe);
    if (!af)
    {
        reportBadIndex("animation frame of animation", anim);
        return;
    }
    const RenderFX& effect = fx ? *fx : g_rfx;
    // Animation-frame record: frame u16 at 0, dx and dy as s16 at 4 and 6, and flags in the low
    // four bits of byte 8, passed unshifted as extraFlags.
    const int frame = af[0] | (af[1] << 8);
    const int dx = static_cast<s16>(static_cast<u16>(af[4] | (af[5] << 8)));
    const int dy = static_cast<s16>(static_cast<u16>(af[6] | (af[7] << 8)));
    // The offset is scaled by the effect but not mirrored by the flip flags, and the colour is
    // always 0xFFFFFFFF.
    paintFrameModules(frame, x + dx * effect.GetScaleX(), y + dy * effect.GetScaleY(), flags, af[8] & 0x0F,
                      texture, user1, user2, fx, video::SColor(0xFFFFFFFFu));
}
