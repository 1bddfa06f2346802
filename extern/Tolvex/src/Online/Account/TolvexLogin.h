#pragma once
// The account's login: logging in and out, keeping the login alive while logged in, and asking for the lobby
// server's address. The password travels only in the body of a POST request: never in a URL, a log line or a
// cache file.
#include "Common/TolvexComponent.h"

#include <string>
#include <vector>

struct TolvexPushServer
{
    char host[32] = {};
    int port = 0;
    char host2[32] = {};
    int port2 = 0;
    char text1[256] = {};
    char text2[256] = {};
    char text3[256] = {};
};

struct TolvexProduct
{
    int id = 0;
    int value = 0;
    char text[256] = {};
};

class TolvexLogin : public TolvexWebComponent
{
public:
    enum
    {
        kFunctionLogin = 15,
        kFunctionKeepAlive = 16,
        kFunctionLogout = 17,
        kFunctionLobbyServer = 107,
        kFunctionPushServer = 83,
        kFunctionProducts = 95,
    };
    static const int kKeepAliveIntervalMs = 90000;

    // Reads the service's address from the loaded server configuration.
    TolvexLogin();
    ~TolvexLogin() override;

    // user and password are required (else failure -100 for function 15 and nothing is sent); udid, d and l
    // may be null; o is sent only when above 0.
    int SendLogin(const char* user, const char* password, const char* udid, int o, const char* d,
                  const char* l, bool orvane);
    int SendKeepAlive();
    int SendLogout();
    int SendGetLobbyServer();

    void Update() override;
    void KeepAlive();
    // Logged in, more than 90 s since the last keep-alive or lobby-server request, and no request of this
    // component outstanding (a due keep-alive waits for it rather than replacing it).
    bool ShouldSendKeepAlive() const;

    int OnUpdateSuccess(int functionId) override;
    int OnUpdateFailure(int functionId) override;

    bool IsLoggedIn() const { return m_loggedIn; }
    int GetTValue() const { return m_t; }
    int GetLastKeepAliveTime() const { return m_lastKeepAlive; }
    const std::string& GetN() const { return m_n; }
    const std::string& GetUN() const { return m_un; }
    const std::string& GetL() const { return m_l; }
    const std::string& GetGCT() const { return m_gct; }
    const char* GetFailureUID() const { return m_failureUid; }
    const TolvexPushServer& GetPushServer() const { return m_push; }
    const std::vector<TolvexProduct>& GetProducts() const { return m_products; }

private:
    int SendSimple(int functionId);
    // The next reply token as a new text of its whole length.
    std::string NextToken();

    int m_t = 0;
    bool m_loggedIn = false;
    int m_lastKeepAlive = 0;
    TolvexPushServer m_push;
    std::vector<TolvexProduct> m_products;
    std::string m_n;
    std::string m_un;
    std::string m_l;
    std::string m_gct;
    char m_failureUid[16] = {};
};
