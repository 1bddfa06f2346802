#pragma once
#include "ostrel/IDevice.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/video/IImagePresenter.h"
#include <memory>

namespace ostrel
{
namespace gui
{
class CGUIKeyboardBridge;
}
// The device of the handheld platform: OS information, the bundle's resource folder as the
// working directory, a cursor control, the video driver of the creation parameters, and the
// frame-loop operations. Frames are presented through the platform host.
class CIPhoneOSDevice : public IDevice, public video::IImagePresenter
{
public:
    explicit CIPhoneOSDevice(const SCreationParameters& params);
    ~CIPhoneOSDevice() override;

    // Ticks the engine clock; false once closeDevice was called.
    bool run() override;
    void yield() override;
    // With pauseTimer, a running virtual time does not advance over the sleep.
    void sleep(u32 ms, bool pauseTimer = false) override;
    // This platform offers no list of modes.
    video::CVideoModeList* getVideoModeList() override { return nullptr; }
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    void closeDevice() override { Running = false; }
    void setResizeAble(bool) override {}
    bool present(video::IImage*, void* = nullptr, core::rect<s32>* = nullptr) override { return true; }

    // Presents the finished frame; the video driver calls it from its buffer swap.
    void flush();

    // The pointer of a device without a mouse: nothing on this platform moves it.
    class CCursorControl : public gui::ICursorControl
    {
    public:
        CCursorControl(const core::dimension2d<s32>& windowSize, CIPhoneOSDevice* device);

        void setVisible(bool visible) override { IsVisible = visible; }
        bool isVisible() const override { return IsVisible; }
        void setPosition(const core::position2d<f32>& p) override { setPosition(p.X, p.Y); }
        void setPosition(f32 x, f32 y) override;
        void setPosition(const core::position2d<s32>& p) override;
        void setPosition(s32 x, s32 y) override { CursorPos = core::position2d<s32>(x, y); }
        const core::position2d<s32>& getPosition() override { return CursorPos; }
        core::position2d<f32> getRelativePosition() override;
        void setReferenceRect(core::rect<s32>* rect = nullptr) override;

        const core::rect<s32>& getReferenceRect() const { return ReferenceRect; }
        bool isUsingReferenceRect() const { return UseReferenceRect; }

    private:
        core::position2d<s32> CursorPos;
        core::dimension2d<s32> WindowSize;
        core::dimension2d<f32> InvWindowSize;
        core::rect<s32> ReferenceRect;
        CIPhoneOSDevice* Device;
        bool IsVisible;
        bool UseReferenceRect;
    };

private:
    bool Running;
    std::unique_ptr<gui::CGUIKeyboardBridge> Keyboard;
};
} // namespace ostrel
