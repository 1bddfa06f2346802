/*
 * A video driver that draws nothing. Its constructor sets up the shader manager, an identity
 * matrix, a viewport covering the screen size, every feature flag set on, and fixed name strings.
 * Texture and render-target creation return empty pointers, setClipPlane reports failure, and the
 * scissor, color-mask and depth-range setters do nothing. createNullDriver is the way to build
 * one.
 */
#include "ostrel/video/CNullDriver.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/CNullShaderManager.h"
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace video
{
// The manager is built before the base class, so the base constructor can take it. The manager
// only learns its driver later, through initDriver.
CNullShaderManager* CNullDriver::makeShaderManager()
{
    return new CNullShaderManager();
}

CNullDriver::CNullDriver(IDevice* device) : IVideoDriver(device, makeShaderManager())
{
    Identity.makeIdentity();
    // This cast holds because ShaderManager is always the object that makeShaderManager made.
    static_cast<CNullShaderManager*>(ShaderManager)->initDriver(this);
    // ScreenSize comes from the base class, so the viewport uses whatever size it holds at this
    // point.
    ViewPort = core::rect<s32>(0, 0, ScreenSize.Width, ScreenSize.Height);
    for (u8& f : FeatureEnabled)
        f = 1;
    DriverName = "NullDriver";
    VendorName = "Not available on this driver.";
}

// Records the frame but, making no GPU copies, has no links to age; the counters run on
// across frames since beginScene does not reset them.
bool CNullDriver::endScene()
{
    FPSCounter.registerFrame(os::Timer::getRealTime(), FrameCounters[0], FrameCounters[1], FrameCounters[2],
                             FrameCounters[3]);
    return true;
}

boost::intrusive_ptr<ITexture> CNullDriver::addRenderTargetTexture(const core::dimension2d<s32>&, const char*,
                                                                   ECOLOR_FORMAT)
{
    return boost::intrusive_ptr<ITexture>();
}

boost::intrusive_ptr<ITexture> CNullDriver::createTexture(IImage*, const char*)
{
    // Hands back a copy of one shared empty pointer, so callers always get a null texture.
    static const boost::intrusive_ptr<ITexture> none;
    return none;
}

boost::intrusive_ptr<ITexture> CNullDriver::createDeviceDependentNativeTextureFromFile(io::IReadFile*,
                                                                                       const char*, bool)
{
    static const boost::intrusive_ptr<ITexture> none;
    return none;
}

bool CNullDriver::setClipPlane(u32, const core::plane3d<f32>&, bool)
{
    return false;
}
void CNullDriver::enableClipPlane(u32, bool) {}
void CNullDriver::setScissor(const core::rect<s32>&) {}
void CNullDriver::resetScissor() {}
void CNullDriver::setColorMask(bool, bool, bool, bool) {}
void CNullDriver::setDepthRange(f32, f32) {}

// The caller holds the single reference created by new.
IVideoDriver* createNullDriver(IDevice* device)
{
    return new CNullDriver(device);
}
} // namespace video
} // namespace ostrel
