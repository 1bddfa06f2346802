// A second device of an online test: another player's online manager beside the one under test.
#pragma once
#include "Pyrell/PyrellManager.h"

#include <functional>

namespace pyrell_test
{
// Logs the device in to the service and its lobby as name/password. `until` runs the test's frames, with the
// device's update among them, until its condition holds (false when it never does).
inline bool LogInSecondDevice(PyrellManager& device, const char* name, const char* password,
                              const std::function<bool(const std::function<bool()>&)>& until)
{
    return until([&] { return device.m_nConfigState == 2; }) && device.SetLoginCredentials(name, password) &&
           device.SendLogin() == 1 && until([&] { return device.m_bLobbyLoggedIn != 0; });
}
} // namespace pyrell_test
