#pragma once
// Force nodes of scene files: gravity, wind and deflector. A force is a scene node so that it can be placed
// and animated; its parameters live in the node's force block, whose first field is the address of the
// node's absolute transformation, and binding the node to a particle system hands the system a force
// object over that block.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/ps/PForce.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace collada
{
class CParticleSystemSceneNode;

namespace particle_system
{
class CForceSceneNode : public scene::ISceneNode
{
public:
    // SForce: 0 id, 8 kind (0 gravity, 1 wind, 2 deflector), 12 the parameter block.
    CForceSceneNode(const CColladaDatabase& database, const res::Ref& force);
    ~CForceSceneNode() override;

    void render(void*) override {}
    const core::aabbox3df& getBoundingBox() const override;
    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_FORCE; }
    // Hands a new force object over this node's block to the node's particle system.
    virtual void bind(CParticleSystemSceneNode* node);

    const res::Ref& getForceRecord() const { return Force; }

protected:
    // The parameter block, absent fields read as 0.
    res::Ref parameters() const { return Force.refAt(12); }

    CColladaDatabase Database;
    res::Ref Force;
};

class CGravityForceSceneNode : public CForceSceneNode
{
public:
    // Block: strength (float), decay (float), type (int).
    CGravityForceSceneNode(const CColladaDatabase& database, const res::Ref& force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    void bind(CParticleSystemSceneNode* node) override;
    const ps::SGravityForceData& getData() const { return Data; }

private:
    ps::SGravityForceData Data;
};

class CWindForceSceneNode : public CForceSceneNode
{
public:
    // Block: strength, decay (floats), type (int), turbulence, frequency, scale (floats).
    CWindForceSceneNode(const CColladaDatabase& database, const res::Ref& force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    void bind(CParticleSystemSceneNode* node) override;
    const ps::SWindForceData& getData() const { return Data; }

private:
    ps::SWindForceData Data;
};

class CDeflectorForceSceneNode : public CForceSceneNode
{
public:
    // Block: bounce, variation, chaos, friction, inheritVelocity, width, length (floats).
    CDeflectorForceSceneNode(const CColladaDatabase& database, const res::Ref& force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    void bind(CParticleSystemSceneNode* node) override;
    const ps::SDeflectorForceData& getData() const { return Data; }

private:
    ps::SDeflectorForceData Data;
};
} // namespace particle_system
} // namespace collada
} // namespace ostrel
