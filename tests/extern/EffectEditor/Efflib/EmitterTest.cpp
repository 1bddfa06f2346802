/*
 * Tests one IEmitter on the null device: its defaults, which updates emit, emit count truncation,
 * the start delay, life and finishing, the first animate step, point and disc emission, facing the
 * camera, cloning, scaling, an unknown particle kind and the eff_rand helpers. The fixture seeds
 * rand with a fixed value so random spreads repeat on every run. It builds an emitter with a null
 * parent, which hangs under the scene root, and TearDown removes and drops it. run() reports the
 * particles each update adds as the change in GetLiveParticleCount.
 */
#include "EfflibTestSupport.h"
#include "Efflib/IAffector.h"
#include "Efflib/IEmitter.h"
#include "Efflib/IParticle.h"
#include "Efflib/ParticleDesc.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using efflib_test::NullDeviceFixture;

namespace
{
class Emitter : public NullDeviceFixture
{
protected:
    void SetUp() override
    {
        NullDeviceFixture::SetUp();
        std::srand(1234);
        emitter = new IEmitter(nullptr);
    }
    void TearDown() override
    {
        emitter->remove();
        emitter->drop();
        NullDeviceFixture::TearDown();
    }
    // Updates of `dt` ms; the number of particles emitted by each.
    std::vector<int> run(int updates, unsigned dt)
    {
        std::vector<int> emitted;
        for (int i = 0; i < updates; ++i)
        {
            const size_t before = liveOrPooled();
            emitter->update(dt);
            emitted.push_back(static_cast<int>(liveOrPooled() - before));
        }
        return emitted;
    }
    size_t liveOrPooled() const { return static_cast<size_t>(emitter->GetLiveParticleCount()); }
    // The camera is made active and absolute positions are updated, so the camera's place is
    // current when the emitter reads it.
    scene::CCameraSceneNode* addCamera(const core::vector3df& at, const core::vector3df& target)
    {
        scene::CSceneManager* smgr = device->getSceneManager();
        scene::CCameraSceneNode* camera = new scene::CCameraSceneNode(-1, at, target);
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        smgr->getRootNode()->updateAbsolutePosition(true);
        return camera;
    }
    IEmitter* emitter = nullptr;
};
} // namespace

TEST_F(Emitter, NewEmitterHangsUnderTheSceneRootWithItsDefaults)
{
    EXPECT_EQ(emitter->getParent(), device->getSceneManager()->getRootNode());
    EXPECT_EQ(emitter->getType(), scene::ESNT_EFFECT_EMITTER);
    EXPECT_EQ(emitter->getAutomaticCulling(), static_cast<u32>(scene::EAC_FRUSTUM_BOX));
    EXPECT_EQ(emitter->m_lastEmitTime, -99999999);
    EXPECT_EQ(emitter->m_box, core::aabbox3df(-0.4f, -0.4f, -0.4f, 0.4f, 0.4f, 0.4f));
    EXPECT_EQ(emitter->direction.getDataAtTime(0), core::vector3df(0, 1, 0));
    EXPECT_FALSE(emitter->IsFinished());
    EXPECT_EQ(emitter->GetDesc().m_life, 100);
    EXPECT_EQ(emitter->GetDesc().m_blendType, 1);
}

TEST_F(Emitter, IntervalDecidesWhichUpdatesEmit)
{
    // With interval 0 every update emits, even one of 1 ms.
    EXPECT_EQ(run(3, 1), (std::vector<int>{1, 1, 1}));
    IEmitter* other = new IEmitter(nullptr);
    // run() drives the fresh emitter; swapping back lets TearDown remove the fixture's own
    // emitter.
    std::swap(other, emitter);
    emitter->m_interval = 1; // 33 ms: strictly more must pass
    // The first update emits; at the second exactly 33 ms have passed, which is not more than 33,
    // so it skips; at the third 66 ms have passed and it emits again.
    EXPECT_EQ(run(4, 33), (std::vector<int>{1, 0, 1, 0}));
    std::swap(other, emitter);
    other->remove();
    other->drop();
}

TEST_F(Emitter, EmitCountTakesTheIntegerPart)
{
    struct Case
    {
        float count;
        int emitted;
    } cases[] = {{2.9f, 2}, {0.5f, 0}, {-3.f, 0}, {5.f, 5}};
    for (const Case& c : cases)
    {
        IEmitter* e = new IEmitter(nullptr);
        e->emitCount = CKeyDataFloat(c.count); // merges onto frame 0
        e->update(16);
        EXPECT_EQ(e->GetLiveParticleCount(), c.emitted) << c.count;
        e->remove();
        e->drop();
    }
}

TEST_F(Emitter, StartDelayCountsFirstThenTheOvershootAges)
{
    emitter->m_delay = 3; // exactly 100 ms
    // Four updates of 40 ms total 160 ms; after the 100 ms delay the age is 60, and the first
    // particle appears only on the fourth update.
    EXPECT_EQ(run(4, 40), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(emitter->m_age, 60);
}

TEST_F(Emitter, LifeAndFinishedTimeline)
{
    // Life 30 ends at 1000 ms: after 999 ms the emitter is not finished, after 1000 ms it is.
    emitter->m_life = 30;
    emitter->update(999);
    EXPECT_FALSE(emitter->IsFinished());
    emitter->update(1);
    EXPECT_TRUE(emitter->IsFinished());
    const int live = emitter->GetLiveParticleCount();
    emitter->update(1);
    EXPECT_EQ(emitter->GetLiveParticleCount(), live); // over: no more emission

    IEmitter* ending = new IEmitter(nullptr);
    ending->m_life = 1;
    // Its particles end with the emitter: one is alive after 10 ms and none after 40 ms.
    ending->m_endWithEmitter = true;
    ending->update(10);
    EXPECT_EQ(ending->GetLiveParticleCount(), 1);
    ending->update(30);
    EXPECT_EQ(ending->GetLiveParticleCount(), 0);
    ending->remove();
    ending->drop();
}

TEST_F(Emitter, FirstAnimateAfterALongGapAdvancesThirtyThreeMs)
{
    // After a long gap the first animate advances only 33 ms; the next one uses the real 20 ms
    // difference.
    emitter->onAnimate(50000);
    EXPECT_EQ(emitter->m_age, 33);
    emitter->onAnimate(50020);
    EXPECT_EQ(emitter->m_age, 53);
    emitter->setVisible(false);
    // An invisible emitter does not age on update.
    emitter->update(100);
    EXPECT_EQ(emitter->m_age, 53);
}

TEST_F(Emitter, PointEmissionSpeedAndDirectionalSpread)
{
    emitter->emitCount = CKeyDataFloat(50.f);
    emitter->speed = CKeyDataFloat(3.f);
    emitter->update(1);
    ASSERT_EQ(emitter->GetLiveParticleCount(), 50);
    // Point shape: every particle's speed has the length of the speed key.
    for (IParticle* p : emitter->GetParticles())
        EXPECT_NEAR(p->m_speed.getLength(), 3.f, 1e-4f);

    IEmitter* directed = new IEmitter(nullptr);
    directed->emitCount = CKeyDataFloat(40.f);
    directed->speed = CKeyDataFloat(0.f);
    directed->directionalSpeed = CKeyDataFloat(10.f);
    directed->update(1);
    // With no spread, every velocity is the directional speed along the default direction (0, 1,
    // 0).
    for (IParticle* p : directed->GetParticles())
        EXPECT_EQ(p->m_speed, core::vector3df(0, 10, 0));
    // A spread turns each velocity off the direction by its own random axis.
    directed->spreadAngle = CKeyDataInt(30);
    // The old particles are cleared so that only the spread ones are checked.
    directed->endAllParticles();
    directed->update(1);
    int turned = 0;
    for (IParticle* p : directed->GetParticles())
    {
        EXPECT_GT(p->m_speed.Y, 0.f);
        turned += p->m_speed.X != 0.f || p->m_speed.Z != 0.f;
    }
    // With the fixed seed all 40 are turned off the axis, and a 30-degree spread keeps Y positive.
    EXPECT_EQ(turned, 40);
    directed->remove();
    directed->drop();
}

TEST_F(Emitter, DiscEmissionStaysWithinItsRadiiInWorldOrLocalSpace)
{
    for (bool local : {false, true})
    {
        IEmitter* disc = new IEmitter(nullptr);
        disc->m_shape = 1;
        disc->m_localSpace = local;
        disc->radiusX = CKeyDataFloat(2.f);
        disc->radiusZ = CKeyDataFloat(4.f);
        disc->radiusRandom = CKeyDataInt(50);
        disc->emitCount = CKeyDataFloat(60.f);
        disc->setPosition(10, 0, 0);
        disc->updateAbsolutePosition(false);
        disc->update(1);
        for (IParticle* p : disc->GetParticles())
        {
            const core::vector3df q =
                p->m_position - (local ? core::vector3df(0, 0, 0) : core::vector3df(10, 0, 0));
            EXPECT_EQ(q.Y, 0.f);
            // Each point is normalised against the radii 2 and 4, so the outer ellipse gives 1.
            const float e = (q.X / 2.f) * (q.X / 2.f) + (q.Z / 4.f) * (q.Z / 4.f);
            EXPECT_LE(e, 1.0001f);
            EXPECT_GE(e, 0.25f * 0.25f - 1e-4f); // at most 50 % taken off each radius
            // Outward speed along the point's direction.
            EXPECT_NEAR(p->m_speed.getLength(), 1.f, 1e-4f);
        }
        disc->remove();
        disc->drop();
    }
}

TEST_F(Emitter, DiscFacingTheCameraTurnsTheUpAxisTowardsIt)
{
    // The camera sits at z = -10 looking at the origin, so the emitter's facing turns up (0, 1, 0)
    // to about (0, 0, -1), towards the camera.
    addCamera(core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    emitter->m_shape = 2;
    emitter->m_faceCamera = true;
    emitter->emitCount = CKeyDataFloat(1.f);
    emitter->update(1);
    core::vector3df up(0, 1, 0);
    emitter->m_facing.transformVect(up);
    EXPECT_NEAR(up.Z, -1.f, 1e-5f);
    ASSERT_EQ(emitter->GetLiveParticleCount(), 1);
    EXPECT_NEAR(emitter->GetParticles()[0]->m_position.Z, 0.f, 1e-5f); // the disc lies in the x-y plane
}

TEST_F(Emitter, CloneCopiesSettingsAndSharesTheDescriptionSafely)
{
    emitter->setName("spark");
    emitter->m_shape = 2;
    emitter->m_life = 12;
    emitter->m_rotateVelocity = false;
    // A key at frame 10 is added beside the default key at frame 0, so there are two keys.
    emitter->radiusX.addKeyData({10, 5.f});
    AffectorGravity* gravity = new AffectorGravity(7);
    emitter->AddAffector(gravity);
    IEmitter* clone = emitter->Clone();
    EXPECT_STREQ(clone->getName(), "spark_clone");
    EXPECT_EQ(clone->m_shape, 2);
    EXPECT_EQ(clone->m_life, 12);
    EXPECT_TRUE(clone->m_rotateVelocity);
    EXPECT_EQ(clone->radiusX.size(), 2u);
    ASSERT_EQ(clone->GetAffectors().size(), 1u);
    EXPECT_NE(clone->GetAffectors()[0], gravity);
    EXPECT_EQ(clone->GetAffectors()[0]->m_param, 7);
    // The clone shares the source's description by address.
    EXPECT_EQ(&clone->GetDesc(), &emitter->GetDesc());
    EXPECT_EQ(clone->getParent(), device->getSceneManager()->getRootNode());

    // The source goes first: the clone still emits with the description.
    emitter->remove();
    emitter->drop();
    clone->update(5);
    EXPECT_EQ(clone->GetLiveParticleCount(), 1);
    emitter = clone;

    IEmitter* unnamed = new IEmitter(nullptr);
    IEmitter* unnamedClone = unnamed->Clone();
    // An unnamed source gives a clone named "_clone".
    EXPECT_STREQ(unnamedClone->getName(), "_clone");
    for (IEmitter* e : {unnamedClone, unnamed}) // the clone goes first this time
    {
        e->remove();
        e->drop();
    }
}

TEST_F(Emitter, ScaleMultipliesSizesSpeedsOffsetsAndGravityButNotAcceleration)
{
    emitter->radiusX.addKeyData({10, 3.f});
    AffectorGravity* gravity = new AffectorGravity(0);
    gravity->strength = CKeyDataFloat(0.5f);
    AffectorAcc* acc = new AffectorAcc(0);
    acc->factor = CKeyDataFloat(0.9f);
    emitter->AddAffector(gravity);
    emitter->AddAffector(acc);
    emitter->Scale(2.f);
    // The second radius key, 3, doubles to 6.
    EXPECT_EQ(emitter->radiusX.keys()[1].value, 6.f);
    EXPECT_EQ(emitter->speed.getDataAtTime(0), 2.f);
    EXPECT_EQ(emitter->GetDesc().width.getDataAtTime(0), 2.f);
    EXPECT_EQ(gravity->strength.getDataAtTime(0), 1.f);
    // The acceleration factor keeps 0.9 under the scale.
    EXPECT_EQ(acc->factor.getDataAtTime(0), 0.9f);
}

TEST_F(Emitter, UnknownParticleKindEmitsNothingAndDoesNotCrash)
{
    // With particle kind 7 nothing is emitted, and m_lastParticle stays null.
    emitter->GetDesc().m_particleType = 7;
    emitter->emitCount = CKeyDataFloat(3.f);
    emitter->update(1);
    emitter->update(1);
    EXPECT_TRUE(emitter->GetParticles().empty());
    EXPECT_EQ(emitter->m_lastParticle, nullptr);
}

TEST(EffRand, RangesOfWidthZeroAnswerTheirStart)
{
    std::srand(99);
    // A width of zero or less answers the start value.
    EXPECT_EQ(efflib::eff_rand(1, 0), 1);
    EXPECT_EQ(efflib::eff_rand(0, -1), 0);
    EXPECT_FLOAT_EQ(efflib::upwardFactor(1), 1.01f);
    for (int i = 0; i < 200; ++i)
    {
        const int v = efflib::eff_rand(3, 7);
        EXPECT_TRUE(v >= 3 && v <= 7);
        const int w = efflib::eff_rand(5, 0); // percentage 5 applied upward: 5 to 8
        EXPECT_TRUE(w >= 5 && w <= 8) << w;
        const int x = efflib::eff_rand(-4, 0);
        EXPECT_TRUE(x >= -4 && x <= 0);
    }
    // The top of the int range with an upper bound one below it still answers its start.
    EXPECT_EQ(efflib::eff_rand(2147483647, 2147483646), 2147483647);
    (void)efflib::eff_rand(-2147483647 - 1, 2147483647); // no overflow of the width
}
