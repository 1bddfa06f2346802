// Modular skinned meshes built from scene files written by the project's writer: default modules,
// buffers merged from processor-skinned modules with equal materials (indices offset, components
// interleaved, modules skinning straight into the merged block), slots switched and emptied, modules
// skinned by their shader drawing through their own buffer, the catalogue, and the node's attributes.
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CModularSkinnedMesh.h"
#include "ostrel/collada/CModularSkinnedMeshSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Three modules on one joint at the origin: two heads (3 and 4 vertices) and a body (3 vertices),
// texture coordinates u = 10 x vertex + the module's number.
const char* const ModularScene = R"(
from tessim_data import scene_skin as sk
s = SceneFile()
def module(name, number, count, z):
    pos = [(v, 0, z) for v in range(count)]
    idx = [0, 1, 2] if count == 3 else [0, 1, 2, 0, 2, 3]
    sk.add_mesh_geometry(s, name, pos, [idx], texcoords=[(10 * v + number, 0.5) for v in range(count)])
    sk.add_skin(s, name + 'Skin', '#' + name, ['A'], [sk.IDENTITY], [[(0, 1)]] * count,
                boxes=[(0, 0, z, count - 1, 0, z)])
module('head1', 1, 3, 1)
module('head2', 2, 4, 2)
module('body', 3, 3, 3)
categories = [('head', '#head1Skin', ['#head1Skin', '#head2Skin']), ('body', '#bodySkin', ['#bodySkin'])]
s.add_visual_scene('main', [
    {'id': 'joint', 'sid': 'A'},
    {'id': 'figure', 'instances': [(11, None, 4, [], sk.modular_instance(categories))]},
    {'id': 'more', 'instances': [(11, None, 0, [], sk.modular_instance(categories, further=3))]},
    {'id': 'huge', 'instances': [(11, None, 0, [], sk.modular_instance(categories, further=0xFFFFFFFF))]},
    {'id': 'cross', 'instances': [(11, None, 0, [], sk.modular_instance(
        [('head', '#bodySkin', ['#head1Skin', '#head2Skin']), ('body', None, ['#bodySkin'])]))]},
    {'id': 'odd', 'instances': [(11, None, 0, [], sk.modular_instance(
        [('head', '#head2Skin', ['#head1Skin']), ('body', '#bodySkin', ['#bodySkin', '#head2Skin'])]))]}])
s.scene_list.append('main')
save('modular.bdae', s.tobytes())
)";

// A shader with the given parameter types and vertex attributes.
class TestShader : public video::IShader
{
public:
    // Each parameter is named "p" followed by its type number. Bone matrices get a two-element
    // float4x4 array, and every other type gets one float4.
    TestShader(std::initializer_list<u32> types, u32 mask) : IShader(901, "modules")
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
        // Stage 1 is given an empty parameter list.
        allocateParameters(video::ESS_STAGE_1, 0);
        VertexAttributeMask = mask;
    }
    // A fixed hash and size: these shaders are never compiled or compared by content here.
    u32 getHashValue() const override { return 7; }
    u32 getShaderSize() const override { return 0; }
    void releaseDriverSpecificResources() override {}
};

class ModularSkins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DriverKind 0 selects the device's default driver kind. The scene is built from
        // modular.bdae on that device's driver.
        SCreationParameters params;
        params.DriverKind = 0;
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(scene_file_test::runWriter(dir, ModularScene));
        root = CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("modular.bdae").c_str(),
                                                &CColladaDatabase::DefaultFactory);
        ASSERT_NE(root, nullptr);
        // Absolute transforms are brought up to date so the joint's matrix is current before any
        // skinning or box query.
        root->updateAbsolutePosition(true);
    }
    void TearDown() override
    {
        // Root is dropped before the device that created its driver.
        if (root) root->drop();
        if (device) device->drop();
    }
    CModularSkinnedMeshSceneNode* node(const char* uid)
    {
        scene::ISceneNode* holder = root->getSceneNodeFromUID(uid);
        // The named node must hold exactly one child, the modular skinned mesh node. Any other
        // shape yields nullptr.
        if (!holder || holder->getChildren().size() != 1) return nullptr;
        return dynamic_cast<CModularSkinnedMeshSceneNode*>(&holder->getChildren().front());
    }
    CModularSkinnedMesh* mesh(const char* uid)
    {
        CModularSkinnedMeshSceneNode* n = node(uid);
        return n ? dynamic_cast<CModularSkinnedMesh*>(n->getMesh().get()) : nullptr;
    }
    std::vector<u16> indices(CModularSkinnedMesh& m, u32 buffer)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> b = m.getMeshBuffer(buffer);
        // The index buffers here are read as 16-bit indices.
        const u16* p = static_cast<const u16*>(b->getIndices());
        return std::vector<u16>(p, p + b->getIndexCount());
    }
    boost::intrusive_ptr<video::CMaterial> material(const char* name, bool bones)
    {
        video::CMaterialRendererManager& m = device->getVideoDriver()->getMaterialRendererManager();
        // A false from any begin step gives nullptr, which the caller checks.
        if (!m.beginMaterialRenderer(name, true)) return nullptr;
        // With bones, the renderer also gets a two-matrix bone parameter, and its shader takes
        // bone matrices as well as the diffuse colour.
        if (bones)
            m.addParameterInternal(core::SSharedString("p11"), video::ESPT_BONE_MATRICES,
                                   video::ESPVT_FLOAT4X4, 2, false);
        m.addParameterInternal(core::SSharedString("p6"), video::ESPT_DIFFUSE_COLOR, video::ESPVT_FLOAT4, 1,
                               false);
        if (!m.beginTechnique("T", true)) return nullptr;
        // The pointer takes over the shader's first reference.
        const boost::intrusive_ptr<const video::IShader> shader(
            bones ? new TestShader({video::ESPT_BONE_MATRICES, video::ESPT_DIFFUSE_COLOR}, 0xC00001)
                  : new TestShader({video::ESPT_DIFFUSE_COLOR}, 0x40001),
            false);
        // One pass with the default render state, so materials made here differ only in their
        // renderer and shader.
        m.addRenderPass(shader, 0xffffffffu, video::detail::renderpass::SRenderState());
        m.endTechnique(true, 0);
        boost::intrusive_ptr<video::CMaterialRenderer> renderer = m.get(m.endMaterialRenderer());
        return renderer ? video::CMaterial::allocate(renderer) : nullptr;
    }

    tessim_test::TempDir dir;
    IDevice* device = nullptr;
    CRootSceneNode* root = nullptr;
};
} // namespace

TEST_F(ModularSkins, DefaultModulesMergeWithTheSecondModulesIndicesOffset)
{
    CModularSkinnedMeshSceneNode* n = node("figure");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getType(), scene::ESNT_COLLADA_MODULAR_SKIN_MESH);
    EXPECT_EQ(n->getAutomaticCulling(), static_cast<u32>(scene::EAC_FRUSTUM_BOX));
    // The rendering layer comes from the figure instance in the script, which passes 4. The other
    // instances pass 0.
    EXPECT_EQ(n->getRenderingLayer(), 4);
    CModularSkinnedMesh* m = mesh("figure");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getType(), IMesh::ET_MODULAR_SKINNED);
    EXPECT_EQ(m->getCurrentModuleId(0), 0);
    EXPECT_EQ(m->getCurrentModuleId(1), 0);
    ASSERT_EQ(m->getMeshBufferCount(), 1u)
        << "two processor-skinned modules without materials share a buffer";
    // head1 has 3 vertices and body has 3, so 3 + 3 = 6.
    EXPECT_EQ(m->getMeshBuffer(0)->getVertexCount(), 6u);
    // The body's indices 0, 1, 2 are offset by head1's three vertices, giving 3, 4, 5.
    EXPECT_EQ(indices(*m, 0), (std::vector<u16>{0, 1, 2, 3, 4, 5}));
    // The body's first texture coordinate follows the head's three.
    const video::S3DVertexComponentArrays& a =
        *static_cast<const video::S3DVertexComponentArrays*>(m->getMeshBuffer(0)->getVertices());
    f32 uv[2];
    // Vertex 3 is the body's vertex 0, so its u is 10 × 0 + 3 = 3.
    std::memcpy(uv, static_cast<const u8*>(a.TexCoord[0].Pointer) + 3 * a.TexCoord[0].Stride, sizeof(uv));
    EXPECT_FLOAT_EQ(uv[0], 3.f);
    EXPECT_EQ(a.Position.Pointer, nullptr) << "positions come from the driver at each draw";
    // The box is the modules' joint boxes together: head x 0..2 at z 1, body x 0..2 at z 3.
    EXPECT_EQ(m->getBoundingBox(), core::aabbox3df(0, 0, 1, 2, 0, 3));
}

TEST_F(ModularSkins, SwitchingAndEmptyingSlotsRebuildsTheBuffers)
{
    CModularSkinnedMesh* m = mesh("figure");
    ASSERT_NE(m, nullptr);
    // head2 replaces head1: 4 + 3 = 7 vertices. head2's indices 0, 1, 2, 0, 2, 3 come first, and
    // the body's follow, offset by 4.
    EXPECT_EQ(m->setCategoryModule(0, 1, true), 0);
    EXPECT_EQ(m->getCurrentModuleId(0), 1);
    EXPECT_EQ(m->getMeshBuffer(0)->getVertexCount(), 7u);
    EXPECT_EQ(indices(*m, 0), (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    // A module index outside the slot's category empties it.
    m->setCategoryModule(1, 5, true);
    EXPECT_EQ(m->getCurrentModuleId(1), -1);
    m->setCategoryModule(0, -1, true);
    // With both slots empty, no buffer is built.
    EXPECT_EQ(m->getMeshBufferCount(), 0u);
    m->setCategoryModule(1, 0, true);
    // The body alone: its indices are no longer offset.
    EXPECT_EQ(indices(*m, 0), (std::vector<u16>{0, 1, 2}));
}

TEST_F(ModularSkins, ModulesSkinStraightIntoAMergedBlockOfTheirOwnLayout)
{
    CModularSkinnedMesh* m = mesh("figure");
    ASSERT_NE(m, nullptr);
    // Kept output: positions and texture coordinates interleaved, no normals (the modules have none).
    ASSERT_EQ(m->updateBuffer(false), 0);
    boost::intrusive_ptr<scene::IMeshBuffer> b = m->getMeshBuffer(0);
    const video::S3DVertexComponentArrays& a =
        *static_cast<const video::S3DVertexComponentArrays*>(b->getVertices());
    EXPECT_EQ(a.Position.Stride, 20u);
    EXPECT_EQ(a.Normal.Pointer, nullptr);
    EXPECT_EQ(static_cast<const u8*>(a.TexCoord[0].Pointer), static_cast<const u8*>(a.Position.Pointer) + 12);
    // onAnimate comes before skin so the joint matrices are current when vertices are written into
    // the merged block.
    m->onAnimate(0);
    m->skin(0);
    for (u32 v = 0; v < 6; ++v)
    {
        f32 p[3];
        std::memcpy(p, static_cast<const u8*>(a.Position.Pointer) + v * 20, sizeof(p));
        // The one joint is the identity with weight 1, so each vertex keeps its place: x is its
        // index within its module, and z is 1 for head1 and 3 for the body.
        EXPECT_FLOAT_EQ(p[0], static_cast<f32>(v % 3)) << v;
        EXPECT_FLOAT_EQ(p[2], v < 3 ? 1.f : 3.f) << v;
    }
}

TEST_F(ModularSkins, MaterialsDecideMergingAndShaderSkinnedModulesForward)
{
    CModularSkinnedMesh* m = mesh("figure");
    ASSERT_NE(m, nullptr);
    boost::intrusive_ptr<video::CMaterial> plainA = material("PlainA", false),
                                           plainB = material("PlainB", false),
                                           bones = material("Bones", true);
    ASSERT_TRUE(plainA && plainB && bones);
    ISkinnedMesh* head = m->getSlot(0).Mesh.get();
    ISkinnedMesh* body = m->getSlot(1).Mesh.get();
    head->setMaterial(0, plainA);
    body->setMaterial(0, plainB);
    m->updateBuffer(true);
    EXPECT_EQ(m->getMeshBufferCount(), 2u) << "unequal materials";
    // A clone is a separate object with equal contents, and it merges again, so materials are
    // compared by contents rather than by pointer.
    body->setMaterial(0, plainA->clone());
    m->updateBuffer(true);
    EXPECT_EQ(m->getMeshBufferCount(), 1u) << "equal materials";
    // A material whose shader takes bone matrices makes the body skinned by its shader. The body
    // then draws through its own mesh buffer, which the merged mesh does not own.
    body->setMaterial(0, bones);
    m->updateBuffer(true);
    ASSERT_EQ(m->getMeshBufferCount(), 2u);
    EXPECT_FALSE(m->getBuffer(1).OwnBuffer);
    EXPECT_EQ(m->getMeshBuffer(1), body->getMeshBuffer(0));
    EXPECT_EQ(m->getMaterial(1), bones);
}

TEST_F(ModularSkins, CatalogueAndSlotsBeyondTheCategories)
{
    CModularSkinnedMesh* m = mesh("figure");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getCategoryCount(), 2u);
    EXPECT_STREQ(m->getCategoryName(1), "body");
    // Names past the last category or module are null rather than an error.
    EXPECT_EQ(m->getCategoryName(2), nullptr);
    EXPECT_EQ(m->getCategoryModuleCount(0), 2u);
    EXPECT_STREQ(m->getModuleName(0, 1), "#head2Skin");
    EXPECT_EQ(m->getModuleName(0, 2), nullptr);
    // The ID is the module's index within its own category: #bodySkin is the first of the body
    // category.
    EXPECT_EQ(m->getModuleId("#bodySkin"), 0);
    EXPECT_EQ(m->getModuleId("#nothing"), -1);
    // Further slots hold nothing; a file's count of them is bounded.
    ASSERT_TRUE(mesh("more") && mesh("huge"));
    // Two categories plus the three further slots the file asks for give 5 slots.
    EXPECT_EQ(mesh("more")->getSlotCount(), 5u);
    EXPECT_EQ(mesh("more")->getCurrentModuleId(4), -1);
    // The file asks for 0xFFFFFFFF further slots, and the count is held to MaxFurtherSlots.
    EXPECT_EQ(mesh("huge")->getSlotCount(), 2u + CModularSkinnedMesh::MaxFurtherSlots);
    // A default module named in another category is taken by its index within that category, when the
    // slot's own category has a module of that index.
    ASSERT_TRUE(mesh("cross") && mesh("odd"));
    // cross: the head slot's default, #bodySkin, is index 0 of the body category, and the head
    // category has an index 0, giving 0. The body slot has no default and stays −1.
    EXPECT_EQ(mesh("cross")->getCurrentModuleId(0), 0);
    EXPECT_EQ(mesh("cross")->getCurrentModuleId(1), -1);
    // odd: #head2Skin is index 1 of the body category, but the head category has only one module,
    // so the head slot stays empty. The body slot's #bodySkin is index 0.
    EXPECT_EQ(mesh("odd")->getCurrentModuleId(0), -1);
    EXPECT_EQ(mesh("odd")->getCurrentModuleId(1), 0);
}

TEST_F(ModularSkins, NodeSavesAndRestoresTheChosenModules)
{
    CModularSkinnedMeshSceneNode* n = node("figure");
    ASSERT_NE(n, nullptr);
    CModularSkinnedMesh* m = mesh("figure");
    m->setCategoryModule(1, -1, true);
    boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes(), false);
    // Each category is saved under its name as an enum: the chosen module's name, or NotUsed for
    // an empty slot.
    n->serializeAttributes(saved.get(), nullptr);
    EXPECT_STREQ(saved->getEnum("head"), "#head1Skin");
    EXPECT_STREQ(saved->getEnum("body"), CModularSkinnedMeshSceneNode::NotUsed);

    boost::intrusive_ptr<io::CAttributes> loaded(new io::CAttributes(), false);
    // The enum choice lists end with nullptr.
    const char* const heads[] = {"#head1Skin", "#head2Skin", CModularSkinnedMeshSceneNode::NotUsed, nullptr};
    const char* const bodies[] = {"#bodySkin", CModularSkinnedMeshSceneNode::NotUsed, nullptr};
    loaded->addEnum("head", "#head2Skin", heads);
    loaded->addEnum("body", "#bodySkin", bodies);
    // Loading selects modules by name, #head2Skin as 1 and #bodySkin as 0. The buffer is rebuilt
    // at once: 4 + 3 = 7 vertices.
    n->deserializeAttributes(loaded.get(), nullptr);
    EXPECT_EQ(m->getCurrentModuleId(0), 1);
    EXPECT_EQ(m->getCurrentModuleId(1), 0);
    EXPECT_EQ(m->getMeshBuffer(0)->getVertexCount(), 7u) << "rebuilt at once";
    // NotUsed empties the head slot on the next load.
    loaded->setAttribute("head", CModularSkinnedMeshSceneNode::NotUsed, heads);
    n->deserializeAttributes(loaded.get(), nullptr);
    EXPECT_EQ(m->getCurrentModuleId(0), -1);
}
