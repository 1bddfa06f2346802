/*
 * Builds the message service's requests and turns their replies into the state the screens read
 * back. Each Send method assembles a TolvexRequest from a function id (74 to 78, 92 to 94), the
 * session values m_qvd and m_uid and its own parameters, then hands it to SendRequest.
 * OnUpdateSuccess passes the rest of the reply to ReadReply, which fills the per-type counts, the
 * header list or the body, depending on the function id. Every list getter goes through at(), so
 * an index outside the list yields -1, 0 or null instead of touching the vector. SendReadMessage
 * and SendReadMySentMessage record the id that getCurrentMsgPosition later looks for.
 */
#include "Online/TolvexMessage.h"

#include "Online/TolvexReply.h"
#include "Online/ZP_API.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orvane
{
int TolvexMessage::SendGetMessageCount(int types, int r)
{
    TolvexRequest q(74, m_qvd, m_uid);
    // A types value of -1 sends no filter, and then "r" is not sent either. Otherwise the bits
    // from 1 up to 16 become a comma list: types 37 (bits 1, 4 and 32) sends "1,4", because 32 is
    // above the limit.
    if (types != -1) q.Add("t", TypeList(types, 16).c_str()).Add("r", r);
    return SendRequest(q, false);
}

int TolvexMessage::SendGetMessageHeader(int types, int r, int a, int c)
{
    TolvexRequest q(75, m_qvd, m_uid);
    // Unlike the count request, this filter allows bit 32, and r, a and c are sent whether or not
    // a filter is given.
    if (types != -1) q.Add("t", TypeList(types, 32).c_str());
    q.Add("r", r).Add("a", a).Add("c", c);
    return SendRequest(q, false);
}

int TolvexMessage::SendReadMessage(int id)
{
    // The id is recorded before any reply arrives, so getCurrentMsgPosition searches for it in
    // whatever list is loaded at that time.
    m_lastReadId = id;
    return SendRequest(TolvexRequest(76, m_qvd, m_uid).Add("m", id), false);
}

int TolvexMessage::SendOnlineMessage(const char* to, int type, const char* title, const char* body,
                                     int bodyLength)
{
    // Nothing is sent in these cases. A negative bodyLength passes this test and means the whole
    // body.
    if (!to || !title || !body || bodyLength == 0 || type == 1) return Refuse(77);
    // The body is sent as long as the caller says, and never read past its end.
    std::string text(body);
    // For example, body "hello" with bodyLength 3 sends "hel", while a bodyLength of 10 or -1
    // sends all five characters.
    if (bodyLength > 0 && static_cast<size_t>(bodyLength) < text.size())
        text.resize(static_cast<size_t>(bodyLength));
    return SendRequest(
        TolvexRequest(77, m_qvd, m_uid).Add("t", type).Add("l", title).Add("o", text.c_str()).Add("n", to),
        false);
}

int TolvexMessage::SendDeleteMessage(int id)
{
    return SendRequest(TolvexRequest(78, m_qvd, m_uid).Add("m", id), false);
}

int TolvexMessage::SendGetMySentMessageHeader(int types, int a, int c)
{
    TolvexRequest q(92, m_qvd, m_uid);
    if (types != -1) q.Add("t", TypeList(types, 16).c_str());
    q.Add("a", a).Add("c", c);
    return SendRequest(q, false);
}

int TolvexMessage::SendReadMySentMessage(int id)
{
    m_lastReadId = id;
    return SendRequest(TolvexRequest(93, m_qvd, m_uid).Add("m", id), false);
}

int TolvexMessage::SendDeleteMySentMessage(int id)
{
    return SendRequest(TolvexRequest(94, m_qvd, m_uid).Add("m", id), false);
}

void TolvexMessage::ReadReply(int functionId, const char* text, size_t length)
{
    // The reply is split at '|' once, and each case below picks its own tokens from that split.
    const std::vector<std::string> tokens = SplitReply(text, length, '|');
    switch (functionId)
    {
    case 74:
    case 91:
        // The counts are cleared first, so types missing from a short reply read 0 rather than old
        // values. Token t holds type t's group: field 0 is skipped and fields 1 to 3 fill the
        // three counts, so "x^5^2^1" gives 5, 2 and 1.
        std::memset(m_counts, 0, sizeof m_counts);
        for (int t = 0; t < kTypeCount; ++t)
        {
            const std::string& group = FieldAt(tokens, static_cast<size_t>(t));
            const std::vector<std::string> f = SplitReply(group.data(), group.size(), '^');
            for (int k = 0; k < 3; ++k)
                m_counts[t][k] = ZP_API_ATOI(FieldAt(f, static_cast<size_t>(k + 1)).c_str());
        }
        break;
    case 75:
    case 92:
    {
        m_list.clear();
        // Token 1 holds the entry count and the entries start at token 3. The loop stops at
        // whichever runs out first, so a count of 10 with only 5 entry tokens reads 5 entries.
        const int count = ZP_API_ATOI(FieldAt(tokens, 1).c_str());
        for (int k = 0; k < count && 3 + static_cast<size_t>(k) < tokens.size(); ++k)
        {
            // Each entry is cut to 255 characters before it is split, so fields lying past that
            // point read as empty.
            const std::string entry = CutTo(tokens[3 + static_cast<size_t>(k)], 256);
            const std::vector<std::string> f = SplitReply(entry.data(), entry.size(), '^');
            Header h;
            h.id = ZP_API_ATOI(FieldAt(f, 0).c_str());
            // Inbox entries (75) carry the type in field 1, with the sender before fourth. Sent
            // entries (92) have no type, so h.type stays 0, and fourth comes before the sender.
            if (functionId == 75)
            {
                h.type = ZP_API_ATOI(FieldAt(f, 1).c_str());
                h.title = CutTo(FieldAt(f, 2), 256);
                h.sender = FieldAt(f, 3);
                h.fourth = FieldAt(f, 4);
                h.created = FieldAt(f, 5);
                h.read = ZP_API_ATOI(FieldAt(f, 6).c_str()) != 0;
            }
            else
            {
                h.title = CutTo(FieldAt(f, 1), 128);
                h.fourth = FieldAt(f, 2);
                h.sender = FieldAt(f, 3);
                h.created = FieldAt(f, 4);
                h.read = ZP_API_ATOI(FieldAt(f, 5).c_str()) != 0;
            }
            m_list.push_back(h);
        }
        break;
    }
    case 76:
    case 93:
        // The body is the whole rest of the reply, unsplit and held to kMaxBody bytes; a null text
        // leaves it empty.
        m_body.assign(text ? text : "", text ? std::min(length, kMaxBody) : 0);
        break;
    default:
        break;
    }
}

void TolvexMessage::OnUpdateSuccess(int functionId)
{
    // The reply is parsed before the base class's handler is reached, so the lists are already
    // updated by then.
    ReadReply(functionId, m_cursor, static_cast<size_t>(GetRemainingLength()));
    TolvexWebComponent::OnUpdateSuccess(functionId);
}

void TolvexMessage::setMsgTitle(int i, const char* text, size_t length)
{
    if (i < 0 || i >= getMsgListCount() || !text) return;
    // The title is held to 255 bytes, the same limit the reader's 256-byte cut gives inbox titles.
    m_list[static_cast<size_t>(i)].title.assign(text, std::min(length, static_cast<size_t>(255)));
}

void TolvexMessage::setMsgBody(const char* text, size_t length)
{
    if (text) m_body.assign(text, std::min(length, kMaxBody));
}

const TolvexMessage::Header* TolvexMessage::at(int i) const
{
    // Every getter uses this lookup, which returns null for any index outside the current list.
    return i >= 0 && i < getMsgListCount() ? &m_list[static_cast<size_t>(i)] : nullptr;
}

int TolvexMessage::getMsgID(int i) const
{
    return at(i) ? at(i)->id : -1;
}
const char* TolvexMessage::getMsgTitle(int i) const
{
    return at(i) ? at(i)->title.c_str() : nullptr;
}
const char* TolvexMessage::getMsgFourthText(int i) const
{
    return at(i) ? at(i)->fourth.c_str() : nullptr;
}
const char* TolvexMessage::getMsgSender(int i) const
{
    return at(i) ? at(i)->sender.c_str() : nullptr;
}
int TolvexMessage::getMsgReadState(int i) const
{
    // read is stored as 0 or 1, so this returns exactly that, or 0 for a missing entry.
    return at(i) ? at(i)->read : 0;
}
int TolvexMessage::getMsgType(int i) const
{
    return at(i) ? at(i)->type : -1;
}

int TolvexMessage::getMsgCount(int type, int which) const
{
    // type must be exactly one bit and is matched against 1 << t. Type 8 reads row 3, while a
    // mixed value such as 3 gives -1.
    if (which < 0 || which > 2) return -1;
    for (int t = 0; t < kTypeCount; ++t)
        if (type == (1 << t)) return m_counts[t][which];
    return -1;
}

int TolvexMessage::getCurrentMsgPosition() const
{
    for (int i = 0; i < getMsgListCount(); ++i)
        if (m_list[static_cast<size_t>(i)].id == m_lastReadId) return i;
    return -1;
}

const char* TolvexMessage::getMsgCreatedTime(int i) const
{
    // One static buffer serves all calls and all objects: the returned pointer stays valid, but
    // its text changes with the next call.
    static char buffer[128];
    const Header* h = at(i);
    if (!h) return nullptr;
    int y = 0, mo = 0, d = 0, hh = 0, mi = 0, ss = 0;
    // The stored text is read as UTC. Fields that sscanf cannot parse stay 0, and timegm
    // normalizes out-of-range values, such as month 0, into neighbouring ones.
    std::sscanf(h->created.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &hh, &mi, &ss);
    std::tm utc = {};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = hh;
    utc.tm_min = mi;
    utc.tm_sec = ss;
    const time_t when = timegm(&utc);
    std::tm local = {};
    // In a zone two hours ahead, a stored 23:30:00 shows as 01:30:00 on the next day.
    localtime_r(&when, &local);
    // If strftime reports that the text does not fit, an empty string is returned instead of stale
    // text.
    if (std::strftime(buffer, sizeof buffer, "%F %T", &local) == 0) buffer[0] = 0;
    return buffer;
}

void TolvexMessage::setMsgTitle(int i, const char* title)
{
    if (i < 0 || i >= getMsgListCount()) return;
    // A null title clears the entry's title; unlike the overload that takes a length, the text is
    // kept in full.
    m_list[static_cast<size_t>(i)].title = title ? title : "";
}
} // namespace orvane
