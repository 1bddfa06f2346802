// The game's effects from the bundle, placed as the end of a match places them, drawn by the scene
// manager through the OpenGL ES driver on Mesa with the application's camera and screen turn. The
// frames are written beside the bundle in the build folder (effects_match_end_*.png) for a look by eye.
#include "Common/Root.h"
#include "Effect/EffectManager.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;

TEST(GLGameEffects, FireworksAndFlashAtTheEndOfAMatchLightTheScreenAndGo)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    options.documentsDir = docs.path();
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    OstrelGLView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    SCreationParameters params;
    IDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::CSceneManager* smgr = device->getSceneManager();
    Root* root = new Root();
    Root::msSingleton = root;
    root->m_pDevice = device;
    root->m_pVideoDriver = driver;
    root->m_pSceneManager = smgr;

    // The application's camera and screen turn.
    driver->setOrientation3D(video::EOO_270);
    smgr->addSceneNode("camera", smgr->getRootNode());
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    camera->setUpVector(core::vector3df(0, 1, 0));
    camera->setTarget(core::vector3df(0, 0, 0));
    camera->setPosition(core::vector3df(10, 10, -30));

    std::srand(5);
    EffectManager* pool = new EffectManager();
    const int flash = pool->CreateEffectInstance("2.beff");
    const int fire = pool->CreateEffectInstance("1.beff");
    ASSERT_GE(flash, 0);
    ASSERT_GE(fire, 0);
    pool->GetEffect(fire)->m_releaseWhenFinished = 1;
    pool->GetEffect(fire)->SetScale(10.f, 10.f, 1.f);
    pool->GetEffect(fire)->SetPosition(-20.f, -15.f, 0.f);
    pool->GetEffect(flash)->SetScale(10.f, 10.f, 1.f);
    pool->GetEffect(flash)->SetPosition(0.f, 5.f, 0.f);

    int brightest = 0;
    int frame = 0;
    for (; frame < 300 && pool->GetEffect(fire); ++frame)
    {
        driver->setClearColorImpl(video::SColor(255, 0, 0, 40));
        driver->clearBuffers(3);
        driver->beginScene();
        smgr->update(33.f, false);
        smgr->drawAll();
        pool->Update(33);
        if (frame == 25 || frame == 45)
        {
            video::IImage* shot = driver->createScreenShot();
            ASSERT_NE(shot, nullptr);
            int lit = 0;
            for (s32 y = 0; y < 480; y += 2)
                for (s32 x = 0; x < 320; x += 2)
                {
                    const video::SColor c = shot->getPixel(x, y);
                    lit += c.getRed() + c.getGreen() > 200;
                }
            brightest = std::max(brightest, lit);
            const std::string out =
                std::string(TESSIM_BUNDLE_DIR) + "/../effects_match_end_" + std::to_string(frame) + ".png";
            io::IWriteFile* file = device->getFileSystem()->createAndWriteFile(out.c_str());
            if (file)
            {
                video::IImageWriter* png = video::createImageWriterPNG();
                png->writeImage(file, shot);
                png->drop();
                file->drop();
            }
            shot->drop();
        }
        driver->endScene();
    }
    // The sparks and the glow light a good part of the screen, and the fireworks end and go.
    EXPECT_GT(brightest, 300);
    EXPECT_EQ(pool->GetEffect(fire), nullptr);
    EXPECT_LT(frame, 300);
    EXPECT_NE(pool->GetEffect(flash), nullptr); // stays until the match code destroys it
    delete pool;
    Root::msSingleton = nullptr;
    delete root;
    device->drop();
}
