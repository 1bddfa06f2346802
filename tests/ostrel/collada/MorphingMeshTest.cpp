// Morphing meshes built from scene files written by the project's writer: blends of positions and normals
// by the normalized and the relative method, weights set as animation sets them, targets that were not
// built, the node a morph controller instance builds and the root's list of morphs.
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CRootSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// A triangle in z = 0 and two targets, at z = 1 (normals along y) and z = 2 (no normals).
const char* const MorphScene = R"(
from tessim_data import scene_skin as sk
s = SceneFile()
tri = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
lift = lambda z: [(x, y, z) for x, y, _ in tri]
sk.add_mesh_geometry(s, 'base', tri, [[0, 1, 2]], normals=[(0, 0, 1)] * 3)
t1 = sk.add_mesh_geometry(s, 't1', lift(1), [[0, 1, 2]], normals=[(0, 1, 0)] * 3)
t2 = sk.add_mesh_geometry(s, 't2', lift(2), [[0, 1, 2]])
empty = s.add_geometry('empty')
small = sk.add_mesh_geometry(s, 'small', [(0, 0, 5)], [[0, 0, 0]])
s.add_morph('normalized', [t1, t2], '#base', 0, (0.25, 0.75))
s.add_morph('relative', [t1, t2], '#base', 1, (0, 0))
s.add_morph('offsets', [t1, t2], '#base', 1, (0.5, 1))
s.add_morph('unbuilt', [empty, small], '#base', 1, (1, 1))
s.add_morph('fewWeights', [t1, t2], '#base', 1, (1,))
s.add_morph('noBase', [t1], '#nothing', 0, (1,))
s.add_visual_scene('main', [{'id': 'face', 'instances': [(2, '#normalized', 5, [])]}])
s.scene_list.append('main')
save('morph.bdae', s.tobytes())
)";

struct SVec
{
    f32 x, y, z;
};

class MorphingMeshes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCreationParameters params;
        params.DriverKind = 0;
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(scene_file_test::runWriter(dir, MorphScene));
        root = CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("morph.bdae").c_str(),
                                                &CColladaDatabase::DefaultFactory);
        ASSERT_NE(root, nullptr);
        database = root->getDatabase();
    }
    void TearDown() override
    {
        if (root) root->drop();
        if (device) device->drop();
    }
    boost::intrusive_ptr<CMorphingMesh> controller(const char* id)
    {
        boost::intrusive_ptr<IMesh> mesh = database.constructController(id, root);
        CMorphingMesh* morph = dynamic_cast<CMorphingMesh*>(mesh.get());
        if (morph) morph->init(device->getVideoDriver(), true);
        return morph;
    }
    // Blends buffer 0 into vectors of our own (normals start at 9, 9, 9 to show which are left alone).
    std::vector<SVec> blended(CMorphingMesh& mesh, std::vector<SVec>& normals)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> out = mesh.getMeshBuffer(0);
        video::S3DVertexComponentArrays& a = static_cast<scene::CMeshBufferProxy*>(out.get())->getArrays();
        std::vector<SVec> positions(3, SVec{9, 9, 9});
        normals.assign(3, SVec{9, 9, 9});
        a.Position.Pointer = positions.data();
        a.Normal.Pointer = normals.data();
        a.Position.Stride = a.Normal.Stride = 12;
        mesh.morph(0);
        a.Position.Pointer = a.Normal.Pointer = nullptr;
        return positions;
    }

    tessim_test::TempDir dir;
    IDevice* device = nullptr;
    CRootSceneNode* root = nullptr;
    CColladaDatabase database;
};
} // namespace

TEST_F(MorphingMeshes, BlendsByMethodAndWeights)
{
    struct SCase
    {
        const char* id;
        f32 x, z, normalY, normalZ;
    } cases[] = {
        // The base weighs 1 - 0.25 - 0.75 = 0; t2 has no normals, so only t1's count.
        {"normalized", 1, 0.25f * 1 + 0.75f * 2, 0.25f, 0},
        // All targets at 0: a copy of the base.
        {"relative", 1, 0, 0, 1},
        // Targets as offsets: base + 0.5 t1 + 1 t2.
        {"offsets", 2.5f, 0.5f + 2.f, 0.5f, 1},
        // Targets that were not built, or do not cover the base, add nothing whatever their weight.
        {"unbuilt", 1, 0, 0, 1},
        // Weights the record lacks are 0.
        {"fewWeights", 2, 1, 1, 1},
    };
    for (const SCase& c : cases)
    {
        boost::intrusive_ptr<CMorphingMesh> mesh = controller(c.id);
        ASSERT_TRUE(mesh) << c.id;
        std::vector<SVec> normals;
        const std::vector<SVec> p = blended(*mesh, normals);
        EXPECT_FLOAT_EQ(p[1].x, c.x) << c.id;
        EXPECT_FLOAT_EQ(p[2].y, c.x) << c.id;
        for (const SVec& v : p)
            EXPECT_FLOAT_EQ(v.z, c.z) << c.id;
        EXPECT_FLOAT_EQ(normals[0].y, c.normalY) << c.id;
        EXPECT_FLOAT_EQ(normals[0].z, c.normalZ) << c.id;
        EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3df(0, 0, 0, 1, 1, 0)) << "the base's box, " << c.id;
    }
    EXPECT_FALSE(database.constructController("noBase", root));
}

TEST_F(MorphingMeshes, WeightsSetAsAnimationSetsThemTakeEffectAtTheNextBlend)
{
    boost::intrusive_ptr<CMorphingMesh> mesh = controller("normalized");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getTargetCount(), 3u);
    mesh->setTargetWeight(1, 1.f);
    mesh->setTargetWeight(2, 0.f);
    std::vector<SVec> normals;
    EXPECT_FLOAT_EQ(blended(*mesh, normals)[0].z, 1.f);
    EXPECT_FLOAT_EQ(mesh->getTargetWeight(0), 0.f) << "the base's share";
    EXPECT_FLOAT_EQ(normals[0].y, 1.f);
}

TEST_F(MorphingMeshes, ControllerInstanceBuildsAMeshNodeAndTheRootFindsTheMorph)
{
    scene::ISceneNode* face = root->getSceneNodeFromUID("face");
    ASSERT_TRUE(face && face->getChildren().size() == 1u);
    scene::ISceneNode& node = face->getChildren().front();
    EXPECT_EQ(node.getType(), scene::ESNT_COLLADA_MESH);
    EXPECT_EQ(node.getAutomaticCulling(), static_cast<u32>(scene::EAC_FRUSTUM_BOX));
    EXPECT_EQ(node.getRenderingLayer(), 5);
    IMorphingMeshPart* found = root->getMorphingMesh("normalized");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, dynamic_cast<CMorphingMesh*>(static_cast<CMeshSceneNode&>(node).getMesh().get()));
    // A morph that goes leaves the root's list.
    boost::intrusive_ptr<CMorphingMesh> other = controller("offsets");
    EXPECT_EQ(root->getMorphingMesh("offsets"), other.get());
    other = nullptr;
    EXPECT_EQ(root->getMorphingMesh("offsets"), nullptr);
}

TEST_F(MorphingMeshes, AMorphThatOutlivesItsRootLetsGoOfItQuietly)
{
    CRootSceneNode* fresh = new CRootSceneNode(database);
    boost::intrusive_ptr<IMesh> mesh = database.constructController("offsets", fresh);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(fresh->getMorphingMesh("offsets"), dynamic_cast<IMorphingMeshPart*>(mesh.get()));
    fresh->drop();
    // Its root is gone: the mesh must not reach back to leave its list.
    mesh = nullptr;
}
