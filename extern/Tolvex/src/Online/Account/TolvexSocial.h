#pragma once
// The friend list and friend requests, messages to other players, and rankings. Each component parses the
// payloads of its own replies into lists that it keeps until the next reply of the same kind; texts are cut
// to the buffer sizes below.
#include "Common/TolvexComponent.h"

#include <string>
#include <vector>

struct TolvexFriend
{
    char name[128] = {};
    char text1[128] = {};
    char text2[128] = {};
    double reputation = 0;
    int reputation1 = 0;
    int reputation2 = 0;
    int value4 = 0;
    int value5 = 0;
    char text6[128] = {};
    int value7 = 0;
    char flag[3] = {};
    char text9[32] = {};
    char text10[32] = {};
};

class TolvexUserFriend : public TolvexWebComponent
{
public:
    TolvexUserFriend();
    ~TolvexUserFriend() override;

    int sendGetUserFriends(int first, int count);
    int sendAddUserFriend(const char* name, const char* message, bool byUserName);
    int OnUpdateSuccess(int functionId) override;
    void StorePayload(int functionId, const char* payload, size_t length);

    int GetFriendCount() const { return m_count; }
    const std::vector<TolvexFriend>& GetFriends() const { return m_friends; }

private:
    int m_count = 0;
    std::vector<TolvexFriend> m_friends;
};

struct TolvexMessageHeader
{
    int id = 0;
    int from = 0;
    char text[4][128] = {};
    bool read = false;
};

class TolvexMessage : public TolvexWebComponent
{
public:
    TolvexMessage();
    ~TolvexMessage() override;

    // Refused (-100 for function 77, nothing sent) when to, l or o is null, check is 0 or t is 1.
    int SendOnlineMessage(const char* to, int t, const char* l, const char* o, int check, bool byUserName);
    int OnUpdateSuccess(int functionId) override;
    void StorePayload(int functionId, const char* payload, size_t length);

    int GetCounter(int group, int index) const { return m_counters[group][index]; }
    int GetHeaderCount() const { return m_headerCount; }
    const std::vector<TolvexMessageHeader>& GetHeaders() const { return m_headers; }
    const std::string& GetReplyText() const { return m_replyText; }
    int GetCount91() const { return m_count91; }

private:
    int m_counters[6][3] = {};
    int m_headerCount = 0;
    std::vector<TolvexMessageHeader> m_headers;
    std::string m_replyText;
    int m_count91 = 0;
};

struct TolvexRankRow
{
    int rank = 0;
    std::string name;
    int score = 0;
};

class TolvexLeaderboard : public TolvexWebComponent
{
public:
    static const int kNoValue = -666666;

    TolvexLeaderboard();
    ~TolvexLeaderboard() override;

    int OnUpdateSuccess(int functionId) override;
    void StorePayload(int functionId, const char* payload, size_t length);

    int GetRowCount() const { return m_rowCount; }
    const std::vector<TolvexRankRow>& GetRows() const { return m_rows; }
    int GetOwnRank() const { return m_ownRank; }
    int GetOwnScore() const { return m_ownScore; }

private:
    void Clear();
    int m_rowCount = kNoValue;
    std::vector<TolvexRankRow> m_rows;
    int m_ownRank = kNoValue;
    int m_ownScore = kNoValue;
};
