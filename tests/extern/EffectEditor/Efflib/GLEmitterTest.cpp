// Emitters drawn by the scene manager through the OpenGL ES driver on Mesa: each description's
// own texture, and a few frames of a disc emitter compared with a small golden image
// (tests/golden/efflib_emitter.png, every channel within 2; TESSIM_UPDATE_GOLDEN=1 writes it anew).
#include "EfflibTestSupport.h"
#include "Efflib/IEmitter.h"
#include "Efflib/ParticleDesc.h"
#include "TestSupport.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Builds a 64x96 headless GL screen and device for each test, with a camera ten units down -z
// looking at the origin, so world +x appears on the screen's left.
class GLEmitters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 64;
        options.height = 96;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        // When creation fails, error carries the platform's reason.
        ASSERT_TRUE(screen) << error;
        view.reset(new OstrelGLView);
        ASSERT_TRUE(view->initWithCoder(*screen));
        SCreationParameters params;
        params.WindowWidth = 64;
        params.WindowHeight = 96;
        // The window size matches the platform surface, so screenshots are 64x96, the size both
        // tests scan.
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        // The device is published to efflib_test::g_device while the test runs, and TearDown
        // resets it to null.
        efflib_test::g_device = device;
        smgr = device->getSceneManager();
        driver->setOrientation3D(EOO_0);
        scene::CCameraSceneNode* camera =
            new scene::CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
        smgr->getRootNode()->addChild(camera);
        // The root holds the camera after addChild, so this reference is released at once.
        camera->drop();
        smgr->setActiveCamera(camera);
    }
    void TearDown() override
    {
        // The guards let TearDown run after a SetUp that stopped at an assertion. The scene is
        // cleared before the device is dropped, and the view and screen go last.
        if (smgr) smgr->clear();
        efflib_test::g_device = nullptr;
        if (device) device->drop();
        view.reset();
        screen.reset();
    }
    // A soft round dot of one colour, registered under `name`.
    void addDot(const char* name, SColor colour)
    {
        CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(16, 16));
        for (s32 y = 0; y < 16; ++y)
            for (s32 x = 0; x < 16; ++x)
            {
                // Alpha falls linearly from 1 at the centre (7.5, 7.5) to 0 at 8 pixels out, and
                // each colour channel is premultiplied by it. For example, pixel (7, 7) gets a ≈
                // 0.91, while corner (0, 0) is at d ≈ 1.33 and stays fully transparent.
                const float d = std::sqrt((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)) / 8.f;
                const float a = d >= 1.f ? 0.f : 1.f - d;
                // SColor takes alpha first, then red, green and blue.
                image->setPixel(x, y,
                                SColor(static_cast<u32>(255 * a), static_cast<u32>(colour.getRed() * a),
                                       static_cast<u32>(colour.getGreen() * a),
                                       static_cast<u32>(colour.getBlue() * a)));
            }
        driver->getTextureManager().addTexture(name, image, false);
        // This function's reference to the image is released once it has been handed to the
        // texture manager.
        image->drop();
    }
    void frame()
    {
        // Clears to opaque black, so any lit pixel in a screenshot comes from the scene.
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        smgr->drawAll();
        driver->endScene();
    }

    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    IDevice* device = nullptr;
    IVideoDriver* driver = nullptr;
    scene::CSceneManager* smgr = nullptr;
};
} // namespace

TEST_F(GLEmitters, TwoEmittersOfOneBlendTypeDrawWithTheirOwnTextures)
{
    addDot("red.tga", SColor(255, 255, 0, 0));
    addDot("blue.tga", SColor(255, 0, 0, 255));
    IEmitter* left = new IEmitter(nullptr);
    IEmitter* right = new IEmitter(nullptr);
    for (IEmitter* e : {left, right})
    {
        // Zero speed keeps the particles where the emitter puts them, so each dot stays on its own
        // side of the screen.
        e->speed = CKeyDataFloat(0.f);
        e->m_interval = 1000;
        e->GetDesc().width = CKeyDataFloat(4.f);
        e->GetDesc().height = CKeyDataFloat(4.f);
        // Both emitters use the same blend type, so the check below shows that their materials
        // still differ by texture.
        e->GetDesc().SetBlendType(1);
    }
    left->GetDesc().SetTextureName("red.tga");
    right->GetDesc().SetTextureName("blue.tga");
    EXPECT_NE(left->GetDesc().GetMaterial(), right->GetDesc().GetMaterial());
    left->setPosition(2, 0, 0); // world +x is screen left
    right->setPosition(-2, 0, 0);
    smgr->update(0.f, false);
    left->update(1);
    right->update(1);
    frame();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    // Find the brightest red and blue on each half.
    int redLeft = 0, blueLeft = 0, redRight = 0, blueRight = 0;
    for (s32 y = 0; y < 96; ++y)
        for (s32 x = 0; x < 64; ++x)
        {
            const SColor c = shot->getPixel(x, y);
            // Column 32 splits the 64-pixel width. The left half is where the emitter at +2
            // appears.
            if (x < 32)
            {
                redLeft = std::max<int>(redLeft, c.getRed());
                blueLeft = std::max<int>(blueLeft, c.getBlue());
            }
            else
            {
                redRight = std::max<int>(redRight, c.getRed());
                blueRight = std::max<int>(blueRight, c.getBlue());
            }
        }
    shot->drop();
    // Each half must show its own dot brightly and almost none of the other colour, which does not
    // hold if both emitters drew with one texture.
    EXPECT_GT(redLeft, 150);
    EXPECT_LT(blueLeft, 20);
    EXPECT_GT(blueRight, 150);
    EXPECT_LT(redRight, 20);
    // Each emitter is detached from the scene, then this test's reference to it is released.
    for (IEmitter* e : {left, right})
    {
        e->remove();
        e->drop();
    }
}

TEST_F(GLEmitters, DiscEmitterAfterAFewFramesMatchesTheGoldenImage)
{
    // A fixed seed makes any use of std::rand by the emitter repeat the same particles on every
    // run, which the golden comparison depends on.
    std::srand(2026);
    addDot("spark.tga", SColor(255, 255, 200, 80));
    IEmitter* e = new IEmitter(nullptr);
    e->m_shape = 1;
    e->radiusX = CKeyDataFloat(3.f);
    e->radiusZ = CKeyDataFloat(3.f);
    e->speed = CKeyDataFloat(2.f);
    e->emitCount = CKeyDataFloat(6.f);
    e->m_interval = 1;
    e->setRotation(core::quaternion(-1.5707964f, 0, 0)); // the disc faces the camera
    e->rotationX = CKeyDataFloat(-1.5707964f);
    e->GetDesc().width = CKeyDataFloat(1.5f);
    e->GetDesc().height = CKeyDataFloat(1.5f);
    e->GetDesc().SetTextureName("spark.tga");
    // Five steps of 33 ms are taken, with a frame drawn after each. More than 10 live particles
    // afterwards shows that emission ran across the steps.
    for (u32 t = 1; t <= 5; ++t)
    {
        smgr->update(33.f, false);
        frame();
    }
    EXPECT_GT(e->GetLiveParticleCount(), 10);

    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/efflib_emitter.png";
    // With TESSIM_UPDATE_GOLDEN set, the shot is written as the new golden PNG, with a text note
    // naming the GL renderer. The comparison below still runs, now against the file just written.
    if (std::getenv("TESSIM_UPDATE_GOLDEN"))
    {
        io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
        ASSERT_NE(out, nullptr);
        IImageWriter* png = createImageWriterPNG();
        EXPECT_TRUE(png->writeImage(out, shot));
        png->drop();
        out->drop();
        const std::string note =
            std::string("GL renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n";
        tessim_test::writeAll(std::string(TESSIM_SOURCE_DIR) + "/tests/golden/efflib_emitter.txt",
                              note.data(), note.size());
    }
    // The golden image is loaded back through the texture manager and must have the shot's size
    // before the pixel-by-pixel comparison.
    IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
    ASSERT_NE(reference, nullptr) << golden;
    ASSERT_EQ(reference->getDimension(), shot->getDimension());
    int worst = 0, lit = 0;
    for (s32 y = 0; y < 96; ++y)
        for (s32 x = 0; x < 64; ++x)
        {
            const SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
            // worst keeps the largest per-channel difference over red, green and blue. Alpha is
            // not compared.
            worst = std::max({worst, std::abs(int(a.getRed()) - int(b.getRed())),
                              std::abs(int(a.getGreen()) - int(b.getGreen())),
                              std::abs(int(a.getBlue()) - int(b.getBlue()))});
            // lit counts pixels with red above 60, so a blank frame that matches a blank golden
            // image still fails.
            lit += a.getRed() > 60;
        }
    EXPECT_LE(worst, 2);
    EXPECT_GT(lit, 40); // the sparks are there to see
    reference->drop();
    shot->drop();
    e->remove();
    e->drop();
}
