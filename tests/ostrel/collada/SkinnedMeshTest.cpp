// Skinned meshes built from scene files written by the project's writer: a two-joint bar skinned on the
// processor with positions and normals worked out by hand, weight sums, records that are refused, the
// node a controller instance builds, the box before and after the joints are found, and skinning
// switched off; then the techniques' availability and palettes.
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <string>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Sine and cosine of 45 degrees; with Half in the last two components, the quaternion of joint B's
// rotation is the quarter turn about z.
const f32 Half = 0.70710678f;

// Joint A at the origin, joint B one unit along x and turned a quarter about z (x onto y); the bar's
// vertices at x = 0, 1, 1.5 and 2 follow A, A, both halves, B.
const char* const BarScene = R"(
from tessim_data import scene_skin as sk
s = SceneFile()
pos = [(0, 0, 0), (1, 0, 0), (1.5, 0, 0), (2, 0, 0)]
sk.add_mesh_geometry(s, 'bar', pos, [[0, 1, 2, 1, 3, 2]], normals=[(0, 1, 0)] * 4)
sk.add_mesh_geometry(s, 'bare', pos, [[0, 1, 2, 1, 3, 2]])
IB = [sk.IDENTITY, sk.translation(-1, 0, 0)]
inf = [[(0, 1)], [(0, 1), (1, 0)], [(0, 0.5), (1, 0.5)], [(1, 1)]]
near = [[(0, 1)], [(0, 0.99995)], [(0, 0.5), (1, 0.5)], [(1, 1)]]
sk.add_skin(s, 'barSkin', '#bar', ['A', 'B'], IB, inf, bones=2)
sk.add_skin(s, 'nearSkin', '#bar', ['A', 'B'], IB, near, bones=2)
sk.add_skin(s, 'nearBare', '#bare', ['A', 'B'], IB, near, bones=2)
sk.add_skin(s, 'boxed', '#bar', ['A', 'B'], IB, inf, boxes=[(-1, -1, -1, 1, 1, 1), (0, 0, 0, 1, 2, 0)])
sk.add_skin(s, 'chain', '#barSkin', ['A'], [sk.translation(0, 0, 1)], [[(0, 1)]] * 4)
sk.add_skin(s, 'shifted', '#bar', ['A', 'B'], IB, inf, bind_shape=sk.translation(0, 0, 3))
# Refused: each breaks one rule of a skin record.
sk.add_skin(s, 'bones0', '#bar', ['A', 'B'], IB, inf, bones=0)
sk.add_skin(s, 'bones5', '#bar', ['A', 'B'], IB, [[(0, 1)] * 5] * 4)
sk.add_skin(s, 'badJoint', '#bar', ['A', 'B'], IB, [[(0, 1)], [(0, 1)], [(7, 1)], [(1, 1)]])
sk.add_skin(s, 'short', '#bar', ['A', 'B'], IB, inf[:3])
sk.add_skin(s, 'loop', '#loop', ['A'], [sk.IDENTITY], inf)
sk.add_skin(s, 'noSource', '#nothing', ['A', 'B'], IB, inf)
sk.add_skin(s, 'fewBinds', '#bar', ['A', 'B'], IB[:1], inf)
sk.add_skin(s, 'fewBoxes', '#bar', ['A', 'B'], IB, inf, boxes=[(0, 0, 0, 1, 1, 1)])
s.add_visual_scene('main', [
    {'id': 'jointA', 'sid': 'A', 'children': [
        {'id': 'jointB', 'sid': 'B', 'position': (1, 0, 0), 'rotation': (0, 0, -%HALF%, %HALF%)}]},
    {'id': 'body', 'instances': [(2, '#barSkin', 3, [])]},
    {'id': 'broken', 'instances': [(2, '#badJoint', 0, [])]}])
s.scene_list.append('main')
save('bar.bdae', s.tobytes())
)";

// Three packed f32 values, 12 bytes, matching the stride 12 that the output arrays are given.
struct SVec
{
    f32 x, y, z;
};

class SkinnedMeshes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCreationParameters params;
        params.DriverKind = 0;
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        std::string script = BarScene;
        // The script holds %HALF% twice, in B's rotation; each replace takes the first one still
        // there. std::to_string writes six decimals, "0.707107".
        script.replace(script.find("%HALF%"), 6, std::to_string(Half));
        script.replace(script.find("%HALF%"), 6, std::to_string(Half));
        ASSERT_TRUE(scene_file_test::runWriter(dir, script));
        // The root is built from the file with the default factory; its database is kept for
        // building controllers by id.
        root = CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("bar.bdae").c_str(),
                                                &CColladaDatabase::DefaultFactory);
        ASSERT_NE(root, nullptr);
        database = root->getDatabase();
    }
    void TearDown() override
    {
        // The scene is released before the device it was built with.
        if (root) root->drop();
        if (device) device->drop();
    }

    // Skins buffer 0 into vectors of our own and returns the positions (normals in `normals`).
    std::vector<SVec> skinned(CSkinnedMesh& mesh, std::vector<SVec>* normals = nullptr)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> out = mesh.getMeshBuffer(0);
        video::S3DVertexComponentArrays& arrays =
            static_cast<scene::CMeshBufferProxy*>(out.get())->getArrays();
        // One slot per vertex up to getVertexIndexEnd. Normals start at (9, 9, 9) so that a slot
        // the skinning skips stands out.
        std::vector<SVec> positions(out->getVertexIndexEnd()), nrm(positions.size(), SVec{9, 9, 9});
        arrays.Position.Pointer = positions.data();
        arrays.Position.Stride = 12;
        // A null normal pointer asks for positions only.
        arrays.Normal.Pointer = normals ? nrm.data() : nullptr;
        arrays.Normal.Stride = 12;
        mesh.skin(0);
        // The pointers are cleared before the vectors go out of scope, so the buffer does not keep
        // addresses of freed memory.
        arrays.Position.Pointer = arrays.Normal.Pointer = nullptr;
        if (normals) *normals = nrm;
        return positions;
    }
    boost::intrusive_ptr<CSkinnedMesh> controller(const char* id)
    {
        // A record that is refused or is not a skin gives null; only skins are initialised with
        // the driver.
        boost::intrusive_ptr<IMesh> mesh = database.constructController(id, root);
        CSkinnedMesh* skin = dynamic_cast<CSkinnedMesh*>(mesh.get());
        if (skin) skin->init(device->getVideoDriver(), true);
        return skin;
    }

    tessim_test::TempDir dir;
    IDevice* device = nullptr;
    CRootSceneNode* root = nullptr;
    CColladaDatabase database;
};

void expectNear(const SVec& v, f32 x, f32 y, f32 z, const char* what)
{
    // Each component is checked on its own, with `what` naming the vertex in failures.
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}
} // namespace

TEST_F(SkinnedMeshes, ControllerInstanceBuildsAFrustumCulledSkinNodeAttachedAfterPostLoad)
{
    scene::ISceneNode* body = root->getSceneNodeFromUID("body");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getChildren().size(), 1u);
    scene::ISceneNode& node = body->getChildren().front();
    EXPECT_EQ(node.getType(), scene::ESNT_COLLADA_SKIN_MESH);
    // The body's instance (2, '#barSkin', 3, []) gives the skin node rendering layer 3.
    EXPECT_EQ(node.getAutomaticCulling(), static_cast<u32>(scene::EAC_FRUSTUM_BOX));
    EXPECT_EQ(node.getRenderingLayer(), 3);
    CSkinnedMesh* mesh = dynamic_cast<CSkinnedMesh*>(static_cast<CMeshSceneNode&>(node).getMesh().get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getAttachedNode(), root);
    EXPECT_STREQ(mesh->getUID(), "barSkin");
    // A skin whose influences name a joint it lacks builds no node.
    scene::ISceneNode* broken = root->getSceneNodeFromUID("broken");
    ASSERT_NE(broken, nullptr);
    // 'badJoint' uses joint index 7 with only two joints, so 'broken' gets no child.
    EXPECT_TRUE(broken->getChildren().empty());
    // The node's box is the mesh's world box whatever the node's own transformation.
    node.setPosition(core::vector3df(50, 0, 0));
    node.updateAbsolutePosition(false);
    // Moving the node by 50 on x leaves its transformed box equal to its own box.
    EXPECT_EQ(node.getTransformedBoundingBox(), node.getBoundingBox());
}

TEST_F(SkinnedMeshes, TwoJointBarSkinnedOnTheProcessor)
{
    // The joints' world transformations must be current before skinning reads them.
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<CSkinnedMesh> mesh = controller("barSkin");
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(dynamic_cast<detail::CColladaSoftwareSkinTechnique*>(mesh->getTechnique(0)));
    std::vector<SVec> normals;
    const std::vector<SVec> p = skinned(*mesh, &normals);
    ASSERT_EQ(p.size(), 4u);
    expectNear(p[0], 0, 0, 0, "vertex on A");
    // B's weight 0 leaves A's identity: (1, 0, 0).
    expectNear(p[1], 1, 0, 0, "vertex on A, B with weight 0");
    // Half of A's (1.5, 0, 0) and half of B's: 0.5 past B's joint turned onto y.
    expectNear(p[2], 1.25f, 0.25f, 0, "vertex shared by A and B");
    // (2, 0, 0) moved by B's inverse bind (-1, 0, 0) is (1, 0, 0); a quarter turn gives (0, 1, 0),
    // and B's position adds (1, 0, 0).
    expectNear(p[3], 1, 1, 0, "vertex on B");
    expectNear(normals[0], 0, 1, 0, "normal on A");
    // Blended normals are not brought back to unit length.
    expectNear(normals[2], -0.5f, 0.5f, 0, "normal shared by A and B");
    // The normal (0, 1, 0), turned with x onto y, gives (-1, 0, 0). Half of it plus half of A's
    // (0, 1, 0) is the (-0.5, 0.5, 0) above.
    expectNear(normals[3], -1, 0, 0, "normal on B");
}

TEST_F(SkinnedMeshes, WeightSumsBelowOneAreScaledOnlyWithNormals)
{
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<CSkinnedMesh> withNormals = controller("nearSkin"), bare = controller("nearBare");
    ASSERT_TRUE(withNormals && bare);
    std::vector<SVec> normals;
    // Vertex 1 has the single weight 0.99995 on A. With normals the sum is brought to 1, giving x
    // = 1; without them x stays 0.99995 * 1.
    EXPECT_FLOAT_EQ(skinned(*withNormals, &normals)[1].x, 1.f);
    EXPECT_FLOAT_EQ(skinned(*bare)[1].x, 0.99995f);
}

TEST_F(SkinnedMeshes, ASkinOfAControllerSkinsTheInnerSkinsOutput)
{
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<CSkinnedMesh> chain = controller("chain");
    ASSERT_TRUE(chain);
    CSkinnedMesh* inner = dynamic_cast<CSkinnedMesh*>(chain->getSourceMesh().get());
    ASSERT_NE(inner, nullptr);
    // The inner skin writes its output where the outer one reads it.
    boost::intrusive_ptr<scene::IMeshBuffer> innerOut = inner->getMeshBuffer(0);
    video::S3DVertexComponentArrays& a = static_cast<scene::CMeshBufferProxy*>(innerOut.get())->getArrays();
    std::vector<SVec> innerPositions(4);
    a.Position.Pointer = innerPositions.data();
    a.Position.Stride = 12;
    a.Normal.Pointer = nullptr;
    inner->skin(0);
    const std::vector<SVec> p = skinned(*chain);
    // The inner output for vertex 3 is (1, 1, 0); the outer inverse bind translation (0, 0, 1)
    // adds z, and joint A at the origin leaves it (1, 1, 1).
    expectNear(p[3], 1, 1, 1, "the inner skin's vertex on B, moved by the outer joint's inverse bind");
    // Cleared so the buffer no longer points at the local vector.
    a.Position.Pointer = nullptr;
}

TEST_F(SkinnedMeshes, RecordsThatCannotBeSkinnedAreRefused)
{
    for (const char* id :
         {"bones0", "bones5", "badJoint", "short", "loop", "noSource", "fewBinds", "fewBoxes"})
        EXPECT_FALSE(database.constructController(id, root)) << id;
}

TEST_F(SkinnedMeshes, BoxIsTheSourcesUntilTheJointsAreFound)
{
    root->updateAbsolutePosition(true);
    // A root of the same database with no joints under it, so the skins cannot find them yet.
    CRootSceneNode* fresh = new CRootSceneNode(database);
    boost::intrusive_ptr<IMesh> plain = database.constructController("barSkin", fresh);
    boost::intrusive_ptr<IMesh> boxed = database.constructController("boxed", fresh);
    ASSERT_TRUE(plain && boxed);
    // The bar's vertices span x from 0 to 2 at y = z = 0.
    EXPECT_EQ(plain->getBoundingBox(), core::aabbox3df(0, 0, 0, 2, 0, 0)) << "the source mesh's box";
    // The joints are found under the root of the scene.
    static_cast<CSkinnedMesh*>(plain.get())->attach(root);
    static_cast<CSkinnedMesh*>(boxed.get())->attach(root);
    // Joints A at (0, 0, 0) and B at (1, 0, 0).
    EXPECT_EQ(plain->getBoundingBox(), core::aabbox3df(0, 0, 0, 1, 0, 0)) << "the joints' positions";
    // A's box unchanged; B's corners (0, 0, 0) and (1, 2, 0) turned to (1, 0, 0) and (-1, 1, 0), re-sorted.
    const core::aabbox3df b = boxed->getBoundingBox();
    EXPECT_NEAR(b.MinEdge.X, -1, 1e-5f);
    EXPECT_NEAR(b.MinEdge.Y, -1, 1e-5f);
    EXPECT_NEAR(b.MaxEdge.X, 1, 1e-5f);
    EXPECT_NEAR(b.MaxEdge.Y, 1, 1e-5f);
    // The meshes are released before the root they were built for is dropped.
    plain = nullptr;
    boxed = nullptr;
    fresh->drop();
}

TEST_F(SkinnedMeshes, SkinningOffDrawsTheBindPose)
{
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<CSkinnedMesh> mesh = controller("shifted");
    ASSERT_TRUE(mesh);
    mesh->setIsSkinningEnabled(false);
    // The bind pose is the source's own vertices.
    boost::intrusive_ptr<scene::IMeshBuffer> out = mesh->getMeshBuffer(0),
                                             source = mesh->getSourceMesh()->getMeshBuffer(0);
    EXPECT_EQ(static_cast<scene::CMeshBufferProxy*>(out.get())->getArrays().Position.Pointer,
              static_cast<const video::S3DVertexComponentArrays*>(source->getVertices())->Position.Pointer);
    // Cleared so that only the flag set by enabling skinning again is seen.
    mesh->getCache().Stale = 0;
    mesh->setIsSkinningEnabled(true);
    EXPECT_EQ(mesh->getCache().Stale, static_cast<u32>(SSkinCache::ES_PALETTES));
    // Enabling skinning detaches the output from the source's positions.
    EXPECT_EQ(static_cast<scene::CMeshBufferProxy*>(out.get())->getArrays().Position.Pointer, nullptr);
}

namespace
{
// A shader with the given parameter types (stage 0) and vertex attributes.
class TestShader : public video::IShader
{
public:
    // Parameters are named "p" plus their type number. Bone matrices are an array of two float4x4
    // values and other types one float4; `mask` becomes the vertex attribute mask.
    TestShader(std::initializer_list<u32> types, u32 mask) : IShader(900, "bones")
    {
        video::SShaderParameterDef* p =
            allocateParameters(video::ESS_STAGE_0, static_cast<u16>(types.size()));
        u32 i = 0;
        for (u32 type : types)
        {
            const bool matrices = type == video::ESPT_BONE_MATRICES;
            p[i].Name = core::SSharedString(("p" + std::to_string(type)).c_str());
            p[i].Type = static_cast<u16>(type);
            p[i].ValueType = static_cast<u16>(matrices ? video::ESPVT_FLOAT4X4 : video::ESPVT_FLOAT4);
            p[i].ArraySize = matrices ? 2 : 1;
            p[i].Offset = 0;
            ++i;
        }
        allocateParameters(video::ESS_STAGE_1, 0);
        VertexAttributeMask = mask;
    }
    u32 getHashValue() const override { return 7; }
    u32 getShaderSize() const override { return 0; }
    void releaseDriverSpecificResources() override {}
};
} // namespace

TEST_F(SkinnedMeshes, TechniquesAreAvailableByTheirShaderParametersAndBoneAttributes)
{
    boost::intrusive_ptr<CSkinnedMesh> mesh = controller("barSkin");
    ASSERT_TRUE(mesh);
    // Empty skin and cache objects are enough here, since availability depends only on the
    // technique passed in.
    SSkin skin;
    SSkinCache cache;
    detail::CColladaHardwareTextureSkinTechnique texture(&skin, &cache, nullptr);
    detail::CColladaHardwareMatrixSkinTechnique matrices(&skin, &cache, nullptr);
    detail::CColladaHardwareQuatSkinTechnique quaternions(&skin, &cache, nullptr);
    detail::CColladaSoftwareSkinTechnique software(&skin, &cache, nullptr);
    const u32 bones = 0xC00001;
    struct SCase
    {
        std::initializer_list<u32> types;
        u32 mask;
        bool texture, matrices, quaternions;
    } cases[] = {
        {{video::ESPT_BONE_MATRICES}, bones, false, true, false},
        {{video::ESPT_BONE_QUATERNIONS_0, video::ESPT_BONE_QUATERNIONS_1}, bones, false, false, true},
        {{video::ESPT_BONE_QUATERNIONS_0}, bones, false, false, false},
        {{video::ESPT_BONE_TEXTURE, video::ESPT_BONE_TEXTURE_PARAMS}, bones, true, false, false},
        {{video::ESPT_BONE_MATRICES}, 0x400001, false, false, false},
        {{video::ESPT_DIFFUSE_COLOR}, bones, false, false, false},
    };
    for (const SCase& c : cases)
    {
        video::SRenderPass pass{};
        // The pass holds the shader's only reference.
        pass.Shader.reset(new TestShader(c.types, c.mask), false);
        const video::STechnique technique = {core::SSharedString(), 1, &pass};
        EXPECT_EQ(texture.checkAvailability(technique), c.texture);
        EXPECT_EQ(matrices.checkAvailability(technique), c.matrices);
        EXPECT_EQ(quaternions.checkAvailability(technique), c.quaternions);
        // The software technique is available for every shader given.
        EXPECT_TRUE(software.checkAvailability(technique));
    }
    const video::STechnique empty = {core::SSharedString(), 0, nullptr};
    // A technique with no passes offers no shader parameters.
    EXPECT_FALSE(matrices.checkAvailability(empty));
}

TEST_F(SkinnedMeshes, QuaternionPaletteOfATurnedJoint)
{
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<CSkinnedMesh> mesh = controller("barSkin");
    ASSERT_TRUE(mesh);
    detail::CColladaHardwareQuatSkinTechnique quaternions(&mesh->getSkin(), &mesh->getCache(), nullptr);
    // Marks every part of the cache stale so the palette has to be rebuilt.
    mesh->getCache().Stale = SSkinCache::ES_ALL;
    mesh->getBoundingBox(); // finds the joints
    // Bit 1 shows the quaternion palette needs rebuilding; prepareCache clears the whole dirty
    // state.
    EXPECT_TRUE(quaternions.isDirty() & 1);
    quaternions.prepareCache();
    EXPECT_EQ(quaternions.isDirty(), 0u);
    ASSERT_EQ(mesh->getCache().Quaternions.size(), 2u);
    const SSkinCache::SDualQuaternion& a = mesh->getCache().Quaternions[0];
    // A has an identity skinning transform: real part w = 1.
    EXPECT_FLOAT_EQ(a.Real[3], 1.f);
    // B turns a quarter about z around (1, 0, 0): skinning matrix translation (1, -1, 0); the rotation
    // in the engine's own quaternion convention (the one B's node is given), dual part from it and the
    // translation.
    const SSkinCache::SDualQuaternion& b = mesh->getCache().Quaternions[1];
    const f32 expectReal[4] = {0, 0, -Half, Half}, expectDual[4] = {Half, 0, 0, 0};
    for (u32 k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(b.Real[k], expectReal[k], 1e-5f) << k;
        EXPECT_NEAR(b.Dual[k], expectDual[k], 1e-5f) << k;
    }
}

TEST_F(SkinnedMeshes, MatrixTechniqueWritesThePaletteAndTheWeightMask)
{
    root->updateAbsolutePosition(true);
    // A renderer whose shader takes bone matrices and reads both bone attributes.
    video::CMaterialRendererManager& m = device->getVideoDriver()->getMaterialRendererManager();
    ASSERT_TRUE(m.beginMaterialRenderer("BoneMatrices", true));
    // The names p11 and p16 match what TestShader gives these types, so the renderer's parameters
    // line up with the shader's.
    m.addParameterInternal(core::SSharedString("p11"), video::ESPT_BONE_MATRICES, video::ESPVT_FLOAT4X4, 2,
                           false);
    m.addParameterInternal(core::SSharedString("p16"), video::ESPT_WEIGHT_MASK, video::ESPVT_FLOAT4, 1,
                           false);
    ASSERT_TRUE(m.beginTechnique("T", true));
    const video::detail::renderpass::SRenderState state;
    const boost::intrusive_ptr<const video::IShader> shader(
        new TestShader({video::ESPT_BONE_MATRICES, video::ESPT_WEIGHT_MASK}, 0xC00001), false);
    ASSERT_TRUE(m.addRenderPass(shader, 0xffffffffu, state));
    m.endTechnique(true, 0);
    boost::intrusive_ptr<video::CMaterialRenderer> renderer = m.get(m.endMaterialRenderer());
    ASSERT_TRUE(renderer);
    boost::intrusive_ptr<video::CMaterial> material = video::CMaterial::allocate(renderer);

    boost::intrusive_ptr<CSkinnedMesh> mesh = controller("barSkin");
    ASSERT_TRUE(mesh);
    // With this material the mesh picks the matrix technique, checked below.
    mesh->setMaterial(0, material);
    ASSERT_TRUE(dynamic_cast<detail::CColladaHardwareMatrixSkinTechnique*>(mesh->getTechnique(0)));
    // The shader skins the vertices, so no output buffer is needed.
    EXPECT_FALSE(mesh->needOutputBuffer());
    mesh->skin(0);
    core::matrix4 b;
    const u16 bonesId = renderer->getParameterID(video::ESPT_BONE_MATRICES, 0);
    ASSERT_NE(bonesId, 0xFFFF);
    ASSERT_EQ(material->getParameterDef(bonesId)->ArraySize, 2u);
    ASSERT_TRUE(material->getParameter(bonesId, 1, b));
    // Palette entry 1 is B's skinning matrix; elements 12 and 13 hold its translation (1, -1, 0).
    EXPECT_NEAR(b[12], 1.f, 1e-5f);
    EXPECT_NEAR(b[13], -1.f, 1e-5f);
    core::vector4d<f32> mask;
    ASSERT_TRUE(material->getParameter(renderer->getParameterID(video::ESPT_WEIGHT_MASK, 0), 0, mask));
    EXPECT_EQ(mask, core::vector4d<f32>(1, 1, 0, 0)) << "two bones per vertex";
    // The shader reads the bone indices and weights straight from the skin's influences.
    boost::intrusive_ptr<scene::IMeshBuffer> out = mesh->getMeshBuffer(0);
    ASSERT_TRUE(out);
    mesh->init(device->getVideoDriver(), true);
    const video::S3DVertexComponentArrays& a = static_cast<scene::CMeshBufferProxy*>(out.get())->getArrays();
    // The extra attribute streams point into the skin's influence data, 12 bytes per vertex, the
    // second 4 bytes into it.
    EXPECT_EQ(a.ExtraA.Pointer, mesh->getSkin().Influences);
    EXPECT_EQ(a.ExtraA.Stride, 12u);
    EXPECT_EQ(static_cast<u8*>(a.ExtraB.Pointer), mesh->getSkin().Influences + 4);
}

TEST_F(SkinnedMeshes, PendingSkinsThatGoOrOutliveTheirRootLeaveIt)
{
    CRootSceneNode* fresh = new CRootSceneNode(database);
    // Built under a root that has not finished loading, so the skins wait to be attached.
    boost::intrusive_ptr<IMesh> gone = database.constructController("barSkin", fresh);
    boost::intrusive_ptr<IMesh> kept = database.constructController("boxed", fresh);
    ASSERT_TRUE(gone && kept);
    // A skin freed while it waits is not attached when the scene completes.
    gone = nullptr;
    fresh->onPostLoad();
    fresh->drop();
    // One still waiting when its root goes must not reach back to it later.
    fresh = new CRootSceneNode(database);
    gone = database.constructController("barSkin", fresh);
    ASSERT_TRUE(gone);
    // The root goes first while 'barSkin' still waits; releasing the skin afterwards must not
    // touch the dropped root.
    fresh->drop();
    gone = nullptr;
}
