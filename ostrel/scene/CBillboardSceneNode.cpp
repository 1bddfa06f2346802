/*
 * Draws a quad that faces the camera. On each call, render recomputes the four corners in world
 * space from the camera's view direction and up vector, the node's size and the inverse of its
 * rotation. It then draws two triangles with an identity world transform. Colors live in the
 * vertices themselves, top on vertices 1 and 2 and bottom on 0 and 3, which is where the getters
 * and serialization read them.
 */
#include "ostrel/scene/CBillboardSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
namespace
{
// The textbook a x b (the engine's crossProduct is its negation).
core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

core::aabbox3df boxOfSize(const core::dimension2d<f32>& size)
{
    // The half-extent of the bounding cube is a third of the mean side: a 3 by 3 billboard gives a
    // box from -1 to 1.
    const f32 a = (size.Width + size.Height) / 6.0f;
    return core::aabbox3df(-a, -a, -a, a, a, a);
}
} // namespace

CBillboardSceneNode::CBillboardSceneNode(s32 id, const core::vector3df& position,
                                         const core::dimension2d<f32>& size, video::SColor topColor,
                                         video::SColor bottomColor)
    : IBillboardSceneNode(id, position), Size(size), Box(boxOfSize(size)), Indices{0, 1, 2, 0, 2, 3}
{
    // Zero dimensions become 1, so a 0 by 0 billboard draws as 1 by 1.
    if (Size.Width == 0.0f) Size.Width = 1.0f;
    if (Size.Height == 0.0f) Size.Height = 1.0f;
    // Texture corners for each vertex, in the same order as the corner offsets built in render.
    static const f32 tcoords[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (u32 i = 0; i < 4; ++i)
    {
        Vertices[i].Pos = core::vector3df(0, 0, 0);
        Vertices[i].Normal = core::vector3df(0, 0, 0);
        Vertices[i].TCoords = core::vector2df(tcoords[i][0], tcoords[i][1]);
    }
    setColor(topColor, bottomColor);
}

CBillboardSceneNode::~CBillboardSceneNode() {}

void CBillboardSceneNode::setSize(const core::dimension2d<f32>& size)
{
    Box = boxOfSize(size);
    Size = size;
    if (Size.Width == 0.0f) Size.Width = 1.0f;
    if (Size.Height == 0.0f) Size.Height = 1.0f;
}

void CBillboardSceneNode::setColor(const video::SColor& color)
{
    for (video::S3DVertex& v : Vertices)
        v.Color = color;
}

void CBillboardSceneNode::setColor(const video::SColor& top, const video::SColor& bottom)
{
    Vertices[1].Color = top;
    Vertices[2].Color = top;
    Vertices[0].Color = bottom;
    Vertices[3].Color = bottom;
}

void CBillboardSceneNode::getColor(video::SColor& top, video::SColor& bottom) const
{
    top = Vertices[1].Color;
    bottom = Vertices[0].Color;
}

boost::intrusive_ptr<video::CMaterial> CBillboardSceneNode::getMaterial(u32)
{
    return Material;
}

void CBillboardSceneNode::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    Material = material;
}

bool CBillboardSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, Material, reinterpret_cast<void*>(1), ESNRP_AUTOMATIC,
                                               nullptr, 0x7fffffff);
    return true;
}

void CBillboardSceneNode::render(void* userData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera) return;

    const core::vector3df p = getAbsolutePosition();
    const core::vector3df c = camera->getAbsolutePosition();
    const core::vector3df& up = camera->getUpVector();
    core::vector3df d = camera->getTarget() - c;
    d.normalize();
    core::vector3df h = cross(d, up);
    // Looking straight along the up vector makes the cross product zero, so up itself then serves
    // as the horizontal axis.
    if (h.getLength() == 0.0f) h = up;
    h.normalize();
    // Each axis is scaled to half the size, so corners sit half the width and half the height away
    // from the node's position.
    h *= 0.5f * Size.Width;
    core::vector3df v = cross(d, h);
    v.normalize();
    v *= 0.5f * Size.Height;

    const core::vector3df offsets[4] = {h + v, h - v, -h - v, -h + v};
    // The inverse of the node's rotation, applied as o + 2w(r x o) + 2 r x (r x o).
    const core::vector3df r(-RelativeRotation.X, -RelativeRotation.Y, -RelativeRotation.Z);
    const f32 w = RelativeRotation.W;
    for (u32 i = 0; i < 4; ++i)
    {
        const core::vector3df& o = offsets[i];
        const core::vector3df ro = cross(r, o);
        Vertices[i].Pos = p + (o + ro * (2.0f * w) + cross(r, ro) * 2.0f);
        // The normal points back toward the camera.
        Vertices[i].Normal = -d;
    }

    if (!userData) return;
    // Positions are already in world space, so the world transform is identity.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    driver->setMaterial(Material);
    driver->drawVertexPrimitiveList(Vertices, Indices, 0, 4, 2, video::EVT_STANDARD, video::EPT_TRIANGLES,
                                    video::EIT_16BIT, nullptr);
}

ISceneNode* CBillboardSceneNode::clone()
{
    // The copy shares the material pointer, and its size passes through the constructor, which
    // again turns zeros into 1.
    CBillboardSceneNode* copy = new CBillboardSceneNode(ID, RelativeTranslation, Size);
    copy->Material = Material;
    copy->cloneMembers(this);
    return copy;
}

void CBillboardSceneNode::serializeAttributes(io::IAttributes* out,
                                              io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addFloat("Width", Size.Width);
    out->addFloat("Height", Size.Height);
    out->addColor("Shade_Top", Vertices[1].Color);
    out->addColor("Shade_Down", Vertices[0].Color);
}

void CBillboardSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    core::dimension2d<f32> size(in->getFloat("Width"), in->getFloat("Height"));
    Vertices[1].Color = in->getColor("Shade_Top");
    Vertices[0].Color = in->getColor("Shade_Down");
    // setSize comes last so the bounding box and the zero-to-1 rule apply to the loaded size.
    setSize(size);
}
} // namespace scene
} // namespace ostrel
