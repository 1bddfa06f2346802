#pragma once
#include "ostrel/core/rect.h"

namespace ostrel
{
namespace video
{
class IImage;

// Something that can show a software image in a window.
class IImagePresenter
{
public:
    virtual ~IImagePresenter() {}
    virtual bool present(IImage* image, void* windowId = nullptr, core::rect<s32>* sourceRect = nullptr) = 0;
};
} // namespace video
} // namespace ostrel
