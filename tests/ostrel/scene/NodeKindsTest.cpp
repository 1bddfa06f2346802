// The engine's mesh, light and billboard nodes against a recording driver.
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/scene/CBillboardSceneNode.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/scene/IMeshCache.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// One entry per drawMeshBuffer call: the render pass the scene manager reports at that moment (-1
// while the driver has no manager), the buffer drawn and whichever material was set last before
// it.
struct DrawRecord
{
    int pass;
    const void* buffer;
    video::CMaterial* material;
};

// A recording driver that keeps what the scene sends it instead of drawing, so tests can check the
// order of draws, the materials in effect, the raw vertex lists and the lights handed over.
class DrawingDriver : public tessim_test::RecordingDriver
{
public:
    // Only the raw pointer is kept; the fixture's intrusive_ptr members own the materials, and
    // every draw recorded afterwards is paired with this value.
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& m) override { material = m.get(); }
    void drawMeshBuffer(const boost::intrusive_ptr<const IMeshBuffer>& b) override
    {
        // The pass is read from the manager at draw time, which is how the tests tell solid-pass
        // draws from transparent-pass ones.
        draws.push_back({smgr ? smgr->getCurrentRenderPass() : -1, b.get(), material});
    }
    void drawVertexPrimitiveList(const void* vertices, const void* indices, u32 vertexStart, u32 vertexEnd,
                                 u32 primitiveCount, video::E_VERTEX_TYPE vertexType,
                                 video::E_PRIMITIVE_TYPE primitiveType, video::E_INDEX_TYPE indexType,
                                 video::IDriverBinding**) override
    {
        // The enum arguments are stored as u32, so tests compare them with static_cast<u32> of the
        // expected enum.
        primitiveLists.push_back({vertices, indices, vertexStart, vertexEnd, primitiveCount,
                                  static_cast<u32>(vertexType), static_cast<u32>(primitiveType),
                                  static_cast<u32>(indexType)});
    }
    void addDynamicLight(const boost::intrusive_ptr<const video::CLight>& light) override
    {
        // One entry per call, so each drawAll that passes the light on adds another entry.
        lights.push_back(light.get());
    }

    struct SList
    {
        const void* vertices;
        const void* indices;
        u32 start, end, primitives, vertexType, primitiveType, indexType;
    };
    // Set by the fixture after the manager is built, because the manager takes the driver in its
    // constructor.
    CSceneManager* smgr = nullptr;
    video::CMaterial* material = nullptr;
    std::vector<DrawRecord> draws;
    std::vector<SList> primitiveLists;
    std::vector<const video::CLight*> lights;
};

class NodeKinds : public ::testing::Test
{
protected:
    // Order matters: the driver comes first, then the manager built on it, then the back-link the
    // driver uses to read the current pass; both materials come from the driver's own renderer
    // manager.
    void SetUp() override
    {
        driver = new DrawingDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
        opaque = driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
        blended =
            driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    }
    // The material references are released before the manager and the driver that produced them
    // are dropped.
    void TearDown() override
    {
        opaque = nullptr;
        blended = nullptr;
        smgr->drop();
        driver->drop();
    }

    // A mesh whose buffer i has material kinds[i] ('s' solid, 't' transparent, '0' a null buffer).
    boost::intrusive_ptr<scene::CMesh> meshOf(const char* kinds)
    {
        // Each character adds one buffer and one material, so buffer i and material i share an
        // index.
        boost::intrusive_ptr<scene::CMesh> mesh(new scene::CMesh);
        for (const char* k = kinds; *k; ++k)
            mesh->addMeshBuffer(*k == '0' ? nullptr : new SMeshBuffer, *k == 't' ? blended : opaque);
        return mesh;
    }

    // The root takes the node and the creation reference is dropped, so the returned raw pointer
    // stays usable only while the node is in the tree.
    template <class Node> Node* attach(Node* node)
    {
        smgr->getRootNode()->addChild(node);
        node->drop();
        return node;
    }

    DrawingDriver* driver;
    CSceneManager* smgr;
    boost::intrusive_ptr<video::CMaterial> opaque, blended;
};
} // namespace

// Traced cases: "sts" draws buffers 0 and 2 in the solid pass and then buffer 1 in the transparent
// pass, so the order follows the pass and not the buffer index; "s0t" skips the null buffer and
// gives two draws.
TEST_F(NodeKinds, MeshNodeDrawsEachBufferInThePassOfItsMaterial)
{
    struct Case
    {
        const char* kinds;
        std::vector<int> passes;
    } cases[] = {{"ttt", {ESNRP_TRANSPARENT, ESNRP_TRANSPARENT, ESNRP_TRANSPARENT}},
                 {"sts", {ESNRP_SOLID, ESNRP_SOLID, ESNRP_TRANSPARENT}},
                 {"s0t", {ESNRP_SOLID, ESNRP_TRANSPARENT}}};
    for (const Case& c : cases)
    {
        // Failures are labelled with the case's kinds string.
        SCOPED_TRACE(c.kinds);
        // One driver serves every case, so earlier draws are cleared first.
        driver->draws.clear();
        boost::intrusive_ptr<scene::CMesh> mesh = meshOf(c.kinds);
        // Each case gets a fresh node, and it is removed at the end of the loop so the next
        // drawAll sees only one mesh node.
        CMeshSceneNode* node = attach(new CMeshSceneNode(mesh));
        EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(EAC_FRUSTUM_BOX));
        smgr->drawAll();
        std::vector<int> passes;
        for (const DrawRecord& d : driver->draws)
        {
            passes.push_back(d.pass);
            // Each buffer with the material of its own index.
            for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
                if (mesh->getMeshBuffer(i).get() == d.buffer)
                {
                    // A null buffer never appears in draws, so only real buffers are matched here.
                    EXPECT_EQ(d.material, mesh->getMaterial(i).get());
                }
        }
        EXPECT_EQ(passes, c.passes);
        // Both 's' and 't' present means two passes; "ttt" needs one, while "sts" and "s0t" need
        // two.
        const bool mixed = std::string(c.kinds).find('s') != std::string::npos &&
                           std::string(c.kinds).find('t') != std::string::npos;
        EXPECT_EQ(node->getPassCount(), mixed ? 2 : 1);
        node->remove();
    }
}

TEST_F(NodeKinds, MeshNodeWithoutMeshAndItsAttributes)
{
    // A node without a mesh reports zero materials, a null material for index 0, a null clone and
    // draws nothing.
    CMeshSceneNode* empty = attach(new CMeshSceneNode(nullptr));
    EXPECT_EQ(empty->getMaterialCount(), 0u);
    EXPECT_FALSE(empty->getMaterial(0));
    EXPECT_EQ(empty->clone(), nullptr);
    smgr->drawAll();
    EXPECT_TRUE(driver->draws.empty());

    // A "Mesh" that is empty, or that the manager cannot load, keeps the mesh.
    boost::intrusive_ptr<scene::CMesh> mesh = meshOf("s");
    CMeshSceneNode* node = attach(new CMeshSceneNode(mesh));
    io::CAttributes attributes;
    // Attributes are first written from the node, then only "Mesh" is replaced by a name the cache
    // does not hold.
    node->serializeAttributes(&attributes, nullptr);
    attributes.setAttribute("Mesh", "no_such_file.obj");
    node->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(node->getMesh(), mesh);

    // The clone keeps the node type and the same material object; it comes back owned by the
    // caller, hence the drop.
    ISceneNode* copy = node->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), ESNT_MESH);
    EXPECT_EQ(copy->getMaterial(0), opaque);
    copy->drop();

    // The manager's factory builds a mesh node from the type name "mesh".
    ISceneNode* made = smgr->addSceneNode("mesh", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), ESNT_MESH);
}

TEST_F(NodeKinds, MeshNodeAttributesNameTheCachedMesh)
{
    boost::intrusive_ptr<scene::CMesh> first = meshOf("s"), second = meshOf("st");
    IMeshCache* cache = smgr->getMeshCache();
    // Both meshes are registered under names so that serializing can write the name of the node's
    // current mesh.
    cache->addMesh("first.obj", new SAnimatedMesh(first));
    cache->addMesh("second.obj", new SAnimatedMesh(second));
    CMeshSceneNode* node = attach(new CMeshSceneNode(first));

    io::CAttributes attributes;
    node->serializeAttributes(&attributes, nullptr);
    EXPECT_STREQ(attributes.getString("Mesh").c_str(), "first.obj");

    // Another cached name swaps in frame 0 of that mesh; the node's own attributes are read too.
    attributes.setAttribute("Mesh", "second.obj");
    // "Id" is set to show that the base node attributes are read along with "Mesh".
    attributes.setAttribute("Id", 42);
    node->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(node->getMesh(), second);
    // "st" has two buffers, so the material count follows the swapped-in mesh.
    EXPECT_EQ(node->getMaterialCount(), 2u);
    EXPECT_EQ(node->getID(), 42);

    // An empty name keeps the mesh.
    attributes.setAttribute("Mesh", "");
    node->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(node->getMesh(), second);
}

TEST_F(NodeKinds, LightNodeAttributesLiveInTheirGroup)
{
    // The light is changed in place through the reference getLightData returns.
    CLightSceneNode* node = attach(new CLightSceneNode);
    video::CLight& light = node->getLightData();
    light.setType(video::ELT_SPOT);
    light.DiffuseColor = video::SColorf(0.25f, 0.5f, 0.75f, 1);
    light.Attenuation = core::vector3df(1, 0.5f, 0.125f);
    light.Radius = 4;
    light.OuterConeAngle = 30;
    light.Falloff = 2;
    light.CastShadows = true;
    io::CAttributes attributes;
    node->serializeAttributes(&attributes, nullptr);
    EXPECT_FALSE(attributes.existsAttribute("Radius")); // only inside the group

    CLightSceneNode* other = attach(new CLightSceneNode);
    other->getLightData().setType(video::ELT_SPOT);
    // This node's box is recalculated once before reading, with its own radius, which fixes the
    // ±5000 box checked below.
    other->doLightRecalc();
    other->deserializeAttributes(&attributes, nullptr);
    const video::CLight& read = other->getLightData();
    EXPECT_EQ(read.getType(), video::ELT_SPOT);
    // Only the blue channel, 0.75, is compared for the colour.
    EXPECT_EQ(read.DiffuseColor.b, 0.75f);
    EXPECT_EQ(read.Attenuation, light.Attenuation);
    EXPECT_EQ(read.Radius, 4);
    EXPECT_EQ(read.OuterConeAngle, 30);
    EXPECT_EQ(read.Falloff, 2);
    EXPECT_TRUE(read.CastShadows);
    // Reading does not recompute the box: it follows the new radius once asked to.
    EXPECT_EQ(other->getBoundingBox(), core::aabbox3df(-5000, -5000, -5000, 5000, 5000, 5000));
    other->doLightRecalc();
    // With the radius of 4 that was read, the recalculated box spans -8 to 8 on each axis.
    EXPECT_EQ(other->getBoundingBox(), core::aabbox3df(-8, -8, -8, 8, 8, 8));
}

TEST_F(NodeKinds, LightNodeBoxFollowsItsType)
{
    CLightSceneNode* node = attach(new CLightSceneNode);
    // A new light node starts with a box of ±5000 and box culling.
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-5000, -5000, -5000, 5000, 5000, 5000));
    EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(EAC_BOX));

    node->getLightData().Radius = 2;
    EXPECT_EQ(node->getBoundingBox().MaxEdge.X, 5000); // the radius alone changes nothing yet
    node->getLightData().setType(video::ELT_DIRECTIONAL);
    // Changing the type, unlike changing the radius, updates the box at once: a directional light
    // gets an empty box at the origin and culling is turned off.
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(EAC_OFF));

    node->getLightData().setType(video::ELT_AMBIENT);
    // Culling set by hand after the type change is kept; the ambient type does not turn it off
    // again.
    node->setAutomaticCulling(EAC_FRUSTUM_BOX);
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(EAC_FRUSTUM_BOX));

    smgr->drawAll();
    smgr->drawAll();
    // Each drawAll passes the light on once, so two calls give two entries, and the first is the
    // node's own light object.
    ASSERT_EQ(driver->lights.size(), 2u);
    EXPECT_EQ(driver->lights[0], node->getLight().get());
}

TEST_F(NodeKinds, LightOutlivingItsNodeKeepsTheLastPlacing)
{
    CLightSceneNode* node = attach(new CLightSceneNode);
    node->setPosition(core::vector3df(3, 4, 5));
    node->updateAbsolutePosition(false);
    // While attached, the light points at its node's absolute transformation rather than holding a
    // copy.
    EXPECT_EQ(node->getLight()->getTransformation(), &node->getAbsoluteTransformation());

    ISceneNode* copy = node->clone();
    // A clone gets a light object of its own, tied to the clone's transformation.
    EXPECT_NE(static_cast<CLightSceneNode*>(copy)->getLight(), node->getLight());
    EXPECT_EQ(static_cast<CLightSceneNode*>(copy)->getLight()->getTransformation(),
              &copy->getAbsoluteTransformation());
    copy->drop();

    // This reference keeps the light alive past remove(), so its transformation can still be read
    // afterwards.
    boost::intrusive_ptr<video::CLight> kept = node->getLight();
    node->remove();
    ASSERT_NE(kept->getTransformation(), nullptr);
    // The translation (3, 4, 5) set through the node is still there once the node is gone.
    EXPECT_EQ(kept->getTransformation()->getTranslation(), core::vector3df(3, 4, 5));
}

TEST_F(NodeKinds, BillboardFacesTheCamera)
{
    // The camera sits at z = -10 and looks at the origin with Y up, so the billboard should face
    // -Z.
    CCameraSceneNode* camera =
        attach(new CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0)));
    smgr->setActiveCamera(camera);
    camera->setUpVector(core::vector3df(0, 1, 0));
    camera->updateAbsolutePosition(false);
    CBillboardSceneNode* board =
        attach(new CBillboardSceneNode(-1, core::vector3df(0, 0, 0), core::dimension2d<f32>(2, 4)));
    board->setMaterial(opaque);
    board->updateAbsolutePosition(false);
    board->render(nullptr);
    // Size 2 by 4 gives half extents 1 and 2: vertices 0 and 3 are the bottom corners and 1 and 2
    // the top ones, with 0 and 1 on the left.
    const core::vector3df expected[4] = {{-1, -2, 0}, {-1, 2, 0}, {1, 2, 0}, {1, -2, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(board->getVertices()[i].Pos, expected[i]) << i;
        EXPECT_EQ(board->getVertices()[i].Normal, core::vector3df(0, 0, -1)) << i;
    }
    EXPECT_TRUE(driver->primitiveLists.empty()); // null user data only rebuilds

    smgr->drawAll();
    ASSERT_EQ(driver->primitiveLists.size(), 1u);
    const DrawingDriver::SList& list = driver->primitiveLists[0];
    // The driver gets the node's own vertex array, holding 4 vertices that form 2 triangles with
    // 16-bit indices.
    EXPECT_EQ(list.vertices, board->getVertices());
    EXPECT_EQ(list.start, 0u);
    EXPECT_EQ(list.end, 4u);
    EXPECT_EQ(list.primitives, 2u);
    EXPECT_EQ(list.vertexType, static_cast<u32>(video::EVT_STANDARD));
    EXPECT_EQ(list.primitiveType, static_cast<u32>(video::EPT_TRIANGLES));
    EXPECT_EQ(list.indexType, static_cast<u32>(video::EIT_16BIT));
    // The vertices already hold world positions (see the +5 in X below), so the world transform
    // stays identity.
    EXPECT_TRUE(driver->transforms[video::ETS_WORLD].isIdentity());
    EXPECT_EQ(driver->material, opaque.get());

    // A quarter turn about Y: the quad turns by the inverse rotation around the node.
    board->setPosition(core::vector3df(5, 0, 0));
    // The quaternion (0, sin 45°, 0, cos 45°) is a quarter turn about Y.
    board->setRotation(core::quaternion(0, 0.70710678f, 0, 0.70710678f));
    board->updateAbsolutePosition(false);
    board->render(nullptr);
    core::vector3df o(-1, -2, 0);
    core::quaternion inverse(0, -0.70710678f, 0, 0.70710678f);
    core::vector3df turned = inverse * o;
    // Vertex 0 is expected at the node position plus the inverse rotation applied to the unrotated
    // offset (-1, -2, 0); that rotation swings the X half-width of 1 into Z, hence |Z| = 1.
    EXPECT_NEAR(board->getVertices()[0].Pos.X, 5 + turned.X, 1e-5);
    EXPECT_NEAR(board->getVertices()[0].Pos.Z, turned.Z, 1e-5);
    EXPECT_NEAR(std::fabs(board->getVertices()[0].Pos.Z), 1, 1e-5);

    // An up vector along the line of sight: the horizontal edge runs along the up vector.
    camera->setUpVector(core::vector3df(0, 0, 1));
    // The identity quaternion removes the earlier quarter turn, so only the new up vector is in
    // play.
    board->setRotation(core::quaternion(0, 0, 0, 1));
    board->updateAbsolutePosition(false);
    board->render(nullptr);
    // From vertex 3 to vertex 0 is the bottom edge, whose full length is the width 2.
    const core::vector3df edge = board->getVertices()[0].Pos - board->getVertices()[3].Pos;
    EXPECT_NEAR(edge.X, 0, 1e-6);
    EXPECT_NEAR(edge.Y, 0, 1e-6);
    EXPECT_NEAR(std::fabs(edge.Z), 2, 1e-6);
}

TEST_F(NodeKinds, BillboardSizeColoursAndMaterials)
{
    CBillboardSceneNode* board =
        attach(new CBillboardSceneNode(-1, core::vector3df(0, 0, 0), core::dimension2d<f32>(0, 0)));
    // A zero size is replaced by 1 by 1, and the box at that point is still empty at the origin.
    EXPECT_EQ(board->getSize(), core::dimension2d<f32>(1, 1));
    EXPECT_EQ(board->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
    board->setSize(core::dimension2d<f32>(3, 0));
    // Only the zero height becomes 1; the width 3 is kept, and the box then spans ±0.5 on each
    // axis.
    EXPECT_EQ(board->getSize(), core::dimension2d<f32>(3, 1));
    EXPECT_EQ(board->getBoundingBox(), core::aabbox3df(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));

    const video::SColor red(255, 255, 0, 0), blue(255, 0, 0, 255), green(255, 0, 255, 0);
    video::SColor top, bottom;
    board->setColor(red, blue);
    // setColor takes the top colour and then the bottom one, and getColor returns them in the same
    // order.
    board->getColor(top, bottom);
    EXPECT_EQ(top, red);
    EXPECT_EQ(bottom, blue);

    // Reading attributes sets vertices 1 and 0 only; 2 and 3 keep theirs.
    io::CAttributes attributes;
    board->serializeAttributes(&attributes, nullptr);
    attributes.setAttribute("Shade_Top", green);
    attributes.setAttribute("Shade_Down", green);
    board->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(board->getVertices()[1].Color, green);
    EXPECT_EQ(board->getVertices()[0].Color, green);
    // Vertex 2 is a top corner and keeps red, and vertex 3 is a bottom corner and keeps blue, as
    // setColor left them.
    EXPECT_EQ(board->getVertices()[2].Color, red);
    EXPECT_EQ(board->getVertices()[3].Color, blue);
    EXPECT_EQ(board->getSize(), core::dimension2d<f32>(3, 1));

    board->setMaterial(blended);
    ISceneNode* asNode = board;
    EXPECT_EQ(asNode->getMaterialCount(), 1u);
    // Through a const ISceneNode pointer, index 0 yields no material, while the non-const
    // getMaterial returns the set material even for index 7.
    EXPECT_FALSE(static_cast<const ISceneNode*>(asNode)->getMaterial(0));
    EXPECT_EQ(board->getMaterial(7), blended);

    ISceneNode* copy = board->clone();
    static_cast<CBillboardSceneNode*>(copy)->getColor(top, bottom);
    // The clone does not copy the colours, which come back as opaque white, but it does share the
    // material.
    EXPECT_EQ(top, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(bottom, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(static_cast<CBillboardSceneNode*>(copy)->getMaterial(0), blended);
    copy->drop();

    // Registered through the automatic pass: a blended material lands in the transparent list.
    CCameraSceneNode* camera =
        attach(new CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0)));
    smgr->setActiveCamera(camera);
    smgr->drawAll();
    // Without the active camera set above, this drawAll would have no view to draw from.
    EXPECT_EQ(driver->primitiveLists.size(), 1u);
}
