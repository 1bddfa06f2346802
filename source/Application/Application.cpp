/*
 * Builds the engine device and a Root singleton, and tears them down again. init makes the device
 * with fixed creation parameters and keeps its video driver, scene manager and texture manager. It
 * copies those into a new Root and gives the Root a touchpad, menu factory, graphics and input
 * object. It then mounts the working folder and installs an event receiver. run draws while the
 * device keeps running. The destructor frees Root's helpers first and drops the device last.
 */
#include "Application/Application.h"
#include "Common/ASprite.h"
#include "Common/CGLFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuFactory.h"
#include "Input.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IVideoDriver.h"

namespace
{
// Driver option that sends draws to the engine's batch mesh manager.
const ostrel::u32 kOptionBatching = 128;
} // namespace

Application::Application()
    : m_pRoot(nullptr), m_pDevice(nullptr), m_pSceneManager(nullptr), m_pVideoDriver(nullptr),
      m_pTextureManager(nullptr), m_nWindowWidth(320), m_nWindowHeight(480)
{
}

Application::~Application()
{
    if (m_pRoot)
    {
        delete m_pRoot->m_pTouchpad;
        m_pRoot->m_pTouchpad = nullptr;
        delete m_pRoot->m_pMenuFactory;
        m_pRoot->m_pMenuFactory = nullptr;
        delete m_pRoot->m_pGraphics;
        m_pRoot->m_pGraphics = nullptr;
        delete m_pRoot->m_pInput;
        m_pRoot->m_pInput = nullptr;
    }
    if (m_pDevice)
    {
        ostrel::IEventReceiver* receiver = m_pDevice->getEventReceiver();
        // The receiver is detached before it is deleted, so the device never holds a pointer to a
        // freed receiver.
        m_pDevice->setEventReceiver(nullptr);
        delete receiver;
    }
    if (m_pRoot)
    {
        m_pRoot->FreeFont();
        m_pRoot->FreeText();
        // The shared sprite and glyph materials belong to this device's driver.
        ASprite::ReleaseSharedMaterial();
        CGLFont::ReleaseSharedMaterial();
        // The singleton is cleared only when it still points at this root; a singleton set
        // elsewhere is left in place.
        if (Root::msSingleton == m_pRoot) Root::msSingleton = nullptr;
        delete m_pRoot;
        m_pRoot = nullptr;
    }
    // The device goes with the application, so its GL objects are freed while the view's context lives.
    if (m_pDevice)
    {
        m_pDevice->drop();
        m_pDevice = nullptr;
    }
}

// A value of -1 keeps the constructor's size, so init(-1, 600) gives 320 x 600. Returns 1 on
// success and 0 when no device or driver can be made. After a failed driver lookup m_pDevice is
// already set, and the destructor drops it.
int Application::init(int width, int height)
{
    if (width != -1) m_nWindowWidth = width;
    if (height != -1) m_nWindowHeight = height;

    ostrel::SCreationParameters params;
    params.DriverKind = 1;
    params.WindowWidth = m_nWindowWidth;
    params.WindowHeight = m_nWindowHeight;
    params.ColorBits = 16;
    params.DepthBits = 16;
    params.FullScreen = false;
    params.StencilBuffer = false;
    params.Flag1 = false;
    params.Flag2 = false;
    params.Receiver = nullptr;
    params.VersionText = "0.1.0.2";
    m_pDevice = ostrel::createDeviceEx(params);
    if (!m_pDevice)
    {
        ostrel::os::Printer::log("Application: the engine device cannot be made.", ostrel::ELL_ERROR);
        return 0;
    }
    m_pDevice->setWindowCaption(L"Tessim");
    m_pVideoDriver = m_pDevice->getVideoDriver();
    if (!m_pVideoDriver)
    {
        ostrel::os::Printer::log("Application: the engine device has no video driver.", ostrel::ELL_ERROR);
        return 0;
    }
    m_pSceneManager = m_pDevice->getSceneManager();
    m_pTextureManager = &m_pVideoDriver->getTextureManager();

    m_pVideoDriver->setClearColorImpl(ostrel::video::SColor(255, 70, 60, 50));
    m_pVideoDriver->setOrientation3D(ostrel::video::EOO_270);

    m_pRoot = new Root();
    // The root is published before the helpers below are made, so it can be reached through the
    // singleton while they are built.
    Root::msSingleton = m_pRoot;
    m_pRoot->m_pDevice = m_pDevice;
    m_pRoot->m_pSceneManager = m_pSceneManager;
    m_pRoot->m_pVideoDriver = m_pVideoDriver;
    m_pRoot->m_pTextureManager = m_pTextureManager;

    m_pRoot->m_pTouchpad = new CTouchpad();
    // The factory reads "touch.txt" from the working folder, the bundle.
    m_pRoot->m_pMenuFactory = new CMenuFactory();
    m_pRoot->m_pGraphics = new Graphics();
    m_pRoot->m_pInput = new CInput();

    // This colour replaces the one set earlier in init and is the one in effect once init returns.
    m_pVideoDriver->setClearColorImpl(ostrel::video::SColor(255, 50, 50, 50));
    ostrel::os::Timer::initTimer();
    // The working directory is the bundle's resource folder, so the empty path mounts the bundle.
    m_pDevice->getFileSystem()->addFolderFileArchive("", true, true);
    m_pVideoDriver->setOption(kOptionBatching, true);
    // The application owns this receiver: the destructor takes it back from the device and deletes
    // it.
    m_pDevice->setEventReceiver(new ExampleEventReceiver());
    return 1;
}

void Application::run()
{
    // Draws one frame per pass for as long as the device's run returns true. Returns at once when
    // init made no device.
    while (m_pDevice && m_pDevice->run())
        draw();
}
