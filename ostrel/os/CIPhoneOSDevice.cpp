/*
 * Brings up an engine device on a mobile platform. Construction reads the OS version and points
 * the file system at a resource folder. It then creates a cursor control sized to the window and
 * picks a video driver by DriverKind before building the GUI, the scene and a keyboard bridge. The
 * destructor detaches that bridge from the platform before it is destroyed. createDeviceEx hands
 * the device out only when a driver exists or the null driver was asked for. The nested cursor
 * control turns cursor positions into 0..1 fractions of the window or of a reference rectangle.
 */
#include "ostrel/CIPhoneOSDevice.h"
#include "ostrel/COSOperator.h"
#include "ostrel/CTimer.h"
#include "ostrel/gui/CGUIKeyboardBridge.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/IVideoDriver.h"
#include <cerrno>
#include <ctime>
#include <sched.h>
#include <sys/utsname.h>
#include "platform/Platform.h"

namespace ostrel
{
CIPhoneOSDevice::CIPhoneOSDevice(const SCreationParameters& params) : IDevice(params), Running(true)
{
    struct utsname info;
    // If uname fails, the version string is empty.
    const char* version = uname(&info) == 0 ? info.version : "";
    Operator = new COSOperator(version);
    os::Printer::log(version, ELL_INFORMATION);

    // Bundle files are found relative to the working directory: the host's resource folder, else
    // the running platform's bundle folder.
    const char* folder = nullptr;
    if (CreationParams.Host)
        folder = CreationParams.Host->getResourceFolder();
    else if (platform::Platform* screen = platform::Platform::current())
        folder = screen->services().bundleDir().empty() ? nullptr : screen->services().bundleDir().c_str();
    if (folder && FileSystem) FileSystem->changeWorkingDirectoryTo(folder);

    CursorControl = new CCursorControl(core::dimension2d<s32>(params.WindowWidth, params.WindowHeight), this);

    switch (params.DriverKind)
    {
    // Kind 0 gives the null driver and kind 1 gives OpenGL ES 1. Kinds 128 and 256, and any other
    // kind, only log an error and create no driver.
    case 0:
        VideoDriver = video::createNullDriver(this);
        break;
    case 1:
        VideoDriver = video::createOpenGLES1Driver(this);
        break;
    case 128:
    case 256:
        os::Printer::log("This driver is not available in OSX. Try OpenGL or Software renderer.", ELL_ERROR);
        break;
    default:
        os::Printer::log("Unable to create video driver of unknown type.", ELL_ERROR);
        break;
    }

    createGUIAndScene();
    // The window's keys and typed text reach the GUI.
    if (platform::Platform* screen = platform::Platform::current(); screen && GUIEnvironment)
    {
        // The bridge is owned by the device, and the platform keeps only a raw pointer to it.
        Keyboard = std::make_unique<gui::CGUIKeyboardBridge>(GUIEnvironment);
        screen->setKeyboardListener(Keyboard.get());
    }
}

CIPhoneOSDevice::~CIPhoneOSDevice()
{
    platform::Platform* screen = platform::Platform::current();
    // The listener is cleared only if it is still this bridge, so one installed later is left
    // alone. Clearing it before the bridge is destroyed keeps the platform from holding a pointer
    // to freed memory.
    if (Keyboard && screen && screen->keyboardListener() == Keyboard.get())
        screen->setKeyboardListener(nullptr);
}

bool CIPhoneOSDevice::run()
{
    // Advances the global timer once per call, then reports whether the device is still running.
    os::Timer::tick();
    return Running;
}

void CIPhoneOSDevice::yield()
{
    sched_yield();
}

void CIPhoneOSDevice::sleep(u32 ms, bool pauseTimer)
{
    // A missing timer counts as stopped, so it is never touched below.
    const bool wasStopped = Timer ? Timer->isStopped() : true;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    // 1500 ms becomes 1 s plus 500000000 ns.
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;

    // Only a running timer is paused, so a timer the caller had already stopped is not restarted
    // afterwards.
    if (pauseTimer && !wasStopped) Timer->stop();
    // Sleep the whole time even when a signal interrupts it.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR)
    {
    }
    if (pauseTimer && !wasStopped) Timer->start();
}

void CIPhoneOSDevice::flush()
{
    // A host, when present, takes the flush; otherwise the GL view does, if one exists.
    if (CreationParams.Host)
        CreationParams.Host->flush();
    else if (OstrelGLView* view = OstrelGLView::OstrelViewInstance())
        view->flush();
}

IDevice* createDeviceEx(const SCreationParameters& params)
{
    CIPhoneOSDevice* device = new CIPhoneOSDevice(params);
    // A device with no driver is kept only when the null driver was requested; otherwise it is
    // dropped and null is returned.
    if (device->getVideoDriver() || params.DriverKind == 0) return device;
    device->drop();
    return nullptr;
}

// The reciprocals are stored so relative positions multiply instead of divide. A zero width or
// height gives 0, so relative positions come out 0 rather than dividing by zero.
CIPhoneOSDevice::CCursorControl::CCursorControl(const core::dimension2d<s32>& windowSize,
                                                CIPhoneOSDevice* device)
    : CursorPos(0, 0), WindowSize(windowSize),
      InvWindowSize(windowSize.Width ? 1.f / static_cast<f32>(windowSize.Width) : 0.f,
                    windowSize.Height ? 1.f / static_cast<f32>(windowSize.Height) : 0.f),
      ReferenceRect(0, 0, 0, 0), Device(device), IsVisible(true), UseReferenceRect(false)
{
}

void CIPhoneOSDevice::CCursorControl::setPosition(f32 x, f32 y)
{
    // Fractions become pixels truncated toward zero: width 320 and x 0.5 give 160.
    setPosition(static_cast<s32>(static_cast<f32>(WindowSize.Width) * x),
                static_cast<s32>(static_cast<f32>(WindowSize.Height) * y));
}

void CIPhoneOSDevice::CCursorControl::setPosition(const core::position2d<s32>& p)
{
    // The pixel setter is called only when the position actually changes.
    if (p != CursorPos) setPosition(p.X, p.Y);
}

// With a reference rectangle the position is divided by the rectangle's size; its corner is
// not subtracted.
core::position2d<f32> CIPhoneOSDevice::CCursorControl::getRelativePosition()
{
    if (!UseReferenceRect)
        return core::position2d<f32>(static_cast<f32>(CursorPos.X) * InvWindowSize.Width,
                                     static_cast<f32>(CursorPos.Y) * InvWindowSize.Height);
    return core::position2d<f32>(static_cast<f32>(CursorPos.X) / static_cast<f32>(ReferenceRect.getWidth()),
                                 static_cast<f32>(CursorPos.Y) / static_cast<f32>(ReferenceRect.getHeight()));
}

// A stored rectangle never has a zero or odd width or height, so relative positions never
// divide by zero.
void CIPhoneOSDevice::CCursorControl::setReferenceRect(core::rect<s32>* rect)
{
    // A null rectangle switches back to window-relative positions.
    if (!rect)
    {
        UseReferenceRect = false;
        return;
    }
    ReferenceRect = *rect;
    UseReferenceRect = true;
    const s32 h = ReferenceRect.getHeight();
    // A height of 0 becomes 1, 99 becomes 100, and 100 stays as it is. The width below is adjusted
    // the same way.
    if (h == 0 || (h & 1)) ReferenceRect.LowerRightCorner.Y += 1;
    const s32 w = ReferenceRect.getWidth();
    if (w == 0 || (w & 1)) ReferenceRect.LowerRightCorner.X += 1;
}
} // namespace ostrel
