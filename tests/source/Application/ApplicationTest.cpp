// The application base on the headless platform: the device and its services reach the registry, the
// shell services exist, the bundle is mounted, and the destructor takes everything down again.
#include "Application/Application.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>

TEST(GLApplication, InitFillsTheRegistryAndTheDestructorEmptiesIt)
{
    // The bundle folder holds one 2-byte file, so the later size check of 2 shows it was read from
    // this folder.
    tessim_test::TempDir bundle;
    ASSERT_TRUE(tessim_test::writeAll(bundle.file("hello.txt"), "hi", 2));
    platform::PlatformOptions options;
    options.bundleDir = bundle.path();
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    OstrelGLView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    {
        Application app;
        // Before init the window size is already 320 by 480.
        EXPECT_EQ(app.m_nWindowWidth, 320);
        EXPECT_EQ(app.m_nWindowHeight, 480);
        // A result of 1 is taken as success; every check below depends on what init put into Root.
        ASSERT_EQ(app.init(-1, 480), 1);
        // Root::Get hands back the same registry the application keeps in m_pRoot.
        Root* root = Root::Get();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root, app.m_pRoot);
        EXPECT_EQ(root->m_pDevice, app.m_pDevice);
        EXPECT_EQ(root->m_pVideoDriver, app.m_pDevice->getVideoDriver());
        EXPECT_EQ(root->m_pSceneManager, app.m_pDevice->getSceneManager());
        EXPECT_EQ(root->m_pTextureManager, &app.m_pVideoDriver->getTextureManager());
        EXPECT_NE(root->m_pTouchpad, nullptr);
        EXPECT_EQ(root->m_eLanguage, LANGUAGE_NONE);
        EXPECT_EQ(root->m_pApp, nullptr);
        // Each sprite slot, from 0 up to SPRITE_SLOT_NUM, starts empty after init.
        for (int i = 0; i < Root::SPRITE_SLOT_NUM; ++i)
            EXPECT_EQ(root->GetSprite(i), nullptr);
        EXPECT_EQ(app.m_pVideoDriver->getClearColor(), ostrel::video::SColor(255, 50, 50, 50));
        EXPECT_EQ(app.m_pVideoDriver->getOrientation3D(), ostrel::video::EOO_270);
        EXPECT_NE(app.m_pDevice->getEventReceiver(), nullptr);
        // The bundle folder is mounted: its files open by bare name.
        ostrel::io::IReadFile* file = app.m_pDevice->getFileSystem()->createAndOpenFile("hello.txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getSize(), 2);
        // The file came from createAndOpenFile, so the test drops it before the application goes
        // away.
        file->drop();
    }
    // Leaving the block runs the Application destructor, which must leave Root::Get returning
    // null.
    EXPECT_EQ(Root::Get(), nullptr);
}

TEST(Root, SpriteSlotsFillOnlyWhenEmpty)
{
    Root root;
    // These pointers are only stored and compared, never dereferenced, so any distinct values will
    // do.
    AnimObject2D* a = reinterpret_cast<AnimObject2D*>(0x10);
    AnimObject2D* b = reinterpret_cast<AnimObject2D*>(0x20);
    EXPECT_TRUE(root.SetSpriteIfEmpty(Root::SPRITE_JOINT, a));
    // A slot that is already taken refuses the second sprite and keeps the first one.
    EXPECT_FALSE(root.SetSpriteIfEmpty(Root::SPRITE_JOINT, b));
    EXPECT_EQ(root.GetSprite(Root::SPRITE_JOINT), a);
    // Only the holder's sprite is cleared.
    root.ClearSprite(Root::SPRITE_JOINT, b);
    EXPECT_EQ(root.GetSprite(Root::SPRITE_JOINT), a);
    root.ClearSprite(Root::SPRITE_JOINT, a);
    EXPECT_EQ(root.GetSprite(Root::SPRITE_JOINT), nullptr);
    // SPRITE_SLOT_NUM and -1 lie outside the slots, so setting fails; reading slot 99 answers
    // null.
    EXPECT_FALSE(root.SetSpriteIfEmpty(Root::SPRITE_SLOT_NUM, a));
    EXPECT_FALSE(root.SetSpriteIfEmpty(-1, a));
    EXPECT_EQ(root.GetSprite(99), nullptr);
}
