/*
 * Declares the user component: send methods build one numbered request each, and the reply readers
 * fill private fields that the getters expose. Text getters return nullptr for an empty field
 * instead of "", so callers test for null. Game and avatar lists are vectors read by index with
 * bounds checks, and the other-user fields change only when a reply starts with a name prefix.
 */
#pragma once
// The overlay's user services: registration, account, profile, avatars, reputation, trophies, game lists and
// the notice. Replies that concern the user are read into the fields below before the observer hears of them.
#include "Online/TolvexComponent.h"

#include <string>
#include <vector>

namespace orvane
{
class TolvexUser : public TolvexWebComponent
{
public:
    // Requests that carry a password go by POST, so that it never appears in a URL.
    int sendRegister(const char* user, const char* password, const char* email, const char* country,
                     bool emailFlag, const char* d, const char* lang, const char* udid);
    // Requires all three strings.
    int sendChangeUserName(const char* user, const char* password, const char* newName);
    int sendChangePassword(const char* user, const char* password, const char* newPassword,
                           const char* verify);
    int sendRetrievalPassword(const char* user);
    // Refused when d or l is negative; name is optional.
    int sendGetUserGameList(const char* name, int d, int l);
    int sendGetReputation(const char* name);
    // Value must be 1 or 5.
    int sendPointUserReputation(const char* name, int value);
    int sendGetUserPhoto(const char* name);
    // Text starting with 's' is treated as an avatar id, anything else as picture text.
    int sendUploadUserPhoto(const char* data);
    int sendGetUserInfo(const char* name);
    // Null strings and -1 for emailFlag or sex leave a field out, but at least one must be given.
    int sendUpdateUserInfo(const char* email, int emailFlag, const char* country, const char* firstName,
                           const char* lastName, int sex, const char* birthday);
    int sendGetTrophyIcon(int t);
    // Ids are sent comma-joined; count must be positive.
    int sendAwardTrophy(const int* ids, int count);
    // p of -1 leaves it out of the request.
    int sendGetGameTrophyList(int p);
    int sendGetUserGameTrophyList(int p, const char* name);
    int sendGetAdvRSS(int p);
    int sendGetGameIcon(int p);
    int sendGetGeneralCondition(const char* lang);
    int sendGetAttention();
    int sendDownloadAvatar(const char* avatar);
    int sendDelCustomAvatar(const char* avatar);
    int sendGetAvatarList();

    void OnUpdateSuccess(int functionId) override;
    // Stores only the name token of a register failure with code 48 before calling the observer.
    void OnUpdateFailure(int functionId) override;
    // The reply readers on a reply's rest (the fuzz target's entry as well).
    void ReadReply(int functionId, const char* text, size_t length);

    // Text getters return nullptr when the field is empty.
    const char* getUserName() const { return text(m_userName); }
    const char* getPassword() const { return text(m_password); }
    const char* getEmail() const { return text(m_email); }
    bool getEmailFlag() const { return m_emailFlag; }
    const char* getCountry() const { return text(m_country); }
    int getTotalTrophy() const { return m_totalTrophy; }
    int getUserNumber() const;
    const char* getAvatarId() const { return text(m_avatarId); }
    const char* getAvatarSuffix() const { return text(m_avatarSuffix); }
    const char* getOtherUserName() const { return text(m_otherName); }
    const char* getOtherUserAvatar() const { return text(m_otherAvatar); }
    const char* getNameOfError48() const { return text(m_name48); }
    // Set by reply 67 from a float and by reply 81 from an integer.
    double getUserReputation() const { return m_reputation; }
    int getUserBadReputationCount() const { return m_badCount; }
    int getUserGoodReputationCount() const { return m_goodCount; }
    // Valid indexes for the game getters are 0 to this minus one.
    int getNumberUserGameList() const { return static_cast<int>(m_games.size()); }
    const char* getUserGamePID(int i) const;
    const char* getUserGameName(int i) const;
    int getUserGameTrophy(int i) const;
    int getNumberAvatarList() const { return static_cast<int>(m_avatars.size()); }
    const char* getUserAvatarId(int i) const;
    int getUserAvatarState(int i) const;
    const char* getGameIconData() const { return text(m_iconData); }
    const char* getGameIconType() const { return text(m_iconType); }
    int getGameIconValue() const { return m_iconValue; }
    const char* getNotice() const { return text(m_notice); }
    // Stored through CutTo with 16.
    void setUserNumber(const char* number);
    void setPassword(const char* password);
    void setAvatarId(const char* id) { m_avatarId = id ? id : ""; }

private:
    struct Game
    {
        std::string productId, name;
        int trophies = 0;
    };
    struct Avatar
    {
        std::string id;
        int state = 0;
    };
    // Gives nullptr for an empty string so a getter never returns "".
    static const char* text(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
    // Reads "n|<name>|" at the start: true when the reply concerns another user.
    bool readNamePrefix(const std::vector<std::string>& tokens);

    // m_name48 is filled only by a failed register with code 48.
    std::string m_userNumber, m_userName, m_password, m_name48, m_email, m_country;
    bool m_emailFlag = false;
    int m_totalTrophy = 0;
    std::vector<Game> m_games;
    std::vector<Avatar> m_avatars;
    double m_reputation = 0;
    int m_badCount = 0, m_goodCount = 0;
    std::string m_avatarId, m_avatarSuffix;
    // Replies 63, 67, 70 and 81 clear m_otherName first, so it holds a name only when the latest
    // of them carried the prefix.
    std::string m_otherName, m_otherAvatar, m_otherSuffix;
    std::string m_iconData, m_iconType;
    int m_iconValue = 0;
    std::string m_notice;
};
} // namespace orvane
