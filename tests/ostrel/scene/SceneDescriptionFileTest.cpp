// Scene description files: a scene of every node and animator kind written and read back through
// the engine's XML writer and reader, the layout rules, and files that name what cannot be built.
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CDummyTransformationSceneNode.h"
#include "ostrel/scene/CSceneNodeAnimators.h"
#include "ostrel/scene/ISceneNodeAnimatorFactory.h"
#include "ostrel/scene/ISceneUserDataSerializer.h"
#include <gtest/gtest.h>
#include <string>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// The scene manager gets a real file system, so saving and loading go through files in a temporary
// directory.
class SceneFiles : public ::testing::Test
{
protected:
    void SetUp() override { smgr = new CSceneManager(&driver, files, nullptr, nullptr, nullptr); }
    void TearDown() override { smgr->drop(); }

    // The file's text with its 4-byte characters narrowed, for looking at its layout.
    std::string text(const std::string& path)
    {
        const std::vector<unsigned char> bytes = tessim_test::readAll(path);
        std::string out;
        // Reads four bytes per character, low byte first. A tail shorter than four bytes is
        // ignored, and codes of 128 or more become '?'.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        {
            // The top byte is widened to u32 before the 24-bit shift so that bit 31 is set on an
            // unsigned value.
            const u32 c = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (u32(bytes[i + 3]) << 24);
            out += c < 128 ? static_cast<char>(c) : '?';
        }
        return out;
    }

    static size_t count(const std::string& haystack, const std::string& needle)
    {
        size_t n = 0;
        // The search resumes one character past each match, so overlapping matches are counted
        // too.
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
            ++n;
        return n;
    }

    bool loadText(const std::string& xml)
    {
        // The copy gives the memory file a buffer that outlives it, since the file is dropped
        // before the function returns.
        std::string copy = xml;
        io::IReadFile* file =
            io::createMemoryReadFile(copy.data(), static_cast<s32>(copy.size()), "scene.xml", false);
        const bool loaded = smgr->loadScene(file);
        file->drop();
        return loaded;
    }

    // Flattens an object's serialized attributes into "name=value;" in their order, so two objects
    // compare as strings.
    static core::stringc attributesOf(const io::IAttributeExchangingObject* object)
    {
        io::CAttributes set;
        object->serializeAttributes(&set, nullptr);
        core::stringc out;
        for (s32 i = 0; i < set.getAttributeCount(); ++i)
        {
            out += set.getAttributeName(i);
            out += "=";
            out += set.getString(i);
            out += ";";
        }
        return out;
    }

    tessim_test::RecordingDriver driver;
    boost::intrusive_ptr<io::IFileSystem> files{new io::CFileSystem};
    CSceneManager* smgr = nullptr;
    tessim_test::TempDir dir;
};

// Stores a number per node named "keep" and records what it is given back.
struct UserData : ISceneUserDataSerializer
{
    void onNodeLoaded(ISceneNode* node) override { loaded.push_back(node->getName()); }
    void onUserDataLoaded(ISceneNode* node, io::IAttributes* data) override
    {
        values.push_back(std::string(node->getName()) + ":" + std::to_string(data->getInt("Score")));
    }
    // Only the node named "keep" gets user data; every other node gets null.
    io::IAttributes* getUserDataToSave(ISceneNode* node) override
    {
        if (std::string(node->getName()) != "keep") return nullptr;
        io::CAttributes* set = new io::CAttributes(nullptr);
        set->addInt("Score", 42);
        return set;
    }
    std::vector<std::string> loaded;
    std::vector<std::string> values;
};
} // namespace

TEST_F(SceneFiles, EveryNodeAndAnimatorKindRoundTrips)
{
    ISceneNode* root = smgr->getRootNode();
    root->setName("world");
    smgr->setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1.f));
    ISceneNodeAnimatorFactory* animators = smgr->getSceneNodeAnimatorFactory(0);

    const char* kinds[] = {"empty", "mesh", "light", "billBoard", "camera", "dummyTransformation", "text"};
    // Ids 10 to 16 in kind order, so dummyTransformation, the sixth kind, gets 15, which is
    // checked after loading. Position Z is read after the increment, giving 11 to 17.
    s32 id = 10;
    for (const char* kind : kinds)
    {
        ISceneNode* node = smgr->addSceneNode(kind, root);
        ASSERT_NE(node, nullptr) << kind;
        node->setName(kind);
        node->setID(id++);
        node->setPosition(vector3df(1.5f, -2.f, static_cast<f32>(id)));
        node->setScale(vector3df(2, 2, 2));
    }
    ISceneNode* holder = smgr->getSceneNodeFromName("empty");
    ISceneNode* keep = smgr->addSceneNode("empty", holder);
    keep->setName("keep");
    // One animator of every creatable type on `holder`. Each drop releases the creation reference
    // and leaves the node's.
    for (u32 i = 0; i < animators->getCreatableSceneNodeAnimatorTypeCount(); ++i)
        animators->createSceneNodeAnimator(animators->getCreateableSceneNodeAnimatorTypeName(i), holder)
            ->drop();
    core::vector<vector3df> path;
    for (int i = 0; i < 4; ++i)
        path.push_back(vector3df(static_cast<f32>(i), 1.f, 2.f));
    // A second followSpline with four points. Together with the factory's own, it makes the two
    // followSpline blocks counted below.
    CSceneNodeAnimatorFollowSpline* spline = new CSceneNodeAnimatorFollowSpline(0, path, 3.f, 0.75f);
    holder->addAnimator(spline);
    spline->drop();
    ISceneNode* debug = smgr->addSceneNode("empty", root);
    debug->setName("debugOnly");
    debug->setIsDebugObject(true);
    smgr->addSceneNode("empty", debug)->setName("underDebug");

    std::vector<core::stringc> before;
    for (ISceneNode& node : root->getChildren())
        if (!node.isDebugObject()) before.push_back(attributesOf(&node));
    std::vector<core::stringc> animatorsBefore;
    for (ISceneNodeAnimator* a : holder->getAnimators())
        animatorsBefore.push_back(attributesOf(a));

    UserData saved;
    const std::string path1 = dir.file("scene.xml");
    ASSERT_TRUE(smgr->saveScene(path1.c_str(), &saved));
    const std::string written = text(path1);
    EXPECT_EQ(count(written, "<ostrel_scene>"), 1u);
    EXPECT_EQ(count(written, "<node type=\"dummyTransformation\">"), 1u);
    EXPECT_EQ(count(written, "<animators>"), 1u);
    for (const char* type : {"flyCircle", "flyStraight", "rotation", "texture", "deletion",
                             "collisionResponse", "cameraFPS", "cameraMaya"})
        EXPECT_EQ(count(written, std::string("value=\"") + type + "\""), 1u)
            << "one block per animator: " << type;
    EXPECT_EQ(count(written, "value=\"followSpline\""), 2u);
    EXPECT_EQ(written.find("debugOnly"), std::string::npos) << "debug subtrees are left out";
    EXPECT_EQ(written.find("underDebug"), std::string::npos);
    EXPECT_NE(written.find("name=\"Point\x01\""), std::string::npos) << "numbered by a control character";

    // The root's name and the ambient light are reset, so the values read after loading must come
    // from the file.
    smgr->clear();
    smgr->setAmbientLight(video::SColorf(0, 0, 0, 0));
    root->setName("other");
    UserData loaded;
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(smgr->loadScene(path1.c_str(), &loaded)) << logger.text();
    EXPECT_FALSE(logger.hasLevel(ELL_ERROR)) << logger.text();

    EXPECT_STREQ(root->getName(), "world");
    EXPECT_FLOAT_EQ(smgr->getAmbientLight().b, 0.75f);
    std::vector<core::stringc> after;
    for (ISceneNode& node : root->getChildren())
        after.push_back(attributesOf(&node));
    EXPECT_EQ(after, before);
    ISceneNode* holderBack = smgr->getSceneNodeFromName("empty");
    ASSERT_NE(holderBack, nullptr);
    std::vector<core::stringc> animatorsAfter;
    for (ISceneNodeAnimator* a : holderBack->getAnimators())
        animatorsAfter.push_back(attributesOf(a));
    EXPECT_EQ(animatorsAfter, animatorsBefore);
    CSceneNodeAnimatorFollowSpline* splineBack =
        dynamic_cast<CSceneNodeAnimatorFollowSpline*>(holderBack->getAnimators().back());
    ASSERT_NE(splineBack, nullptr);
    EXPECT_EQ(splineBack->getPoints().size(), 4u);
    EXPECT_EQ(smgr->getSceneNodeFromType(ESNT_DUMMY_TRANSFORMATION)->getID(), 15);

    EXPECT_EQ(loaded.values, std::vector<std::string>{"keep:42"});
    // Seven kinds, plus "keep", plus the root make nine; the two debug nodes were never written.
    EXPECT_EQ(loaded.loaded.size(), 9u) << "every node, children first, and the root";
    EXPECT_EQ(loaded.loaded.back(), "world");

    // Loading adds to what is there.
    ASSERT_TRUE(smgr->loadScene(path1.c_str()));
    // A second load adds another copy of each top-level node instead of replacing them.
    EXPECT_EQ(root->getChildren().size(), 2 * before.size());
}

TEST_F(SceneFiles, OnlyTheRootWritesItsOwnBlockBetweenHeaders)
{
    const std::string path = dir.file("root.xml");
    // Only the root exists here, so the file holds no node elements.
    ASSERT_TRUE(smgr->saveScene(path.c_str()));
    const std::string written = text(path);
    // Two headers: one opening the file and one opening the root's attribute block, which comes
    // after the scene's opening tag.
    EXPECT_EQ(count(written, "<?xml"), 2u) << "the file's header and the attribute block's";
    EXPECT_LT(written.find("<ostrel_scene>"), written.rfind("<?xml"));
    for (const char* name : {"\"Name\"", "\"Id\"", "\"AmbientLight\""})
        EXPECT_NE(written.find(name), std::string::npos) << name;
    EXPECT_EQ(written.find("<node"), std::string::npos);
    EXPECT_NE(written.find("</ostrel_scene>"), std::string::npos);
    // A null write file fails.
    EXPECT_FALSE(smgr->saveScene(static_cast<io::IWriteFile*>(nullptr)));
}

TEST_F(SceneFiles, BadFilesLoadWhatTheyCanAndLogTheRest)
{
    tessim_test::RecordingLogger logger;
    // A missing file fails with a log line; a null read file fails as well.
    EXPECT_FALSE(smgr->loadScene(dir.file("missing.xml").c_str()));
    EXPECT_TRUE(logger.contains("Unable to open scene file"));
    EXPECT_FALSE(smgr->loadScene(static_cast<io::IReadFile*>(nullptr)));

    const char* scene = R"(<?xml version="1.0"?>
<ostrel_scene>
  <node type="teapot">
    <attributes><string name="Name" value="lost" /></attributes>
    <node type="empty"><attributes><string name="Name" value="lostChild" /></attributes></node>
  </node>
  <node type="empty">
    <attributes>
      <string name="Name" value="kept" />
      <vector3d name="Position" value="nan, 1e39, -7" />
      <int name="Id" value="99999999999999999999" />
    </attributes>
    <materials><attributes><int name="Whatever" value="1" /></attributes></materials>
    <animators>
      <attributes><string name="Type" value="wobble" /></attributes>
      <attributes><string name="Type" value="flyStraight" /><int name="TimeForWay" value="-5" /></attributes>
      <attributes><string name="Type" value="followSpline" /><float name="Speed" value="1e38" /></attributes>
      <attributes><string name="Type" value="texture" /><int name="TimePerFrame" value="0" />
        <texture name="Texture&#1;" value="no/such/file.png" /></attributes>
      <attributes><vector3d name="Center" value="1,2,3" /></attributes>
    </animators>
    <sparkle />
  </node>
  <node />
  <node type="dummyTransformation"/>
</ostrel_scene>
)";
    // The load reports success even though parts of the file were rejected.
    ASSERT_TRUE(loadText(scene));
    // The unknown "teapot" and the untyped empty element each log once. The teapot's child is not
    // created either.
    EXPECT_EQ(count(logger.text(), "Could not create scene node of unknown type"), 2u)
        << "the teapot and the node without a type, each once:\n"
        << logger.text();
    EXPECT_TRUE(logger.contains("Found unknown element in ostrel scene file"));
    EXPECT_EQ(smgr->getSceneNodeFromName("lost"), nullptr);
    EXPECT_EQ(smgr->getSceneNodeFromName("lostChild"), nullptr);
    ISceneNode* kept = smgr->getSceneNodeFromName("kept");
    ASSERT_NE(kept, nullptr);
    // Only Z is checked, because the other two position components are NaN and 1e39.
    EXPECT_FLOAT_EQ(kept->getPosition().Z, -7.f);
    // Of five animator blocks, the unknown "wobble" type and the block with no Type are dropped,
    // leaving three.
    EXPECT_EQ(kept->getAnimators().size(), 3u) << "the unknown and the untyped blocks are dropped";
    EXPECT_NE(smgr->getSceneNodeFromType(ESNT_DUMMY_TRANSFORMATION), nullptr)
        << "an empty element is a node too";

    // The absurd values animate without harm.
    for (u32 t : {0u, 1000u, 4000000000u})
        smgr->getRootNode()->onAnimate(t);

    // Neither garbage nor a truncated file nor endless nesting stops the engine.
    EXPECT_TRUE(loadText(std::string("\x01\x02 not xml at all <<<>>>")));
    // The first 300 characters end partway through the file's elements.
    EXPECT_TRUE(loadText(std::string(scene).substr(0, 300)));
    std::string deep = "<ostrel_scene>";
    // 100000 unclosed levels. The load still succeeds, and it logs that the nesting is too deep.
    for (int i = 0; i < 100000; ++i)
        deep += "<node type=\"empty\">";
    EXPECT_TRUE(loadText(deep));
    EXPECT_TRUE(logger.contains("Scene file nests nodes too deeply"));
}
