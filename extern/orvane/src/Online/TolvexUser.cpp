/*
 * Builds the user service's requests and reads their replies. Each send method checks its required
 * arguments, answering with Refuse and its own function id when one is null or out of range.
 * Otherwise it fills a TolvexRequest with m_qvd and either the given user name or m_uid, adds
 * named fields and passes it to SendRequest. On success, OnUpdateSuccess gives the reply's rest to
 * ReadReply, which splits it on '|' and, by function id, stores values in the members the getters
 * read. On failure, OnUpdateFailure reads the error code and passes it to the observer.
 */
#include "Online/TolvexUser.h"

#include "Online/TolvexReply.h"
#include "Online/ZP_API.h"

#include <cstring>

namespace orvane
{
int TolvexUser::sendRegister(const char* user, const char* password, const char* email, const char* country,
                             bool emailFlag, const char* d, const char* lang, const char* udid)
{
    // Only the four account strings are required. d and udid are left out when null, while lang is
    // sent as empty text so that "l" is always present.
    if (!user || !password || !email || !country) return Refuse(11);
    // Account requests (register, rename, password change and retrieval) carry the given user name
    // where the others carry m_uid.
    TolvexRequest r(11, m_qvd, user);
    r.Add("p", password).Add("e", email).Add("c", country).Add("ef", emailFlag ? 1 : 0).Add("o", 1);
    r.Add("l", lang ? lang : "");
    if (d) r.Add("d", d);
    if (udid) r.Add("udid", udid);
    return SendRequest(r, true);
}

int TolvexUser::sendChangeUserName(const char* user, const char* password, const char* newName)
{
    if (!user || !password || !newName) return Refuse(14);
    return SendRequest(TolvexRequest(14, m_qvd, user).Add("p", password).Add("nu", newName).Add("o", 1),
                       true);
}

int TolvexUser::sendChangePassword(const char* user, const char* password, const char* newPassword,
                                   const char* verify)
{
    // A new password that differs from its verify copy is refused locally with id 50, so no
    // request leaves; for example "abc" against "abd" makes strcmp nonzero.
    if (!user || !password || !newPassword || !verify || std::strcmp(newPassword, verify) != 0)
        return Refuse(50);
    return SendRequest(
        TolvexRequest(50, m_qvd, user).Add("p", password).Add("np", newPassword).Add("vp", verify), true);
}

int TolvexUser::sendRetrievalPassword(const char* user)
{
    if (!user) return Refuse(52);
    // Sent with false, unlike the other account requests, since it carries only the name.
    return SendRequest(TolvexRequest(52, m_qvd, user), false);
}

int TolvexUser::sendGetUserGameList(const char* name, int d, int l)
{
    // Only negative values are refused; zero for d or l is sent.
    if (d < 0 || l < 0) return Refuse(63);
    TolvexRequest r(63, m_qvd, m_uid);
    r.Add("d", d).Add("l", l);
    if (name) r.Add("n", name);
    return SendRequest(r, false);
}

// Adds "n" only for a non-null name and returns the same request, so calls can be nested as in
// sendGetUserGameTrophyList.
static TolvexRequest& optionalName(TolvexRequest& r, const char* name)
{
    if (name) r.Add("n", name);
    return r;
}

int TolvexUser::sendGetReputation(const char* name)
{
    TolvexRequest r(67, m_qvd, m_uid);
    return SendRequest(optionalName(r, name), false);
}

int TolvexUser::sendPointUserReputation(const char* name, int value)
{
    // Only 1 and 5 are accepted as values; for example 3 is refused with 68 and nothing is sent.
    if (!name || (value != 1 && value != 5)) return Refuse(68);
    return SendRequest(TolvexRequest(68, m_qvd, m_uid).Add("n", name).Add("r", value), false);
}

int TolvexUser::sendGetUserPhoto(const char* name)
{
    TolvexRequest r(70, m_qvd, m_uid);
    return SendRequest(optionalName(r, name), false);
}

int TolvexUser::sendUploadUserPhoto(const char* data)
{
    if (!data) return Refuse(71);
    // An avatar id goes back without its suffix; a picture's text goes whole.
    const std::string value = data[0] == 's' ? CutAvatarId(data) : std::string(data);
    return SendRequest(TolvexRequest(71, m_qvd, m_uid).Add("d", value.c_str()), true);
}

int TolvexUser::sendGetUserInfo(const char* name)
{
    TolvexRequest r(81, m_qvd, m_uid);
    return SendRequest(optionalName(r, name), false);
}

int TolvexUser::sendUpdateUserInfo(const char* email, int emailFlag, const char* country,
                                   const char* firstName, const char* lastName, int sex, const char* birthday)
{
    // Refused only when every field is absent (null strings, -1 for the two ints); passing only
    // sex 0 sends a request with just "sex".
    if (!email && emailFlag == -1 && !country && !firstName && !lastName && sex == -1 && !birthday)
        return Refuse(82);
    TolvexRequest r(82, m_qvd, m_uid);
    if (email) r.Add("email", email);
    if (emailFlag != -1) r.Add("email_flag", emailFlag);
    if (country) r.Add("country", country);
    if (firstName) r.Add("firstname", firstName);
    if (lastName) r.Add("lastname", lastName);
    if (sex != -1) r.Add("sex", sex);
    if (birthday) r.Add("birthday", birthday);
    return SendRequest(r, false);
}

int TolvexUser::sendGetTrophyIcon(int t)
{
    return SendRequest(TolvexRequest(84, m_qvd, m_uid).Add("t", t), false);
}

int TolvexUser::sendAwardTrophy(const int* ids, int count)
{
    if (!ids || count <= 0) return Refuse(85);
    std::string list;
    // The comma goes before every id but the first, so ids {3, 17, 42} with count 3 give
    // "3,17,42".
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(ids[i]);
    return SendRequest(TolvexRequest(85, m_qvd, m_uid).Add("t", list.c_str()), false);
}

// -1 means no "p"; any other value, 0 included, is added.
static TolvexRequest& optionalP(TolvexRequest& r, int p)
{
    if (p != -1) r.Add("p", p);
    return r;
}

int TolvexUser::sendGetGameTrophyList(int p)
{
    TolvexRequest r(86, m_qvd, m_uid);
    return SendRequest(optionalP(r, p), false);
}

int TolvexUser::sendGetUserGameTrophyList(int p, const char* name)
{
    TolvexRequest r(87, m_qvd, m_uid);
    // The nesting adds "p" before "n".
    return SendRequest(optionalName(optionalP(r, p), name), false);
}

int TolvexUser::sendGetAdvRSS(int p)
{
    TolvexRequest r(88, m_qvd, m_uid);
    // The one optional-p request sent with true.
    return SendRequest(optionalP(r, p), true);
}

int TolvexUser::sendGetGameIcon(int p)
{
    TolvexRequest r(90, m_qvd, m_uid);
    return SendRequest(optionalP(r, p), false);
}

int TolvexUser::sendGetGeneralCondition(const char* lang)
{
    // Uses the fixed user text "12345" instead of m_uid.
    return SendRequest(TolvexRequest(98, m_qvd, "12345").Add("l", lang ? lang : ""), false);
}

int TolvexUser::sendGetAttention()
{
    return SendRequest(TolvexRequest(99, m_qvd, m_uid), false);
}

int TolvexUser::sendDownloadAvatar(const char* avatar)
{
    // The avatar goes through CutAvatarId here, while sendDelCustomAvatar sends it unchanged (null
    // as empty text).
    return SendRequest(TolvexRequest(101, m_qvd, m_uid).Add("d", CutAvatarId(avatar).c_str()), false);
}

int TolvexUser::sendDelCustomAvatar(const char* avatar)
{
    return SendRequest(TolvexRequest(102, m_qvd, m_uid).Add("d", avatar ? avatar : ""), false);
}

int TolvexUser::sendGetAvatarList()
{
    return SendRequest(TolvexRequest(103, m_qvd, m_uid), false);
}

// ---- replies ----

bool TolvexUser::readNamePrefix(const std::vector<std::string>& tokens)
{
    // True only when token 0 is exactly "n"; the name is then token 1. Callers clear m_otherName
    // first, so a reply without the prefix leaves it empty instead of holding an earlier user's
    // name.
    if (FieldAt(tokens, 0) != "n") return false;
    m_otherName = CutTo(FieldAt(tokens, 1), 16);
    return true;
}

void TolvexUser::ReadReply(int functionId, const char* text, size_t length)
{
    // With the prefix "n|name|" the payload starts at token 2; for "n|bob|p1^Chess^12" the game
    // records start at index 2, without the prefix at 0.
    const std::vector<std::string> tokens = SplitReply(text, length, '|');
    switch (functionId)
    {
    // Each token after the optional prefix is one game "pid^name^trophies"; "p1^Chess^12" gives
    // productId "p1", name "Chess", 12 trophies.
    case 63:
    {
        m_otherName.clear();
        const size_t first = readNamePrefix(tokens) ? 2 : 0;
        // Cleared before reading, so each reply replaces the list rather than adding to it.
        m_games.clear();
        for (size_t i = first; i < tokens.size(); ++i)
        {
            const std::vector<std::string> f = SplitReply(tokens[i].data(), tokens[i].size(), '^');
            Game g;
            g.productId = CutTo(FieldAt(f, 0), 128);
            g.name = CutTo(FieldAt(f, 1), 128);
            g.trophies = ZP_API_ATOI(FieldAt(f, 2).c_str());
            m_games.push_back(g);
        }
        break;
    }
    // The value is "reputation,bad,good"; "4.5,2,9" gives 4.5, 2 bad, 9 good.
    case 67:
    {
        m_otherName.clear();
        const std::string& value = FieldAt(tokens, readNamePrefix(tokens) ? 2 : 0);
        const std::vector<std::string> f = SplitReply(value.data(), value.size(), ',');
        m_reputation = ZP_API_ATOF(FieldAt(f, 0).c_str());
        m_badCount = ZP_API_ATOI(FieldAt(f, 1).c_str());
        m_goodCount = ZP_API_ATOI(FieldAt(f, 2).c_str());
        break;
    }
    // Positions depend on the prefix: another user's avatar id is at token 3 and its suffix at 5,
    // the user's own at 1 and 3. The suffix is read first because CompleteAvatarId takes it.
    case 70:
        m_otherName.clear();
        if (readNamePrefix(tokens))
        {
            m_otherSuffix = CutTo(FieldAt(tokens, 5), 64);
            m_otherAvatar = CompleteAvatarId(FieldAt(tokens, 3), m_otherSuffix, 64);
        }
        else
        {
            m_avatarSuffix = CutTo(FieldAt(tokens, 3), 64);
            m_avatarId = CompleteAvatarId(FieldAt(tokens, 1), m_avatarSuffix, 64);
        }
        break;
    // Values sit at odd offsets from at: number +1, name +3, email +5, flag +7, country +9, avatar
    // id +11, suffix +13, reputation +15, trophies +27.
    case 81:
    {
        m_otherName.clear();
        const size_t at = readNamePrefix(tokens) ? 2 : 0;
        m_userNumber.clear();
        m_userName.clear();
        m_email.clear();
        m_country.clear();
        m_avatarId.clear();
        m_avatarSuffix.clear();
        m_userNumber = CutTo(FieldAt(tokens, at + 1), 16);
        m_userName = CutTo(FieldAt(tokens, at + 3), 16);
        m_email = CutTo(FieldAt(tokens, at + 5), 128);
        // Any nonzero integer sets the flag.
        m_emailFlag = ZP_API_ATOI(FieldAt(tokens, at + 7).c_str()) != 0;
        m_country = CutTo(FieldAt(tokens, at + 9), 128);
        m_avatarSuffix = CutTo(FieldAt(tokens, at + 13), 64);
        m_avatarId = CompleteAvatarId(FieldAt(tokens, at + 11), m_avatarSuffix, 64);
        m_reputation = ZP_API_ATOI(FieldAt(tokens, at + 15).c_str());
        m_totalTrophy = ZP_API_ATOI(FieldAt(tokens, at + 27).c_str());
        break;
    }
    // No name prefix here: data is token 1, type token 3, value token 5.
    case 90:
        m_iconData = FieldAt(tokens, 1);
        m_iconType = CutTo(FieldAt(tokens, 3), 8);
        m_iconValue = ZP_API_ATOI(FieldAt(tokens, 5).c_str());
        break;
    // The notice keeps the whole reply, '|' included; null text leaves it empty.
    case 99:
        m_notice.assign(text ? text : "", text ? length : 0);
        break;
    // Every token is one avatar "id^suffix^state", with no name prefix.
    case 103:
        m_avatars.clear();
        for (const std::string& t : tokens)
        {
            const std::vector<std::string> f = SplitReply(t.data(), t.size(), '^');
            Avatar a;
            a.id = CompleteAvatarId(FieldAt(f, 0), CutTo(FieldAt(f, 1), 128), 128);
            a.state = ZP_API_ATOI(FieldAt(f, 2).c_str());
            m_avatars.push_back(a);
        }
        break;
    // Other ids, such as register or award trophy, store nothing here.
    default:
        break;
    }
}

void TolvexUser::OnUpdateSuccess(int functionId)
{
    // ReadReply runs before the base handler, so the fields already hold this reply when the base
    // success handling runs.
    ReadReply(functionId, m_cursor, static_cast<size_t>(GetRemainingLength()));
    TolvexWebComponent::OnUpdateSuccess(functionId);
}

void TolvexUser::OnUpdateFailure(int functionId)
{
    // The first token of a failed reply is taken as its code.
    const int code = GetNextResponseIntToken();
    // Only a register failing with 48 and followed by a "u" token keeps the next token, read
    // through a 17-byte buffer.
    if (functionId == 11 && code == 48 && IsNextResponseStringToken("u"))
    {
        char name[17];
        m_name48 = GetNextResponseToken(name, sizeof name);
    }
    // Without an observer the failure is not reported, and the base failure handler is not called.
    if (m_observer) m_observer->OnRequestFailure(functionId, code);
}

int TolvexUser::getUserNumber() const
{
    return ZP_API_ATOI(m_userNumber.c_str());
}

const char* TolvexUser::getUserGamePID(int i) const
{
    // Index getters return nullptr, or -1 for numbers, outside 0 to count-1; with three games, i =
    // 3 gives nullptr.
    return i >= 0 && i < getNumberUserGameList() ? m_games[static_cast<size_t>(i)].productId.c_str()
                                                 : nullptr;
}

const char* TolvexUser::getUserGameName(int i) const
{
    return i >= 0 && i < getNumberUserGameList() ? m_games[static_cast<size_t>(i)].name.c_str() : nullptr;
}

int TolvexUser::getUserGameTrophy(int i) const
{
    return i >= 0 && i < getNumberUserGameList() ? m_games[static_cast<size_t>(i)].trophies : -1;
}

const char* TolvexUser::getUserAvatarId(int i) const
{
    return i >= 0 && i < getNumberAvatarList() ? m_avatars[static_cast<size_t>(i)].id.c_str() : nullptr;
}

int TolvexUser::getUserAvatarState(int i) const
{
    return i >= 0 && i < getNumberAvatarList() ? m_avatars[static_cast<size_t>(i)].state : -1;
}

void TolvexUser::setUserNumber(const char* number)
{
    // Null clears the number.
    m_userNumber = number ? CutTo(number, 16) : std::string();
}

void TolvexUser::setPassword(const char* password)
{
    // Unlike the user number, the password is stored without CutTo.
    m_password = password ? password : "";
}
} // namespace orvane
