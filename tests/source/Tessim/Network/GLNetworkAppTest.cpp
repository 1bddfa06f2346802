// The application's side of the network: it creates the engine and publishes it, runs it every frame, and
// answers the network's questions from its settings (the room name falls back to text 104).
#include "../GLAppFixture.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkHost.h"

namespace
{
class GLNetworkApp : public tessim_test::GLAppFixture
{
};

std::string Utf8(const unsigned short* text)
{
    char out[256] = {};
    CMenu::_ConvertUnicodeToUTF8(out, text, sizeof out);
    return out;
}
} // namespace

TEST_F(GLNetworkApp, TheApplicationOwnsTheEngineAndAnswersForTheRoom)
{
    Start(Options(true), "en");
    ASSERT_NE(app->m_pNetworkEngine, nullptr);
    EXPECT_EQ(Root::Get()->m_pNetworkEngine, app->m_pNetworkEngine);
    app->draw();

    INetworkHost& host = GetNetworkHost();
    app->m_bHost = 1;
    app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = 2;
    app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 4;
    EXPECT_TRUE(host.IsHost());
    EXPECT_EQ(host.GetMultiGameMode(), 2);
    EXPECT_EQ(host.GetMultiPieceTimer(), 4);

    std::memset(app->m_OptionItems.m_szName, 0, sizeof app->m_OptionItems.m_szName);
    const std::string fallback = Utf8(Root::Get()->GetString(104));
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ(host.GetRoomName(), fallback);
    const unsigned short zoe[] = {'Z', 'o', 0xEB, 0};
    std::memcpy(app->m_OptionItems.m_szName, zoe, sizeof zoe);
    EXPECT_EQ(host.GetRoomName(), "Zo\xC3\xAB");

    Quit();
    EXPECT_FALSE(GetNetworkHost().IsHost()) << "the idle host is back";
}
