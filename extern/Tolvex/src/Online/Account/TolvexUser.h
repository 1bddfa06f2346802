#pragma once
// The player's own data on the service: state, password retrieval, profile, avatars, game list, trophies and
// the advertisement feed. Each success reply stores its values (cut to the buffer sizes below) and then gives
// the default report.
#include "Common/TolvexComponent.h"
#include "Xml/SlimXml.h"

#include <string>
#include <vector>

namespace tolvex
{
class Fields;
}

struct TolvexGameEntry
{
    char name[128] = {};
    char text[128] = {};
    int value = 0;
};

struct TolvexAvatarEntry
{
    char name[32] = {};
    char text[32] = {};
    int value = 0;
};

struct TolvexUserInfo
{
    char text1[16] = {};
    char text2[16] = {};
    char text3[128] = {};
    bool flag1 = false;
    char text5[128] = {};
    char text6[128] = {};
    char text7[128] = {};
    double number = 0;
    char text9[128] = {};
    char text10[128] = {};
    bool flag2 = false;
    char text12[128] = {};
    int int13 = 0;
    int int14 = 0;
    char text15[256] = {};
};

struct _LiveFeed
{
    std::string text1;
    std::string text2;
};

class TolvexUser : public TolvexWebComponent
{
public:
    enum
    {
        kFunctionRetrievePassword = 52,
        kFunctionSetUserState = 97,
    };

    TolvexUser();
    ~TolvexUser() override;

    // Only the states 2 and 3; any other is refused with -100.
    int sendSetUserState(int state);
    int sendRetrievalPassword(const char* name);

    int OnUpdateSuccess(int functionId) override;
    // Stores the values of one success payload of `functionId` (exposed for the parser's tests and fuzzing).
    void StorePayload(int functionId, const char* payload, size_t length);

    // The values of the replies, by function.
    char text53[128] = {};
    std::string text58;
    char n[16] = {};
    std::vector<TolvexGameEntry> games;
    int state = -1;
    char stateText[16] = {};
    int stateA = -1;
    std::string userData;
    double reputation = 0;
    int reputation1 = 0;
    int reputation2 = 0;
    int bestScore = 0;
    char avatarTextA[32] = {};
    char avatarNameA[32] = {};
    char avatarTextB[32] = {};
    char avatarNameB[32] = {};
    TolvexUserInfo info;
    rss feed;
    std::string feedAttachment;
    std::string gameIconText;
    char gameIconShort[8] = {};
    int gameIconValue = 0;
    std::string text98d;
    std::string text98t;
    std::string chatWarning;
    std::string avatarTextC;
    std::string avatarTextD;
    std::vector<TolvexAvatarEntry> avatars;
    std::vector<_LiveFeed> liveFeeds;

private:
    // When field 0 is "n", field 1 becomes the "n" text and the values start at field 2.
    size_t ReadNPrefix(const tolvex::Fields& f);
};
