// Geometry and materials that a scene file takes from other scene files, its lights by id and as material
// parameters, and materials built through the scene root with the file's folder as the working folder.
#include "../video/MaterialTestDoubles.h"
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/scene/CLightSceneNode.h"
#include <climits>
#include <memory>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// main.bdae uses the geometry "wheel" and the material "red" of sub/parts.bdae.
const char* const Files = R"(
os.makedirs('sub', exist_ok=True)
tri = dict(sources=[(6, [0, 0, 0, 1, 0, 0, 0, 1, 0])],
           buffers=[dict(indices=[0, 1, 2]), dict(indices=[2, 1, 0])])
p = SceneFile()
p.add_effect('fx')
p.add_material('red', 0)
p.add_geometry('wheel', tri)
save('sub/parts.bdae', p.tobytes())

s = SceneFile()
s.add_effect('fx')
s.add_effect_record('lit', [('T', [dict(vertex=1 << 4, bindings=[(18, 0, 0, 0)])])],
    [dict(name='sun', type=17, shader_type=17, count=1, values=['#lamp'])])
s.add_material('local', 0)
s.add_material('litmat', 1, [('sun', 17, dict(count=1, values=['#lamp']))])
s.add_material('dark', 1, [('sun', 17, dict(count=1, values=['#nolight']))])
s.add_geometry('tri', tri)
s.add_geometry('odd', tri, kind=2)
s.add_light('lamp', 1, (255, 0, 0, 255), 1.0)
s.add_visual_scene('v', [{'id': 'n', 'instances': [
    (3, 'sub/parts.bdae#wheel', 0, [0, 'sub/parts.bdae#red']),
    (3, '#tri', 0, ['sub/parts.bdae#blue', 'sub/none.bdae#red']),
    (3, 'sub/parts.bdae#spoke', 0, []),
    (3, '../parts.bdae#wheel', 0, []),
    (4, '#lamp', 0, [])]}])
s.scene_list.append('v')
save('main.bdae', s.tobytes())
)";

// The fixture builds a device over the folder the Files script writes. When the base SetUp fails,
// `manager` stays null and the test stops. Auto-unload is switched on, so a cached file leaves the
// manager once nothing uses it, which the cache checks rely on.
class SceneFileOtherFiles : public scene_file_test::DeviceFixture
{
protected:
    SceneFileOtherFiles() : DeviceFixture(Files) {}
    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        manager = CResFileManager::Inst;
        manager->setAutoUnload(true);
    }
    std::string path(const char* name) const { return dir.file(name); }
    // This takes the full path in the temporary folder, so it names the same entry the loader
    // cached.
    bool cached(const char* name) const { return manager->get(path(name).c_str(), false) != nullptr; }

    CResFileManager* manager = nullptr;
};

// Only direct children that are mesh nodes are kept, so the light instance and any other node
// types are skipped.
std::vector<CMeshSceneNode*> meshNodes(scene::ISceneNode* node)
{
    std::vector<CMeshSceneNode*> out;
    for (scene::ISceneNode& child : node->getChildren())
        if (CMeshSceneNode* m = dynamic_cast<CMeshSceneNode*>(&child)) out.push_back(m);
    return out;
}
} // namespace

TEST_F(SceneFileOtherFiles, InstancesTakeGeometryAndMaterialsFromOtherFiles)
{
    tessim_test::RecordingLogger log;
    // The scene is built with the default factory. Other files are resolved relative to
    // main.bdae's folder.
    CRootSceneNode* root = CColladaDatabase::constructScene(
        device->getVideoDriver(), path("main.bdae").c_str(), &CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(manager->getAutoUnload());
    ASSERT_EQ(root->getChildren().size(), 1u);
    const std::vector<CMeshSceneNode*> meshes = meshNodes(&root->getChildren().front());
    // The missing geometry and the one whose file reaches outside the folder build nothing.
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_STREQ(meshes[0]->getUID(), "wheel");
    boost::intrusive_ptr<scene::IMesh> wheel = meshes[0]->getMesh();
    // The 0 in the instance's material list selects this file's material "local".
    EXPECT_EQ(wheel->getMaterial(0), root->hasMaterial("local"));
    ASSERT_TRUE(wheel->getMaterial(1));
    EXPECT_STREQ(wheel->getMaterial(1)->getName().c_str(), "red");
    EXPECT_EQ(wheel->getMaterial(1), root->hasMaterial("red")) << "registered with the root";
    // A material missing from its file, or a file that is missing, leaves the buffer's material unset.
    EXPECT_STREQ(meshes[1]->getUID(), "tri");
    EXPECT_FALSE(meshes[1]->getMesh()->getMaterial(0));
    EXPECT_FALSE(meshes[1]->getMesh()->getMaterial(1));
    // The root ends up with two materials: "local" and "red", the latter taken from the other
    // file.
    EXPECT_EQ(root->getMaterialCount(), 2u);
    EXPECT_TRUE(log.contains("Geometry not found")) << log.text();
    EXPECT_TRUE(log.contains("spoke"));
    EXPECT_TRUE(log.contains("reaches outside its folder"));
    EXPECT_TRUE(log.contains("File not found"));

    // The other file lives while the scene uses its geometry and material, and goes with the scene.
    EXPECT_TRUE(cached("sub/parts.bdae"));
    // The mesh reference is released first. Dropping the root then leaves nothing using either
    // file, so auto-unload removes both from the cache.
    wheel = nullptr;
    root->drop();
    EXPECT_FALSE(cached("sub/parts.bdae"));
    EXPECT_FALSE(cached("main.bdae"));
}

TEST_F(SceneFileOtherFiles, GeometryByRecordIdAndFile)
{
    // No factory is passed; geometry building does not need one here.
    CColladaDatabase db(path("main.bdae").c_str(), nullptr);
    ASSERT_TRUE(db.getFile());
    boost::intrusive_ptr<IMesh> tri = db.constructGeometry("tri");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->getMeshBufferCount(), 2u);
    EXPECT_FALSE(db.constructGeometry("odd")) << "only meshes (kind 0) are built";
    EXPECT_FALSE(db.constructGeometry("none"));
    EXPECT_FALSE(db.constructGeometry(res::Ref()));

    tessim_test::RecordingLogger log;
    // A missing file fails with an error-level message naming it. The manager's auto-unload flag
    // is left as it was.
    EXPECT_FALSE(db.constructGeometry("sub/missing.bdae", "wheel"));
    ASSERT_GE(log.messages.size(), 2u);
    EXPECT_TRUE(log.contains("File not found"));
    EXPECT_TRUE(log.contains("sub/missing.bdae"));
    EXPECT_TRUE(log.hasLevel(ELL_ERROR));
    EXPECT_TRUE(manager->getAutoUnload());

    boost::intrusive_ptr<IMesh> wheel = db.constructGeometry("sub/parts.bdae", "wheel");
    ASSERT_TRUE(wheel);
    EXPECT_STREQ(wheel->getUID(), "wheel");
    EXPECT_TRUE(manager->getAutoUnload()) << "the flag is restored";
    EXPECT_TRUE(cached("sub/parts.bdae")) << "the mesh keeps its file";
    wheel = nullptr;
    EXPECT_FALSE(cached("sub/parts.bdae"));
}

TEST_F(SceneFileOtherFiles, LightsByIdAndAsMaterialParameters)
{
    // Light parameters bind to the lights of fixed-function shaders.
    struct GLESDriver : public tessim_test::FixedDriver
    {
        u32 getDriverType() const override { return video::EDTB_FIXED_GL; }
    };
    // The driver reports a fixed-function GL type, so the light parameter binds. Its lifetime is
    // owned by `gles`, not by reference counting.
    std::unique_ptr<GLESDriver> gles(new GLESDriver);
    video::IVideoDriver* driver = gles.get();
    CRootSceneNode* root = CColladaDatabase::constructScene(driver, path("main.bdae").c_str(),
                                                            &CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    // The scene's own light node serves the material that names it.
    boost::intrusive_ptr<video::CMaterial> lit = root->getMaterial("litmat", driver);
    ASSERT_TRUE(lit);
    const u16 sun = lit->getMaterialRenderer()->getParameterID("sun", 0);
    // The test treats 0xffff as the answer for a parameter the renderer does not have.
    ASSERT_NE(sun, 0xffff);
    video::detail::LightPtr light;
    ASSERT_TRUE(lit->getParameter(sun, 0, light));
    // The lamp record is found through the same offset the node test uses for lights, and its
    // first text is the light's id.
    const res::Ref lampRecord = root->getDatabase().getRoot().arrayAt(44);
    scene::CLightSceneNode* node =
        dynamic_cast<scene::CLightSceneNode*>(root->getLight(lampRecord.textAt(0)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(light, node->getLight());
    EXPECT_FLOAT_EQ(light->DiffuseColor.r, 1.f);
    // A second request returns the same material instance, not a rebuilt one.
    EXPECT_EQ(root->getMaterial("litmat", driver), lit) << "built once";
    EXPECT_FALSE(root->getMaterial("nothing", driver));

    // A light that names nothing is not set, with a warning: the material keeps the effect's default.
    tessim_test::RecordingLogger log;
    boost::intrusive_ptr<video::CMaterial> dark = root->getMaterial("dark", driver);
    ASSERT_TRUE(dark);
    EXPECT_TRUE(log.contains("no light parameter"));
    video::detail::LightPtr kept;
    EXPECT_TRUE(dark->getParameter(sun, 0, kept));
    // "#nolight" resolves to nothing, so the parameter keeps the effect record's default "#lamp",
    // which is the same scene light.
    EXPECT_EQ(kept, light);
    root->drop();

    // Without a scene light, one is built from the record and registered.
    CColladaDatabase db(path("main.bdae").c_str(), nullptr);
    CRootSceneNode* bare = new CRootSceneNode(db);
    // Without a driver nothing is built, and the result is null.
    EXPECT_FALSE(bare->getMaterial("litmat", nullptr)) << "no driver, nothing built";
    boost::intrusive_ptr<video::CMaterial> built = bare->getMaterial("litmat", driver);
    ASSERT_TRUE(built);
    scene::ISceneNode* registered = bare->getLight(db.getRoot().arrayAt(44).textAt(0));
    ASSERT_NE(registered, nullptr);
    video::detail::LightPtr own;
    ASSERT_TRUE(built->getParameter(sun, 0, own));
    EXPECT_EQ(own, dynamic_cast<scene::CLightSceneNode*>(registered)->getLight());

    // constructLight takes a bare id and returns a node the caller must drop. A leading '#' makes
    // the lookup fail.
    scene::ISceneNode* byId = db.constructLight("lamp", bare);
    ASSERT_NE(byId, nullptr);
    EXPECT_STREQ(byId->getUID(), "lamp");
    EXPECT_EQ(db.constructLight("#lamp", bare), nullptr) << "an id, not a url";
    byId->drop();
    bare->drop();
}

namespace
{
// Records the working folder while a material is built.
class FolderFactory : public CColladaFactory
{
public:
    // The working folder is recorded at each material build, or an empty string if getcwd fails,
    // before the default factory builds it.
    MaterialPtr createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                               const res::Ref& material, CRootSceneNode* root) override
    {
        char here[PATH_MAX];
        folders.push_back(getcwd(here, sizeof(here)) ? here : "");
        return CColladaFactory::createMaterial(database, driver, material, root);
    }
    std::vector<std::string> folders;
};

// Both paths are resolved before comparing, so different spellings of the same folder match. If
// realpath fails, the input is returned unchanged. The malloc'd result is freed in either case.
std::string real(const std::string& p)
{
    char* r = realpath(p.c_str(), nullptr);
    std::string out = r ? r : p;
    std::free(r);
    return out;
}
} // namespace

TEST_F(SceneFileOtherFiles, MaterialsAreBuiltFromTheFilesFolder)
{
    FolderFactory factory;
    CColladaDatabase db(path("sub/parts.bdae").c_str(), &factory);
    CRootSceneNode* root = new CRootSceneNode(db);
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    boost::intrusive_ptr<video::CMaterial> red = root->getMaterial("red", device->getVideoDriver());
    ASSERT_TRUE(red);
    ASSERT_EQ(factory.folders.size(), 1u);
    // While "red" was built, the working folder was the "sub" folder holding parts.bdae.
    EXPECT_EQ(real(factory.folders[0]), real(dir.file("sub")));
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(after, before) << "the working folder is restored";
    root->drop();
}
