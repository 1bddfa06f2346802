/*
 * Builds the friend requests and reads two of their replies: the friend count (73) and a page of
 * the friend list (61). Each send fills a TolvexRequest with m_qvd and m_uid and sends it with
 * false, with null names sent as empty text. OnUpdateSuccess passes the reply's rest to ReadReply
 * before the base handling runs, and the index getters read the stored Friend records through at,
 * which yields null outside the list.
 */
#include "Online/TolvexUserFriend.h"

#include "Online/TolvexReply.h"
#include "Online/ZP_API.h"

namespace orvane
{
int TolvexUserFriend::sendGetUserFriends(int start, int count)
{
    // start and count go as "a" and "c" without checks.
    return SendRequest(TolvexRequest(61, m_qvd, m_uid).Add("a", start).Add("c", count), false);
}

int TolvexUserFriend::sendGetUserFriendsCount()
{
    return SendRequest(TolvexRequest(73, m_qvd, m_uid), false);
}

int TolvexUserFriend::sendAddUserFriend(const char* name, const char* message)
{
    TolvexRequest r(59, m_qvd, m_uid);
    r.Add("n", name ? name : "");
    // The message is optional; a null one leaves "m" out.
    if (message) r.Add("m", message);
    return SendRequest(r, false);
}

int TolvexUserFriend::sendDelUserFriend(const char* name)
{
    return SendRequest(TolvexRequest(60, m_qvd, m_uid).Add("n", name ? name : ""), false);
}

int TolvexUserFriend::sendConfirmUserFriend(const char* name, int accept)
{
    // Any nonzero accept is sent as 1.
    return SendRequest(TolvexRequest(62, m_qvd, m_uid).Add("n", name ? name : "").Add("c", accept ? 1 : 0),
                       false);
}

void TolvexUserFriend::ReadReply(int functionId, const char* text, size_t length)
{
    const std::vector<std::string> tokens = SplitReply(text, length, '|');
    // For the count reply the number is token 0. The list is cleared so old records don't stay
    // beside the new count.
    if (functionId == 73)
    {
        m_friends.clear();
        m_count = ZP_API_ATOI(FieldAt(tokens, 0).c_str());
        return;
    }
    // Other ids leave the stored list unchanged.
    if (functionId != 61) return;
    m_friends.clear();
    // In the list reply the announced count is token 1 and the records start at token 3.
    m_count = ZP_API_ATOI(FieldAt(tokens, 1).c_str());
    // Only the records that are there: an announced count larger than the reply reads no further.
    for (int k = 0; k < m_count && 3 + static_cast<size_t>(k) < tokens.size(); ++k)
    {
        // Each record is cut to 512 before it is split on '^' into fields 0 to 10.
        const std::string record = CutTo(tokens[3 + static_cast<size_t>(k)], 512);
        const std::vector<std::string> f = SplitReply(record.data(), record.size(), '^');
        Friend r;
        r.first = CutTo(FieldAt(f, 0), 128);
        r.name = CutTo(FieldAt(f, 1), 128);
        r.country = CutTo(FieldAt(f, 2), 128);
        // Field 3 is "reputation,bad,good"; "4.5,2,9" gives 4.5, 2 bad, 9 good.
        const std::vector<std::string> rep = SplitReply(FieldAt(f, 3).data(), FieldAt(f, 3).size(), ',');
        r.reputation = ZP_API_ATOF(FieldAt(rep, 0).c_str());
        r.bad = ZP_API_ATOI(FieldAt(rep, 1).c_str());
        r.good = ZP_API_ATOI(FieldAt(rep, 2).c_str());
        r.trophies = ZP_API_ATOI(FieldAt(f, 4).c_str());
        r.state = ZP_API_ATOI(FieldAt(f, 5).c_str());
        r.game = CutTo(FieldAt(f, 6), 128);
        r.further = ZP_API_ATOI(FieldAt(f, 7).c_str());
        r.language = CutTo(FieldAt(f, 8), 10);
        r.avatarSuffix = CutTo(FieldAt(f, 10), 32);
        // Field 9 is completed with the suffix from field 10, which is read first.
        r.avatarId = CompleteAvatarId(FieldAt(f, 9), r.avatarSuffix, 64);
        m_friends.push_back(r);
    }
}

void TolvexUserFriend::OnUpdateSuccess(int functionId)
{
    ReadReply(functionId, m_cursor, static_cast<size_t>(GetRemainingLength()));
    TolvexWebComponent::OnUpdateSuccess(functionId);
}

const TolvexUserFriend::Friend* TolvexUserFriend::at(int i) const
{
    // Bounds are checked against GetListedCount; each getter returns null, -1 or -1.0 when at
    // gives null.
    return i >= 0 && i < GetListedCount() ? &m_friends[static_cast<size_t>(i)] : nullptr;
}

const char* TolvexUserFriend::GetFirstText(int i) const
{
    return at(i) ? at(i)->first.c_str() : nullptr;
}
const char* TolvexUserFriend::GetName(int i) const
{
    return at(i) ? at(i)->name.c_str() : nullptr;
}
const char* TolvexUserFriend::GetCountry(int i) const
{
    return at(i) ? at(i)->country.c_str() : nullptr;
}
double TolvexUserFriend::GetReputation(int i) const
{
    return at(i) ? at(i)->reputation : -1.0;
}
int TolvexUserFriend::GetBadReputationCount(int i) const
{
    return at(i) ? at(i)->bad : -1;
}
int TolvexUserFriend::GetGoodReputationCount(int i) const
{
    return at(i) ? at(i)->good : -1;
}
int TolvexUserFriend::GetState(int i) const
{
    return at(i) ? at(i)->state : -1;
}
const char* TolvexUserFriend::GetCurrentGame(int i) const
{
    return at(i) ? at(i)->game.c_str() : nullptr;
}
int TolvexUserFriend::GetFurtherValue(int i) const
{
    return at(i) ? at(i)->further : -1;
}
const char* TolvexUserFriend::GetCurrentLanguage(int i) const
{
    return at(i) ? at(i)->language.c_str() : nullptr;
}
const char* TolvexUserFriend::GetAvatarId(int i) const
{
    return at(i) ? at(i)->avatarId.c_str() : nullptr;
}
const char* TolvexUserFriend::GetAvatarSuffix(int i) const
{
    return at(i) ? at(i)->avatarSuffix.c_str() : nullptr;
}
int TolvexUserFriend::GetTotalTrophyScore(int i) const
{
    return at(i) ? at(i)->trophies : -1;
}
} // namespace orvane
