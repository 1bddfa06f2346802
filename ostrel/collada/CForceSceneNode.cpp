#include "ostrel/collada/CForceSceneNode.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/ps/IParticleSystem.h"

namespace ostrel
{
namespace collada
{
namespace particle_system
{
CForceSceneNode::CForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : scene::ISceneNode(-1), Database(database), Force(force)
{
}

CForceSceneNode::~CForceSceneNode() {}

const core::aabbox3df& CForceSceneNode::getBoundingBox() const
{
    static const core::aabbox3df box(-1, -1, -1, 1, 1, 1);
    return box;
}

void CForceSceneNode::bind(CParticleSystemSceneNode*) {}

namespace
{
void addTo(CParticleSystemSceneNode* node, ps::PForce* force)
{
    ps::IParticleSystem* system = node ? node->getParticleSystem() : nullptr;
    if (system)
        system->addPForce(force);
    else
        delete force;
}
} // namespace

CGravityForceSceneNode::CGravityForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    const res::Ref block = parameters();
    Data.Transform = &AbsoluteTransformation;
    Data.Strength = block.f32At(0);
    Data.Decay = block.f32At(4);
    Data.Shape = block.s32At(8);
}

void CGravityForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addFloat("decay", Data.Decay);
    out->addFloat("strength", Data.Strength);
    out->addInt("type", Data.Shape);
}

void CGravityForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in) return;
    Data.Decay = in->getFloat("decay");
    Data.Strength = in->getFloat("strength");
}

void CGravityForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    addTo(node, new ps::PForceProxy<ps::PGravity>(ps::PGravity(&Data), 0));
}

CWindForceSceneNode::CWindForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    const res::Ref block = parameters();
    Data.Transform = &AbsoluteTransformation;
    Data.Strength = block.f32At(0);
    Data.Decay = block.f32At(4);
    Data.Turbulence = block.f32At(12);
    Data.Frequency = block.f32At(16);
    Data.Scale = block.f32At(20);
    Data.Shape = block.s32At(8);
}

void CWindForceSceneNode::serializeAttributes(io::IAttributes* out,
                                              io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addFloat("strength", Data.Strength);
    out->addFloat("decay", Data.Decay);
    out->addFloat("turbulence", Data.Turbulence);
    out->addFloat("frequency", Data.Frequency);
    out->addFloat("scale", Data.Scale);
}

void CWindForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in) return;
    Data.Strength = in->getFloat("strength");
    Data.Decay = in->getFloat("decay");
    Data.Turbulence = in->getFloat("turbulence");
    Data.Frequency = in->getFloat("frequency");
    Data.Scale = in->getFloat("scale");
}

void CWindForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    addTo(node, new ps::PForceProxy<ps::PWind>(ps::PWind(&Data), 0));
}

CDeflectorForceSceneNode::CDeflectorForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    const res::Ref block = parameters();
    Data.Transform = &AbsoluteTransformation;
    Data.Bounce = block.f32At(0);
    Data.Variation = block.f32At(4);
    Data.Chaos = block.f32At(8);
    Data.Friction = block.f32At(12);
    Data.InheritVelocity = block.f32At(16);
    Data.Width = block.f32At(20);
    Data.Length = block.f32At(24);
}

namespace
{
const char* const DeflectorNames[7] = {"bounce",          "variation", "chaos", "friction",
                                       "inheritVelocity", "width",     "length"};
}

void CDeflectorForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out) return;
    const f32 values[7] = {Data.Bounce,          Data.Variation, Data.Chaos, Data.Friction,
                           Data.InheritVelocity, Data.Width,     Data.Length};
    for (int i = 0; i < 7; ++i)
        out->addFloat(DeflectorNames[i], values[i]);
}

void CDeflectorForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in) return;
    f32* values[7] = {&Data.Bounce,          &Data.Variation, &Data.Chaos, &Data.Friction,
                      &Data.InheritVelocity, &Data.Width,     &Data.Length};
    for (int i = 0; i < 7; ++i)
        *values[i] = in->getFloat(DeflectorNames[i]);
}

void CDeflectorForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    addTo(node, new ps::PForceProxy<ps::PDeflector>(ps::PDeflector(&Data), 1));
}
} // namespace particle_system
} // namespace collada
} // namespace ostrel
