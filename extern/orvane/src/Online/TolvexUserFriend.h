#pragma once
// The overlay's friend list: list, count, add, remove and confirm friends.
#include "Online/TolvexComponent.h"

#include <string>
#include <vector>

namespace orvane
{
class TolvexUserFriend : public TolvexWebComponent
{
public:
    int sendGetUserFriends(int start, int count);
    int sendGetUserFriendsCount();
    int sendAddUserFriend(const char* name, const char* message);
    int sendDelUserFriend(const char* name);
    int sendConfirmUserFriend(const char* name, int accept);

    void OnUpdateSuccess(int functionId) override;
    // The reply readers on a reply's rest (the fuzz target's entry as well).
    void ReadReply(int functionId, const char* text, size_t length);

    // The count the service announced (reply 73, or token 1 of reply 61).
    int GetFriendsCount() const { return m_count; }
    // The records read (at most the announced count).
    int GetListedCount() const { return static_cast<int>(m_friends.size()); }
    const char* GetFirstText(int i) const;
    const char* GetName(int i) const;
    const char* GetCountry(int i) const;
    double GetReputation(int i) const;
    int GetBadReputationCount(int i) const;
    int GetGoodReputationCount(int i) const;
    int GetState(int i) const;
    const char* GetCurrentGame(int i) const;
    int GetFurtherValue(int i) const;
    const char* GetCurrentLanguage(int i) const;
    const char* GetAvatarId(int i) const;
    const char* GetAvatarSuffix(int i) const;
    int GetTotalTrophyScore(int i) const;

private:
    struct Friend
    {
        std::string first, name, country, game, language, avatarId, avatarSuffix;
        double reputation = 0;
        int bad = 0, good = 0, trophies = 0, state = 0, further = 0;
    };
    const Friend* at(int i) const;

    int m_count = 0;
    std::vector<Friend> m_friends;
};
} // namespace orvane
