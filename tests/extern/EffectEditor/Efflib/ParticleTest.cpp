/*
 * Checks particles made by an emitter on a null device. The tests cover how long a particle lives,
 * where each kind of particle puts its four quad vertices, stripes joined between named dummy
 * nodes, particles that carry cloned child emitters, which colour tracks apply, random sizes, and
 * the gravity and acceleration affectors. The fixture seeds std::rand and builds one zero-speed
 * emitter per test, and emitOne sets the description's particle type and emits one particle of it.
 * Tests that need a camera add one at (0, 0, -10) looking at the origin and refresh absolute
 * positions before the particles update.
 */
#include "EfflibTestSupport.h"
#include "Efflib/IAffector.h"
#include "Efflib/IEmitter.h"
#include "Efflib/IParticle.h"
#include "Efflib/ParticleDesc.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using efflib_test::NullDeviceFixture;

namespace
{
class Particles : public NullDeviceFixture
{
protected:
    void SetUp() override
    {
        NullDeviceFixture::SetUp();
        std::srand(77);
        emitter = new IEmitter(nullptr);
        // Zero speed means emission does not move the particles, so the vertex checks below depend
        // only on the positions the tests set.
        emitter->speed = CKeyDataFloat(0.f);
    }
    void TearDown() override
    {
        // remove detaches the emitter from any parent before this fixture's reference is dropped.
        emitter->remove();
        emitter->drop();
        NullDeviceFixture::TearDown();
    }
    IParticle* emitOne(int type)
    {
        // The type is set on the shared description before every emission, so one emitter can make
        // each kind in turn.
        emitter->GetDesc().m_particleType = type;
        IParticle* p = emitter->emitByType();
        EXPECT_NE(p, nullptr);
        return p;
    }
    void addCamera(const core::vector3df& at, const core::vector3df& target)
    {
        scene::CSceneManager* smgr = device->getSceneManager();
        scene::CCameraSceneNode* camera = new scene::CCameraSceneNode(-1, at, target);
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        // Absolute positions are refreshed so that the camera's world place is current before any
        // particle update uses it.
        smgr->getRootNode()->updateAbsolutePosition(true);
    }
    static void expectVertex(const IParticle* p, int i, const core::vector3df& expected)
    {
        const core::vector3df& v = p->getVertex(i).Pos;
        EXPECT_NEAR(v.X, expected.X, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v.Y, expected.Y, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v.Z, expected.Z, 1e-5f) << "vertex " << i;
    }
    IEmitter* emitter = nullptr;
};
} // namespace

TEST_F(Particles, LifeAgeAndTheUpdateThatFindsItOver)
{
    IParticle* p = emitOne(ParticleDesc::PT_BILLBOARD);
    EXPECT_EQ(p->m_life, 3333);
    p->setSpeed(core::vector3df(1000, 0, 0));
    // At 1000 units per second, 3333 ms moves X to 3333. An age equal to the life of 3333 is not
    // yet over.
    p->update(3333);
    EXPECT_FALSE(p->isIdle());
    EXPECT_FLOAT_EQ(p->m_position.X, 3333.f);
    p->update(1);
    EXPECT_FALSE(p->isIdle()); // the age test comes before the age advances
    p->update(1);
    // The second update finds age 3334 past the life and marks the particle idle without moving
    // it, so X stays at 3334.
    EXPECT_TRUE(p->isIdle());
    EXPECT_FLOAT_EQ(p->m_position.X, 3334.f);
    // Texture coordinates of the quad and its index list.
    EXPECT_EQ(p->getVertex(1).TCoords, core::vector2df(1, 0));
    EXPECT_EQ(p->getVertex(2).TCoords, core::vector2df(0, 1));
    EXPECT_EQ(IParticle::s_indices[1], 2);
}

TEST_F(Particles, FreeQuadWithoutSpinLiesInTheEmittersXzPlane)
{
    emitter->GetDesc().width = CKeyDataFloat(2.f);
    emitter->GetDesc().height = CKeyDataFloat(4.f);
    IParticle* p = emitOne(ParticleDesc::PT_FREE);
    p->m_position.set(1, 2, 3);
    p->update(10);
    // Width 2 runs along x and height 4 along z around (1, 2, 3): x goes from 0 to 2, z from 1 to
    // 5, and y stays at 2.
    expectVertex(p, 0, core::vector3df(0, 2, 1));
    expectVertex(p, 1, core::vector3df(2, 2, 1));
    expectVertex(p, 2, core::vector3df(0, 2, 5));
    expectVertex(p, 3, core::vector3df(2, 2, 5));
}

TEST_F(Particles, BillboardFacesTheCameraWithItsSize)
{
    addCamera(core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    emitter->GetDesc().width = CKeyDataFloat(2.f);
    emitter->GetDesc().height = CKeyDataFloat(4.f);
    IParticle* p = emitOne(ParticleDesc::PT_BILLBOARD);
    p->update(10);
    // view (0, 0, 1), up (0, 1, 0): right = up x view = (-1, 0, 0) by the engine's cross product,
    // scaled to half the width; u = right x view = (0, -1, 0), scaled to half the height.
    expectVertex(p, 0, core::vector3df(1, 2, 0));
    expectVertex(p, 1, core::vector3df(-1, 2, 0));
    expectVertex(p, 2, core::vector3df(1, -2, 0));
    expectVertex(p, 3, core::vector3df(-1, -2, 0));
}

TEST_F(Particles, DirectionalQuadStretchesAlongTheVelocity)
{
    addCamera(core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    emitter->GetDesc().width = CKeyDataFloat(2.f);
    emitter->GetDesc().height = CKeyDataFloat(6.f);
    IParticle* p = emitOne(ParticleDesc::PT_DIRECTIONAL);
    p->setSpeed(core::vector3df(0, 5, 0));
    p->m_position.set(0, 0, 0);
    // An update of 0 builds the vertices without moving the particle from the origin.
    p->update(0);
    // d = (0, 1, 0): right = d x view = (-1, 0, 0) x 1, along = -d x 3.
    expectVertex(p, 0, core::vector3df(1, 3, 0));
    expectVertex(p, 1, core::vector3df(-1, 3, 0));
    expectVertex(p, 2, core::vector3df(1, -3, 0));
    expectVertex(p, 3, core::vector3df(-1, -3, 0));
}

TEST_F(Particles, WithoutCameraBillboardsKeepTheirVertices)
{
    IParticle* p = emitOne(ParticleDesc::PT_BILLBOARD);
    const core::vector3df before = p->getVertex(3).Pos;
    p->update(10);
    // With no active camera, the billboard update leaves the vertices from emission untouched.
    EXPECT_EQ(p->getVertex(3).Pos, before);
}

TEST_F(Particles, StripeJoinsTheDummyNodesAndTheLastParticle)
{
    scene::CEmptySceneNode* holder = new scene::CEmptySceneNode;
    scene::CEmptySceneNode* start = new scene::CEmptySceneNode;
    scene::CEmptySceneNode* end = new scene::CEmptySceneNode;
    // The two names differ in case, and the stripe still finds both nodes.
    start->setName("dummy_weapon_start");
    end->setName("Dummy_Weapon_End");
    start->setPosition(1, 0, 0);
    end->setPosition(2, 0, 0);
    holder->addChild(start);
    holder->addChild(end);
    holder->addChild(emitter);
    // Absolute positions must be current, because the stripe takes the dummies' world places when
    // a particle is emitted.
    holder->updateAbsolutePosition(true);
    IParticle* first = emitOne(ParticleDesc::PT_STRIPE);
    expectVertex(first, 2, core::vector3df(1, 0, 0));
    expectVertex(first, 3, core::vector3df(2, 0, 0));
    expectVertex(first, 0, core::vector3df(1, 0, 0)); // degenerate: its own vertices 2 and 3
    start->setPosition(1, 5, 0);
    holder->updateAbsolutePosition(true);
    // After the start dummy moves, the new particle's vertex 2 follows it, so each particle takes
    // the dummies' places at its own emission.
    IParticle* second = emitOne(ParticleDesc::PT_STRIPE);
    expectVertex(second, 2, core::vector3df(1, 5, 0));
    expectVertex(second, 0, core::vector3df(1, 0, 0)); // the previous particle's vertex 2
    // The emitter is detached before the holder's reference goes, and TearDown still removes and
    // drops it.
    emitter->remove();
    start->drop();
    end->drop();
    holder->drop();
}

TEST_F(Particles, EmitterParticleCarriesClonesOfTheChildEmitters)
{
    IEmitter* child = new IEmitter(nullptr);
    child->setName("spark");
    emitter->addChild(child);
    emitter->GetDesc().m_life = 1; // 33 ms
    IParticle* p = emitOne(ParticleDesc::PT_EMITTER);
    ParticleEmitter* carrier = static_cast<ParticleEmitter*>(p);
    ASSERT_EQ(carrier->m_emitters.size(), 1u);
    IEmitter* clone = carrier->m_emitters[0];
    EXPECT_STREQ(clone->getName(), "spark_clone");
    p->m_position.set(3, 4, 5);
    p->update(10);
    // An update moves each clone to the carrier particle's position.
    EXPECT_EQ(clone->getPosition(), core::vector3df(3, 4, 5));
    scene::ISceneNode* root = device->getSceneManager()->getRootNode();
    const size_t before = root->getChildren().size();
    p->update(30); // age 40 > life 33: the clones go, through the deletion queue
    EXPECT_TRUE(carrier->m_emitters.empty());
    device->getSceneManager()->drawAll();
    // The clone sits under the root node and leaves it only when drawAll runs the deletion queue.
    // That is why the count drops by one here and not at the update.
    EXPECT_EQ(root->getChildren().size(), before - 1);
    child->remove();
    child->drop();
}

TEST_F(Particles, ColourFollowsTheRedAndAlphaTracksOnly)
{
    ParticleDesc& desc = emitter->GetDesc();
    desc.blue.addKeyData({10, 0});
    IParticle* p = emitOne(ParticleDesc::PT_FREE);
    p->update(200);
    // The blue key is ignored: after 200 ms all four channels are still 255.
    EXPECT_EQ(p->getVertex(0).Color, video::SColor(255, 255, 255, 255));
    desc.alpha.addKeyData({10, 55});
    // The age is now 533 ms, past the alpha key at frame 10, so alpha reads 55.
    p->update(333);
    EXPECT_EQ(p->getVertex(0).Color.getAlpha(), 55u);
    EXPECT_EQ(p->getVertex(0).Color.getBlue(), 0u);
}

TEST_F(Particles, SizeRandomDrawsWidthAndHeightApart)
{
    ParticleDesc& desc = emitter->GetDesc();
    desc.width = CKeyDataFloat(10.f);
    desc.height = CKeyDataFloat(10.f);
    desc.m_sizeRandom = 20;
    int differ = 0;
    for (int i = 0; i < 50; ++i)
    {
        IParticle* p = emitOne(ParticleDesc::PT_FREE);
        // m_sizeRandom of 20 takes up to 20 percent off the size, so 10 x (1 - 0.2) = 8 is the
        // smallest value allowed.
        EXPECT_TRUE(p->m_width >= 8.f && p->m_width <= 10.f);
        EXPECT_TRUE(p->m_height >= 8.f && p->m_height <= 10.f);
        differ += p->m_width != p->m_height;
    }
    // More than half of the 50 draws differ, which shows that width and height are drawn apart
    // until m_sizeRandomShared is set.
    EXPECT_GT(differ, 25);
    desc.m_sizeRandomShared = true;
    IParticle* shared = emitOne(ParticleDesc::PT_FREE);
    EXPECT_EQ(shared->m_width, shared->m_height);
}

TEST_F(Particles, GravityAddsAndAccelerationMultipliesOncePerUpdate)
{
    AffectorGravity gravity(0);
    gravity.strength = CKeyDataFloat(0.5f);
    gravity.gravityDirection.addKeyData({0, core::vector3df(0, -2, 0)});
    IParticle* p = emitOne(ParticleDesc::PT_FREE);
    p->setSpeed(core::vector3df(1, 0, 0));
    gravity.affect(p);
    // Direction (0, -2, 0) at strength 0.5 adds (0, -0.5, 0), so only the direction's way counts,
    // not its length of 2.
    EXPECT_EQ(p->m_speed, core::vector3df(1, -0.5f, 0));
    AffectorGravity weightless(0);
    weightless.gravityDirection.addKeyData({0, core::vector3df(0, -2, 0)});
    // With the strength left at its default, the pull adds nothing.
    weightless.affect(p);
    EXPECT_EQ(p->m_speed, core::vector3df(1, -0.5f, 0));
    AffectorGravity noDirection(0);
    noDirection.strength = CKeyDataFloat(3.f);
    // Without a direction key, a strength of 3 adds nothing.
    noDirection.affect(p);
    EXPECT_EQ(p->m_speed, core::vector3df(1, -0.5f, 0));
    AffectorAcc stop(0); // no keys from a file: the default factor 0
    // A factor of 0 multiplies the whole speed to zero.
    stop.affect(p);
    EXPECT_EQ(p->m_speed, core::vector3df(0, 0, 0));

    // Through the emitter: after each particle's own update.
    emitter->speed = CKeyDataFloat(0.f);
    AffectorGravity* pull = new AffectorGravity(0);
    pull->strength = CKeyDataFloat(1.f);
    pull->gravityDirection.addKeyData({0, core::vector3df(0, 1, 0)});
    emitter->AddAffector(pull);
    // Earlier particles are ended, so only the one made by the next update is checked.
    emitter->endAllParticles();
    emitter->m_interval = 100; // one emission, then two updates of that particle
    emitter->update(1);
    emitter->update(1);
    // Each emitter update adds strength 1 once, whatever its 1 ms length, so two updates give 2.
    EXPECT_NEAR(emitter->m_lastParticle->m_speed.Y, 2.f, 1e-6f);
}

TEST_F(Particles, ParticlesOfAnUnknownKindAreNotMade)
{
    emitter->GetDesc().m_particleType = -1;
    // Type -1 matches no kind, so neither the emitter nor the description makes a particle.
    EXPECT_EQ(emitter->emitByType(), nullptr);
    EXPECT_EQ(emitter->GetDesc().GetParticle(emitter), nullptr);
}
