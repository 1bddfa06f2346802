#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;

// The engine's 2D drawing helper for images and rectangles, over one video driver.
class C2DDriver : public IReferenceCounted
{
public:
    // Holds a reference to the driver.
    explicit C2DDriver(IVideoDriver* driver);
    ~C2DDriver() override;

    IVideoDriver* getVideoDriver() const { return Driver; }

private:
    IVideoDriver* Driver;
};
} // namespace video
} // namespace ostrel
