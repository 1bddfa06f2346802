// Batched 2D drawing through the OpenGL ES driver on Mesa: draw counts and pixels.
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GLBatching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        view.reset(new OstrelGLView);
        ASSERT_TRUE(view->initWithCoder(*screen));
        SCreationParameters params; // kind 1
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = static_cast<COpenGLESDriver*>(device->getVideoDriver());
        ASSERT_NE(driver, nullptr);
        d2 = device->get2DDriver();
        ASSERT_NE(d2, nullptr);
    }
    void TearDown() override
    {
        if (device)
            device->drop();
        view.reset();
        screen.reset();
    }
    void begin2D()
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        const SColor c = shot ? shot->getPixel(x, y) : SColor(0);
        if (shot)
            shot->drop();
        return c;
    }
    u32 draws(const gl::CCallRecorder& calls) const
    {
        return calls.count("glDrawElements") + calls.count("glDrawArrays");
    }

    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    IDevice* device = nullptr;
    COpenGLESDriver* driver = nullptr;
    C2DDriver* d2 = nullptr;
};

struct SColouredVertex
{
    f32 X, Y, Z;
    SColor Colour;
};
S3DVertexComponentArrays arraysOf(SColouredVertex* v)
{
    S3DVertexComponentArrays a;
    a.Position.set(EVAT_FLOAT, &v[0].X, sizeof(SColouredVertex));
    a.Color.set(EVAT_UBYTE, &v[0].Colour, sizeof(SColouredVertex));
    return a;
}
} // namespace

TEST_F(GLBatching, FiveHundredSpritesOfOneTextureTakeTwoDraws)
{
    CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(16, 16));
    boost::intrusive_ptr<ITexture> sprite = driver->getTextureManager().addTexture("sprite", image, false);
    image->drop();
    ASSERT_TRUE(sprite);
    begin2D();
    gl::CCallRecorder calls;
    for (int i = 0; i < 500; ++i)
        d2->draw2DImage(sprite, core::position2d<s32>((i * 7) % 300, (i * 13) % 460), core::rect<s32>(0, 0, 16, 16));
    EXPECT_EQ(draws(calls), 1u) << "the first full batch goes out while drawing";
    driver->endScene2D();
    EXPECT_EQ(draws(calls), 2u);
    driver->endScene();
}

TEST_F(GLBatching, FansAreConvertedAndQuadsDrawnUnbatched)
{
    begin2D();
    SColouredVertex fan[4] = {{10, 10, 0, SColor(255, 255, 0, 0)},
                              {10, 50, 0, SColor(255, 255, 0, 0)},
                              {50, 50, 0, SColor(255, 255, 0, 0)},
                              {50, 10, 0, SColor(255, 255, 0, 0)}};
    const u16 fanIndices[4] = {0, 1, 2, 3};
    S3DVertexComponentArrays fanArrays = arraysOf(fan);
    SColouredVertex quad[4] = {{60, 10, 0, SColor(255, 0, 255, 0)},
                               {60, 50, 0, SColor(255, 0, 255, 0)},
                               {100, 50, 0, SColor(255, 0, 255, 0)},
                               {100, 10, 0, SColor(255, 0, 255, 0)}};
    S3DVertexComponentArrays quadArrays = arraysOf(quad);
    SColouredVertex strip[4] = {{110, 10, 0, SColor(255, 0, 0, 255)},
                                {110, 50, 0, SColor(255, 0, 0, 255)},
                                {150, 10, 0, SColor(255, 0, 0, 255)},
                                {150, 50, 0, SColor(255, 0, 0, 255)}};
    S3DVertexComponentArrays stripArrays = arraysOf(strip);

    gl::CCallRecorder calls;
    driver->drawVertexPrimitiveList(&fanArrays, fanIndices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLE_FAN,
                                    EIT_16BIT, nullptr);
    driver->drawVertexPrimitiveList(&stripArrays, fanIndices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLE_STRIP,
                                    EIT_16BIT, nullptr);
    EXPECT_EQ(draws(calls), 0u);
    // A quad cannot join the batch: the batch goes first, then the quad on its own.
    driver->drawVertexPrimitiveList(&quadArrays, fanIndices, 0, 4, 1, EVT_COMPONENT_ARRAYS, EPT_QUADS, EIT_16BIT,
                                    nullptr);
    EXPECT_EQ(draws(calls), 2u);
    driver->endScene2D();
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));
    EXPECT_EQ(pixel(80, 30), SColor(255, 0, 255, 0));
    EXPECT_EQ(pixel(130, 30), SColor(255, 0, 0, 255));
    driver->endScene();
}

TEST_F(GLBatching, BatchedPositionsCarryTheirOwnWorldTransform)
{
    begin2D();
    SColouredVertex v[4] = {{0, 0, 0, SColor(255, 255, 255, 0)},
                            {0, 10, 0, SColor(255, 255, 255, 0)},
                            {10, 10, 0, SColor(255, 255, 255, 0)},
                            {10, 0, 0, SColor(255, 255, 255, 0)}};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    S3DVertexComponentArrays arrays = arraysOf(v);
    for (int i = 0; i < 3; ++i)
    {
        core::CMatrix4<f32> world;
        world.setTranslation(core::vector3d<f32>(20.f + 40.f * i, 100.f, 0.f));
        driver->setTransform(ETS_WORLD, world);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                        nullptr);
    }
    scene::CBatchBuffer* batch = driver->getBatchMeshManager()->getBuffer();
    ASSERT_EQ(batch->getVertexCount(), 12u);
    EXPECT_EQ(batch->getPosition(10), core::vector3d<f32>(110.f, 110.f, 0.f));
    driver->endScene2D();
    EXPECT_EQ(pixel(25, 105), SColor(255, 255, 255, 0));
    EXPECT_EQ(pixel(105, 105), SColor(255, 255, 255, 0));
    EXPECT_EQ(pixel(75, 105), SColor(255, 0, 0, 0));
    driver->endScene();
}
