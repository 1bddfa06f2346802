#pragma once
// Small helpers of the shell over the platform: OS version and device model checks, network reachability
// and the spinning activity indicator over the GL view.

// Model numbers of the machine name ("iPhone2,1": kind 1, major 2, minor 1; kind 0 is an iPod).
struct SPlatformDescription
{
    unsigned char kind;
    int major;
    int minor;
};

// The OS major version: the version text split at "." (3.1.2 gives 3; a missing part is 0).
int GetCurrentFirmwareVersion();
// True when the OS version text's first character, read as a number, is below 3.
bool IsFirmwareSDK2();
// Reads a machine name ("iPhone1,2", "iPod2,1", any case) into the description. False for another kind
// of machine or a malformed name, leaving the description as it was.
bool Platform_ParseMachineName(const char* machine, SPlatformDescription& out);
// The same for the platform's own machine name.
bool Platform_InitDeviceDescription(SPlatformDescription& out);
// Whether the device model has Bluetooth: iPhone from 1,2 on, iPod from 2,x on. The name is read until a
// read succeeds; an unreadable name counts as {1, 1, 1}: no Bluetooth.
bool IsDeviceSupportBT();
// Whether the network can be reached (by Wi-Fi or the telephone network on the phone). An online service
// configured on a loopback address is always reachable.
bool IsNetworkAvailableByWiFiOr3G();

// The activity indicator: 32 x 32 points with its top-left corner at (x, y) over the GL view.
void IndicatorShow(int x, int y);
void IndicatorHide();
// The indicator is made at the first show and disposed of with the view.
void IndicatorDispose();
