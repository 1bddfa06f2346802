/*
 * Puts the state shared by all emitters into one class template that derives from whichever
 * emitter interface it is given. Each concrete emitter therefore inherits the rate, colour, life
 * and scatter accessors already overriding its interface, and adds only its shape, emitt and
 * serialization. A call to emitt gathers time through takeDueAmount and builds each due particle
 * with buildParticle. It hands the particles back through outArray and returns how many there are.
 * The point emitter keeps a single particle slot; the others keep a reusable Particles vector, and
 * the two mesh-based emitters fill it through emitFromMesh.
 */
#pragma once
// The engine's particle emitters. Every emitter shares the rate, colour, life and scatter settings
// and the way a particle is built (CParticleEmitterCommon); they differ in where a particle starts.
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/IParticleEmitter.h"

namespace ostrel
{
namespace scene
{
// Declared only, since this header uses these types just through pointers and intrusive_ptr.
class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class IMesh;
class ISceneNode;

// The settings every emitter has, their accessors and the building of particles.
template <class Interface> class CParticleEmitterCommon : public Interface
{
public:
    // Stores every setting as given. Time starts at 0, so the first emission waits until a full
    // share of a second has been gathered.
    CParticleEmitterCommon(const core::vector3df& direction, u32 minParticlesPerSecond,
                           u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                           const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                           s32 maxAngleDegrees)
        : Direction(direction), MinParticlesPerSecond(minParticlesPerSecond),
          MaxParticlesPerSecond(maxParticlesPerSecond), MinStartColor(minStartColor),
          MaxStartColor(maxStartColor), MinLifeTime(lifeTimeMin), MaxLifeTime(lifeTimeMax), Time(0),
          MaxAngleDegrees(maxAngleDegrees)
    {
    }

    void setDirection(const core::vector3df& direction) override { Direction = direction; }
    // The rate and colour setters store their value unchecked: nothing keeps the minimum at or
    // below the maximum.
    void setMinParticlesPerSecond(u32 minPPS) override { MinParticlesPerSecond = minPPS; }
    void setMaxParticlesPerSecond(u32 maxPPS) override { MaxParticlesPerSecond = maxPPS; }
    void setMinStartColor(const video::SColor& color) override { MinStartColor = color; }
    void setMaxStartColor(const video::SColor& color) override { MaxStartColor = color; }
    const core::vector3df& getDirection() const override { return Direction; }
    u32 getMinParticlesPerSecond() const override { return MinParticlesPerSecond; }
    u32 getMaxParticlesPerSecond() const override { return MaxParticlesPerSecond; }
    const video::SColor& getMinStartColor() const override { return MinStartColor; }
    const video::SColor& getMaxStartColor() const override { return MaxStartColor; }

    // These have no override and are not virtual, so they are reachable only through the concrete
    // emitter type.
    u32 getMinLifeTime() const { return MinLifeTime; }
    u32 getMaxLifeTime() const { return MaxLifeTime; }
    s32 getMaxAngleDegrees() const { return MaxAngleDegrees; }

protected:
    // Gathers the time and answers how many particles are due now (0 while the gathered time is
    // below one particle's share of a second); a due emission empties the gathered time.
    u32 takeDueAmount(u32 timeSinceLastCall);
    // The rate, life and scatter settings of the point and box emitters' attribute form.
    void serializeCommon(io::IAttributes* out) const;
    s32 deserializeCommon(io::IAttributes* in);
    // Builds a particle at `position` whose start vector is `start`: scatter, life, colour.
    void buildParticle(SParticle& p, u32 now, const core::vector3df& position,
                       const core::vector3df& start) const;
    // The mesh emitters' emission of `amount` due turns from the vertices of `mesh` into `out`.
    u32 emitFromMesh(const IMesh* mesh, u32 mbCount, s32 mbNumber, bool everyMeshVertex,
                     bool useNormalDirection, f32 normalDirectionModifier, u32 now, u32 amount,
                     core::vector<SParticle>& out, SParticle*& outArray) const;

    core::vector3df Direction;
    u32 MinParticlesPerSecond;
    u32 MaxParticlesPerSecond;
    video::SColor MinStartColor;
    video::SColor MaxStartColor;
    u32 MinLifeTime;
    u32 MaxLifeTime;
    // Milliseconds gathered by takeDueAmount since the last due emission. At a rate of 20
    // particles per second one share is 1000 / 20 = 50 ms. Calls 16 ms apart gather 16, 32 and 48
    // with nothing due; the fourth reaches 64, is due, and resets Time to 0.
    u32 Time;
    s32 MaxAngleDegrees;
};

// One particle at most per step, at the node's origin.
class CParticlePointEmitter : public CParticleEmitterCommon<IParticleEmitter>
{
public:
    CParticlePointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                          u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                          const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                          s32 maxAngleDegrees);

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleEmitter::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_POINT; }

private:
    // The point emitter's only particle storage, so every due call reuses this one slot.
    SParticle Particle;
};

// The shape is the axis-aligned box Box, which setBox replaces without checks.
class CParticleBoxEmitter : public CParticleEmitterCommon<IParticleBoxEmitter>
{
public:
    CParticleBoxEmitter(const core::aabbox3df& box, const core::vector3df& direction,
                        u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                        const video::SColor& minStartColor, const video::SColor& maxStartColor,
                        u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void setBox(const core::aabbox3df& box) override { Box = box; }
    // Returns a reference to the member itself, so it follows any later setBox.
    const core::aabbox3df& getBox() const override { return Box; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleEmitter::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    core::aabbox3df Box;
    // Kept between calls, so its storage can be reused rather than rebuilt on every emission.
    core::vector<SParticle> Particles;
};

// The shape is given by Center, Normal, Radius, Length and OutlineOnly. Every setter stores its
// value as it comes: Normal is not normalized, and Radius and Length are not checked.
class CParticleCylinderEmitter : public CParticleEmitterCommon<IParticleCylinderEmitter>
{
public:
    CParticleCylinderEmitter(const core::vector3df& center, f32 radius, const core::vector3df& normal,
                             f32 length, bool outlineOnly, const core::vector3df& direction,
                             u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                             const video::SColor& minStartColor, const video::SColor& maxStartColor,
                             u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void setCenter(const core::vector3df& center) override { Center = center; }
    void setNormal(const core::vector3df& normal) override { Normal = normal; }
    void setRadius(f32 radius) override { Radius = radius; }
    void setLength(f32 length) override { Length = length; }
    void setOutlineOnly(bool outlineOnly) override { OutlineOnly = outlineOnly; }
    const core::vector3df& getCenter() const override { return Center; }
    const core::vector3df& getNormal() const override { return Normal; }
    f32 getRadius() const override { return Radius; }
    f32 getLength() const override { return Length; }
    bool getOutlineOnly() const override { return OutlineOnly; }

private:
    core::vector3df Center;
    core::vector3df Normal;
    f32 Radius;
    f32 Length;
    bool OutlineOnly;
    core::vector<SParticle> Particles;
};

// Emits at the vertices of a mesh: one particle per due turn at a vertex of one buffer, or with
// every-mesh-vertex one at every vertex of every buffer.
class CParticleMeshEmitter : public CParticleEmitterCommon<IParticleMeshEmitter>
{
public:
    CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                         const core::vector3df& direction, f32 normalDirectionModifier, s32 mbNumber,
                         bool everyMeshVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                         const video::SColor& minStartColor, const video::SColor& maxStartColor,
                         u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);

    // Goes through the shared emitFromMesh with the mesh, MBCount, MBNumber and this emitter's
    // flags.
    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    // Defined out of line, unlike the plain setters beside it. MBCount travels with the mesh into
    // emitFromMesh, so it has to match the mesh set here.
    void setMesh(const boost::intrusive_ptr<const IMesh>& mesh) override;
    void setUseNormalDirection(bool useNormalDirection) override { UseNormalDirection = useNormalDirection; }
    void setNormalDirectionModifier(f32 modifier) override { NormalDirectionModifier = modifier; }
    void setEveryMeshVertex(bool everyMeshVertex) override { EveryMeshVertex = everyMeshVertex; }
    // Hands out a reference to the member itself, which sees any later setMesh and lasts only as
    // long as the emitter.
    const boost::intrusive_ptr<const IMesh>& getMesh() const override { return Mesh; }
    bool isUsingNormalDirection() const override { return UseNormalDirection; }
    f32 getNormalDirectionModifier() const override { return NormalDirectionModifier; }
    bool getEveryMeshVertex() const override { return EveryMeshVertex; }

    // Gives the same value as isUsingNormalDirection, but is not virtual.
    bool getUseNormalDirection() const { return UseNormalDirection; }
    s32 getMBNumber() const { return MBNumber; }

private:
    // Held as a const mesh, so the emitter cannot change it through this pointer. The counted
    // reference keeps the mesh alive while it is set.
    boost::intrusive_ptr<const IMesh> Mesh;
    u32 MBCount;
    s32 MBNumber;
    bool EveryMeshVertex;
    bool UseNormalDirection;
    f32 NormalDirectionModifier;
    core::vector<SParticle> Particles;
};

// Emits as the mesh emitter from the mesh of the frame an animated mesh node shows at the moment.
// The node is not counted; an emitter made for a particle node's clone keeps its own copy of the
// node alive instead (keepNodeAlive).
class CParticleAnimatedMeshSceneNodeEmitter
    : public CParticleEmitterCommon<IParticleAnimatedMeshSceneNodeEmitter>
{
public:
    // Takes the node as a raw pointer, so the caller has to keep the node alive while the emitter
    // uses it, unless keepNodeAlive is given a reference.
    CParticleAnimatedMeshSceneNodeEmitter(IAnimatedMeshSceneNode* node, bool useNormalDirection,
                                          const core::vector3df& direction, f32 normalDirectionModifier,
                                          s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
                                          u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                          const video::SColor& maxStartColor, u32 lifeTimeMin,
                                          u32 lifeTimeMax, s32 maxAngleDegrees);
    // Declared so the emitter can release the node reference taken over by keepNodeAlive.
    ~CParticleAnimatedMeshSceneNodeEmitter() override;

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node) override;
    void setUseNormalDirection(bool useNormalDirection) override { UseNormalDirection = useNormalDirection; }
    void setNormalDirectionModifier(f32 modifier) override { NormalDirectionModifier = modifier; }
    void setEveryMeshVertex(bool everyMeshVertex) override { EveryMeshVertex = everyMeshVertex; }
    IAnimatedMeshSceneNode* getAnimatedMeshSceneNode() const override { return Node; }
    bool isUsingNormalDirection() const override { return UseNormalDirection; }
    f32 getNormalDirectionModifier() const override { return NormalDirectionModifier; }
    bool getEveryMeshVertex() const override { return EveryMeshVertex; }

    bool getUseNormalDirection() const { return UseNormalDirection; }
    s32 getMBNumber() const { return MBNumber; }
    // Takes over one reference on `node`, released with the emitter.
    void keepNodeAlive(ISceneNode* node);

private:
    IAnimatedMeshSceneNode* Node;
    // Unlike Node, the animated mesh and the frame mesh are held as counted references.
    boost::intrusive_ptr<IAnimatedMesh> AnimatedMesh;
    boost::intrusive_ptr<IMesh> BaseMesh;
    u32 MBCount;
    s32 MBNumber;
    bool EveryMeshVertex;
    bool UseNormalDirection;
    f32 NormalDirectionModifier;
    core::vector<SParticle> Particles;
    // The reference taken over by keepNodeAlive. It is kept apart from Node, so Node itself is
    // never counted.
    ISceneNode* OwnedNode;
};

// The shape is a ring of Radius and RingThickness around Center. The setters store their values
// unchecked.
class CParticleRingEmitter : public CParticleEmitterCommon<IParticleRingEmitter>
{
public:
    CParticleRingEmitter(const core::vector3df& center, f32 radius, f32 ringThickness,
                         const core::vector3df& direction, u32 minParticlesPerSecond,
                         u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                         const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                         s32 maxAngleDegrees);

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void setCenter(const core::vector3df& center) override { Center = center; }
    void setRadius(f32 radius) override { Radius = radius; }
    void setRingThickness(f32 thickness) override { RingThickness = thickness; }
    const core::vector3df& getCenter() const override { return Center; }
    f32 getRadius() const override { return Radius; }
    f32 getRingThickness() const override { return RingThickness; }

private:
    core::vector3df Center;
    f32 Radius;
    f32 RingThickness;
    core::vector<SParticle> Particles;
};

// The shape is a sphere of Radius about Center. The setters store their values unchecked.
class CParticleSphereEmitter : public CParticleEmitterCommon<IParticleSphereEmitter>
{
public:
    CParticleSphereEmitter(const core::vector3df& center, f32 radius, const core::vector3df& direction,
                           u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                           const video::SColor& minStartColor, const video::SColor& maxStartColor,
                           u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);

    u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void setCenter(const core::vector3df& center) override { Center = center; }
    void setRadius(f32 radius) override { Radius = radius; }
    const core::vector3df& getCenter() const override { return Center; }
    f32 getRadius() const override { return Radius; }

private:
    core::vector3df Center;
    f32 Radius;
    core::vector<SParticle> Particles;
};
} // namespace scene
} // namespace ostrel
