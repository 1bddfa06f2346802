// Device checks of the shell: OS version, machine names and the Bluetooth rule, the indicator.
#include "Common/TolvexSettings.h"
#include "TestSupport.h"
#include "iPhone/DeviceServices.h"
#include "iPhone/PlatformHelpers.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>

namespace
{
// docs belongs to the caller, so the documents directory lasts as long as the returned platform is
// used; the error text is dropped, and callers check only that the pointer is non-null.
std::unique_ptr<platform::Platform> Device(const char* version, const char* machine,
                                           tessim_test::TempDir& docs)
{
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    options.device.systemVersion = version;
    options.device.machine = machine;
    std::string error;
    return platform::Platform::create(options, &error);
}
} // namespace

TEST(PlatformHelpers, MachineNamesAndBluetooth)
{
    // parses is what the name parser returns, and bluetooth is the helper's answer once a platform
    // reports that machine.
    struct Case
    {
        const char* machine;
        bool parses;
        bool bluetooth;
    } cases[] = {{"iPhone1,1", true, false}, {"iPhone1,2", true, true}, {"iPhone2,1", true, true},
                 {"iPod1,1", true, false},   {"iPod2,1", true, true},   {"IPHONE3,1", true, true},
                 {"iPad1,1", false, false},  {"iPhone", false, false},  {"iPhone1", false, false},
                 {"iPod2,", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.machine);
        // d only gives the parser somewhere to write; the test checks its return value, not the
        // fields.
        SPlatformDescription d = {1, 1, 1};
        EXPECT_EQ(Platform_ParseMachineName(c.machine, d), c.parses);
        // Each case builds its own directory and platform, so the machine name under test is the
        // one the platform was created with.
        tessim_test::TempDir docs;
        auto p = Device("3.1.3", c.machine, docs);
        ASSERT_TRUE(p);
        EXPECT_EQ(IsDeviceSupportBT(), c.bluetooth);
    }
}

TEST(PlatformHelpers, OsVersionDecidesPushBluetoothAndMusicBox)
{
    struct Case
    {
        const char* version;
        int major;
        bool sdk2;
    } cases[] = {{"3.0", 3, false}, {"2.2.1", 2, true}, {"3.1.3", 3, false}, {"4", 4, false}, {"x", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        tessim_test::TempDir docs;
        auto p = Device(c.version, "iPhone2,1", docs);
        ASSERT_TRUE(p);
        EXPECT_EQ(GetCurrentFirmwareVersion(), c.major);
        EXPECT_EQ(IsFirmwareSDK2(), c.sdk2);
        // This runs before the two queries below; both are expected to hold only when the major
        // version is above 2.
        DecideDeviceCapabilities();
        EXPECT_EQ(IsBlueToothSupport(), c.major > 2);
        EXPECT_EQ(IsMusicBoxNeeded(), c.major > 2);
    }
}

TEST(PlatformHelpers, IndicatorAndReachability)
{
    tessim_test::TempDir docs;
    auto p = Device("3.1.3", "iPhone2,1", docs);
    ASSERT_TRUE(p);
    IndicatorHide(); // before the first show: nothing to hide
    IndicatorShow(260, 400);
    const platform::ActivityIndicator& ind = p->shell().indicator();
    EXPECT_TRUE(ind.visible && ind.animating);
    EXPECT_EQ(ind.frame.x, 260);
    // Only a position is passed to IndicatorShow, yet the frame comes out 32 wide.
    EXPECT_EQ(ind.frame.w, 32);
    IndicatorHide();
    EXPECT_FALSE(ind.visible);
    // Passing 0 forces the network off and 1 forces it on, so the helper's answer follows the
    // forced state.
    p->shell().forceNetworkReachable(0);
    EXPECT_FALSE(IsNetworkAvailableByWiFiOr3G());
    p->shell().forceNetworkReachable(1);
    EXPECT_TRUE(IsNetworkAvailableByWiFiOr3G());
}

TEST(PlatformHelpers, AnOnlineServiceOnLoopbackIsReachableWithoutANetwork)
{
    tessim_test::TempDir docs;
    auto p = Device("3.1.3", "iPhone2,1", docs);
    ASSERT_TRUE(p);
    // The host is a shared setting, so it is saved here and put back at the end for the tests that
    // follow.
    const std::string saved = tolvex::settings().configHost;
    const struct
    {
        const char* host;
        bool reachable;
    } cases[] = {{"127.0.0.1", true},     {"127.45.6.7", true},  {"localhost", true},
                 {"ope.tolvex.invalid", false}, {"10.0.0.1", false}, {"128.0.0.1", false}};
    p->shell().forceNetworkReachable(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        tolvex::settings().configHost = c.host;
        EXPECT_EQ(IsNetworkAvailableByWiFiOr3G(), c.reachable);
    }
    tolvex::settings().configHost = saved;
}
