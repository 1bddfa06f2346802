// Particle systems and force nodes built from a written scene file: the emitter record copied into the
// system, materials and rendering layer of the instance, force nodes by kind with their parameter blocks,
// forces bound once the scene is loaded, and emission as the node is animated.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CForceSceneNode.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/ps/PModels.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Writer script for two files. In particles.bdae, emitterNode instances the sparks and random
// emitters and a missing one, and forceHolder instances gravity, wind, a kind-3 force and a
// missing one. In tracks.bdae, one emitter is instanced with both materials, and animations target
// the materials' effects.
const char* const Scene = R"(
from tessim_data import scene_particles as sp
s = SceneFile()
fx = s.add_effect('fx')
s.add_material('mat', fx)
sp.add_emitter(s, 'sparks', type=0, shape=(2, 4, 6), max_particles=8, birth_rate=4, life=10,
               life_variation=0.5, target_size=0.25, speed=2, direction_type=1, direction=(0, 1, 0, 0),
               spin_axis_type=1, spin_axis=(1, 0, 0, 0.25))
sp.add_emitter(s, 'random', direction_type=2, direction=(9, 0.5), speed=1, birth_rate=8, life=5)
sp.add_force(s, 'grav', sp.GRAVITY, strength=0.01, decay=0, type=0)
sp.add_force(s, 'windy', sp.WIND, strength=1, decay=2, type=3, turbulence=4, frequency=5, scale=6)
sp.add_force(s, 'odd', 3, raw=b'\0' * 12)
s.add_visual_scene('main', [
    {'id': 'emitterNode', 'instances': [sp.emitter_instance('#sparks', 2, [0], ['#forceHolder', '#nobody']),
                                        sp.emitter_instance('#random'), sp.emitter_instance('#missing')]},
    {'id': 'forceHolder', 'instances': [sp.force_instance('#grav'), sp.force_instance('#windy'),
                                        sp.force_instance('#odd'), sp.force_instance('#absent')]}])
s.scene_list.append('main')
save('particles.bdae', s.tobytes())

# Two materials whose effects have a colour track each (channel types 21 and 25, sub-index 255), the second
# also a texture-transform track (257); the animations carry only their first channel.
t = SceneFile()
a = t.add_effect('fxA')
b = t.add_effect('fxB')
t.add_material('matA', a)
t.add_material('matB', b)
def animation(array, at, item):
    target, kind, sub = item
    array.ptr(at, t.w.text(target + str(kind)))
    channel = t.w.block(16)
    channel.ptr(4, t.w.text(target)).u32(8, kind).u8(12, sub)
    array.u32(at + 20, 1).ptr(at + 24, channel)
t.extra_arrays[16] = ([('fxA', 21, 255), ('fxB', 25, 255), ('fxB', 257, 0), ('fxA', 21, 3)], 36, animation)
sp.add_emitter(t, 'tinted')
t.add_visual_scene('main', [{'id': 'n', 'instances': [sp.emitter_instance('#tinted', 0, [0, 1])]}])
t.scene_list.append('main')
save('tracks.bdae', t.tobytes())
)";

class ParticleScene : public scene_file_test::SceneFixture
{
protected:
    // The base fixture runs the script and loads particles.bdae, which the tests reach through
    // root, device and dir.
    ParticleScene() : SceneFixture(Scene, "particles.bdae") {}
    CParticleSystemSceneNode* system(const char* uid)
    {
        // The lookup goes through the root's list of particle systems. A UID that is not found, or
        // a node of another class, both give null.
        return dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem(uid));
    }
    template <class T> T parameter(CParticleSystemSceneNode* node, const char* name)
    {
        // The caller must pick T to match the parameter's stored type, because getParameter hands
        // back an untyped pointer and the value is copied out of it.
        return *static_cast<T*>(node->getParticleSystem()->getParameter(name));
    }
};
} // namespace

TEST_F(ParticleScene, EmitterRecordBecomesTheSystemsParameters)
{
    CParticleSystemSceneNode* sparks = system("SPARKS");
    ASSERT_NE(sparks, nullptr) << "found by UID, letter case ignored";
    EXPECT_STREQ(sparks->getUID(), "sparks");
    EXPECT_EQ(sparks->getType(), scene::ESNT_COLLADA_PARTICLE_SYSTEM);
    // A particle system node gives no clone, so copying a scene cannot duplicate it.
    EXPECT_EQ(sparks->clone(), nullptr);
    // The rendering layer and the single material come from the instance's second and third
    // arguments, 2 and [0].
    EXPECT_EQ(sparks->getRenderingLayer(), 2);
    EXPECT_EQ(sparks->getMaterialCount(), 1u);
    EXPECT_EQ(parameter<s32>(sparks, "MaxParticles"), 8);
    // The emitter's shape (2, 4, 6) is split into RadiusLength, Width and Height.
    EXPECT_EQ(parameter<f32>(sparks, "RadiusLength"), 2);
    EXPECT_EQ(parameter<f32>(sparks, "Width"), 4);
    EXPECT_EQ(parameter<f32>(sparks, "Height"), 6);
    EXPECT_EQ(parameter<f32>(sparks, "Life"), 10);
    EXPECT_EQ(parameter<f32>(sparks, "LifeVariation"), 0.5f);
    EXPECT_EQ(parameter<f32>(sparks, "TargetSize"), 0.25f);
    // Only the first three components of direction (0, 1, 0, 0) form the vector. Spin axis (1, 0,
    // 0, 0.25) likewise gives the axis, and its fourth component becomes SpinAxisVariation.
    EXPECT_EQ(parameter<core::vector3df>(sparks, "Direction"), core::vector3df(0, 1, 0));
    EXPECT_EQ(parameter<core::vector3df>(sparks, "SpinAxis"), core::vector3df(1, 0, 0));
    EXPECT_EQ(parameter<f32>(sparks, "SpinAxisVariation"), 0.25f);

    CParticleSystemSceneNode* random = system("random");
    ASSERT_NE(random, nullptr);
    // With direction type 2, the first component 9 does not become a direction. The vector stays
    // zero and only the 0.5 variation is kept.
    EXPECT_EQ(parameter<core::vector3df>(random, "Direction"), core::vector3df(0, 0, 0));
    EXPECT_EQ(parameter<f32>(random, "DirectionVariation"), 0.5f);
    // Birth rate 8 per second for 1000 ms gives 8 particles, and with a life of 5 s none has died
    // yet.
    random->onAnimate(1000);
    ASSERT_EQ(random->getParticleCount(), 8u);
    const ps::IParticleContext::ParticleVector& p = random->getParticleSystem()->getParticles();
    EXPECT_NE(p[0].velocity, p[1].velocity) << "variation only: random directions";
}

TEST_F(ParticleScene, ForceNodesByKindAndBoundAfterLoading)
{
    scene::ISceneNode* holder = root->getSceneNodeFromUID("forceHolder");
    ASSERT_NE(holder, nullptr);
    std::vector<scene::ISceneNode*> forces;
    for (scene::ISceneNode& child : holder->getChildren())
        forces.push_back(&child);
    // Children appear in instance order: gravity first, then wind.
    ASSERT_EQ(forces.size(), 2u) << "kind 3 and a missing force build nothing";
    EXPECT_EQ(forces[0]->getType(), scene::ESNT_COLLADA_FORCE);
    auto* wind = dynamic_cast<particle_system::CWindForceSceneNode*>(forces[1]);
    ASSERT_NE(wind, nullptr);
    const ps::SWindForceData& w = wind->getData();
    EXPECT_EQ(w.Strength, 1);
    EXPECT_EQ(w.Decay, 2);
    EXPECT_EQ(w.Turbulence, 4);
    EXPECT_EQ(w.Frequency, 5);
    EXPECT_EQ(w.Scale, 6);
    // The record's type 3 is stored as the wind's Shape.
    EXPECT_EQ(w.Shape, 3);
    // The data points at the node's own absolute transformation, so the force follows the node
    // wherever it moves.
    EXPECT_EQ(w.Transform, &wind->getAbsoluteTransformation());

    io::CAttributes attributes;
    wind->serializeAttributes(&attributes, nullptr);
    EXPECT_EQ(attributes.getFloat("turbulence"), 4);
    EXPECT_FALSE(attributes.existsAttribute("type")) << "the wind's shape is not written";

    // Sparks names forceHolder and nobody. The unknown name is passed over, and the existing node
    // contributes both of its forces.
    auto* sparks = dynamic_cast<ps::PForcesModel*>(system("sparks")->getParticleSystem());
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->getForces().size(), 2u) << "gravity and wind of the named node";
    auto* random = dynamic_cast<ps::PForcesModel*>(system("random")->getParticleSystem());
    EXPECT_TRUE(random->getForces().empty()) << "no force names, no forces";
}

TEST_F(ParticleScene, EmissionOverTimeUnderGravity)
{
    CParticleSystemSceneNode* sparks = system("sparks");
    ASSERT_NE(sparks, nullptr);
    // Without the wind the gravity alone acts: planar along the holder's z axis, 10 units/s^2.
    auto* forces = dynamic_cast<ps::PForcesModel*>(sparks->getParticleSystem());
    // Index 1 is the wind, because the forces keep the holder's child order.
    forces->removePForce(1);
    ASSERT_EQ(forces->getForces().size(), 1u);

    // Times are absolute milliseconds at 4 births per second: 500 ms gives 2 and 1000 ms gives 4.
    // At 3000 ms the count would reach 12, but max_particles holds it at 8.
    sparks->onAnimate(500);
    EXPECT_EQ(sparks->getParticleCount(), 2u);
    sparks->onAnimate(1000);
    EXPECT_EQ(sparks->getParticleCount(), 4u);
    sparks->onAnimate(3000);
    EXPECT_EQ(sparks->getParticleCount(), 8u) << "capped";
    // This takes the particle at the back of the vector.
    const ps::SParticle& first = sparks->getParticleSystem()->getParticles().back();
    EXPECT_GT(first.velocity.Z, 0) << "pulled along z";
    // Speed 2 along direction (0, 1, 0) gives Y = 2, which planar gravity along z leaves
    // untouched.
    EXPECT_NEAR(first.velocity.Y, 2, 1e-4) << "left along the given direction";
    // The bounding box holds every particle position.
    for (const ps::SParticle& p : sparks->getParticleSystem()->getParticles())
        EXPECT_TRUE(sparks->getBoundingBox().isPointInside(p.position));
    // A time before the last one restarts the system.
    sparks->onAnimate(250);
    // After the restart, 250 ms at 4 per second gives one particle.
    EXPECT_EQ(sparks->getParticleCount(), 1u);
}

TEST_F(ParticleScene, TracksOfTheLastMaterialDecide)
{
    // This builds a second root from tracks.bdae, dropped at the end because the fixture only
    // releases its own.
    CRootSceneNode* tracks = CColladaDatabase::constructScene(
        device->getVideoDriver(), dir.file("tracks.bdae").c_str(), &CColladaDatabase::DefaultFactory);
    ASSERT_NE(tracks, nullptr);
    auto* node = dynamic_cast<CParticleSystemSceneNode*>(tracks->getParticleSystem("tinted"));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getMaterialCount(), 2u);
    // The emitter uses materials 0 and 1, and both tracks come from the last one, whose effect is
    // fxB. Track names are target plus channel kind, as the script writes them.
    const res::Ref color = parameter<res::Ref>(node, "DiffuseColorTrack");
    const res::Ref texture = parameter<res::Ref>(node, "TextureTransformTrack");
    ASSERT_TRUE(color);
    ASSERT_TRUE(texture);
    EXPECT_STREQ(color.textAt(0), "fxB25");
    EXPECT_STREQ(texture.textAt(0), "fxB257");
    // RenderMaterial is the node's first material, even though the tracks follow the last.
    EXPECT_EQ(parameter<boost::intrusive_ptr<video::CMaterial>>(node, "RenderMaterial"),
              node->getMaterial(0));
    tracks->drop();
}

TEST_F(ParticleScene, FirstStepCoversTheWholeTime)
{
    CParticleSystemSceneNode* random = system("random");
    ASSERT_NE(random, nullptr);
    // Moving the node shows where an empty bounding box lands.
    random->setPosition(core::vector3df(3, 4, 5));
    // Ten seconds at once: everything born in that step outlives its five seconds and dies in it.
    random->onAnimate(10000);
    EXPECT_EQ(random->getParticleCount(), 0u);
    EXPECT_EQ(random->getBoundingBox(), core::aabbox3df(3, 4, 5, 3, 4, 5)) << "no particle: the node's place";
    // The next 500 ms at 8 births per second give 4 particles, none old enough to die.
    random->onAnimate(10500);
    EXPECT_EQ(random->getParticleCount(), 4u) << "then emission goes on normally";
}
