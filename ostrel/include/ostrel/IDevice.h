#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/video/CVideoModeList.h"
#include "ostrel/video/EColorFormat.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class CLogger;
class CTimer;
class IEventReceiver;
class IOSOperator;
namespace collada
{
class CResFileManager;
}
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace io
{
class IFileSystem;
}
namespace scene
{
class CSceneManager;
}
namespace video
{
class C2DDriver;
class IVideoDriver;
} // namespace video

// The engine's root object: it starts the engine and owns every engine service. The platform's
// device completes it with the OS-dependent parts, the video driver and the frame loop.
class IDevice : public IReferenceCounted
{
public:
    // The engine version this library is.
    static const c8* const EngineVersion;

    explicit IDevice(const SCreationParameters& params);
    ~IDevice() override;

    virtual bool run() = 0;
    virtual void yield() = 0;
    virtual void sleep(u32 ms, bool pauseTimer = false) = 0;
    virtual video::CVideoModeList* getVideoModeList();
    virtual void setWindowCaption(const wchar_t* text) = 0;
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    virtual bool isFullscreen() const;
    virtual video::ECOLOR_FORMAT getColorFormat() const;
    virtual void closeDevice() = 0;
    virtual void setResizeAble(bool resize) = 0;
    virtual void setScreenCapture(bool) {}

    // Stores the receiver and hands it to the logger and the GUI environment.
    void setEventReceiver(IEventReceiver* receiver);
    IEventReceiver* getEventReceiver() const { return UserReceiver; }
    // Makes the 2D driver, the GUI environment and the scene manager once the video driver exists.
    void createGUIAndScene();
    // False, with a warning, when `text` is not this engine's version.
    static bool checkVersion(const c8* text);

    video::IVideoDriver* getVideoDriver() const { return VideoDriver; }
    video::C2DDriver* get2DDriver() const { return Driver2D; }
    scene::CSceneManager* getSceneManager() const { return SceneManager; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return GUIEnvironment; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    CTimer* getTimer() const { return Timer; }
    gui::ICursorControl* getCursorControl() const { return CursorControl; }
    IOSOperator* getOSOperator() const { return Operator; }
    collada::CResFileManager* getResFileManager() const { return ResFileManager; }
    CLogger* getLogger() const { return Logger; }
    const SCreationParameters& getCreationParameters() const { return CreationParams; }

protected:
    collada::CResFileManager* ResFileManager;
    video::IVideoDriver* VideoDriver;
    video::C2DDriver* Driver2D;
    gui::IGUIEnvironment* GUIEnvironment;
    scene::CSceneManager* SceneManager;
    CTimer* Timer;
    gui::ICursorControl* CursorControl;
    IEventReceiver* UserReceiver;
    CLogger* Logger;
    IOSOperator* Operator;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    video::CVideoModeList VideoModeList;
    SCreationParameters CreationParams;
};

// The one way to make a device: the new device with one reference for the caller, or null when
// the driver asked for cannot be made.
IDevice* createDeviceEx(const SCreationParameters& params);
} // namespace ostrel
