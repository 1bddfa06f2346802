/*
 * Builds scene nodes for the particle-system forces of a COLLADA-style record (gravity, wind and
 * deflector) and hands each one to a particle system as a force object. Each node reads its float
 * parameters from the record's parameter block through a per-kind table of attribute name, data
 * member and byte offset. The same table drives attribute serialization and deserialization, so
 * the block, the attributes and the data struct always stay in step. Each data struct points at
 * the node's absolute transformation, so the force follows the node wherever the scene moves it.
 * bind() wraps that data in a proxy and passes it to the system, which then owns it.
 */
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
// The scene node id is -1; the database reference and the force record are kept for the
// subclasses, which read their parameter block in their own constructors.
CForceSceneNode::CForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : scene::ISceneNode(-1), Database(database), Force(force)
{
}

CForceSceneNode::~CForceSceneNode() {}

// One fixed box from -1 to 1 on each axis, shared by every force node and by every kind; it does
// not depend on the force's parameters.
const core::aabbox3df& CForceSceneNode::getBoundingBox() const
{
    static const core::aabbox3df box(-1, -1, -1, 1, 1, 1);
    return box;
}

// The base kind adds nothing; each force kind overrides this to add its own force to the node's
// system.
void CForceSceneNode::bind(CParticleSystemSceneNode*) {}

namespace
{
// Takes ownership of force: the particle system keeps it when there is one, and otherwise it is
// deleted. This covers both a null node and a node without a system, so a caller may always
// allocate with new.
void addTo(CParticleSystemSceneNode* node, ps::PForce* force)
{
    ps::IParticleSystem* system = node ? node->getParticleSystem() : nullptr;
    if (system)
        system->addPForce(force);
    else
        delete force;
}

// A float of a force's data: its attribute name and its offset in the record's parameter block. A kind's
// table lists them in the order its attributes are written.
template <class D> struct SFloatField
{
    const char* Name;
    // Pointer to the float member of D that receives the value, so one table serves reading,
    // writing and restoring.
    f32 D::*Value;
    // Byte offset of the float inside the parameter block, e.g. 12 for the wind's turbulence,
    // which comes after the int type at 8.
    u32 Offset;
};

// Copies each listed float from its offset in the block into data; members not in the table, such
// as Shape and Transform, are left untouched.
template <class D, size_t N> void readBlock(D& data, const res::Ref& block, const SFloatField<D> (&fields)[N])
{
    for (const SFloatField<D>& field : fields)
        data.*field.Value = block.f32At(field.Offset);
}

// Writes one float attribute per table entry, in table order, under the entry's name.
template <class D, size_t N>
void writeAttributes(io::IAttributes* out, const D& data, const SFloatField<D> (&fields)[N])
{
    for (const SFloatField<D>& field : fields)
        out->addFloat(field.Name, data.*field.Value);
}

// Reads each float back by the same name the writer used; the attribute store decides the value of
// a missing name.
template <class D, size_t N>
void readAttributes(io::IAttributes* in, D& data, const SFloatField<D> (&fields)[N])
{
    for (const SFloatField<D>& field : fields)
        data.*field.Value = in->getFloat(field.Name);
}

// Block: strength (float), decay (float), type (int).
const SFloatField<ps::SGravityForceData> GravityFields[] = {
    {"decay", &ps::SGravityForceData::Decay, 4}, {"strength", &ps::SGravityForceData::Strength, 0}};
// Block: strength, decay (floats), type (int), turbulence, frequency, scale (floats).
const SFloatField<ps::SWindForceData> WindFields[] = {{"strength", &ps::SWindForceData::Strength, 0},
                                                      {"decay", &ps::SWindForceData::Decay, 4},
                                                      {"turbulence", &ps::SWindForceData::Turbulence, 12},
                                                      {"frequency", &ps::SWindForceData::Frequency, 16},
                                                      {"scale", &ps::SWindForceData::Scale, 20}};
// Block: bounce, variation, chaos, friction, inheritVelocity, width, length (floats).
const SFloatField<ps::SDeflectorForceData> DeflectorFields[] = {
    {"bounce", &ps::SDeflectorForceData::Bounce, 0},
    {"variation", &ps::SDeflectorForceData::Variation, 4},
    {"chaos", &ps::SDeflectorForceData::Chaos, 8},
    {"friction", &ps::SDeflectorForceData::Friction, 12},
    {"inheritVelocity", &ps::SDeflectorForceData::InheritVelocity, 16},
    {"width", &ps::SDeflectorForceData::Width, 20},
    {"length", &ps::SDeflectorForceData::Length, 24}};
} // namespace

// Transform points at this node's AbsoluteTransformation, so Data stays valid only while the node
// lives. The int at offset 8 is read apart because the table holds only floats.
CGravityForceSceneNode::CGravityForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    const res::Ref block = parameters();
    Data.Transform = &AbsoluteTransformation;
    readBlock(Data, block, GravityFields);
    Data.Shape = block.s32At(8);
}

// The base attributes come first; the early return stops a null out from being used. The int type
// goes after the table's floats.
void CGravityForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out) return;
    writeAttributes(out, Data, GravityFields);
    out->addInt("type", Data.Shape);
}

// Only the table's floats are restored here; Shape keeps the value read from the record.
void CGravityForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (in) readAttributes(in, Data, GravityFields);
}

// The proxy holds a gravity built over Data, so later edits to Data reach the running force; addTo
// takes over the allocation.
void CGravityForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    addTo(node, new ps::PForceProxy<ps::PGravity>(ps::PGravity(&Data), 0));
}

// Same order as gravity: transform pointer, the five floats at their offsets, then the int at
// offset 8.
CWindForceSceneNode::CWindForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    const res::Ref block = parameters();
    Data.Transform = &AbsoluteTransformation;
    readBlock(Data, block, WindFields);
    Data.Shape = block.s32At(8);
}

void CWindForceSceneNode::serializeAttributes(io::IAttributes* out,
                                              io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (out) writeAttributes(out, Data, WindFields);
}

void CWindForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (in) readAttributes(in, Data, WindFields);
}

// Builds a wind force over Data; addTo either gives it to the system or deletes it.
void CWindForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    addTo(node, new ps::PForceProxy<ps::PWind>(ps::PWind(&Data), 0));
}

// The deflector block holds only floats, so the table alone fills Data; no int is read.
CDeflectorForceSceneNode::CDeflectorForceSceneNode(const CColladaDatabase& database, const res::Ref& force)
    : CForceSceneNode(database, force)
{
    Data.Transform = &AbsoluteTransformation;
    readBlock(Data, parameters(), DeflectorFields);
}

void CDeflectorForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (out) writeAttributes(out, Data, DeflectorFields);
}

void CDeflectorForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (in) readAttributes(in, Data, DeflectorFields);
}

void CDeflectorForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // Like the other kinds, but the proxy gets 1 as its second argument where gravity and wind
    // pass 0.
    addTo(node, new ps::PForceProxy<ps::PDeflector>(ps::PDeflector(&Data), 1));
}
} // namespace particle_system
} // namespace collada
} // namespace ostrel
