// The scene graph's particle system node against a recording driver: its animation step, bounding
// box, quad buffer and drawing, its attributes, its clone and its creation by the default factory.
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CParticleAffectors.h"
#include "ostrel/scene/CParticleEmitters.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/IAnimatedMeshSceneNode.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Start and end colours for emitters whose colour is not examined here.
const video::SColor Black(0xFF000000), White(0xFFFFFFFF);

// A driver that draws nothing: it keeps the last material and records each primitive list call's
// vertex pointer, vertex range and primitive count.
class ListDriver : public tessim_test::RecordingDriver
{
public:
    // A raw pointer only; it is not used to keep the material alive.
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& m) override { material = m.get(); }
    void drawVertexPrimitiveList(const void* vertices, const void*, u32 vertexStart, u32 vertexEnd,
                                 u32 primitiveCount, video::E_VERTEX_TYPE, video::E_PRIMITIVE_TYPE,
                                 video::E_INDEX_TYPE, video::IDriverBinding**) override
    {
        draws.push_back({vertices, vertexStart, vertexEnd, primitiveCount});
    }
    struct SDraw
    {
        const void* vertices;
        u32 start, end, primitives;
    };
    video::CMaterial* material = nullptr;
    std::vector<SDraw> draws;
};

// Builds a scene manager over the recording driver with an active camera at (0, 0, -10) looking at
// the origin, so camera-facing quads have a known orientation.
class ParticleNode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new ListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        // At (0, 0, -10) and looking at the origin, the camera looks along +Z.
        camera = new CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        camera->setUpVector(core::vector3df(0, 1, 0));
        camera->updateAbsolutePosition(false);
        camera->onRegisterSceneNode(); // the view matrix
    }
    void TearDown() override
    {
        // The scene manager is dropped before the driver it was built on.
        smgr->drop();
        driver->drop();
    }

    // A node under the root with a point emitter: `rate` a second, each living `life` ms and moving
    // along `direction` (units per ms).
    CParticleSystemSceneNode* pointNode(u32 rate, u32 life, const core::vector3df& direction)
    {
        // A node at the origin with no rotation and unit scale, so its absolute transform is the
        // identity unless a test moves it.
        CParticleSystemSceneNode* node = new CParticleSystemSceneNode(
            false, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
        smgr->getRootNode()->addChild(node);
        node->drop();
        // Equal minimum and maximum rate and life and angle 0 keep counts and end times exact; the
        // colours are white at both ends.
        IParticleEmitter* e = node->createPointEmitter(direction, rate, rate, White, White, life, life, 0);
        // The node takes its own reference; the creation reference is then released.
        node->setEmitter(e);
        e->drop();
        // Brings the absolute transform up to date, since emitted positions use it.
        node->updateAbsolutePosition(false);
        return node;
    }

    ListDriver* driver;
    CSceneManager* smgr;
    CCameraSceneNode* camera;
};
} // namespace

TEST_F(ParticleNode, StepsRecordThenEmitMoveAgeAndRemove)
{
    // 10 a second, life 500 ms, moving 0.01 per ms upward.
    CParticleSystemSceneNode* node = pointNode(10, 500, core::vector3df(0, 0.01f, 0));
    node->doParticleSystem(1000); // only records the time
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    // With no particles the box stays at its initial unit size around the origin.
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));

    node->doParticleSystem(1500); // born at 1500 and moved by the whole step
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    // 500 ms times 0.01 gives 5 along Y.
    EXPECT_EQ(node->getParticles()[0].position, core::vector3df(0, 5, 0));
    // The positions, grown by half the larger particle side (5 x 5).
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-2.5f, -2.5f, -2.5f, 2.5f, 7.5f, 2.5f));

    node->doParticleSystem(2000); // the first one ends at 2000 and still lives
    // 500 ms more makes another particle due, and the first is born at 1500 and lives until 1500 +
    // 500 = 2000.
    EXPECT_EQ(node->getNumberOfParticles(), 2u);
    node->doParticleSystem(2001); // one millisecond later it is gone; the order of the rest is kept
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    // The survivor is the particle born at 2000.
    EXPECT_EQ(node->getParticles()[0].startTime, 2000u);

    // Width 4 and height 10, or 10 and 4: the box grows by 5 on every side.
    for (const core::dimension2d<f32>& size : {core::dimension2d<f32>(4, 10), core::dimension2d<f32>(10, 4)})
    {
        // Only the larger side counts: half of 10 is 5, whether it is the width or the height.
        node->setParticleSize(size);
        node->doParticleSystem(2002);
        const core::vector3df p = node->getParticles()[0].position;
        // The box starts at the node's origin, from which global particles are counted.
        EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-5, -5, -5, 5, p.Y + 5, 5));
    }
}

TEST_F(ParticleNode, InvisibleOrSilentNodesStillAgeTheirParticles)
{
    // 10 a second, life 300 ms, moving 1 unit per ms along X.
    CParticleSystemSceneNode* node = pointNode(10, 300, core::vector3df(1, 0, 0));
    node->doParticleSystem(1000);
    // 200 ms makes 2 due, but the point emitter gives only one, born at 1200.
    node->doParticleSystem(1200);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    node->setVisible(false);
    // 200 units from its birth step plus 200 from this one make 400.
    node->doParticleSystem(1400); // nothing born, the old one moves
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    EXPECT_EQ(node->getParticles()[0].position.X, 400.f);
    // 1600 is past its end at 1200 + 300 = 1500.
    node->doParticleSystem(1600); // and dies
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    const core::aabbox3df last = node->getBoundingBox();
    // With no particles left, a step leaves the box as it was.
    node->doParticleSystem(1700);
    EXPECT_EQ(node->getBoundingBox(), last);

    // The emitter gathered no time meanwhile: 50 ms after becoming visible nothing is due yet.
    node->setVisible(true);
    node->doParticleSystem(1750);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    // 150 ms since the last step reaches the 100 ms period.
    node->doParticleSystem(1900);
    EXPECT_EQ(node->getNumberOfParticles(), 1u);
    // A maximum rate of 0 stops new particles, and the one born at 1900 ended at 2200.
    node->getEmitter()->setMaxParticlesPerSecond(0);
    node->doParticleSystem(2500);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);

    // No particles: not registered, nothing drawn.
    smgr->drawAll();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(ParticleNode, NeverHoldsMoreThanTheCap)
{
    // The point emitter is replaced at once by a box emitting 20000 a second, far above the cap,
    // with lives of 5000 ms so that nothing dies in the test.
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    IParticleBoxEmitter* box = node->createBoxEmitter(core::aabbox3df(-1, -1, -1, 1, 1, 1), core::vector3df(),
                                                      20000, 20000, White, White, 5000, 5000, 0);
    node->setEmitter(box);
    box->drop();
    EXPECT_EQ(node->getEmitter(), box);
    node->doParticleSystem(1000);
    // The cap applies across steps, not only within one call.
    node->doParticleSystem(2000);
    EXPECT_EQ(node->getNumberOfParticles(), CParticleSystemSceneNode::MaxParticles);
    node->doParticleSystem(3000);
    // The count changes at the next step even though no particle has reached its end time.
    EXPECT_EQ(node->getNumberOfParticles(), 16250u);
    smgr->drawAll();
    ASSERT_EQ(driver->draws.size(), 1u);
    // 16250 quads of 4 vertices each are 65000 vertices, drawn as 16250 * 2 = 32500 triangles.
    EXPECT_EQ(driver->draws[0].end, 65000u);
    EXPECT_EQ(driver->draws[0].primitives, 32500u);
    // The last quad starts at 4 * 16249 = 64996 and its last triangle ends with 64996 + 2.
    EXPECT_EQ(node->getMeshBuffer().Indices.back(), 65000 - 2);
}

TEST_F(ParticleNode, GlobalParticlesStayBehindAndLocalOnesFollow)
{
    // The direction is along X, so a turn about Y moves it into Z.
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0.01f, 0, 0));
    node->setPosition(core::vector3df(10, 0, 0));
    // The node is both moved and turned, so a particle's position shows which of the two was
    // applied to it.
    node->setRotation(core::quaternion(0, 0.70710678f, 0, 0.70710678f)); // a quarter turn about y
    node->updateAbsolutePosition(false);
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    const SParticle p = node->getParticles()[0];
    // Born at the node's absolute origin; the start velocity is turned, the velocity is not.
    EXPECT_NEAR(p.position.X, 11.f, 1e-5);
    // The quarter turn moves the start velocity from X into Z; only its size is checked, not its
    // sign.
    EXPECT_NEAR(std::fabs(p.startVelocity.Z), 0.01f, 1e-6);
    EXPECT_NEAR(p.startVelocity.X, 0.f, 1e-6);
    EXPECT_EQ(p.velocity, core::vector3df(0.01f, 0, 0));
    // The box is kept in node coordinates.
    EXPECT_TRUE(node->getBoundingBox().isPointInside(core::vector3df(0, 0, 0)));
    // The box holds the node's origin and is narrower than 10, so it is not the particle's
    // absolute position of 11.
    EXPECT_LT(node->getBoundingBox().getExtent().X, 10.f);

    node->setPosition(core::vector3df(50, 0, 0));
    node->updateAbsolutePosition(false);
    node->doParticleSystem(1101);
    // One more millisecond adds only 0.01; moving the node to 50 does not drag the particle.
    EXPECT_NEAR(node->getParticles()[0].position.X, 11.01f, 1e-4); // not dragged along
    smgr->drawAll();
    // Global particles already hold absolute positions, so they are drawn with an identity world
    // transform.
    EXPECT_TRUE(driver->transforms[video::ETS_WORLD].isIdentity());

    // Local particles live in node coordinates and are drawn translated only.
    CParticleSystemSceneNode* local = pointNode(20, 5000, core::vector3df(0.01f, 0, 0));
    local->setParticlesAreGlobal(false);
    local->setPosition(core::vector3df(0, 3, 0));
    local->updateAbsolutePosition(false);
    local->doParticleSystem(1000);
    local->doParticleSystem(1100);
    // 100 ms * 0.01 = 1 in node coordinates, without the node's offset of (0, 3, 0).
    EXPECT_EQ(local->getParticles()[0].position, core::vector3df(1, 0, 0));
    // Only the local node draws now, so the one recorded draw and the world transform are its own.
    node->setVisible(false);
    driver->draws.clear();
    smgr->drawAll();
    ASSERT_EQ(driver->draws.size(), 1u);
    core::matrix4 expected;
    expected.setTranslation(core::vector3df(0, 3, 0));
    EXPECT_EQ(driver->transforms[video::ETS_WORLD], expected);
}

TEST_F(ParticleNode, QuadBufferGrowsOnceAndKeepsItsPattern)
{
    // 10 a second and life 250 ms: the particle born at 1200 lives until 1450.
    CParticleSystemSceneNode* node = pointNode(10, 250, core::vector3df(0, 0, 0));
    node->doParticleSystem(1000);
    node->doParticleSystem(1200);
    node->doParticleSystem(1400);
    ASSERT_EQ(node->getNumberOfParticles(), 2u);
    node->render(nullptr);
    const CMeshBuffer<video::S3DVertex>& buffer = node->getMeshBuffer();
    // Two particles give two quads of 4 vertices.
    ASSERT_EQ(buffer.Vertices.size(), 8u);
    const std::vector<u16> indices(buffer.Indices.begin(), buffer.Indices.end());
    // Each quad is the triangles (0, 2, 1) and (0, 3, 2), shifted by 4 per quad.
    EXPECT_EQ(indices, (std::vector<u16>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    const core::vector2df tcoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(buffer.Vertices[i].TCoords, tcoords[i % 4]) << i;

    // Fewer particles: nothing shrinks and the texture coordinates are not written again.
    const_cast<CMeshBuffer<video::S3DVertex>&>(buffer).Vertices[5].TCoords = core::vector2df(7, 7);
    node->doParticleSystem(1500);
    // The particle born at 1200 has ended at 1450.
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    node->render(nullptr);
    EXPECT_EQ(buffer.Vertices.size(), 8u);
    EXPECT_EQ(buffer.Vertices[5].TCoords, core::vector2df(7, 7));
    EXPECT_TRUE(driver->draws.empty()); // null user data only fills
}

TEST_F(ParticleNode, QuadsFaceTheCameraOrLieFlat)
{
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    // Half-sizes of 1 across and 2 up.
    node->setParticleSize(core::dimension2d<f32>(2, 4));
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    const core::matrix4& view = camera->getViewFrustum()->Matrices[SViewFrustum::EM_VIEW];
    // The camera's side, up and viewing axes, as read from the view matrix.
    const core::vector3df side(view[0], view[4], view[8]), up(view[1], view[5], view[9]),
        n(view[2], view[6], view[10]);
    // Half the width along the side axis, and half the height along the negated up axis.
    const core::vector3df H = side * 1.f, V = up * -2.f;
    // The value 2, which has no name, is expected to build the same quad as screen-aligned.
    for (E_PARTICLE_BILLBOARD_TYPE type : {EPBT_SCREEN_ALIGNED, static_cast<E_PARTICLE_BILLBOARD_TYPE>(2)})
    {
        node->setBillboardType(type);
        node->render(nullptr);
        const video::S3DVertex* q = node->getMeshBuffer().Vertices.data();
        // Corners run -H+V, -H-V, H-V, H+V, matching the texture coordinates (0, 0), (0, 1), (1,
        // 1), (1, 0) checked in the test above.
        EXPECT_EQ(q[0].Pos, -H + V);
        EXPECT_EQ(q[1].Pos, -H - V);
        EXPECT_EQ(q[2].Pos, H - V);
        EXPECT_EQ(q[3].Pos, H + V);
        // Camera-facing quads take the camera's viewing axis as their normal.
        EXPECT_EQ(q[0].Normal, n);
        EXPECT_EQ(q[3].Color, White);
    }
    // Flat: at right angles to the up vector, the width across the line of sight.
    node->setBillboardType(EPBT_FLAT);
    node->render(nullptr);
    const video::S3DVertex* q = node->getMeshBuffer().Vertices.data();
    // With the camera looking along +Z, the half-width of 1 runs along X and the half-height of 2
    // along Z, at Y 0.
    EXPECT_EQ(q[0].Pos, core::vector3df(1, 0, -2));
    EXPECT_EQ(q[2].Pos, core::vector3df(-1, 0, 2));
    EXPECT_EQ(q[0].Normal, core::vector3df(0, 1, 0));
}

TEST_F(ParticleNode, SizeAndSpinAffectorsShapeTheQuads)
{
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    node->setParticleSize(core::dimension2d<f32>(5, 8));
    node->setBillboardType(EPBT_FLAT);
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    // The particle's fields are set directly, so that the output depends only on the renderer's
    // handling of them.
    SParticle& p = const_cast<SParticle&>(node->getParticles()[0]);
    p.size = 2.f;
    p.spinAngle = core::PI / 2;
    // Without the affectors their fields are ignored.
    node->render(nullptr);
    const video::S3DVertex* q = node->getMeshBuffer().Vertices.data();
    // Half of the node's 5 x 8 size, in the flat layout: (-2.5, 0, 4).
    EXPECT_EQ(q[2].Pos, core::vector3df(-2.5f, 0, 4));

    // The quads take the particle's own size once a size affector is present.
    IParticleSizeAffector* size = node->createSizeAffector(2.f, 0, 0, 0);
    node->addAffector(size);
    size->drop();
    node->render(nullptr);
    EXPECT_EQ(q[2].Pos, core::vector3df(-1, 0, 1)); // a square of edge 2

    // The spin angle written above turns the quad once a spin affector is present.
    IParticleSpinAffector* spin = node->createSpinAffector(1000, 0);
    node->addAffector(spin);
    spin->drop();
    node->render(nullptr);
    // A quarter turn about the up vector: (-1, 0, 1) goes to (1, 0, 1).
    EXPECT_NEAR(q[2].Pos.X, 1.f, 1e-5);
    EXPECT_NEAR(q[2].Pos.Z, 1.f, 1e-5);
    EXPECT_NEAR(q[2].Pos.Y, 0.f, 1e-5);
}

TEST_F(ParticleNode, TransparencyPullsTowardsTheFadeColourFrameAfterFrame)
{
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    // Fades towards fully transparent black over 100 ms.
    IParticleFadeOutAffector* fade = node->createFadeOutParticleAffector(video::SColor(0, 0, 0, 0), 100);
    node->addAffector(fade);
    fade->drop();
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    // A transparency of 0.5 halves each channel on each render, so the colour moves closer to the
    // fade colour every frame.
    node->setTransparency(0.5f);
    node->render(nullptr);
    // 255 * 0.5 = 127.5, truncated to 127.
    EXPECT_EQ(node->getParticles()[0].color, video::SColor(127, 127, 127, 127));
    node->render(nullptr);
    // The second render works on the already faded colour: 127 * 0.5 = 63.5, truncated to 63.
    EXPECT_EQ(node->getParticles()[0].color, video::SColor(63, 63, 63, 63));
    // The vertices carry the faded colour.
    EXPECT_EQ(node->getMeshBuffer().Vertices[0].Color, video::SColor(63, 63, 63, 63));
}

TEST_F(ParticleNode, AttributesCarryTheEmitterByNameAndTheAffectorsByPosition)
{
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    // A box of extent (4, 6, 8) with distinct rates, lives and angle, so that each can be checked
    // after reading back.
    IParticleBoxEmitter* box = node->createBoxEmitter(
        core::aabbox3df(0, 0, 0, 4, 6, 8), core::vector3df(0, 2, 0), 7, 9, Black, White, 100, 900, 12);
    node->setEmitter(box);
    box->drop();
    // Five affectors, each released after the node takes it.
    for (IParticleAffector* a :
         {static_cast<IParticleAffector*>(
              node->createFadeOutParticleAffector(video::SColor(1, 2, 3, 4), 300)),
          static_cast<IParticleAffector*>(
              node->createAttractionAffector(core::vector3df(), 1, true, 1, 1, 1)),
          static_cast<IParticleAffector*>(node->createGravityAffector(core::vector3df(0, -2, 0), 700)),
          static_cast<IParticleAffector*>(node->createSizeAffector(3, 0, 100, 200)),
          static_cast<IParticleAffector*>(node->createSpinAffector(400, 0))})
    {
        node->addAffector(a);
        a->drop();
    }
    node->setParticleSize(core::dimension2d<f32>(3, 4));
    node->setParticlesAreGlobal(false);

    io::SAttributeReadWriteOptions editor;
    // With these flags a trailing Affector entry reading None is written after the real ones.
    editor.Flags = 2;
    io::CAttributes set;
    node->serializeAttributes(&set, &editor);
    EXPECT_STREQ(set.getEnum("Emitter"), "Box");
    const s32 last = set.getAttributeCount() - 1;
    EXPECT_STREQ(set.getAttributeName(last), "Affector");
    EXPECT_STREQ(set.getEnum(last), "None");

    // A second node starts with its own point emitter, to show that reading replaces it.
    CParticleSystemSceneNode* back = pointNode(20, 5000, core::vector3df(0, 0, 0));
    IParticleEmitter* before = back->getEmitter();
    back->deserializeAttributes(&set, nullptr);
    EXPECT_FALSE(back->getParticlesAreGlobal());
    EXPECT_EQ(back->getParticleSize(), core::dimension2d<f32>(3, 4));
    ASSERT_NE(back->getEmitter(), nullptr);
    // The emitter is a new object built from the entries, not the point emitter adjusted.
    EXPECT_NE(back->getEmitter(), before);
    ASSERT_EQ(back->getEmitter()->getType(), EPET_BOX);
    const CParticleBoxEmitter* readBox = static_cast<const CParticleBoxEmitter*>(back->getEmitter());
    // Read back centred on the origin with half-extents (2, 3, 4).
    EXPECT_EQ(readBox->getBox(), core::aabbox3df(-2, -3, -4, 2, 3, 4));
    EXPECT_EQ(readBox->getMinParticlesPerSecond(), 7u);
    EXPECT_EQ(readBox->getMaxLifeTime(), 900u);
    EXPECT_EQ(readBox->getMaxAngleDegrees(), 12);
    // The attraction affector writes no settings and is not read back; "None" makes nothing.
    const auto& affectors = back->getAffectors();
    // Four of the five come back in their order; the trailing None adds nothing.
    ASSERT_EQ(affectors.size(), 4u);
    EXPECT_EQ(affectors[0]->getType(), EPAT_FADE_OUT);
    EXPECT_EQ(affectors[1]->getType(), EPAT_GRAVITY);
    EXPECT_EQ(affectors[2]->getType(), EPAT_SCALE);
    EXPECT_EQ(affectors[3]->getType(), EPAT_SPIN);
    // Each affector's settings survive the round trip.
    EXPECT_EQ(static_cast<IParticleFadeOutAffector*>(affectors[0].get())->getFadeOutTime(), 300.f);
    EXPECT_EQ(static_cast<IParticleGravityAffector*>(affectors[1].get())->getGravity(),
              core::vector3df(0, -2, 0));
    EXPECT_EQ(static_cast<IParticleSizeAffector*>(affectors[2].get())->getFadeForTime(), 200.f);
    EXPECT_EQ(static_cast<IParticleSpinAffector*>(affectors[3].get())->getSpinTime(), 400.f);

    // Without options no trailing entry; a sphere writes its name and nothing else, and reads back as
    // no emitter and no affectors.
    IParticleSphereEmitter* sphere = node->createSphereEmitter(core::vector3df(), 2, core::vector3df(0, 1, 0),
                                                               1, 2, Black, White, 100, 200, 0);
    node->setEmitter(sphere);
    sphere->drop();
    io::CAttributes sphereSet;
    node->serializeAttributes(&sphereSet, nullptr);
    // The entry after Emitter is already an Affector, so the sphere wrote no settings of its own.
    const s32 emitterAt = sphereSet.findAttribute("Emitter");
    EXPECT_STREQ(sphereSet.getEnum(emitterAt), "Sphere");
    EXPECT_STREQ(sphereSet.getAttributeName(emitterAt + 1), "Affector");
    // Without options the last entry is not the trailing None.
    EXPECT_STRNE(sphereSet.getEnum(sphereSet.getAttributeCount() - 1), "None");
    back->deserializeAttributes(&sphereSet, nullptr);
    EXPECT_EQ(back->getEmitter(), nullptr);
    EXPECT_TRUE(back->getAffectors().empty());

    // No "Emitter" at all: emitter and affectors stay; a bare "Box" makes a new default box emitter
    // and applies what attributes there are.
    back->addAffector(node->getAffectors()[0].get());
    io::CAttributes plain;
    // Only a width and no Emitter entry.
    plain.addFloat("ParticleWidth", 6);
    back->deserializeAttributes(&plain, nullptr);
    EXPECT_EQ(back->getAffectors().size(), 1u);
    EXPECT_EQ(back->getParticleSize().Width, 6.f);
    plain.addEnum("Emitter", "Box", ParticleEmitterTypeNames);
    back->deserializeAttributes(&plain, nullptr);
    ASSERT_NE(back->getEmitter(), nullptr);
    EXPECT_EQ(back->getEmitter()->getType(), EPET_BOX);
    // A new box emitter gets the same short upward direction that replaced a zero direction when
    // the box emitter read its attributes.
    EXPECT_EQ(back->getEmitter()->getDirection(), core::vector3df(0, 0.01f, 0));
    EXPECT_TRUE(back->getAffectors().empty());
}

TEST_F(ParticleNode, BadSizesFromADescriptionAreRefusedWithALog)
{
    tessim_test::RecordingLogger logger;
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    io::CAttributes set;
    // A negative width and a NaN height.
    set.addFloat("ParticleWidth", -3);
    set.addFloat("ParticleHeight", std::nanf(""));
    node->deserializeAttributes(&set, nullptr);
    // Both are refused and the node keeps its 5 x 5 size.
    EXPECT_EQ(node->getParticleSize(), core::dimension2d<f32>(5, 5));
    EXPECT_TRUE(logger.contains("\"ParticleWidth\"")) << logger.text();
    EXPECT_TRUE(logger.contains("\"ParticleHeight\"")) << logger.text();
}

TEST_F(ParticleNode, CloneRebuildsTheEmitterAndSharesTheAffectors)
{
    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    // Position, emitter, affector and size are all set away from their defaults, so the clone
    // shows which of them it carries over.
    node->setPosition(core::vector3df(1, 2, 3));
    IParticleSphereEmitter* sphere = node->createSphereEmitter(
        core::vector3df(4, 5, 6), 2.5f, core::vector3df(0, 1, 0), 3, 8, Black, White, 150, 250, 9);
    node->setEmitter(sphere);
    sphere->drop();
    IParticleGravityAffector* g = node->createGravityAffector(core::vector3df(0, -1, 0), 500);
    node->addAffector(g);
    g->drop();
    node->setParticleSize(core::dimension2d<f32>(7, 8));
    // Only the time is recorded; no particles exist yet.
    node->doParticleSystem(1000);

    CParticleSystemSceneNode* copy = static_cast<CParticleSystemSceneNode*>(node->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(copy->getParticleSize(), core::dimension2d<f32>(7, 8));
    ASSERT_EQ(copy->getAffectors().size(), 1u);
    // The affector is shared, not copied: the node and the copy hold one reference each.
    EXPECT_EQ(copy->getAffectors()[0].get(), g);
    EXPECT_EQ(g->getReferenceCount(), 2);
    ASSERT_NE(copy->getEmitter(), nullptr);
    // The emitter is rebuilt with the same settings as a new object.
    EXPECT_NE(copy->getEmitter(), node->getEmitter());
    ASSERT_EQ(copy->getEmitter()->getType(), EPET_SPHERE);
    const CParticleSphereEmitter* e = static_cast<const CParticleSphereEmitter*>(copy->getEmitter());
    EXPECT_EQ(e->getCenter(), core::vector3df(4, 5, 6));
    EXPECT_EQ(e->getRadius(), 2.5f);
    EXPECT_EQ(e->getMinParticlesPerSecond(), 3u);
    EXPECT_EQ(e->getMaxParticlesPerSecond(), 8u);
    EXPECT_EQ(e->getMinLifeTime(), 150u);
    EXPECT_EQ(e->getMaxLifeTime(), 250u);
    EXPECT_EQ(e->getMaxAngleDegrees(), 9);
    // The last update time came along: the copy's first step emits.
    copy->doParticleSystem(2000);
    EXPECT_GT(copy->getNumberOfParticles(), 0u);
    // The copy is not in the scene, so dropping it releases its hold on the shared affector.
    copy->drop();
    EXPECT_EQ(g->getReferenceCount(), 1);
}

TEST_F(ParticleNode, DefaultFactoryMakesOneWithABoxEmitter)
{
    // Creation by type name through the scene manager's factory.
    ISceneNode* made = smgr->addSceneNode("particleSystem", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), ESNT_PARTICLE_SYSTEM);
    EXPECT_EQ(made->getMaterialCount(), 1u);
    CParticleSystemSceneNode* node = static_cast<CParticleSystemSceneNode*>(made);
    ASSERT_NE(node->getEmitter(), nullptr);
    ASSERT_EQ(node->getEmitter()->getType(), EPET_BOX);
    const CParticleBoxEmitter* box = static_cast<const CParticleBoxEmitter*>(node->getEmitter());
    // The box emitter the factory installs by default.
    EXPECT_EQ(box->getBox(), core::aabbox3df(-10, 0, -10, 5, 30, 10));
    EXPECT_EQ(box->getDirection(), core::vector3df(0, 0.03f, 0));
    EXPECT_EQ(box->getMinParticlesPerSecond(), 5u);
    EXPECT_EQ(box->getMaxParticlesPerSecond(), 10u);
    EXPECT_EQ(box->getMinLifeTime(), 2000u);
    EXPECT_EQ(box->getMaxLifeTime(), 4000u);

    // It steps on the engine's virtual clock, not on the time it is given, and not while it is stopped.
    os::Timer::setTime(5000);
    node->onAnimate(0);
    // 2000 ms of virtual time pass, but the stopped timer keeps the node from stepping.
    os::Timer::setTime(7000);
    os::Timer::stopTimer();
    node->onAnimate(0);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    os::Timer::startTimer();
    // The argument of 123 is ignored; the restarted clock at 7000 drives the step.
    node->onAnimate(123);
    EXPECT_GT(node->getNumberOfParticles(), 0u);
}

namespace
{
// An animated mesh node that shows its one frame; its clone is another such node.
class StillNode : public IAnimatedMeshSceneNode
{
public:
    explicit StillNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh) : Mesh(mesh) {}
    void setCurrentFrame(f32) override {}
    bool setFrameLoop(s32, s32) override { return true; }
    void setAnimationSpeed(f32) override {}
    CShadowVolumeSceneNode* addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>&, s32, bool,
                                                     f32) override
    {
        return nullptr;
    }
    IBoneSceneNode* getJointNode(const char*) override { return nullptr; }
    IBoneSceneNode* getJointNode(u32) override { return nullptr; }
    u32 getJointCount() const override { return 0; }
    f32 getFrameNr() const override { return 0; }
    s32 getStartFrame() const override { return 0; }
    s32 getEndFrame() const override { return 0; }
    void setLoopMode(bool) override {}
    void setAnimationEndCallback(IAnimationEndCallBack*) override {}
    void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override { Mesh = mesh; }
    boost::intrusive_ptr<IAnimatedMesh> getMesh() override { return Mesh; }
    void setJointMode(E_JOINT_UPDATE_ON_RENDER) override {}
    void setTransitionTime(f32) override {}
    void animateJoints(bool) override {}
    void setRenderFromIdentity(bool) override {}
    void render(void*) override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // The clone shares the mesh but is a separate node.
    ISceneNode* clone() override { return new StillNode(Mesh); }

    boost::intrusive_ptr<IAnimatedMesh> Mesh;
    core::aabbox3df Box;
};
} // namespace

TEST_F(ParticleNode, CloneOfAnAnimatedMeshEmitterKeepsItsOwnNode)
{
    boost::intrusive_ptr<CMesh> frame(new CMesh);
    SMeshBuffer* buffer = new SMeshBuffer;
    // A single vertex at (3, 0, 0), so every particle from the copy lands there.
    buffer->Vertices.push_back(video::S3DVertex(3, 0, 0, 0, 1, 0, Black, 0, 0));
    frame->addMeshBuffer(buffer, nullptr);
    boost::intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh(frame));
    StillNode* source = new StillNode(animated);

    CParticleSystemSceneNode* node = pointNode(20, 5000, core::vector3df(0, 0, 0));
    IParticleAnimatedMeshSceneNodeEmitter* e = node->createAnimatedMeshSceneNodeEmitter(
        source, false, core::vector3df(0, 0, 0), 1.f, -1, false, 20, 20, White, White, 5000, 5000, 0);
    node->setEmitter(e);
    e->drop();
    // The clone is taken while the original emitter still holds `source`.
    CParticleSystemSceneNode* copy = static_cast<CParticleSystemSceneNode*>(node->clone());
    node->setEmitter(nullptr);
    source->drop(); // the copy's emitter shows a node of its own
    ASSERT_NE(copy->getEmitter(), nullptr);
    ASSERT_EQ(copy->getEmitter()->getType(), EPET_ANIMATED_MESH);
    IAnimatedMeshSceneNode* shown =
        static_cast<IParticleAnimatedMeshSceneNodeEmitter*>(copy->getEmitter())->getAnimatedMeshSceneNode();
    ASSERT_NE(shown, nullptr);
    // The copy's emitter shows a node other than the original one.
    EXPECT_NE(shown, static_cast<IAnimatedMeshSceneNode*>(source));
    copy->doParticleSystem(1000);
    copy->doParticleSystem(1100);
    // 100 ms at 20 a second: 2.0 + 0.5 truncates to 2 particles.
    ASSERT_EQ(copy->getNumberOfParticles(), 2u);
    // The vertex position, unmoved because the direction is zero.
    EXPECT_EQ(copy->getParticles()[0].position, core::vector3df(3, 0, 0));
    copy->drop();
}
