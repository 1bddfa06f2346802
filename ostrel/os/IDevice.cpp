/*
 * Builds and tears down the engine device. Construction initialises the library, a resource file
 * manager, the timers, the shared logger and a file system, then logs the engine version and
 * checks it against the application's. createGUIAndScene later builds the 2D driver, GUI and scene
 * manager from whatever VideoDriver, CursorControl and Operator hold at that time. Destruction
 * drops the parts in a fixed order, calls exit, and only then releases the logger.
 * setEventReceiver forwards the receiver to the logger and GUI.
 */
#include "ostrel/IDevice.h"
#include "ostrel/CLogger.h"
#include "ostrel/COstrelFactory.h"
#include "ostrel/CTimer.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>

namespace ostrel
{
namespace
{
// The member is cleared before drop runs, so anything drop triggers that reads the member sees
// null rather than the object being released.
template <class T> void dropAndClear(T*& part)
{
    T* gone = part;
    part = nullptr;
    if (gone) gone->drop();
}
} // namespace

const c8* const IDevice::EngineVersion = "0.1.0.2";

IDevice::IDevice(const SCreationParameters& params)
    : ResFileManager(nullptr), VideoDriver(nullptr), Driver2D(nullptr), GUIEnvironment(nullptr),
      SceneManager(nullptr), Timer(nullptr), CursorControl(nullptr), UserReceiver(params.Receiver),
      Logger(nullptr), Operator(nullptr), CreationParams(params)
{
    ostrel::init();

    ResFileManager = new collada::CResFileManager(this);

    Timer = new CTimer();
    os::Timer::initTimer();

    // The device adopts the installed logger; the printer keeps pointing at it.
    if (os::Printer::Logger)
    {
        Logger = os::Printer::Logger;
        // The device holds its own reference to the logger for as long as it lives.
        Logger->grab();
        Logger->setReceiver(UserReceiver);
    }

    FileSystem = COstrelFactory::getInstance()->createFileSystem();

    core::stringc text("Ostrel Engine version ");
    text += EngineVersion;
    os::Printer::log(text.c_str(), ELL_INFORMATION);

    // A mismatch only logs a warning; construction carries on.
    checkVersion(params.VersionText);
}

IDevice::~IDevice()
{
    // Each part is cleared as it goes: what is released later (scene files, nodes) asks the device for
    // its driver and must find none rather than a freed one.
    dropAndClear(GUIEnvironment);
    dropAndClear(Driver2D);
    dropAndClear(VideoDriver);
    dropAndClear(SceneManager);
    dropAndClear(CursorControl);
    dropAndClear(Operator);
    dropAndClear(Timer);
    dropAndClear(ResFileManager);

    ostrel::exit();

    // The printer's pointer is cleared only when drop reports true and the printer still points at
    // this logger.
    if (Logger && Logger->drop() && os::Printer::Logger == Logger) os::Printer::Logger = nullptr;
    // The video mode list and the file system go with the members.
}

video::CVideoModeList* IDevice::getVideoModeList()
{
    return &VideoModeList;
}

bool IDevice::isFullscreen() const
{
    return CreationParams.FullScreen;
}

video::ECOLOR_FORMAT IDevice::getColorFormat() const
{
    // Always reports RGB 565, whatever the driver.
    return video::ECF_R5G6B5;
}

void IDevice::setEventReceiver(IEventReceiver* receiver)
{
    UserReceiver = receiver;
    if (Logger) Logger->setReceiver(receiver);
    if (GUIEnvironment) GUIEnvironment->setUserEventReceiver(receiver);
}

void IDevice::createGUIAndScene()
{
    // Without a video driver no 2D driver is made; the GUI and scene manager are still created,
    // with a null driver.
    if (VideoDriver) Driver2D = new video::C2DDriver(VideoDriver);
    GUIEnvironment = COstrelFactory::getInstance()->createGUIEnvironment(FileSystem, VideoDriver, Operator);
    SceneManager = COstrelFactory::getInstance()->createSceneManager(VideoDriver, FileSystem, CursorControl,
                                                                     GUIEnvironment);
    // Re-applying the stored receiver hands it to the GUI environment that now exists.
    setEventReceiver(UserReceiver);
}

bool IDevice::checkVersion(const c8* text)
{
    if (text && std::strcmp(text, EngineVersion) == 0) return true;
    core::stringc message("Warning: The library version of the Ostrel Engine (");
    message += EngineVersion;
    message += ") does not match the version the application was compiled with (";
    // A null text appears as empty in the warning.
    message += text ? text : "";
    message += "). This may cause problems.";
    os::Printer::log(message.c_str(), ELL_WARNING);
    return false;
}
} // namespace ostrel
