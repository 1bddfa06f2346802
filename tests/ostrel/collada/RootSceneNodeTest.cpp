// Scene-file nodes and the scene-file root: node records, the root's registries, onPostLoad's order and
// the database handle's hold on its file.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Collects the texts the test doubles below push, in call order, so a test can compare the whole
// sequence at once.
struct Recorder
{
    std::vector<std::string> calls;
};

// A root attachment that logs "attach <name>" when the root calls it.
class Skin : public IRootAttachment
{
public:
    Skin(Recorder& r, const char* n) : rec(r), name(n) {}
    void attach(CRootSceneNode* root) override
    {
        // A "?" is appended only for a null root, so matching "attach early" also shows the root
        // passed itself.
        rec.calls.push_back(std::string("attach ") + name + (root ? "" : "?"));
    }
    Recorder& rec;
    const char* name;
};

// A camera that is not a scene node: it offers a fixed target text, logs the node it is given
// ("none" for null) and keeps that node in `found`.
class Camera : public ITargetedCamera
{
public:
    Camera(Recorder& r, const char* t) : rec(r), target(t) {}
    const char* getTargetText() const override { return target; }
    void setTargetNode(scene::ISceneNode* node) override
    {
        rec.calls.push_back(std::string("target ") + (node ? node->getUID() : "none"));
        found = node;
    }
    Recorder& rec;
    const char* target;
    scene::ISceneNode* found = nullptr;
};

// A node of a given type whose transformed box is its own unit box moved by its position.
class TypedNode : public scene::CEmptySceneNode
{
public:
    TypedNode(scene::E_SCENE_NODE_TYPE t, const char* uid, core::aabbox3df box) : type(t), uid(uid)
    {
        // The box is set directly so the bounding-box test decides each node's local box.
        Box = box;
    }
    scene::E_SCENE_NODE_TYPE getType() const override { return type; }
    const char* getUID() const override { return uid; }
    scene::E_SCENE_NODE_TYPE type;
    // Only the pointer is stored, so the text must outlive the node; getLight compares this
    // pointer, not the text.
    const char* uid;
};

// A camera that is a scene node, as the scene file's cameras are.
class CameraNode : public TypedNode, public ITargetedCamera
{
public:
    // A camera registered as a scene node: its target text is always "#leaf", and it logs its own
    // UID whatever node it is given.
    CameraNode(Recorder& r, const char* uid)
        : TypedNode(scene::ESNT_COLLADA_CAMERA, uid, core::aabbox3df()), rec(r)
    {
    }
    const char* getTargetText() const override { return "#leaf"; }
    void setTargetNode(scene::ISceneNode* /*node*/) override
    {
        rec.calls.push_back(std::string("target by ") + uid);
    }
    Recorder& rec;
};

// The writer writes nodes.bdae with one material "brick" and a node "top" with position, rotation
// and scale, plus one child "leaf" at (4, 5, 6); the tests read these values back.
const char* const Nodes = R"(
s = SceneFile()
s.add_effect('fx')
s.add_material('brick', 0)
s.add_visual_scene('scene', [{'id': 'top', 'name': 'Top', 'position': (1, 2, 3), 'rotation': (0, 0, 0.6, 0.8),
                              'scale': (2, 2, 2), 'children': [{'id': 'leaf', 'position': (4, 5, 6)}]}])
save('nodes.bdae', s.tobytes())
)";

class RootSceneNode : public scene_file_test::DeviceFixture
{
protected:
    RootSceneNode() : DeviceFixture(Nodes) {}
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Without a device or written file, the lookup below would fail for the wrong reason.
        if (HasFatalFailure()) return;
        // Passing true lets get load the file; DatabaseHandlesHoldTheFile shows that get with
        // false answers null once the file is unloaded.
        file = CResFileManager::Inst->get(dir.file("nodes.bdae").c_str(), true);
        ASSERT_NE(file, nullptr);
    }
    res::Ref nodeRecord(u32 index) const
    {
        // Walks from the image root to the index-th node record of the scene; each element(i,
        // size) steps by a record size, so these offsets and sizes must match the writer's layout.
        return file->getRoot().arrayAt(108).element(0, 16).refAt(12).element(index, 80);
    }

    CResFile* file = nullptr;
};
} // namespace

TEST_F(RootSceneNode, NodesReadTheirRecords)
{
    CColladaDatabase db(file);
    CSceneNode* top = new CSceneNode(db, nodeRecord(0));
    EXPECT_STREQ(top->getUID(), "top");
    EXPECT_STREQ(top->getName(), "Top");
    EXPECT_STREQ(top->getScopeID(), "");
    EXPECT_EQ(top->getUserProperty(), nullptr);
    EXPECT_EQ(top->getType(), scene::ESNT_COLLADA_NODE);
    EXPECT_EQ(top->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(top->getScale(), core::vector3df(2, 2, 2));
    EXPECT_FLOAT_EQ(top->getRotation().Z, 0.6f);
    // A node's children are the 80-byte records in the array at offset 56 of its own record;
    // element 0 is "leaf".
    CSceneNode* leaf = new CSceneNode(db, nodeRecord(0).arrayAt(56).element(0, 80));
    top->addChild(leaf);
    leaf->setPosition(core::vector3df(9, 9, 9));
    top->setPosition(core::vector3df(0, 0, 0));
    // resetTransform(false) puts back only top's recorded position, (1, 2, 3); with true, it also
    // restores leaf to its recorded (4, 5, 6).
    top->resetTransform(false);
    EXPECT_EQ(top->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(leaf->getPosition(), core::vector3df(9, 9, 9)) << "not recursive";
    top->resetTransform(true);
    EXPECT_EQ(leaf->getPosition(), core::vector3df(4, 5, 6));
    leaf->drop();
    top->drop();
}

TEST_F(RootSceneNode, RegistriesAndPostLoadOrder)
{
    Recorder rec;
    CRootSceneNode* root = new CRootSceneNode(CColladaDatabase(file));
    EXPECT_EQ(root->getType(), scene::ESNT_COLLADA_ROOT);
    // The root's UID is the loaded file's name.
    EXPECT_EQ(std::string(root->getUID()), std::string(file->getName().c_str()));
    // Children read their records through the root's database handle, so they read the same file
    // as the root.
    CSceneNode* top = new CSceneNode(root->getDatabase(), nodeRecord(0));
    root->addChild(top);
    CSceneNode* leaf = new CSceneNode(root->getDatabase(), nodeRecord(0).arrayAt(56).element(0, 80));
    top->addChild(leaf);

    Skin early(rec, "early"), late(rec, "late"), particles(rec, "particles");
    // "#LEAF" still resolves to the node whose UID is "leaf", as the "target leaf" entry shows;
    // the camera with an empty target never has setTargetNode called.
    Camera aimed(rec, "#LEAF"), free(rec, "");
    root->attachSkin(&early);
    root->addCamera(&aimed);
    root->addCamera(&free);
    TypedNode system(scene::ESNT_COLLADA_PARTICLE_SYSTEM, "Sparks", core::aabbox3df());
    root->addParticleSystem(&system, &particles);
    // Registering only records; attachments and camera targets wait for onPostLoad.
    EXPECT_TRUE(rec.calls.empty()) << "skins wait for the scene to be complete";

    core::aabbox3df before(-5, -5, -5, 5, 5, 5);
    const core::aabbox3df box = root->getBoundingBox();
    root->onPostLoad();
    // Skins attach first, then camera targets resolve, then particle systems attach; the free
    // camera adds no entry.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"attach early", "target leaf", "attach particles"}));
    EXPECT_EQ(aimed.found, leaf);
    EXPECT_TRUE(root->isPostLoaded());
    EXPECT_EQ(root->getBoundingBox().MinEdge, box.MinEdge) << "no meshes below: the box stays";
    // After onPostLoad, a new skin attaches at once.
    root->attachSkin(&late);
    EXPECT_EQ(rec.calls.back(), "attach late");

    // "sparks" finds the system registered as "Sparks", so the particle lookup ignores case.
    EXPECT_EQ(root->getParticleSystem("sparks"), &system);
    EXPECT_EQ(root->getParticleSystem("other"), nullptr);
    TypedNode light(scene::ESNT_LIGHT, "lamp", core::aabbox3df());
    root->addLight(&light);
    const std::string equal = "lamp";
    // Lights match by pointer identity, so equal text at another address is not found.
    EXPECT_EQ(root->getLight(equal.c_str()), nullptr) << "an equal text stored elsewhere";
    EXPECT_EQ(root->getLight(light.uid), &light);

    // The root's material list is empty even though the file holds "brick", and index 0 answers
    // null.
    EXPECT_EQ(root->getMaterialCount(), 0u);
    EXPECT_FALSE(root->getMaterial(0u));
    EXPECT_FALSE(root->hasMaterial("brick"));
    leaf->drop();
    top->drop();
    root->drop();
}

// The registries point at nodes the scene graph owns: a node removed and freed while the root lives must
// leave them, and one that outlives the root must not report to it afterwards.
TEST_F(RootSceneNode, RegisteredNodesThatGoLeaveTheRegistries)
{
    enum EKind
    {
        PARTICLES,
        LIGHT,
        CAMERA
    };
    // The file stays loaded from one root to the next.
    const CColladaDatabase held(file);
    // Each kind gets a fresh root, attachment and recorder; only `held` stays across the loop.
    for (EKind kind : {PARTICLES, LIGHT, CAMERA})
    {
        SCOPED_TRACE(kind);
        Recorder rec;
        CRootSceneNode* root = new CRootSceneNode(CColladaDatabase(file));
        Skin attachment(rec, "particles");
        // Registers a node of the current kind, hangs it under the root and drops the creation
        // reference, so the root's child list holds the only reference and the returned pointer
        // lives as long as the node stays a child.
        auto make = [&](const char* uid) -> TypedNode*
        {
            TypedNode* node = nullptr;
            if (kind == CAMERA)
            {
                CameraNode* camera = new CameraNode(rec, uid);
                root->addCamera(camera);
                node = camera;
            }
            else
            {
                node = new TypedNode(kind == LIGHT ? scene::ESNT_LIGHT : scene::ESNT_COLLADA_PARTICLE_SYSTEM,
                                     uid, core::aabbox3df());
                if (kind == LIGHT)
                    root->addLight(node);
                else
                    root->addParticleSystem(node, &attachment);
            }
            root->addChild(node);
            node->drop();
            return node;
        };
        // Looked up by the very UID text each node was made with (lights match the pointer); cameras
        // are not looked up at all.
        auto found = [&](const char* uid) -> scene::ISceneNode*
        { return kind == LIGHT ? root->getLight(uid) : root->getParticleSystem(uid); };
        // Separate variables make the lookups pass the very pointer each node was made with, which
        // the light lookup needs.
        const char* goneUid = "gone";
        const char* keptUid = "kept";
        TypedNode* gone = make(goneUid);
        TypedNode* kept = make(keptUid);
        // Registration leaves one bound animator on the node; it is gone once the root is dropped.
        EXPECT_EQ(kept->getBindedAnimators().size(), 1u);
        if (kind != CAMERA)
        {
            EXPECT_EQ(found(goneUid), gone);
        }
        // Removing frees the node, since the child list held its only reference; a registry that
        // kept it would answer a freed pointer.
        gone->remove();
        if (kind != CAMERA)
        {
            EXPECT_EQ(found(goneUid), nullptr) << "freed with its removal";
            EXPECT_EQ(found(keptUid), kept);
        }
        // Only "kept" can still be reached: the camera gets its target call, the particle
        // attachment runs once, and lights log nothing.
        root->onPostLoad();
        const std::vector<std::string> reached = kind == CAMERA ? std::vector<std::string>{"target by kept"}
                                                 : kind == PARTICLES
                                                     ? std::vector<std::string>{"attach particles"}
                                                     : std::vector<std::string>{};
        EXPECT_EQ(rec.calls, reached) << "only the node still there";
        // Held elsewhere, a registered node outlives the root without reporting back to it.
        kept->grab();
        root->drop();
        EXPECT_TRUE(kept->getBindedAnimators().empty());
        // A count of 1 means only the grab above remains.
        EXPECT_EQ(kept->getReferenceCount(), 1);
        kept->drop();
    }
}

TEST_F(RootSceneNode, BoundingBoxOfTheMeshesBelow)
{
    CRootSceneNode* root = new CRootSceneNode(CColladaDatabase(file));
    CSceneNode* group = new CSceneNode(root->getDatabase(), nodeRecord(0).arrayAt(56).element(0, 80));
    root->addChild(group);
    TypedNode* mesh = new TypedNode(scene::ESNT_COLLADA_MESH, "m", core::aabbox3df(0, 0, 0, 1, 1, 1));
    TypedNode* skin = new TypedNode(scene::ESNT_COLLADA_SKIN_MESH, "s", core::aabbox3df(-2, 0, 0, 0, 3, 1));
    TypedNode* other = new TypedNode(scene::ESNT_MESH, "o", core::aabbox3df(50, 50, 50, 60, 60, 60));
    group->addChild(mesh);
    group->addChild(skin);
    root->addChild(other);
    root->onPostLoad();
    const core::aabbox3df& box = root->getBoundingBox();
    // The group sits at (4, 5, 6); only the scene-file mesh kinds count.
    EXPECT_EQ(box.MinEdge, core::vector3df(2, 5, 6));
    // The group's (4, 5, 6) moves the mesh box to (4, 5, 6)-(5, 6, 7) and the skin box to (2, 5,
    // 6)-(4, 8, 7); their union is (2, 5, 6)-(5, 8, 7), and the ESNT_MESH node at 50 plays no
    // part.
    EXPECT_EQ(box.MaxEdge, core::vector3df(5, 8, 7));
    mesh->drop();
    skin->drop();
    other->drop();
    group->drop();
    root->drop();
}

TEST_F(RootSceneNode, DatabaseHandlesHoldTheFile)
{
    const std::string name = file->getName().c_str();
    CResFileManager* manager = CResFileManager::Inst;
    {
        CColladaDatabase a(file);
        // The category mask is in and out: find narrows it to the category where the name was
        // found.
        u32 categories = CColladaDatabase::EC_MATERIAL | CColladaDatabase::EC_EFFECT;
        const res::Ref found = a.find("brick", categories);
        EXPECT_EQ(categories, u32(CColladaDatabase::EC_MATERIAL));
        // The material found is the first 64-byte element of the array at offset 68.
        EXPECT_EQ(found, file->getRoot().arrayAt(68).element(0, 64));
        u32 none = CColladaDatabase::EC_IMAGE;
        // When nothing matches, find answers a null record and leaves the mask as it was.
        EXPECT_FALSE(a.find("brick", none));
        EXPECT_EQ(none, u32(CColladaDatabase::EC_IMAGE));
        EXPECT_STREQ(a.getVersion(), "0,0,0,662");
        // Records by index are bounded by their counts.
        EXPECT_FALSE(a.getGeometry(0)) << "the file has none";
        EXPECT_FALSE(a.getAnimation(0));
        EXPECT_FALSE(a.getController(0));
        CColladaDatabase b(a);
        // Each handle adds one reference, so with `a` and its copy `b` alive the count is 3.
        EXPECT_EQ(file->getReferenceCount(), 3);
        // An unload without force answers 2 and leaves the file loaded while the two handles hold
        // it; the check after the block shows it goes when they end.
        EXPECT_EQ(manager->unload(name.c_str(), false), 2);
    }
    // The last handle gone, the unused file is unloaded.
    EXPECT_EQ(manager->get(name.c_str(), false), nullptr);
}
