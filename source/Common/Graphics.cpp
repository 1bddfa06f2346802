/*
 * Implements the paint object: it takes the device and driver from the registry when built, keeps
 * the clip rectangle and records sprite and glyph paints into up to LAYER_COUNT layers.
 * StartRender3D stores the world matrix of the layer at index m_nLayerCount and turns 3D mode on;
 * EndRender3D closes that layer by advancing the count. PaintModule3D and DrawChar queue into the
 * layer at the current count, and Render3D replays and empties the closed ones. The queues own
 * their records: replay or ClearLayers deletes them, and a record with no layer left is deleted at
 * once.
 */
#include "Graphics.h"
#include "ASprite.h"
#include "CFont.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"

using namespace ostrel;

Graphics::Graphics()
    : m_nLayerCount(0), m_b3DMode(false), m_clipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
      m_savedClipRect(0, 0, 0, 0), m_pDevice(nullptr), m_pDriver(nullptr), m_bRequireTexture(true),
      m_bDrawEnabled(true), m_quadIndices{0, 2, 1, 2, 0, 3}
{
    // Without a registry the device and driver stay null; the camera reset and the draws check
    // them before use.
    if (Root* root = Root::msSingleton)
    {
        m_pDevice = root->m_pDevice;
        m_pDriver = root->m_pVideoDriver;
    }
    ResetOstrelSceneManagerCamera();
}

Graphics::~Graphics()
{
    ClearLayers();
}

void Graphics::ResetOstrelSceneManagerCamera()
{
    // A missing device, scene manager or active camera leaves everything unchanged.
    scene::CSceneManager* scene = m_pDevice ? m_pDevice->getSceneManager() : nullptr;
    scene::ICameraSceneNode* camera = scene ? scene->getActiveCamera() : nullptr;
    if (!camera) return;
    camera->setPosition(core::vector3df(0.f, 0.f, 0.f));
    camera->setTarget(core::vector3df(0.f, 0.f, 100.f));
}

void Graphics::SetClip(int x, int y, int w, int h)
{
    // Width and height become the rectangle's far corner: SetClip(10, 20, 100, 50) gives
    // (10,20)-(110,70), with no clamp to the screen.
    m_clipRect = core::rect<int>(x, y, x + w, y + h);
}

void Graphics::StartRender3D(core::CMatrix4<float> world)
{
    // With four layers already closed the count is 4, so the call only logs and 3D mode stays off.
    if (m_nLayerCount < 0 || m_nLayerCount >= LAYER_COUNT)
    {
        os::Printer::log("No 3D paint layer left in this frame; painting directly", ELL_WARNING);
        return;
    }
    m_layerMatrix[m_nLayerCount] = world;
    m_b3DMode = true;
}

void Graphics::EndRender3D()
{
    if (!m_b3DMode) return;
    // Advancing the count makes the next StartRender3D open the next layer; a close without an
    // open is ignored.
    m_nLayerCount += 1;
    m_b3DMode = false;
}

void Graphics::PaintModule3D(PaintModuleParameter* p)
{
    if (m_nLayerCount < 0 || m_nLayerCount >= LAYER_COUNT)
    {
        // Ownership came with the call, so a record with no layer is freed here.
        delete p;
        return;
    }
    m_paintQueue[m_nLayerCount].push_back(p);
}

void Graphics::DrawChar(StringParameter* s)
{
    if (m_nLayerCount < 0 || m_nLayerCount >= LAYER_COUNT)
    {
        delete s;
        return;
    }
    m_charQueue[m_nLayerCount].push_back(s);
}

core::CMatrix4<float> Graphics::ScreenProjection()
{
    core::CMatrix4<float> p;
    p.makeZero();
    // The scales 2/320 and -2/480 turn pixel distances into clip units with y flipped; depth is
    // scaled by 0.0005.
    p[0] = 2.f / SCREEN_WIDTH;
    p[5] = -2.f / SCREEN_HEIGHT;
    p[10] = 0.0005f;
    p[15] = 1.f;
    p[12] = -0.99765623f;
    p[13] = 0.9984375f;
    p[14] = 0.5f;
    return p;
}

void Graphics::Render3D()
{
    // The count is clamped so an index past the arrays is never read.
    const int layers = m_nLayerCount < LAYER_COUNT ? m_nLayerCount : static_cast<int>(LAYER_COUNT);
    for (int i = 0; i < layers; ++i)
    {
        if (m_pDriver)
        {
            m_pDriver->setTransform(video::ETS_WORLD, m_layerMatrix[i]);
            m_pDriver->setTransform(video::ETS_VIEW, core::CMatrix4<float>());
            m_pDriver->setTransform(video::ETS_PROJECTION, ScreenProjection());
        }
        // Replaying must not record again into the layers being emptied.
        const bool open = m_b3DMode;
        m_b3DMode = false;
        for (PaintModuleParameter* p : m_paintQueue[i])
        {
            // A record without a sprite is freed without painting; painted ones use full white.
            if (p->sprite)
                p->sprite->PaintModule(p->module, p->x, p->y, p->flags, p->texture, p->user1, p->user2,
                                       &p->fx, video::SColor(0xFFFFFFFFu));
            delete p;
        }
        m_paintQueue[i].clear();
        for (StringParameter* s : m_charQueue[i])
        {
            if (s->font) s->font->DrawChar(s->c, s->x, s->y);
            delete s;
        }
        m_charQueue[i].clear();
        // Restoring the flag keeps a layer that was open during the replay open.
        m_b3DMode = open;
    }
}

void Graphics::ClearLayers()
{
    // Every layer is emptied, not only those counted, so records queued into an unclosed layer are
    // freed too.
    for (int i = 0; i < LAYER_COUNT; ++i)
    {
        for (PaintModuleParameter* p : m_paintQueue[i])
            delete p;
        m_paintQueue[i].clear();
        for (StringParameter* s : m_charQueue[i])
            delete s;
        m_charQueue[i].clear();
    }
}

void Graphics::RenderQuadPerspective(video::S3DVertex* v, video::ITexture* texture, const RenderFX*, bool)
{
    // Null vertices, or no texture while textures are required, draw nothing.
    if (!v || (m_bRequireTexture && !texture)) return;
    static const unsigned short indices[6] = {0, 2, 1, 2, 0, 3};
    // The indices 0,2,1 and 2,0,3 make two triangles sharing the diagonal between vertices 0 and
    // 2.
    for (int i = 0; i < 6; ++i)
        m_quadIndices[i] = indices[i];
    // With drawing disabled the indices are still set but nothing is sent.
    if (m_bDrawEnabled && m_pDriver)
        m_pDriver->drawVertexPrimitiveList(v, m_quadIndices, 0, 4, 2, video::EVT_STANDARD,
                                           video::EPT_TRIANGLES, video::EIT_16BIT, nullptr);
}
