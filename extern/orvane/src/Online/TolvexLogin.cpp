/*
 * Carries the login session over the base component's request flow: login by POST, keep-alive and
 * logout by GET. It keeps the user id and time stamp from the login reply. Update sends a
 * keep-alive before the base poll whenever one is due.
 */
#include "Online/TolvexLogin.h"

#include "Online/ZP_API.h"

#include <cstring>

namespace orvane
{
int TolvexLogin::SendLogin(const char* user, const char* password, int t, int o, bool n, const char* d,
                           const char* l, const char* udid)
{
    // The refusal is reported under function 15, the login id.
    if (!user || !password) return Refuse(15);
    // The stored name is cut to 15 characters.
    ZP_API_STRNCPY(m_loginName, user, sizeof m_loginName - 1);
    m_loginName[sizeof m_loginName - 1] = 0;
    TolvexRequest r(15, m_qvd, user);
    r.Add("p", password);
    if (o > 0) r.Add("o", o);
    if (d) r.Add("d", d);
    if (udid) r.Add("udid", udid);
    if (m_gameVersion) r.Add("ver", m_gameVersion);
    r.Add("un", 1).Add("n", n ? 1 : 0).Add("l", l ? l : "").Add("t", t);
    return SendRequest(r, true);
}

int TolvexLogin::SendKeepAlive()
{
    // The time is noted before sending, so a refused keep-alive also waits a full interval before
    // the next try.
    m_lastKeepAlive = ZP_API_GET_TIME();
    return SendRequest(TolvexRequest(16, m_qvd, m_uid).Add("t", m_timeStamp), false);
}

int TolvexLogin::SendLogout()
{
    // The flag is cleared first so Update sends no keep-alive after a logout.
    m_loggedIn = false;
    return SendRequest(TolvexRequest(17, m_qvd, m_uid).Add("t", m_timeStamp), false);
}

void TolvexLogin::Update()
{
    if (m_loggedIn && !m_busy && ZP_API_GET_TIME() - m_lastKeepAlive > kKeepAliveIntervalMs) SendKeepAlive();
    TolvexWebComponent::Update();
}

void TolvexLogin::OnUpdateSuccess(int functionId)
{
    char token[kTokenSize];
    if (functionId == 15)
    {
        if (!IsNextResponseStringToken("u"))
        {
            if (m_observer) m_observer->OnRequestFailure(15, TOLVEX_ERROR_MISSING_FIELD);
            return;
        }
        GetNextResponseToken(token, sizeof token);
        // After the status the login reply must read "u|<id>|t|<time stamp>"; an empty id fails as
        // a missing field too.
        if (!token[0] || !IsNextResponseStringToken("t"))
        {
            if (m_observer) m_observer->OnRequestFailure(15, TOLVEX_ERROR_MISSING_FIELD);
            return;
        }
        SetUID(token);
        m_timeStamp = GetNextResponseIntToken();
        m_loggedIn = true;
    }
    else if (functionId == 16)
    {
        char* const start = m_cursor;
        GetNextResponseToken(token, sizeof token);
        m_timeStamp = GetNextResponseIntToken();
        // The cursor is set back so the observer sees the keep-alive reply from its start.
        m_cursor = start;
    }
    else if (functionId == 17)
        m_loggedIn = false;
    TolvexWebComponent::OnUpdateSuccess(functionId);
}
} // namespace orvane
