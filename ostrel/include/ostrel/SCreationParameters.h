#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
class IDeviceHost;
class IEventReceiver;

// What the application asks of the device; copied whole into it.
struct SCreationParameters
{
    SCreationParameters()
        : DriverKind(1), WindowWidth(320), WindowHeight(480), ColorBits(16), DepthBits(16), FullScreen(false),
          StencilBuffer(false), Flag1(false), Flag2(false), FurtherSettings{},
          Receiver(nullptr), FurtherValues{0, -1, -1}, VersionText("0.1.0.2"), Host(nullptr)
    {
    }

    // 0 null driver, 1 OpenGL ES 1 driver; every other kind is refused.
    s32 DriverKind;
    s32 WindowWidth;
    s32 WindowHeight;
    u8 ColorBits;
    u8 DepthBits;
    bool FullScreen;
    bool StencilBuffer;
    bool Flag1;
    // Handed to the fixed-function GL driver at its construction.
    bool Flag2;
    // Room the application fills; the device does not read these.
    u8 FurtherSettings[15];
    IEventReceiver* Receiver;
    s32 FurtherValues[3];
    // The engine version the application was built for.
    const char* VersionText;
    // Where finished frames go and where the bundle's resources are. Null: the engine GL view
    // and the running platform's bundle folder.
    IDeviceHost* Host;
};

// Stands in for the engine GL view and the platform's bundle folder (a device without a screen,
// an embedding that presents its own way).
class IDeviceHost
{
public:
    virtual ~IDeviceHost() {}
    // Presents the finished frame.
    virtual void flush() = 0;
    // The bundle's resource folder (UTF-8), which becomes the working directory; null keeps
    // the current one.
    virtual const char* getResourceFolder() const = 0;
};
} // namespace ostrel
