#pragma once
// The engine device on the null driver that the scene-file targets load through (its file system and the
// scene-file cache): made for the first input and kept for the whole run, as one per input would cost far
// more than most inputs.
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"

namespace fuzz
{
// Null when the engine cannot make it.
inline ostrel::IDevice* nullDevice()
{
    static ostrel::IDevice* const device = []
    {
        ostrel::SCreationParameters params;
        params.DriverKind = 0;
        return ostrel::createDeviceEx(params);
    }();
    return device;
}
} // namespace fuzz
