/*
 * Implements the driver-independent part of a video driver: per-frame statistics, a map of
 * hardware buffer links keyed by mesh buffer, debug line drawing built on drawVertexPrimitiveList,
 * dynamic lights, options, and texture and shader bookkeeping. beginScene zeroes the frame
 * counters and the draw calls add to them. endScene hands the counters to the FPS counter, then
 * ages every hardware buffer link and deletes any that has been idle for more than
 * LinkMaxIdleFrames frame ends. The base drawVertexPrimitiveList only counts primitives and calls.
 */
#include "ostrel/video/IVideoDriver.h"
#include "ostrel/IDevice.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/IShaderManager.h"
#include "ostrel/video/ITexture.h"
#include <cassert>
#include <cstdio>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// Number of primitives that `indexCount` indices make for a primitive type.
u32 primitiveCountFor(E_PRIMITIVE_TYPE type, u32 indexCount)
{
    switch (type)
    {
    case EPT_POINTS:
    case EPT_POINT_SPRITES:
    // A line loop closes back to its first index, so n indices make n segments.
    case EPT_LINE_LOOP:
        return indexCount;
    case EPT_LINE_STRIP:
        // A line strip shares each index between neighbours: 5 indices give 4 segments.
        return indexCount > 1 ? indexCount - 1 : 0;
    case EPT_LINES:
        return indexCount / 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        // Strips and fans add one triangle per index after the first two: 6 indices give 4
        // triangles.
        return indexCount > 2 ? indexCount - 2 : 0;
    case EPT_TRIANGLES:
        return indexCount / 3;
    case EPT_QUAD_STRIP:
        // A quad strip adds one quad per two indices after the first two: 6 indices give (6 - 2) /
        // 2 = 2 quads.
        return indexCount > 3 ? (indexCount - 2) / 2 : 0;
    case EPT_QUADS:
        return indexCount / 4;
    }
    // A type not listed falls back to the triangle-list count.
    return indexCount / 3;
}
} // namespace

IVideoDriver::SHWBufferLink::SHWBufferLink(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
    : MeshBuffer(buffer), IdleFrames(0)
{
}

IVideoDriver::SHWBufferLink::~SHWBufferLink() {}

// ScreenSize is taken from the device's creation window size, or is 0x0 when there is no device.
IVideoDriver::IVideoDriver(IDevice* device, IShaderManager* shaderManager)
    : MaxTextureSize(0, 0), TextureUnitCount(4), ViewPort(0, 0, 0, 0),
      ScreenSize(device ? core::dimension2d<s32>(device->getCreationParameters().WindowWidth,
                                                 device->getCreationParameters().WindowHeight)
                        : core::dimension2d<s32>(0, 0)),
      Options(EDO_EXCLUSIVE_2 | EDO_MIPMAPS), AmbientLight(0.f, 0.f, 0.f, 1.f), RenderMode(0),
      Device(device), ShaderManagerOwner{shaderManager}, ShaderManager(shaderManager),
      MaterialRendererManager(this), CurrentMaterial(nullptr), CurrentPass(255), MaterialCommitted(true)
{
    for (u32& c : FrameCounters)
        c = 0;
    // Concrete drivers set these; keep them defined until then.
    std::memset(FeatureEnabled, 0, sizeof(FeatureEnabled));
    assert(ShaderManager && "a driver needs a shader manager");
    // Passing true adds the working directory to the shader search paths.
    if (ShaderManager) ShaderManager->init(device, true);
    TextureManager.init(this, device);
}

IVideoDriver::~IVideoDriver()
{
    // Each link leaves the map before it is deleted, so the map never holds a dangling pointer;
    // the erase is by the link's MeshBuffer key.
    while (!HWBufferLinks.empty())
    {
        SHWBufferLink* link = HWBufferLinks.begin()->second;
        HWBufferLinks.erase(link->MeshBuffer);
        delete link;
    }
    // The texture and material-renderer managers go next, as members; the shader manager is
    // deleted after them by its owner member, declared before them.
}

// Deletes the manager that was handed to the driver constructor.
IVideoDriver::SShaderManagerOwner::~SShaderManagerOwner()
{
    delete Manager;
}

bool IVideoDriver::beginScene()
{
    for (u32& c : FrameCounters)
        c = 0;
    return true;
}

bool IVideoDriver::endScene()
{
    // Slot 0 holds the primitives and slot 1 the draw calls counted by drawVertexPrimitiveList
    // since beginScene.
    FPSCounter.registerFrame(os::Timer::getRealTime(), FrameCounters[0], FrameCounters[1], FrameCounters[2],
                             FrameCounters[3]);

    // Every link ages once per frame end; one not drawn for too long loses its GPU copy.
    HWBufferLinkMap::iterator it = HWBufferLinks.begin();
    while (it != HWBufferLinks.end())
    {
        SHWBufferLink* link = it->second;
        // The increment comes first: a link whose IdleFrames is never reset is deleted at the
        // (LinkMaxIdleFrames + 1)th frame end.
        if (++link->IdleFrames > LinkMaxIdleFrames)
        {
            // erase gives back the next iterator before the link is deleted, which keeps the walk
            // valid.
            it = HWBufferLinks.erase(it);
            delete link;
        }
        else
            ++it;
    }
    return true;
}

void IVideoDriver::drawVertexPrimitiveList(const void* /*vertices*/, const void* /*indices*/,
                                           u32 /*vertexStart*/, u32 /*vertexEnd*/, u32 primitiveCount,
                                           E_VERTEX_TYPE /*vertexType*/, E_PRIMITIVE_TYPE /*primitiveType*/,
                                           E_INDEX_TYPE /*indexType*/, IDriverBinding** /*binding*/)
{
    // Only counting happens here: slot 0 gets the primitives, slot 1 gets one call.
    FrameCounters[0] += primitiveCount;
    FrameCounters[1] += 1;
}

void IVideoDriver::draw3DLine(const core::vector3d<f32>& start, const core::vector3d<f32>& end, SColor color)
{
    // Two 16-byte vertices, colour then position, described as component arrays.
    struct SLineVertex
    {
        SColor Color;
        f32 Pos[3];
    };
    // The 16-byte stride handed to both component arrays depends on this layout.
    static_assert(sizeof(SLineVertex) == 16, "line vertices are 16 bytes");
    SLineVertex v[2] = {{color, {start.X, start.Y, start.Z}}, {color, {end.X, end.Y, end.Z}}};
    const u16 indices[2] = {0, 1};

    // Components that are not set below keep the constructor's null pointers.
    S3DVertexComponentArrays arrays;
    arrays.Position.Type = EVAT_FLOAT;
    // Position and colour point into the same two-element array with a stride of 16, so they
    // interleave.
    arrays.Position.Pointer = v[0].Pos;
    arrays.Position.Stride = sizeof(SLineVertex);
    arrays.Color.Type = EVAT_UBYTE;
    arrays.Color.Pointer = &v[0].Color;
    arrays.Color.Stride = sizeof(SLineVertex);
    // The arrays structure goes in as the vertex pointer, tagged EVT_COMPONENT_ARRAYS: vertices 0
    // to 2, one line, 16-bit indices.
    drawVertexPrimitiveList(&arrays, indices, 0, 2, 1, EVT_COMPONENT_ARRAYS, EPT_LINES, EIT_16BIT, nullptr);
}

void IVideoDriver::draw3DTriangle(const core::triangle3d<f32>& t, SColor color)
{
    draw3DLine(t.pointA, t.pointB, color);
    draw3DLine(t.pointB, t.pointC, color);
    draw3DLine(t.pointC, t.pointA, color);
}

void IVideoDriver::draw3DBox(const core::aabbox3d<f32>& box, SColor color)
{
    // The corners come from the centre and the half extents; MinEdge (0,0,0) and MaxEdge (2,2,2)
    // give c = (1,1,1) and h = (1,1,1).
    const core::vector3d<f32> c = (box.MinEdge + box.MaxEdge) * 0.5f;
    const core::vector3d<f32> h = box.MaxEdge - c;
    // Corners 0-3 are one face (z - h.Z), 4-7 the opposite one, in the same order.
    const core::vector3d<f32> p[8] = {core::vector3d<f32>(c.X - h.X, c.Y - h.Y, c.Z - h.Z),
                                      core::vector3d<f32>(c.X + h.X, c.Y - h.Y, c.Z - h.Z),
                                      core::vector3d<f32>(c.X + h.X, c.Y + h.Y, c.Z - h.Z),
                                      core::vector3d<f32>(c.X - h.X, c.Y + h.Y, c.Z - h.Z),
                                      core::vector3d<f32>(c.X - h.X, c.Y - h.Y, c.Z + h.Z),
                                      core::vector3d<f32>(c.X + h.X, c.Y - h.Y, c.Z + h.Z),
                                      core::vector3d<f32>(c.X + h.X, c.Y + h.Y, c.Z + h.Z),
                                      core::vector3d<f32>(c.X - h.X, c.Y + h.Y, c.Z + h.Z)};
    // The twelve edges are drawn as four round the first face, four round the opposite face, then
    // four joining matching corners.
    for (int i = 0; i < 4; ++i)
        draw3DLine(p[i], p[(i + 1) % 4], color);
    for (int i = 0; i < 4; ++i)
        draw3DLine(p[4 + i], p[4 + (i + 1) % 4], color);
    for (int i = 0; i < 4; ++i)
        draw3DLine(p[i], p[4 + i], color);
}

void IVideoDriver::draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end,
                              SColor color)
{
    // Screen coordinates become x and y unchanged, with z = 0.
    draw3DLine(core::vector3d<f32>(static_cast<f32>(start.X), static_cast<f32>(start.Y), 0.f),
               core::vector3d<f32>(static_cast<f32>(end.X), static_cast<f32>(end.Y), 0.f), color);
}

void IVideoDriver::drawMeshBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
{
    if (!buffer) return;
    // When either hint differs from EHM_NEVER, an existing link is reused or createHardwareBuffer
    // makes one; a null link falls through to the client-side draw below.
    if (buffer->getHardwareMappingHint_Index() != scene::EHM_NEVER ||
        buffer->getHardwareMappingHint_Vertex() != scene::EHM_NEVER)
    {
        HWBufferLinkMap::iterator it = HWBufferLinks.find(buffer);
        SHWBufferLink* link = it != HWBufferLinks.end() ? it->second : createHardwareBuffer(buffer);
        if (link)
        {
            drawHardwareBuffer(link);
            return;
        }
    }
    // Strips, fans, lines and points make a different number of primitives from their indices
    // than triangle lists do.
    drawVertexPrimitiveList(
        buffer->getVertices(), buffer->getIndices(), buffer->getVertexIndexStart(),
        buffer->getVertexIndexEnd(), primitiveCountFor(buffer->getPrimitiveType(), buffer->getIndexCount()),
        buffer->getVertexType(), buffer->getPrimitiveType(), buffer->getIndexType(), nullptr);
}

u32 IVideoDriver::getMaximalPrimitiveCount() const
{
    // The base driver sets no limit, so checkPrimitiveCount passes every count unless an override
    // lowers it.
    return 0xFFFFFFFFu;
}

void IVideoDriver::disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool disable)
{
    // An out-of-range feature is ignored; a stored 1 means enabled.
    if (feature >= 0 && feature < EVDF_COUNT) FeatureEnabled[feature] = disable ? 0 : 1;
}

bool IVideoDriver::checkDriverReset()
{
    return false;
}

const core::dimension2d<s32>& IVideoDriver::getScreenSize() const
{
    return ScreenSize;
}

void IVideoDriver::setMaxTextureSize(const core::dimension2d<s32>& size)
{
    MaxTextureSize = size;
}

const core::dimension2d<s32>& IVideoDriver::getMaxTextureSize() const
{
    return MaxTextureSize;
}

void IVideoDriver::addDynamicLight(const boost::intrusive_ptr<const CLight>& light)
{
    DynamicLights.push_back(light);
}

void IVideoDriver::deleteAllDynamicLights()
{
    DynamicLights.clear();
}

u32 IVideoDriver::getMaxDynamicLightCount() const
{
    // Dynamic lights share the driver's general light limit.
    return getMaxLightCount();
}

const boost::intrusive_ptr<const CLight>& IVideoDriver::getDynamicLight(u32 index) const
{
    // An out-of-range index returns a reference to this static null pointer rather than a dangling
    // reference.
    static const boost::intrusive_ptr<const CLight> none;
    return index < DynamicLights.size() ? DynamicLights[index] : none;
}

void IVideoDriver::onResize(const core::dimension2d<s32>& size)
{
    // A viewport that covered the whole screen follows it; a smaller one chosen by the
    // application stays.
    const bool fullScreenViewport =
        ViewPort.getWidth() == ScreenSize.Width && ViewPort.getHeight() == ScreenSize.Height;
    ScreenSize = size;
    if (fullScreenViewport) setViewport(core::rect<s32>(0, 0, size.Width, size.Height));
}

const SColorf& IVideoDriver::getAmbientLight() const
{
    return AmbientLight;
}

void IVideoDriver::setOption(u32 bits, bool on)
{
    if (on)
    {
        // Turning on any exclusive bit first clears all exclusive bits, so only one stays set;
        // turning bits off clears just the given bits.
        if (bits & EDO_EXCLUSIVE_MASK) Options &= ~static_cast<u32>(EDO_EXCLUSIVE_MASK);
        Options |= bits;
    }
    else
        Options &= ~bits;
}

void IVideoDriver::flush() {}

bool IVideoDriver::checkPrimitiveCount(u32 count) const
{
    const u32 maximum = getMaximalPrimitiveCount();
    // A count over the limit is logged as an error and the draw is refused.
    if (count <= maximum) return true;
    char text[1024];
    std::snprintf(text, sizeof(text), "Could not draw triangles, too many primitives(%u), maxium is %u.",
                  count, maximum);
    os::Printer::log(text, ELL_ERROR);
    return false;
}

u16 IVideoDriver::addTexture(const boost::intrusive_ptr<ITexture>& texture)
{
    // A null texture gives 0xffff; any other is inserted under its own name.
    if (!texture) return 0xffff;
    return TextureManager.insert(texture->getName().c_str(), texture, false);
}

IVideoDriver::SHWBufferLink*
IVideoDriver::getBufferLink(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
{
    // A buffer with both hints at EHM_NEVER never gets a link; otherwise the lookup-or-create path
    // matches drawMeshBuffer's.
    if (!buffer || (buffer->getHardwareMappingHint_Vertex() == scene::EHM_NEVER &&
                    buffer->getHardwareMappingHint_Index() == scene::EHM_NEVER))
        return nullptr;
    HWBufferLinkMap::iterator it = HWBufferLinks.find(buffer);
    return it != HWBufferLinks.end() ? it->second : createHardwareBuffer(buffer);
}

void IVideoDriver::deleteHardwareBuffer(SHWBufferLink* link)
{
    if (!link) return;
    HWBufferLinkMap::iterator it = HWBufferLinks.find(link->MeshBuffer);
    // The map entry is erased only if it points to this link, so a link that is unregistered or
    // was replaced cannot remove another link's entry; the link is deleted either way.
    if (it != HWBufferLinks.end() && it->second == link) HWBufferLinks.erase(it);
    delete link;
}

void IVideoDriver::registerHardwareBuffer(SHWBufferLink* link)
{
    // A link already registered for the same buffer is overwritten in the map but not deleted.
    if (link) HWBufferLinks[link->MeshBuffer] = link;
}

void IVideoDriver::clearImplementationDependentData()
{
    TextureManager.clearDriverSpecificResources();
    if (ShaderManager) ShaderManager->clearDriverSpecificResources();
}
} // namespace video
} // namespace ostrel
