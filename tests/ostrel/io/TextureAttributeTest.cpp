// Texture attributes against a stand-in of the video layer installed through the attribute video links.
#include "ostrel/io/CAttributeImpl.h"
#include "ostrel/io/CAttributes.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
// The video links reinterpret each ITexture pointer as one of these: name is what getTextureName
// returns, and refs counts grabs minus drops, starting at 1 for the fixture's own hold.
struct FakeTexture
{
    std::string name;
    int refs = 1;
};

// refs counts driver grabs minus drops; byPath is the only table getTexture consults; asked
// records every path looked up, so a test can prove a lookup did or did not happen.
struct FakeDriver
{
    int refs = 1;
    std::map<std::string, FakeTexture*> byPath;
    std::vector<std::string> asked;
};

// Casts the opaque pointers the links receive back to the test structs; this holds because every
// texture and driver pointer in these tests comes from asTexture or asDriver.
FakeTexture* fake(const video::ITexture* t)
{
    return reinterpret_cast<FakeTexture*>(const_cast<video::ITexture*>(t));
}
FakeDriver* fake(video::IVideoDriver* d)
{
    return reinterpret_cast<FakeDriver*>(d);
}
video::ITexture* asTexture(FakeTexture* t)
{
    return reinterpret_cast<video::ITexture*>(t);
}
video::IVideoDriver* asDriver(FakeDriver* d)
{
    return reinterpret_cast<video::IVideoDriver*>(d);
}

class TextureAttribute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SAttributeVideoLinks links;
        links.grabTexture = [](const video::ITexture* t) { ++fake(t)->refs; };
        links.dropTexture = [](const video::ITexture* t) { --fake(t)->refs; };
        links.getTextureName = [](const video::ITexture* t) { return fake(t)->name.c_str(); };
        links.grabDriver = [](video::IVideoDriver* d) { ++fake(d)->refs; };
        links.dropDriver = [](video::IVideoDriver* d) { --fake(d)->refs; };
        // A hit grabs the texture before returning it, so the caller receives it already
        // referenced; a miss still records the path and returns null.
        links.getTexture = [](video::IVideoDriver* d, const char* path) -> video::ITexture*
        {
            FakeDriver* driver = fake(d);
            driver->asked.push_back(path);
            auto it = driver->byPath.find(path);
            if (it == driver->byPath.end()) return nullptr;
            ++it->second->refs;
            return asTexture(it->second);
        };
        setAttributeVideoLinks(&links);
        // Only wall is registered, under its own name, so "media/wall.tga" resolves; floorTex can
        // only be installed by passing it directly.
        wall.name = "media/wall.tga";
        driver.byPath[wall.name] = &wall;
    }
    // Clearing the links after each test means other tests start with no video links installed.
    void TearDown() override { setAttributeVideoLinks(nullptr); }

    FakeTexture wall;
    FakeTexture floorTex;
    FakeDriver driver;
};

TEST_F(TextureAttribute, NamesLookUpThroughTheDriverAndCountReferences)
{
    {
        // Driver refs trace: 1 held by the fixture, 2 after the set grabs it, 3 once the texture
        // attribute grabs it as well.
        CAttributes* set = new CAttributes(asDriver(&driver));
        EXPECT_EQ(driver.refs, 2);
        set->addStringAsTexture("t", L"media/wall.tga");
        EXPECT_EQ(driver.refs, 3); // the attribute holds the driver too
        EXPECT_EQ(wall.refs, 2);
        EXPECT_EQ(set->getString("t"), "media/wall.tga");
        EXPECT_EQ(set->getStringW("t"), L"media/wall.tga");
        EXPECT_TRUE(set->getBool("t"));
        {
            // The returned intrusive_ptr adds one reference (2 to 3), and it is released when this
            // scope ends (back to 2).
            boost::intrusive_ptr<video::ITexture> t = set->getTexture("t");
            EXPECT_EQ(fake(t.get()), &wall);
            EXPECT_EQ(wall.refs, 3);
        }
        EXPECT_EQ(wall.refs, 2);

        // Setting the held texture again keeps it.
        set->setAttribute("t", boost::intrusive_ptr<video::ITexture>(asTexture(&wall)));
        EXPECT_EQ(wall.refs, 2);
        // Replacing the texture drops wall (2 to 1) and grabs floorTex (1 to 2); the same name
        // keeps a single attribute.
        set->setAttribute("t", boost::intrusive_ptr<video::ITexture>(asTexture(&floorTex)));
        EXPECT_EQ(wall.refs, 1);
        EXPECT_EQ(floorTex.refs, 2);
        EXPECT_EQ(set->getAttributeCount(), 1);

        // An unknown path leaves no texture; the empty text clears without asking.
        set->setAttribute("t", L"missing.png");
        EXPECT_FALSE(set->getTexture("t"));
        EXPECT_EQ(floorTex.refs, 1);
        set->setAttribute("t", boost::intrusive_ptr<video::ITexture>(asTexture(&wall)));
        // asked is cleared here so that the later empty check covers only the empty-text
        // assignment.
        driver.asked.clear();
        set->setAttribute("t", L"");
        EXPECT_FALSE(set->getTexture("t"));
        EXPECT_TRUE(driver.asked.empty());
        EXPECT_EQ(set->getString("t"), "");
        set->drop();
    }
    // Dropping the set releases both its own hold and the attribute's hold, so every count is back
    // to the fixture's 1.
    EXPECT_EQ(driver.refs, 1);
    EXPECT_EQ(wall.refs, 1);
}

TEST_F(TextureAttribute, WithoutADriverTextChangesNothing)
{
    // With no driver, text cannot be turned into a texture: empty text leaves the current texture
    // in place, and a path yields none without any lookup.
    CAttributes* set = new CAttributes();
    set->addTexture("t", boost::intrusive_ptr<video::ITexture>(asTexture(&wall)));
    EXPECT_EQ(set->getAttributeType("t"), EAT_TEXTURE);
    set->setAttribute("t", L"");
    EXPECT_TRUE(set->getTexture("t"));
    set->addStringAsTexture("u", L"media/wall.tga");
    EXPECT_FALSE(set->getTexture("u"));
    EXPECT_TRUE(driver.asked.empty());
    set->drop();
    // Back to 1, so the attribute grabbed wall once and dropped it once.
    EXPECT_EQ(wall.refs, 1);
}

TEST_F(TextureAttribute, NameCopiesAreBounded)
{
    wall.name = std::string(300, 'a') + ".tga"; // a long path from a file
    CTextureAttribute* t =
        new CTextureAttribute("t", boost::intrusive_ptr<video::ITexture>(asTexture(&wall)), nullptr, false);
    char small[8];
    // The return value is the full name length (300 + 4 = 304), but only sizeof(small) - 1 = 7
    // characters fit before the terminator.
    EXPECT_EQ(t->getString(small, sizeof(small)), 304u);
    EXPECT_STREQ(small, "aaaaaaa");
    std::vector<char> big(400, 'x');
    t->getString(big.data());
    EXPECT_EQ(std::string(big.data()), wall.name);
    t->drop();

    CTextureAttribute* none =
        new CTextureAttribute("n", boost::intrusive_ptr<video::ITexture>(), nullptr, false);
    // Prefilled with "zzz" so the check proves that a null texture writes an empty string rather
    // than leaving the buffer untouched.
    char out[4] = "zzz";
    EXPECT_EQ(none->getString(out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(none->getBool());
    none->drop();
}
} // namespace
