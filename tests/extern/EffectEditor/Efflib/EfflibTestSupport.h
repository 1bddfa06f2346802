#pragma once
// The effect library's hooks for its tests: the device is whatever the test installs.
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include <gtest/gtest.h>

namespace efflib_test
{
// The device the hooks answer; null outside a fixture.
extern ostrel::IDevice* g_device;

// A device on the null driver with its scene manager, installed for the hooks.
class NullDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ostrel::SCreationParameters params;
        params.DriverKind = 0;
        device = ostrel::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        g_device = device;
    }
    void TearDown() override
    {
        g_device = nullptr;
        if (device) device->drop();
    }
    ostrel::IDevice* device = nullptr;
};
} // namespace efflib_test
