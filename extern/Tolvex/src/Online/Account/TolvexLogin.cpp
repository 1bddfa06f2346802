/*
 * Sends a game account's login, logout, keep-alive and lobby requests, and reads the replies to
 * those and to push-server and product requests into this object's state. Requests are built as
 * text with TolvexRequestText; login goes by POST and the simple requests by GET. OnUpdateSuccess
 * parses each reply by function id: login stores the user id and the t value that later login
 * requests carry and keep-alive replies refresh, while push-server and product replies are split
 * on '|' and '^'. Update sends a keep-alive when one is due and then runs the base component's
 * update.
 */
#include "Account/TolvexLogin.h"

#include "Account/TolvexPayload.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"

#include <cstring>
#include <string.h>

TolvexLogin::TolvexLogin()
{
    // Host, version and path come from the config, so it must load before the HTTP client is made.
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexLogin::~TolvexLogin() = default;

int TolvexLogin::SendLogin(const char* user, const char* password, const char* udid, int o, const char* d,
                           const char* l, bool orvane)
{
    if (!user || !password)
    {
        // Missing credentials are refused through the same path as a text that fails to build, and
        // nothing is sent.
        Refuse(kFunctionLogin);
        return 0;
    }
    TolvexRequestText text('f', kFunctionLogin);
    text.Add("i", m_qvd).Add("u", user).Add("p", password);
    // Optional fields go in only when given: o when positive, d, l and udid when not null, and t
    // once a reply has set it above zero.
    if (o > 0) text.Add("o", o);
    if (d) text.Add("d", d);
    text.Add("un", 1).Add("n", 1);
    if (l)
    {
        text.Add("l", l);
        m_l = l;
    }
    if (m_t > 0) text.Add("t", m_t);
    if (udid) text.Add("udid", udid);
    text.Add("orvane", orvane ? 1 : 0);
    const char* version = TolvexSereverConfig::GetGameVersion();
    // An empty game version is left out rather than sent as an empty field.
    if (version && *version) text.Add("ver", version);
    int sent = 0;
    if (!text.Ok())
        Refuse(kFunctionLogin);
    else
        // POST keeps the password out of the URL, which servers and proxies log.
        sent = SendByPost(text.Text());
    // The stack copy of the password goes with the request text.
    explicit_bzero(const_cast<char*>(text.Text()), TolvexRequestText::kSize);
    return sent;
}

int TolvexLogin::SendSimple(int functionId)
{
    TolvexRequestText text('f', functionId);
    // A missing user id is sent as an empty u field.
    text.Add("i", m_qvd).Add("u", m_uid ? m_uid : "");
    if (!text.Ok())
    {
        Refuse(functionId);
        return 0;
    }
    return SendByGet(text.Text());
}

int TolvexLogin::SendKeepAlive()
{
    // The timer restarts when the request goes out, not when its reply comes back.
    m_lastKeepAlive = GetMSTime();
    return SendSimple(kFunctionKeepAlive);
}

int TolvexLogin::SendLogout()
{
    // Cleared before the reply so keep-alives stop at once; the logout reply clears it again.
    m_loggedIn = false;
    return SendSimple(kFunctionLogout);
}

int TolvexLogin::SendGetLobbyServer()
{
    // A lobby request also restarts the keep-alive interval.
    m_lastKeepAlive = GetMSTime();
    return SendSimple(kFunctionLobbyServer);
}

bool TolvexLogin::ShouldSendKeepAlive() const
{
    // Due only while logged in, with m_enable false, and more than kKeepAliveIntervalMs after the
    // last keep-alive or lobby request.
    return m_loggedIn && !m_enable && ZP_API_ELAPSED_MS(m_lastKeepAlive, GetMSTime()) > kKeepAliveIntervalMs;
}

void TolvexLogin::KeepAlive()
{
    if (ShouldSendKeepAlive()) SendKeepAlive();
}

void TolvexLogin::Update()
{
    KeepAlive();
    TolvexWebComponent::Update();
}

std::string TolvexLogin::NextToken()
{
    // The cursor is read before GetNextResponseToken, whose result gives the token's length; a
    // null cursor yields an empty string.
    const char* start = GetCursor();
    const int length = GetNextResponseToken(nullptr, 0);
    return start ? std::string(start, static_cast<size_t>(length)) : std::string();
}

int TolvexLogin::OnUpdateSuccess(int functionId)
{
    switch (functionId)
    {
    case kFunctionLogin:
    {
        // The user id and t must come first and in that order; a missing one reports
        // TOLVEX_ERROR_MISSING_FIELD and returns 0 without the base handler, leaving m_loggedIn
        // unchanged.
        if (!IsNextResponseStringToken("u"))
        {
            if (m_observer) m_observer->OnRequestFailure(functionId, TOLVEX_ERROR_MISSING_FIELD);
            return 0;
        }
        SetUID(NextToken().c_str());
        if (!IsNextResponseStringToken("t"))
        {
            if (m_observer) m_observer->OnRequestFailure(functionId, TOLVEX_ERROR_MISSING_FIELD);
            return 0;
        }
        m_t = GetNextResponseIntToken();
        // Each optional key is tested against the next token, which is used up whether it matches or not.
        if (IsNextResponseStringToken("un")) m_un = NextToken();
        if (IsNextResponseStringToken("n")) m_n = NextToken();
        if (IsNextResponseStringToken("gct")) m_gct = NextToken();
        m_loggedIn = true;
        break;
    }
    case kFunctionKeepAlive:
        // The token before the integer is skipped, then t is refreshed.
        GetNextResponseToken(nullptr, 0);
        m_t = GetNextResponseIntToken();
        break;
    case kFunctionLogout:
        m_loggedIn = false;
        break;
    case kFunctionPushServer:
    {
        // Fields by position: host, port, second host, second port and three texts; m_push is
        // reset first, so fields a short reply lacks keep a fresh TolvexPushServer's values.
        const tolvex::Fields f(GetCursor(), static_cast<size_t>(GetRemainingLength()), '|');
        m_push = TolvexPushServer();
        f.Copy(0, m_push.host, sizeof m_push.host);
        m_push.port = f.Int(1);
        f.Copy(2, m_push.host2, sizeof m_push.host2);
        m_push.port2 = f.Int(3);
        f.Copy(4, m_push.text1, sizeof m_push.text1);
        f.Copy(5, m_push.text2, sizeof m_push.text2);
        f.Copy(6, m_push.text3, sizeof m_push.text3);
        break;
    }
    case kFunctionProducts:
    {
        const tolvex::Fields f(GetCursor(), static_cast<size_t>(GetRemainingLength()), '|');
        // Rebuilt from scratch each time; e.g. "3^10^a|4^20^b" gives two products, with ids 3 and
        // 4, values 10 and 20, and texts a and b.
        m_products.clear();
        m_products.resize(f.Count());
        for (size_t i = 0; i < f.Count(); ++i)
        {
            const tolvex::Fields parts(f[i], '^');
            m_products[i].id = parts.Int(0);
            m_products[i].value = parts.Int(1);
            parts.Copy(2, m_products[i].text, sizeof m_products[i].text);
        }
        break;
    }
    default:
        break;
    }
    // Every reply except an incomplete login ends in the base handler.
    return TolvexWebComponent::OnUpdateSuccess(functionId);
}

int TolvexLogin::OnUpdateFailure(int functionId)
{
    // The failure code is the first token and goes to the observer whatever the function.
    const int code = GetNextResponseIntToken();
    // Only for function 11 with code 48 is a following u token copied into m_failureUid, bounded
    // by its size.
    if (functionId == 11 && code == 48 && IsNextResponseStringToken("u"))
        GetNextResponseToken(m_failureUid, sizeof m_failureUid);
    if (m_observer) m_observer->OnRequestFailure(functionId, code);
    return 1;
}
