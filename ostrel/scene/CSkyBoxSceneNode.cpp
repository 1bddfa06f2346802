/*
 * Draws a sky box as six textured quads around the active camera, one unlit material per face. For
 * an orthographic camera it instead stretches a single face texture over the render target. The
 * constructor fills a fixed vertex and index table, points the component arrays at it and creates
 * the materials. It takes the texture and diffuse parameter IDs from the first material created.
 * faceTexture reads a face's texture back through that ID, and both render paths skip faces
 * without one.
 */
#include "ostrel/scene/CSkyBoxSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
namespace
{
// Parameter ID meaning the renderer has no such parameter.
const u16 NoParameter = 0xffff;
}

CSkyBoxSceneNode::CSkyBoxSceneNode(video::IVideoDriver* driver, const TexturePtr& back,
                                   const TexturePtr& left, const TexturePtr& front, const TexturePtr& right,
                                   const TexturePtr& top, const TexturePtr& bottom, s32 id)
    : ISceneNode(id), Box(0, 0, 0, 0, 0, 0), TextureParameter(NoParameter)
{
    setAutomaticCulling(EAC_OFF);
    const f32 l = 10.f;
    // Each row holds one face's four corners as x, y, z, u, v on a cube of half-size l, in fan
    // order.
    const SVertex table[24] = {
        {-l, -l, -l, 1, 1}, {l, -l, -l, 0, 1},  {l, l, -l, 0, 0},   {-l, l, -l, 1, 0},  // z = -l
        {l, -l, -l, 1, 1},  {l, -l, l, 0, 1},   {l, l, l, 0, 0},    {l, l, -l, 1, 0},   // x = +l
        {l, -l, l, 1, 1},   {-l, -l, l, 0, 1},  {-l, l, l, 0, 0},   {l, l, l, 1, 0},    // z = +l
        {-l, -l, l, 1, 1},  {-l, -l, -l, 0, 1}, {-l, l, -l, 0, 0},  {-l, l, l, 1, 0},   // x = -l
        {l, l, -l, 1, 1},   {l, l, l, 0, 1},    {-l, l, l, 0, 0},   {-l, l, -l, 1, 0},  // y = +l
        {l, -l, l, 0, 0},   {l, -l, -l, 1, 0},  {-l, -l, -l, 1, 1}, {-l, -l, l, 0, 1}}; // y = -l
    for (u16 i = 0; i < 24; ++i)
    {
        // The indices are just 0 to 23, so face f uses indices 4f to 4f+3.
        Indices[i] = i;
        Vertices[i] = table[i];
    }
    // Positions and texture coordinates are read in place from Vertices, with the struct size as
    // stride.
    Arrays.Position.set(video::EVAT_FLOAT, &Vertices[0].X, sizeof(SVertex));
    Arrays.TexCoord[0].set(video::EVAT_FLOAT, &Vertices[0].U, sizeof(SVertex));

    // Face i takes textures[i]; without a driver no material is made and the face stays empty.
    const TexturePtr textures[6] = {back, left, front, right, top, bottom};
    u16 diffuse = NoParameter;
    for (u32 i = 0; i < 6; ++i)
    {
        Materials[i] = driver ? driver->getMaterialRendererManager().createMaterialInstance(
                                    video::EMT_UNLIT_TEXTURED_NO_DEPTH)
                              : nullptr;
        if (!Materials[i]) continue;
        // All six materials have one type, so the IDs taken from the first one serve every face.
        if (TextureParameter == NoParameter)
        {
            TextureParameter = Materials[i]->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
            diffuse = Materials[i]->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR, 0);
        }
        if (!textures[i]) continue;
        // Clamping keeps the neighbouring faces' seams from bleeding across the edges.
        if (textures[i]->getWrapS() != 1) textures[i]->setWrapS(1);
        if (textures[i]->getWrapT() != 1) textures[i]->setWrapT(1);
        if (TextureParameter != NoParameter) Materials[i]->setParameter(TextureParameter, 0, textures[i]);
        if (diffuse != NoParameter) Materials[i]->setParameter(diffuse, 0, video::SColor(255, 255, 255, 255));
    }
}

bool CSkyBoxSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SKY_BOX, nullptr, 0x7fffffff);
    return true;
}

CSkyBoxSceneNode::TexturePtr CSkyBoxSceneNode::faceTexture(u32 face) const
{
    TexturePtr texture;
    // A face out of range, a missing material or an unknown texture ID gives a null texture.
    if (face < 6 && Materials[face] && TextureParameter != NoParameter)
        Materials[face]->getParameter(TextureParameter, 0, texture);
    return texture;
}

u32 CSkyBoxSceneNode::orthogonalFace(const core::vector3df& d)
{
    const f32 ax = std::fabs(d.X), ay = std::fabs(d.Y), az = std::fabs(d.Z);
    // The dominant axis wins, with ties going to X and then to Y: d (0.2, -0.9, 0.3) gives face 5.
    if (ax >= ay && ax >= az) return d.X > 0 ? 0 : 2;
    if (ay >= az) return d.Y > 0 ? 4 : 5;
    return d.Z > 0 ? 1 : 3;
}

void CSkyBoxSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera) return;

    if (camera->isOrthogonal())
    {
        core::vector3df d = camera->getTarget() - camera->getAbsolutePosition();
        const f32 length = d.getLength();
        if (length != 0.f) d /= length;
        TexturePtr texture = faceTexture(orthogonalFace(d));
        if (!texture) return;
        const core::dimension2d<s32>& target = driver->getCurrentRenderTargetSize();
        const core::rect<s32> dest(-1, 0, target.Width - 1, target.Height);
        const core::rect<s32> source(0, 0, texture->getSize().Width, texture->getSize().Height);
        video::C2DDriver::draw2DImage(driver, texture, dest, source, nullptr, nullptr, false);
        return;
    }

    // Only the translation follows the camera, so the box keeps the node's orientation while
    // staying centred on the viewer.
    core::matrix4 world = AbsoluteTransformation;
    world.setTranslation(camera->getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    for (u32 face = 0; face < 6; ++face)
    {
        if (!faceTexture(face)) continue;
        driver->setMaterial(Materials[face]);
        // Two triangles as a fan over the face's four indices, with vertex range 4f to 4f+4.
        driver->drawVertexPrimitiveList(&Arrays, &Indices[4 * face], 4 * face, 4 * face + 4, 2,
                                        video::EVT_COMPONENT_ARRAYS, video::EPT_TRIANGLE_FAN,
                                        video::EIT_16BIT, nullptr);
    }
}

ISceneNode* CSkyBoxSceneNode::clone(ISceneNode*, CSceneManager* newManager)
{
    // The copy is built without textures; then its Materials entries and texture ID are set to
    // this node's.
    CSceneManager* manager = newManager ? newManager : SceneManager;
    CSkyBoxSceneNode* copy = new CSkyBoxSceneNode(manager ? manager->getVideoDriver() : nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, ID);
    copy->cloneMembers(this);
    for (u32 i = 0; i < 6; ++i)
        copy->Materials[i] = Materials[i];
    copy->TextureParameter = TextureParameter;
    return copy;
}
} // namespace scene
} // namespace ostrel
