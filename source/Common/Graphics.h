#pragma once
// The game's one 2D paint object: the clip rectangle of every sprite and glyph paint, the quads of turned
// and rotated sprites, and up to four 3D paint layers per frame, recorded during the 2D pass and replayed
// after the scene under their own world matrix.
#include "RenderFX.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/rect.h"
#include "ostrel/video/S3DVertex.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
class IDevice;
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace ostrel
class ASprite;
class CFont;

// One sprite paint recorded into a layer; it holds its texture until the replay.
struct PaintModuleParameter
{
    int module;
    float x, y;
    int flags;
    boost::intrusive_ptr<ostrel::video::ITexture> texture;
    void* user1;
    void* user2;
    RenderFX fx;
    const ASprite* sprite;
};

// One glyph of a glyph font recorded into a layer.
struct StringParameter
{
    unsigned short c;
    int x, y;
    CFont* font;
};

class Graphics
{
public:
    enum
    {
        LAYER_COUNT = 4,
        SCREEN_WIDTH = 320,
        SCREEN_HEIGHT = 480
    };

    Graphics();
    virtual ~Graphics();
    virtual void ResetOstrelSceneManagerCamera();

    void SetClip(int x, int y, int w, int h);
    // Opens a layer: paints are recorded into it until EndRender3D. A fifth layer in one frame is
    // refused (logged): its paints are drawn at once instead.
    void StartRender3D(ostrel::core::CMatrix4<float> world);
    void EndRender3D();
    // Takes ownership of the record.
    void PaintModule3D(PaintModuleParameter* p);
    void DrawChar(StringParameter* s);
    // Replays and empties every closed layer with its world matrix and the fixed screen projection.
    void Render3D();
    // Two triangles over the four vertices with the current material.
    void RenderQuadPerspective(ostrel::video::S3DVertex* v, ostrel::video::ITexture* texture,
                               const RenderFX* fx, bool unused);
    // Empties every layer without drawing it.
    void ClearLayers();

    bool Is3DMode() const { return m_b3DMode; }
    const ostrel::core::rect<int>& GetClip() const { return m_clipRect; }
    // The projection of the replay: screen pixels (x right, y down) to clip space.
    static ostrel::core::CMatrix4<float> ScreenProjection();

    std::vector<PaintModuleParameter*> m_paintQueue[LAYER_COUNT];
    std::vector<StringParameter*> m_charQueue[LAYER_COUNT];
    ostrel::core::CMatrix4<float> m_layerMatrix[LAYER_COUNT];
    int m_nLayerCount;
    bool m_b3DMode;
    ostrel::core::rect<int> m_clipRect;
    ostrel::core::rect<int> m_savedClipRect;
    ostrel::IDevice* m_pDevice;
    ostrel::video::IVideoDriver* m_pDriver;
    bool m_bRequireTexture;
    bool m_bDrawEnabled;
    unsigned short m_quadIndices[6];
};
