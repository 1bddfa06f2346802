/*
 * Exercises CTextureManager over a software driver double. The tests cover lookup keys for
 * relative, absolute and named paths, ZIP-wrapped and misnamed image files, native texture files,
 * name suffixes, id reuse, the missing-texture placeholder, colour keys and texture attributes.
 * Each test gets a fresh device, a SoftwareTextureDriver that counts the textures it makes, and a
 * temporary folder where ImageMagick's convert draws the images. The tests therefore need that
 * tool on the path, and one test also needs zip and another Python. RecordingLogger objects catch
 * the log messages that the tests check with contains and hasLevel.
 */
#include "TestSupport.h"
#include "TextureTestDoubles.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CTextureManager.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::RecordingLogger;
using tessim_test::SoftwareTextureDriver;

namespace
{
SCreationParameters nullParams()
{
    SCreationParameters p;
    p.DriverKind = 0;
    return p;
}

void run(const std::string& command)
{
    // std::system returns the shell's exit status; anything but 0 fails the test, with the command
    // in the message.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = createDeviceEx(nullParams());
        ASSERT_NE(device, nullptr);
        driver = new SoftwareTextureDriver(device);
    }
    void TearDown() override
    {
        // The driver double is dropped before the device it was built on.
        if (driver) driver->drop();
        if (device) device->drop();
    }
    CTextureManager& textures() { return driver->getTextureManager(); }
    // A small picture made by ImageMagick.
    std::string picture(const std::string& name, const char* colour = "red", const char* size = "4x2")
    {
        const std::string path = dir.file(name);
        // xc: paints the whole picture in one colour, so only the WxH size matters to later
        // checks.
        run(std::string("convert -size ") + size + " xc:" + colour + " " + path);
        return path;
    }

    tessim_test::TempDir dir;
    IDevice* device = nullptr;
    SoftwareTextureDriver* driver = nullptr;
};
} // namespace

TEST_F(TextureManagerTest, RelativeAndAbsolutePathsShareOneTextureLoadedOnce)
{
    RecordingLogger log;
    const std::string absolute = picture("pic.png");
    char old[4096];
    // The working folder is changed so that "pic.png" resolves inside the temporary folder. It is
    // restored before the first assertion that could end the test early.
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CTextureManager::TexturePtr relative = textures().getTexture("pic.png");
    CTextureManager::TexturePtr again = textures().getTexture(absolute.c_str());
    ASSERT_EQ(chdir(old), 0);

    ASSERT_TRUE(relative);
    // The relative and absolute forms reach the same entry, which is keyed by the absolute path
    // that also becomes the texture's name, and the driver made only one texture.
    EXPECT_EQ(relative, again);
    EXPECT_EQ(driver->texturesMade, 1);
    EXPECT_EQ(relative->getName(), core::stringc(absolute.c_str()));
    EXPECT_EQ(relative->getSize(), core::dimension2d<s32>(4, 2));
    EXPECT_TRUE(log.contains("Loaded texture"));
    // The properties keep the path as given, not the key.
    const u16 id = textures().getId(absolute.c_str());
    ASSERT_NE(id, 0xffff);
    // The stored path is the one given in the first request.
    EXPECT_STREQ(textures().getProperties(id)->Path.c_str(), "pic.png");

    // An explicit name is the only key of its texture.
    CTextureManager::TexturePtr named = textures().getTexture(absolute.c_str(), "board");
    ASSERT_TRUE(named);
    EXPECT_NE(named, relative);
    // Once a name is registered, a later request under that name returns its texture whatever path
    // comes with it.
    EXPECT_EQ(textures().getTexture("whatever/else.png", "board"), named);
}

TEST_F(TextureManagerTest, ZipWrappedFileGivesTheEntryOfThePath)
{
    run("mkdir " + dir.file("inner"));
    run("convert -size 3x5 xc:blue " + dir.file("inner/tile.png"));
    // zip -j stores the entry without its folder, as "tile.png", and the archive is then renamed
    // tile.png. The file's content is thus a ZIP whose entry matches the file's own name.
    run("cd " + dir.path() + " && zip -q -j wrapped.zip inner/tile.png && mv wrapped.zip tile.png");
    CTextureManager::TexturePtr t = textures().getTexture(dir.file("tile.png").c_str());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getSize(), core::dimension2d<s32>(3, 5));

    // A ZIP without an entry of that name loads nothing.
    RecordingLogger log;
    // This archive holds only "tile.png", which does not match "missing.png".
    run("cd " + dir.path() + " && zip -q -j other.zip inner/tile.png && mv other.zip missing.png");
    EXPECT_FALSE(textures().getTexture(dir.file("missing.png").c_str()));
    EXPECT_TRUE(log.contains("Could not load texture"));
}

TEST_F(TextureManagerTest, LoadersAreChosenByContentThenByName)
{
    // JPEG data behind a .png name: the content pass finds the JPEG loader.
    run("convert -size 8x8 xc:green " + dir.file("photo.jpg") + " && mv " + dir.file("photo.jpg") + " " +
        dir.file("photo.png"));
    // convert writes JPEG because of the .jpg suffix; after the rename, only the bytes say JPEG.
    CTextureManager::TexturePtr jpeg = textures().getTexture(dir.file("photo.png").c_str());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->getSize(), core::dimension2d<s32>(8, 8));

    // A TGA without its footer is only known by its name.
    const std::string tga = picture("plain.tga", "yellow", "6x3");
    // The script removes the last 26 bytes when the file ends with the TGA footer signature. The
    // remaining TGA carries no signature, so only its .tga suffix can pick a loader.
    const std::string strip = "import sys\nd=open(sys.argv[1],'rb').read()\n"
                              "d=d[:-26] if d.endswith(b'TRUEVISION-XFILE.\\0') else d\n"
                              "open(sys.argv[1],'wb').write(d)\n";
    tessim_test::writeAll(dir.file("strip.py"), strip.data(), strip.size());
    run(tessim_test::pythonCommand() + " " + dir.file("strip.py") + " " + tga);
    CTextureManager::TexturePtr t = textures().getTexture(tga.c_str());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getSize(), core::dimension2d<s32>(6, 3));

    RecordingLogger log;
    // The two entry points log different messages for the same absent file.
    EXPECT_FALSE(textures().getTexture(dir.file("absent.png").c_str()));
    EXPECT_TRUE(log.contains("Could not find texture file"));
    EXPECT_EQ(textures().createImageFromFile(dir.file("absent.png").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Could not open file of image"));
}

TEST_F(TextureManagerTest, NativeFilesGoToTheDriverRewound)
{
    // The literal adds a terminating zero after its own, and sizeof counts it. The first eight
    // bytes match the native magic used in the parser test.
    const char bytes[] = "BTEXpvr\0 and the rest";
    tessim_test::writeAll(dir.file("n.btx"), bytes, sizeof(bytes));
    CTextureManager::TexturePtr t = textures().getTexture(dir.file("n.btx").c_str());
    ASSERT_TRUE(t);
    ASSERT_EQ(driver->nativeReads.size(), 1u);
    // The driver's native reader saw the file at position 0, and the generic image path made no
    // texture.
    EXPECT_EQ(driver->nativeReads[0], 0);
    EXPECT_EQ(driver->texturesMade, 0);
}

TEST_F(TextureManagerTest, TakenNamesGetLetterSuffixes)
{
    RecordingLogger log;
    const core::dimension2d<s32> size(2, 2);
    CTextureManager::TexturePtr base = textures().addTexture(size, "rt", ECF_R8G8B8A8, false);
    ASSERT_TRUE(base);
    // With true as the last argument, a taken name returns the existing texture and logs. With
    // false, as below, a free name is made by appending letters.
    EXPECT_EQ(textures().addTexture(size, "rt", ECF_R8G8B8A8, true), base);
    EXPECT_TRUE(log.contains("Texture name exists already"));

    std::vector<std::string> names;
    std::vector<CTextureManager::TexturePtr> keep;
    for (int i = 0; i < 27; ++i)
    {
        keep.push_back(textures().addTexture(size, "rt", ECF_R8G8B8A8, false));
        ASSERT_TRUE(keep.back());
        names.push_back(keep.back()->getName().c_str());
    }
    EXPECT_EQ(names[0], "rtA");
    EXPECT_EQ(names[1], "rtB");
    EXPECT_EQ(names[25], "rtZ");
    // After Z the suffix grows to two letters: 26 single letters come first, then AA.
    EXPECT_EQ(names[26], "rtAA");
    // A null image makes no texture, whether or not a name is given.
    EXPECT_FALSE(textures().addTexture("x", nullptr, false));
    EXPECT_FALSE(textures().addTexture(nullptr, nullptr, false));
}

TEST_F(TextureManagerTest, HeldTexturesAreNotRemovedAndIdsAreReused)
{
    std::vector<u16> ids;
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "t" + std::to_string(i);
        textures().addTexture(core::dimension2d<s32>(1, 1), name.c_str(), ECF_R8G8B8A8, false);
        ids.push_back(textures().getId(name.c_str()));
    }
    EXPECT_EQ(ids, (std::vector<u16>{0, 1, 2, 3, 4, 5}));
    {
        CTextureManager::TexturePtr held = textures().get(3);
        // remove with false refuses while another pointer holds the texture, and the id stays
        // valid.
        EXPECT_FALSE(textures().remove(3, false));
        EXPECT_TRUE(textures().isValid(3));
    }
    // Once no outside pointer holds the texture, the same call succeeds and frees id 3.
    EXPECT_TRUE(textures().remove(3, false));
    textures().addTexture(core::dimension2d<s32>(1, 1), "n1", ECF_R8G8B8A8, false);
    textures().addTexture(core::dimension2d<s32>(1, 1), "n2", ECF_R8G8B8A8, false);
    EXPECT_EQ(textures().getId("n1"), 3);
    // The lowest free id is handed out first: n1 fills the gap at 3, and n2 goes after 5.
    EXPECT_EQ(textures().getId("n2"), 6);
}

TEST_F(TextureManagerTest, PlaceHolderIsMadeOnceAndSilently)
{
    RecordingLogger log;
    ITexture* first = textures().getMissingTexturePlaceHolder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textures().getMissingTexturePlaceHolder(), first);
    EXPECT_EQ(driver->texturesMade, 1);
    // The placeholder is made without any log message and counts as one texture made by the
    // driver.
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(first->getName(), core::stringc("ostrel:texture-not-found"));
    const u8* texel = static_cast<const u8*>(first->lock(true));
    EXPECT_EQ(texel[0], 255);
    EXPECT_EQ(texel[1], 0);
    EXPECT_EQ(texel[2], 128);
    EXPECT_EQ(texel[3], 255);
    first->unlock();
}

TEST_F(TextureManagerTest, ColourKeyClearsTheKeyColourAndChecksItsInput)
{
    CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(3, 2));
    // SColor takes alpha first, so the image is opaque (10, 20, 30).
    image->fill(SColor(255, 10, 20, 30));
    image->setPixel(2, 1, SColor(128, 1, 2, 3));
    // Both pixels in row 1 have colour (1, 2, 3) but different alpha. In row-major order of a
    // 3-wide image, they sit at texel indices 3 (x 0) and 5 (x 2).
    image->setPixel(0, 1, SColor(255, 1, 2, 3));
    CTextureManager::TexturePtr t = textures().addTexture("keyed", image, false);
    image->drop();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->getColorFormat(), ECF_R8G8B8A8);

    RecordingLogger log;
    // x 3 is one past the width of 3 and y -1 is negative; both calls are refused with an error
    // log.
    textures().makeColorKeyTexture(t.get(), core::position2d<s32>(3, 0));
    textures().makeColorKeyTexture(t.get(), core::position2d<s32>(0, -1));
    EXPECT_TRUE(log.hasLevel(ELL_ERROR));
    // A null texture must not crash the call.
    textures().makeColorKeyTexture(nullptr, core::position2d<s32>(0, 0));

    // Key (1, 2, 3): both texels of that colour vanish whatever their alpha; the rest turn opaque.
    textures().makeColorKeyTexture(t.get(), core::position2d<s32>(2, 1));
    const u32* texels = static_cast<const u32*>(t->lock(true));
    EXPECT_EQ(texels[3], 0u);
    EXPECT_EQ(texels[5], 0u);
    // Memory holds R, G, B, A, so bytes 10, 20, 30, 255 read as the little-endian u32 0xFF1E140A.
    EXPECT_EQ(texels[0], 0xFF1E140Au);
    t->unlock();

    // A texture whose pixels are in no format the key understands is left alone.
    log.messages.clear();
    // The internal format GL_ALPHA is what the key checks, so the manager logs and does not key
    // the texture.
    CGLTexture alpha("alpha", nullptr, GL_ALPHA, nullptr);
    alpha.InternalFormat = GL_ALPHA;
    alpha.grab();
    textures().makeColorKeyTexture(&alpha, core::position2d<s32>(0, 0));
    EXPECT_TRUE(log.contains("Unsupported texture color format"));
}

TEST_F(TextureManagerTest, TextureAttributeLoadsItsPathThroughTheManager)
{
    picture("wall.png", "blue", "2x2");
    // Mounting the folder lets attribute values be resolved as paths inside it.
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.path().c_str()));
    io::IAttributes* set = device->getFileSystem()->createEmptyAttributes(driver);
    ASSERT_NE(set, nullptr);
    set->addTexture("t", boost::intrusive_ptr<ITexture>());
    // Setting a string on a texture attribute loads the file through the manager and registers it
    // under the given path.
    set->setAttribute("t", "wall.png");
    EXPECT_STREQ(set->getString("t").c_str(), "wall.png");
    const u16 id = textures().getId("wall.png");
    ASSERT_NE(id, 0xffff) << "the file was loaded and registered";
    EXPECT_EQ(textures().getRaw(id)->getReferenceCount(), 2) << "held by the manager and the attribute";

    RecordingLogger log;
    // A path that cannot be found empties the attribute and drops its reference to the earlier
    // texture, leaving only the manager's reference.
    set->setAttribute("t", "missing.png");
    EXPECT_STREQ(set->getString("t").c_str(), "");
    EXPECT_TRUE(log.contains("Could not find texture file"));
    EXPECT_EQ(textures().getRaw(id)->getReferenceCount(), 1);

    // A path in the data may not reach outside the mounted folders, though the file exists; a
    // texture registered under a name is found by it, wherever it was loaded from.
    const std::string outside = picture("outside.png");
    // Both names point to the same file: one absolute, one starting with ../. substr(1) drops the
    // leading slash, so the second path is relative.
    for (std::string name : {outside, "../" + dir.file("outside.png").substr(1)})
    {
        RecordingLogger refused;
        set->setAttribute("t", name.c_str());
        EXPECT_FALSE(set->getTexture("t")) << name;
        EXPECT_TRUE(refused.contains("reaches outside the mounted folders")) << name;
    }
    // Loading directly registers the texture under its absolute path, and the attribute then finds
    // it by that name.
    CTextureManager::TexturePtr own = textures().getTexture(outside.c_str());
    ASSERT_TRUE(own);
    set->setAttribute("t", outside.c_str());
    EXPECT_EQ(set->getTexture("t"), own);
    // The set came from createEmptyAttributes without a smart pointer, so it is released with
    // drop.
    set->drop();
}
