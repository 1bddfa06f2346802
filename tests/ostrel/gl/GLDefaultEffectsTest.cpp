// The built-in material types read from the bundle's DefaultEffects.bdae on Mesa: the driver builds
// them from the file at start, and 2D rectangles and images drawn with them are opaque or blended.
#include "GLDriverFixture.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Runs the GL fixture from the bundle folder so that the driver can read the default effects file
// when it starts.
class GLDefaultEffects : public tessim_test::GLDriverFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp before the folder is changed, and changed stays false, so
        // TearDown does not try to restore it.
        if (access(TESSIM_BUNDLE_DIR "/DefaultEffects.bdae", R_OK) != 0)
            GTEST_SKIP() << "no bundle at " TESSIM_BUNDLE_DIR;
        // The driver reads the file from the working folder, as the game runs from its bundle.
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(TESSIM_BUNDLE_DIR), 0);
        // Set only once chdir has succeeded; a failed ASSERT above returns before this line.
        changed = true;
        tessim_test::GLDriverFixture::SetUp();
    }
    void TearDown() override
    {
        // The base TearDown runs first, so the device is dropped while the working folder is still
        // the bundle.
        tessim_test::GLDriverFixture::TearDown();
        if (changed)
        {
            EXPECT_EQ(chdir(previous), 0);
        }
    }
    const CMaterialRenderer* renderer(E_MATERIAL_TYPE type)
    {
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        return m.getRaw(m.createMaterialRenderer(type));
    }

    char previous[4096] = {};
    bool changed = false;
    // Keeps the log text of the test, which is searched for messages about reading the file or
    // falling back to code.
    tessim_test::RecordingLogger log;
};
} // namespace

TEST_F(GLDefaultEffects, TypesComeFromTheFile)
{
    const CMaterialRenderer* alpha = renderer(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING);
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(log.contains("Could not read the default effects")) << log.text();
    EXPECT_FALSE(log.contains("built in code")) << log.text();
    EXPECT_STREQ(alpha->getName(), "Unlit Textured Blend Texture Alpha No Culling");
    const detail::renderpass::SRenderState& state = alpha->getTechnique(0).Passes[0].RenderState;
    EXPECT_TRUE(state.getBlendEnable());
    EXPECT_FALSE(state.getCullEnable());
    EXPECT_TRUE(state.getDepthTest());
    EXPECT_EQ(state.getSourceBlend(), static_cast<u32>(EBF_SRC_ALPHA));
    EXPECT_EQ(state.getDestinationBlend(), static_cast<u32>(EBF_ONE_MINUS_SRC_ALPHA));
    EXPECT_NE(alpha->getParameterID(ESPT_TEXTURE, 0), 0xffff);
    const CMaterialRenderer* opaque = renderer(EMT_UNLIT_NON_TEXTURED);
    ASSERT_NE(opaque, nullptr);
    EXPECT_FALSE(opaque->getTechnique(0).Passes[0].RenderState.getBlendEnable());
    EXPECT_EQ(driver->getMaterialRendererManager().createMaterialRenderer(EMT_TODO), 0xffff);
}

TEST_F(GLDefaultEffects, RectanglesAndImagesDrawOpaqueAndBlended)
{
    C2DDriver* d2 = device->get2DDriver();
    ASSERT_NE(d2, nullptr);
    CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(16, 16));
    for (s32 y = 0; y < 16; ++y)
        for (s32 x = 0; x < 16; ++x)
            image->setPixel(x, y, x < 8 ? SColor(255, 255, 255, 0) : SColor(128, 255, 0, 255));
    boost::intrusive_ptr<ITexture> texture = driver->getTextureManager().addTexture("halves", image, false);
    image->drop();
    texture->setMinFilter(0);
    texture->setMagFilter(0);

    driver->setClearColorImpl(SColor(255, 0, 0, 255));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    d2->draw2DRectangle(SColor(255, 255, 0, 0), core::rect<s32>(0, 0, 20, 20));
    // Alpha 128 green over the blue clear colour gives a green of about 255*128/255 = 128 and a
    // blue of about 255*127/255 = 127.
    d2->draw2DRectangle(SColor(128, 0, 255, 0), core::rect<s32>(40, 0, 60, 20));
    // The last argument true makes the draw use the texture's alpha.
    d2->draw2DImage(texture, core::position2d<s32>(80, 0), core::rect<s32>(0, 0, 16, 16), nullptr,
                    SColor(255, 255, 255, 255), true);
    driver->endScene2D();
    driver->endScene();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixel(10, 10), SColor(255, 255, 0, 0));
    // Half green over the blue clear colour.
    const SColor half = shot->getPixel(50, 10);
    EXPECT_EQ(half.getRed(), 0u);
    EXPECT_NEAR(static_cast<int>(half.getGreen()), 128, 2);
    EXPECT_NEAR(static_cast<int>(half.getBlue()), 127, 2);
    // The image: its opaque yellow half as it is, its half-transparent magenta half blended.
    EXPECT_EQ(shot->getPixel(84, 8), SColor(255, 255, 255, 0));
    const SColor blended = shot->getPixel(92, 8);
    // Magenta with alpha 128 over blue: a red of about 128, green 0, and blue 255, since both
    // colours have full blue.
    EXPECT_NEAR(static_cast<int>(blended.getRed()), 128, 2);
    EXPECT_EQ(blended.getGreen(), 0u);
    EXPECT_EQ(blended.getBlue(), 255u);
    // x of 150 lies past every draw, so it keeps the clear colour.
    EXPECT_EQ(shot->getPixel(150, 10), SColor(255, 0, 0, 255));
    shot->drop();
}
