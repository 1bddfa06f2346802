#pragma once
// The overlay's login: log in, keep the session alive every 50 s while logged in, log out.
#include "Online/TolvexComponent.h"

namespace orvane
{
class TolvexLogin : public TolvexWebComponent
{
public:
    static const int kKeepAliveIntervalMs = 50000;

    // Function 15. The password travels in the body of a POST request, never in a URL. Refused (-100) when
    // the user or the password is missing.
    int SendLogin(const char* user, const char* password, int t, int o, bool n, const char* d, const char* l,
                  const char* udid);
    // Function 16 with the time stamp; notes the time.
    int SendKeepAlive();
    // Function 17 with the time stamp; the logged-in flag is cleared first.
    int SendLogout();

    // The keep-alive is due while logged in and more than 50 s after the last; it waits for a request in
    // flight to end rather than replacing it.
    void Update() override;
    void OnUpdateSuccess(int functionId) override;

    int GetTimeStamp() const { return m_timeStamp; }
    const char* GetLoginName() const { return m_loginName; }
    int GetLastKeepAliveTime() const { return m_lastKeepAlive; }

    // Read and cleared by the screens as well.
    bool m_loggedIn = false;

private:
    int m_timeStamp = 0;
    int m_lastKeepAlive = 0;
    char m_loginName[16] = {0};
};
} // namespace orvane
