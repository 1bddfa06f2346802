#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace video
{
C2DDriver::C2DDriver(IVideoDriver* driver) : Driver(driver)
{
    if (Driver) Driver->grab();
}

C2DDriver::~C2DDriver()
{
    if (Driver) Driver->drop();
}
} // namespace video
} // namespace ostrel
