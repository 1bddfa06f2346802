/*
 * Keeps the GL-side state shared by the GL drivers: a cached copy of render states (blending,
 * depth, stencil, colour mask, scissor, clear values, bound buffers), a four-vertex record for
 * drawing 2D rectangles, and a batch mesh manager whose compile mode changes how draws, flushes
 * and options behave. batchingDriverInit must run before drawQuads, because it points QuadArrays
 * at QuadVertices and creates the manager. getProcessBuffer and releaseProcessBuffer hand out
 * vertex memory, either for one draw from the scratch heap or kept per binding on the ordinary
 * heap, and each release must use the type and range of its request.
 */
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/video/CCommonGLDriverBase.h"
#include "ostrel/IDevice.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CFixedGLExtensionHandler.h"
#include "ostrel/video/GLCalls.h"
#include <cstring>

namespace ostrel
{
namespace video
{
// The batch mesh manager is not made here but in batchingDriverInit, so isCompiling and
// drawMeshBuffer see a null manager until then.
CCommonGLDriverBase::CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager)
    : IVideoDriver(device, shaderManager), LastAppliedRenderStates(nullptr), LastCommittedShader(nullptr),
      BlendEnable(false), CullFaceEnable(false), DepthTestEnable(true), DepthMask(true), DitherEnable(false),
      PolygonOffsetFillEnable(false), PolygonOffsetLineEnable(false), PolygonOffsetPointEnable(false),
      SampleToAlphaCoverageEnable(false), SampleCoverageEnable(false), SampleCoverageInvert(false),
      ScissorEnable(false), StencilTestEnable(false), CullFace(EFS_BACK), FrontFace(EFW_CCW),
      DepthFunc(ECF_LEQUAL), PolygonModeFront(EPM_FILL),
      PolygonModeBack(EPM_FILL), ColorMask{true, true, true, true}, StencilFunc(ECF_ALWAYS),
      StencilFuncRef(255), StencilFuncMask(0), StencilOpFail(0), StencilOpZFail(0), StencilOpZPass(0),
      StencilMask(255), ClearStencil(0), BlendEquation(EBE_ADD), BlendFunc{EBF_ONE, EBF_ZERO, 0, 0},
      BlendColor(0), ClearColor(255, 0, 0, 0), ClearDepth(1.f), DepthRange{0.f, 1.f}, LineWidth(1.f),
      PointSize(1.f), PolygonOffset{0.f, 1.f}, SampleCoverageValue(1.f), Scissor(0, 0, 0, 0),
      BoundArrayBuffer(0), BoundElementBuffer(0), Batching2DMemory(false), BatchMeshManager(nullptr),
      BatchingCompileMemory(false), BatchingUsesScratchHeap(true), OrthoOrientation(EOO_0),
      Orientation3D(EOO_0), GLPixelFormat(GL_RGBA)
{
    // drawQuads overwrites every field of each vertex before drawing.
    std::memset(static_cast<void*>(QuadVertices), 0, sizeof(QuadVertices));
}

CCommonGLDriverBase::~CCommonGLDriverBase()
{
    // The driver owns the manager made in batchingDriverInit; if that never ran, the pointer is
    // still null and the delete does nothing.
    delete BatchMeshManager;
}

namespace
{
// The batch's memory comes from the scratch heap: taken at each frame's start, given back at the next.
struct SProcessBufferAllocator : public scene::CBatchMeshManager::Allocator
{
    void* allocate(int size) override { return core::allocProcessBuffer(size); }
    void deallocate(void* memory) override { core::releaseProcessBuffer(memory); }
};
} // namespace

// Points the quad arrays at the quad vertices and makes the batch mesh manager.
void CCommonGLDriverBase::batchingDriverInit()
{
    // All three arrays share the stride of SQuadVertex, so one struct per vertex interleaves
    // position, first texture set and colour; because they point into the member array, drawQuads
    // only rewrites values, never pointers.
    QuadArrays.Position.set(EVAT_FLOAT, &QuadVertices[0].X, sizeof(SQuadVertex));
    QuadArrays.TexCoord[0].set(EVAT_FLOAT, &QuadVertices[0].U, sizeof(SQuadVertex));
    QuadArrays.Color.set(EVAT_UBYTE, &QuadVertices[0].Colour, sizeof(SQuadVertex));
    // With the flag set just above, the manager built below is given an SProcessBufferAllocator.
    BatchingUsesScratchHeap = true;
    if (!BatchMeshManager)
        BatchMeshManager = new scene::CBatchMeshManager(
            this, BatchingUsesScratchHeap ? new SProcessBufferAllocator : nullptr);
}

bool CCommonGLDriverBase::isCompiling() const
{
    // False before batchingDriverInit has made the manager.
    return BatchMeshManager && BatchMeshManager->isCompiling();
}

void CCommonGLDriverBase::setOption(u32 bits, bool on)
{
    // The base records the option first; switching batching off then draws whatever is pending, so
    // no batched geometry is dropped with the mode.
    IVideoDriver::setOption(bits, on);
    if ((bits & EDO_BATCHING) && !on)
    {
        flush();
        // Batching cannot be switched off while a batch list is being compiled.
        if (isCompiling()) IVideoDriver::setOption(EDO_BATCHING, true);
    }
}

void CCommonGLDriverBase::getRenderState(detail::driver::SRenderState& state) const
{
    // Bits 22 to 31 of the caller's word are kept and the rest rebuilt: 0-7 stencil mask, 8-15
    // clear stencil, 16-19 colour mask R, G, B, A, 20 dither, 21 scissor. Each stencil value must
    // fit in 8 bits or it spills into the next field. Example: mask 255, clear 0, all colours on,
    // dither and scissor off give 0x000F00FF in the low 22 bits.
    u32 flags = state.Flags & 0xFFC00000u;
    flags |= StencilMask;
    flags |= static_cast<u32>(ClearStencil) << 8;
    flags |= (ColorMask[0] ? 1u : 0u) << 16;
    flags |= (ColorMask[1] ? 1u : 0u) << 17;
    flags |= (ColorMask[2] ? 1u : 0u) << 18;
    flags |= (ColorMask[3] ? 1u : 0u) << 19;
    flags |= (DitherEnable ? 1u : 0u) << 20;
    flags |= (ScissorEnable ? 1u : 0u) << 21;
    state.Flags = flags;
    state.ClearColor = ClearColor.toR8G8B8A8Word();
    state.ClearDepth = ClearDepth;
    state.DepthRangeNear = DepthRange[0];
    state.DepthRangeFar = DepthRange[1];
    state.Scissor[0] = Scissor.UpperLeftCorner.X;
    state.Scissor[1] = Scissor.UpperLeftCorner.Y;
    state.Scissor[2] = Scissor.LowerRightCorner.X;
    state.Scissor[3] = Scissor.LowerRightCorner.Y;
}

IDriverBinding* CCommonGLDriverBase::ensureBinding(IDriverBinding** slot)
{
    // The binding is created on first use and stays in the caller's slot, so later calls with the
    // same slot reuse it.
    if (!*slot) *slot = createBinding();
    return *slot;
}

u32 CCommonGLDriverBase::getProcessBuffer(u32 first, u32 end, u32 mask, E_PROCESS_BUFFER_TYPE type,
                                          S3DVertexComponentArrays& arrays, IDriverBinding** binding,
                                          bool allocate)
{
    if (type == EPBT_TEMPORARY)
    {
        if (binding && *binding)
        {
            SBinding* b = static_cast<SBinding*>(*binding);
            // A binding already holding a kept buffer or a batch mesh is not also served a
            // temporary one.
            if (b->Buffer || b->BatchMesh) return EPBR_REFUSED;
        }
        if (first >= end || mask == 0) return EPBR_NONE;
        S3DVertexComponentArrays layout = arrays;
        const u32 stride = detail::getStrides(mask, layout);
        const u64 bytes = static_cast<u64>(end - first) * stride;
        // The scratch heap takes an int size, so a size of zero or beyond 0x7fffffff bytes gets no
        // buffer; arrays is only overwritten once allocation succeeds.
        if (bytes == 0 || bytes > 0x7fffffffu) return EPBR_NONE;
        unsigned char* buffer =
            static_cast<unsigned char*>(core::allocProcessBuffer(static_cast<int>(bytes)));
        if (!buffer) return EPBR_NONE;
        arrays = layout;
        // The base is moved back by first vertices so that vertex first lands at the buffer's
        // start: with first 10, end 14 and stride 24 the buffer holds 96 bytes and vertex 12 sits
        // at offset 48.
        detail::assignPointers(buffer - static_cast<std::ptrdiff_t>(first) * stride, stride, mask, arrays);
        return EPBR_FILL;
    }

    if (!binding) return EPBR_REFUSED;
    SBinding* b = static_cast<SBinding*>(ensureBinding(binding));
    // Vertices of a compiled batch mesh are written by the batcher's segment storage, which
    // arrives with the batcher; until then no binding belongs to a batch mesh.
    if (b->Buffer && b->First == first && b->End == end && b->Mask == mask)
    {
        // Same range and mask as last time: the kept buffer is reused and the caller refills it in
        // place.
        const u32 stride = detail::getStrides(mask, arrays);
        detail::assignPointers(b->Buffer - static_cast<std::ptrdiff_t>(first) * stride, stride, mask, arrays);
        return EPBR_FILL;
    }
    // Without permission to allocate, a buffer kept for another range reports EPBR_KEPT and an
    // empty binding EPBR_REFUSED.
    if (!allocate) return b->Buffer ? EPBR_KEPT : EPBR_REFUSED;

    // The older buffer is dropped first, so an empty range or mask leaves the binding with no
    // buffer at all.
    releaseProcessBuffer(EPBT_KEPT, b, 0, 0);
    if (first >= end || mask == 0) return EPBR_REFUSED;
    S3DVertexComponentArrays layout = arrays;
    const u32 stride = detail::getStrides(mask, layout);
    unsigned char* buffer = new unsigned char[static_cast<size_t>(end - first) * stride];
    arrays = layout;
    detail::assignPointers(buffer - static_cast<std::ptrdiff_t>(first) * stride, stride, mask, arrays);
    b->Buffer = buffer;
    b->First = first;
    b->End = end;
    b->Mask = mask;
    b->Stride = static_cast<u16>(stride);
    // A buffer made just now holds nothing yet: the caller must compute the vertices into it
    // before this draw, or the first frame would show whatever the heap held.
    return EPBR_FILL;
}

// For temporary memory, pointer is the shifted base that getProcessBuffer gave out, so adding
// first times stride gives back the address the scratch heap returned; first and stride must match
// that request.
void CCommonGLDriverBase::releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type, void* pointer, u32 first,
                                               u32 stride)
{
    if (type == EPBT_TEMPORARY)
    {
        if (pointer)
            core::releaseProcessBuffer(static_cast<unsigned char*>(pointer) +
                                       static_cast<size_t>(first) * stride);
        return;
    }
    // For kept memory, pointer is the binding itself; zeroing range and mask means no later
    // getProcessBuffer can match the freed buffer.
    SBinding* b = static_cast<SBinding*>(static_cast<IDriverBinding*>(pointer));
    if (b && b->Buffer)
    {
        delete[] b->Buffer;
        b->Buffer = nullptr;
        b->First = b->End = b->Mask = 0;
        b->Stride = 0;
    }
}

f32 CCommonGLDriverBase::getGLVersion() const
{
    // Parses the GL_VERSION string of the context, so a context must be current.
    return parseGLVersionText(reinterpret_cast<const char*>(gl::GetString(GL_VERSION)));
}

void CCommonGLDriverBase::fixUpScissor(const core::rect<s32>& r, s32& x, s32& y, s32& width, s32& height)
{
    // Converts a rectangle with a top-left origin into GL's scissor box, whose origin is
    // bottom-left, for the current 3D orientation and the current target's size.
    const core::dimension2d<s32>& size = getCurrentRenderTargetSize();
    const s32 W = size.Width, H = size.Height;
    x = r.UpperLeftCorner.X;
    y = r.UpperLeftCorner.Y;
    width = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    height = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    switch (Orientation3D)
    {
    case EOO_0:
        // Example: target height 480 and a rectangle from y 10 to 60 give height 50 and GL y 480 -
        // 10 - 50 = 420.
        y = H - y - height;
        break;
    case EOO_90:
        std::swap(x, y);
        std::swap(width, height);
        break;
    case EOO_180:
        x = W - x - width;
        break;
    case EOO_270:
    {
        // Example: W 320, H 480, rectangle x 0 to 100 and y 0 to 50 give nx 320 - 0 - 50 = 270, ny
        // 480 - 0 - 100 = 380, then width 50 and height 100.
        const s32 nx = W - y - height;
        const s32 ny = H - x - width;
        x = nx;
        y = ny;
        std::swap(width, height);
        break;
    }
    default:
        break;
    }
}

void CCommonGLDriverBase::drawQuads(const core::rect<s32>& d, const core::rect<f32>& t, const SColor* colours)
{
    // Two triangles share the edge between vertices 1 and 2: (0, 1, 2) and (2, 1, 3).
    static const u16 indices[6] = {0, 1, 2, 2, 1, 3};
    const SColor white(255, 255, 255, 255);
    const auto put = [&](u32 i, f32 u, f32 v, u32 colour, s32 x, s32 y)
    {
        QuadVertices[i].U = u;
        QuadVertices[i].V = v;
        // colours holds four entries, 0 upper-left, 1 lower-left, 2 lower-right, 3 upper-right;
        // without them every corner is opaque white.
        QuadVertices[i].Colour = colours ? colours[colour] : white;
        QuadVertices[i].X = static_cast<f32>(x);
        QuadVertices[i].Y = static_cast<f32>(y);
        QuadVertices[i].Z = 0.f;
    };
    put(0, t.LowerRightCorner.X, t.LowerRightCorner.Y, 2, d.LowerRightCorner.X, d.LowerRightCorner.Y);
    put(1, t.LowerRightCorner.X, t.UpperLeftCorner.Y, 3, d.LowerRightCorner.X, d.UpperLeftCorner.Y);
    put(2, t.UpperLeftCorner.X, t.LowerRightCorner.Y, 1, d.UpperLeftCorner.X, d.LowerRightCorner.Y);
    put(3, t.UpperLeftCorner.X, t.UpperLeftCorner.Y, 0, d.UpperLeftCorner.X, d.UpperLeftCorner.Y);
    // Vertices 0 to 4 and two triangles, read through QuadArrays, which batchingDriverInit must
    // already have pointed at QuadVertices.
    drawVertexPrimitiveList(&QuadArrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                            nullptr);
}

void CCommonGLDriverBase::drawMeshBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
{
    if (!buffer) return;
    // Outside compiling, a buffer with a hardware link is drawn from its GL objects; while
    // compiling every draw goes through drawVertexPrimitiveList so the batcher sees the vertex
    // data.
    if (!isCompiling())
    {
        if (SHWBufferLink* link = getBufferLink(buffer))
        {
            drawHardwareBuffer(link);
            return;
        }
    }
    scene::IMeshBuffer* mb = const_cast<scene::IMeshBuffer*>(buffer.get());
    drawVertexPrimitiveList(mb->getVertices(), mb->getIndices(), mb->getVertexIndexStart(),
                            mb->getVertexIndexEnd(), mb->getIndexCount() / 3, mb->getVertexType(),
                            mb->getPrimitiveType(), mb->getIndexType(), mb->getDriverBindingSlot());
    // A compiled segment remembers the mesh buffer that made it.
    if (isCompiling())
    {
        scene::CBatchListCompileData* data = BatchMeshManager->getCompileData();
        // A negative segment means the draw produced none, and nothing is recorded.
        const s32 segment = BatchMeshManager->getLastSegment();
        // ... and the scene node whose drawing made it.
        scene::CSceneManager* smgr = Device ? Device->getSceneManager() : nullptr;
        const scene::ISceneNode* node = smgr ? smgr->getCurrentRenderedNode() : nullptr;
        if (data->Mesh && segment >= 0)
            data->Mesh->setSegmentCompileInfo(static_cast<u32>(segment), {buffer.get(), data, node});
    }
}
} // namespace video
} // namespace ostrel
