/*
 * Wraps a shared light record as a scene node. The record's position matrix is pointed at the
 * node's absolute transformation, and the light's type decides the node's culling box. Rendering
 * hands the record to the video driver during the light pass. Both constructors tie Source to the
 * node first, and the destructor gives the light a private copy of that matrix when another holder
 * still uses the record.
 */
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
CLightSceneNode::CLightSceneNode(bool)
    : ISceneNode(-1), Source(nullptr), LightData(video::CLight::allocate(&Source)),
      CachedType(LightData->Type), Box(-1, -1, -1, 1, 1, 1)
{
    // Source may have been filled through its address by allocate; the record is tied to this
    // node's transformation before the box is derived from its type.
    pointSourceAtNode();
    doLightRecalc();
}

CLightSceneNode::CLightSceneNode(CLightSceneNode& other)
    : IReferenceCounted(), ISceneNode(-1), Source(nullptr), LightData(other.LightData->clone(&Source)),
      CachedType(other.CachedType), Box(other.Box)
{
    pointSourceAtNode();
    cloneMembers(&other);
}

CLightSceneNode::~CLightSceneNode()
{
    // A light that outlives its node keeps the node's last placing instead of a dangling pointer.
    if (LightData && LightData->getReferenceCount() > 1 && Source && Source->External &&
        Source->Matrix == &AbsoluteTransformation)
    {
        core::matrix4* own = new core::matrix4();
        *own = AbsoluteTransformation;
        Source->Matrix = own;
        Source->External = 0;
    }
    LightData = nullptr;
}

void CLightSceneNode::pointSourceAtNode()
{
    if (!Source) return;
    // Only a matrix the record owns (External is 0) is freed; an external one belongs to a node
    // and is only re-pointed.
    if (!Source->External) delete Source->Matrix;
    Source->Matrix = &AbsoluteTransformation;
    Source->External = 1;
}

void CLightSceneNode::doLightRecalc()
{
    switch (LightData->Type)
    {
    case video::ELT_POINT:
    case video::ELT_SPOT:
    {
        // Half the squared radius is the box's half extent: a radius of 4 gives h = 8, a box from
        // -8 to 8 on each axis.
        const f32 h = LightData->Radius * LightData->Radius * 0.5f;
        Box = core::aabbox3df(-h, -h, -h, h, h, h);
        setAutomaticCulling(EAC_BOX);
        break;
    }
    case video::ELT_DIRECTIONAL:
        Box = core::aabbox3df(0, 0, 0, 0, 0, 0);
        setAutomaticCulling(EAC_OFF);
        break;
    // Other light types keep the previous box and culling mode.
    default:
        break;
    }
    // Recording the type lets getBoundingBox notice a later change made through the shared record.
    CachedType = LightData->Type;
}

const core::aabbox3df& CLightSceneNode::getBoundingBox() const
{
    // The box is rebuilt lazily, from a const method, when the light's type differs from the one
    // seen at the last recalculation.
    if (LightData->Type != CachedType) const_cast<CLightSceneNode*>(this)->doLightRecalc();
    return Box;
}

bool CLightSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_LIGHT, nullptr, 0x7fffffff);
    return true;
}

void CLightSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (driver) driver->addDynamicLight(LightData);
}

ISceneNode* CLightSceneNode::clone()
{
    return new CLightSceneNode(*this);
}

void CLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->push("Light");
    LightData->serializeAttributes(out, options);
    out->pop();
}

void CLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    in->push("Light");
    LightData->deserializeAttributes(in, options);
    in->pop();
}
} // namespace scene
} // namespace ostrel
