/*
 * Sends friend and message requests, and parses the success payloads of friends, messages and
 * rankings into the lists each component keeps. Each OnUpdateSuccess passes the unread rest of the
 * reply to StorePayload and then gives the base class's report. StorePayload splits the reply on
 * '|' and then each entry on '^' or ','. presentEntries caps each header count at the fields the
 * reply actually has, so a list never holds more entries than the reply carries.
 */
#include "Account/TolvexSocial.h"

#include "Account/TolvexPayload.h"
#include "Common/ZP_API.h"

namespace
{
// Entries counted from the reply's header may not be there: only those present are kept, so a huge count in
// a short reply neither allocates nor reads past it.
size_t presentEntries(int count, const tolvex::Fields& f, size_t first)
{
    // Example: a count of 10 with 5 fields and entries starting at field 3 keeps 2 entries. If the
    // reply has no field at `first`, it keeps none.
    if (count <= 0 || f.Count() <= first) return 0;
    const size_t present = f.Count() - first;
    return static_cast<size_t>(count) < present ? static_cast<size_t>(count) : present;
}
} // namespace

// ---- friends ----

TolvexUserFriend::TolvexUserFriend()
{
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexUserFriend::~TolvexUserFriend() = default;

int TolvexUserFriend::sendGetUserFriends(int first, int count)
{
    TolvexRequestText text('f', 61);
    // If the text cannot be built, the request is refused for function 61 and nothing is sent, so
    // a partial request never goes out.
    text.Add("i", m_qvd).Add("u", m_uid ? m_uid : "").Add("a", first).Add("c", count);
    if (!text.Ok())
    {
        Refuse(61);
        return 0;
    }
    return SendByGet(text.Text());
}

int TolvexUserFriend::sendAddUserFriend(const char* name, const char* message, bool byUserName)
{
    TolvexRequestText text('f', 59);
    // byUserName picks the key "un" or "n" for the name. A null name is sent as an empty text, and
    // a null message is left out.
    text.Add("i", m_qvd).Add("u", m_uid ? m_uid : "").Add(byUserName ? "un" : "n", name ? name : "");
    if (message) text.Add("m", message);
    if (!text.Ok())
    {
        Refuse(59);
        return 0;
    }
    return SendByGet(text.Text());
}

void TolvexUserFriend::StorePayload(int functionId, const char* payload, size_t length)
{
    const tolvex::Fields f(payload, length, '|');
    if (functionId == 61)
    {
        m_friends.clear();
        // Field 1 holds the total count and the entries start at field 3. A count of 0 or less
        // leaves the list empty.
        m_count = f.Int(1);
        if (m_count <= 0) return;
        m_friends.resize(presentEntries(m_count, f, 3));
        for (size_t i = 0; i < m_friends.size(); ++i)
        {
            // Each friend was read through a 512-byte buffer.
            char entry[512];
            f.Copy(3 + i, entry, sizeof entry);
            // The entry was cut to 511 characters before being split on '^', so parts past that
            // cut read as empty texts.
            const tolvex::Fields parts(std::string(entry), '^');
            TolvexFriend& fr = m_friends[i];
            parts.Copy(0, fr.name, sizeof fr.name);
            parts.Copy(1, fr.text1, sizeof fr.text1);
            parts.Copy(2, fr.text2, sizeof fr.text2);
            // Part 3 is itself split on ',' into a decimal and two integers.
            const tolvex::Fields rep(parts[3], ',');
            fr.reputation = rep.Double(0);
            fr.reputation1 = rep.Int(1);
            fr.reputation2 = rep.Int(2);
            fr.value4 = parts.Int(4);
            fr.value5 = parts.Int(5);
            parts.Copy(6, fr.text6, sizeof fr.text6);
            fr.value7 = parts.Int(7);
            parts.Copy(8, fr.flag, sizeof fr.flag);
            parts.Copy(9, fr.text9, sizeof fr.text9);
            parts.Copy(10, fr.text10, sizeof fr.text10);
        }
    }
    else if (functionId == 73)
    {
        // Function 73 empties the list and keeps only the count from field 0.
        m_friends.clear();
        m_count = f.Int(0);
    }
}

int TolvexUserFriend::OnUpdateSuccess(int functionId)
{
    // The values are stored before the base class's report, so the lists already hold this reply
    // when the report is given.
    StorePayload(functionId, GetCursor(), static_cast<size_t>(GetRemainingLength()));
    return TolvexWebComponent::OnUpdateSuccess(functionId);
}

// ---- messages ----

TolvexMessage::TolvexMessage()
{
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexMessage::~TolvexMessage() = default;

int TolvexMessage::SendOnlineMessage(const char* to, int t, const char* l, const char* o, int check,
                                     bool byUserName)
{
    if (!to || !l || !o || check == 0 || t == 1)
    {
        Refuse(77);
        return 0;
    }
    TolvexRequestText text('f', 77);
    text.Add("i", m_qvd).Add("u", m_uid ? m_uid : "").Add("t", t).Add("l", l).Add("o", o);
    text.Add(byUserName ? "un" : "n", to);
    if (!text.Ok())
    {
        // A text that fails to build gets the same refusal as bad arguments.
        Refuse(77);
        return 0;
    }
    return SendByGet(text.Text());
}

void TolvexMessage::StorePayload(int functionId, const char* payload, size_t length)
{
    const tolvex::Fields f(payload, length, '|');
    switch (functionId)
    {
    case 74:
        // Function 74 carries six groups in fields 0 to 5. In each group, parts 1 to 3 are the
        // three counters and part 0 is skipped. Groups are cut to 31 characters and counters to 7
        // characters, and a missing counter is read from an empty text.
        for (int g = 0; g < 6; ++g)
        {
            char group[32];
            f.Copy(static_cast<size_t>(g), group, sizeof group);
            const tolvex::Fields parts(std::string(group), '^');
            for (int k = 0; k < 3; ++k)
            {
                char counter[8];
                parts.Copy(static_cast<size_t>(k + 1), counter, sizeof counter);
                m_counters[g][k] = ZP_API_ATOI(counter);
            }
        }
        break;
    case 75:
    case 92:
    {
        m_headers.clear();
        // Functions 75 and 92 share one layout: the count is in field 1 and the entries start at
        // field 3, each cut to 255 characters.
        m_headerCount = f.Int(1);
        m_headers.resize(presentEntries(m_headerCount, f, 3));
        for (size_t i = 0; i < m_headers.size(); ++i)
        {
            char entry[256];
            f.Copy(3 + i, entry, sizeof entry);
            const tolvex::Fields parts(std::string(entry), '^');
            TolvexMessageHeader& h = m_headers[i];
            h.id = parts.Int(0);
            // Entries of function 75 have a sender at part 1 and a read flag at part 6, so their
            // four texts start at part 2. Entries of function 92 start their texts at part 1.
            if (functionId == 75)
            {
                h.from = parts.Int(1);
                for (int k = 0; k < 4; ++k)
                    parts.Copy(static_cast<size_t>(k + 2), h.text[k], sizeof h.text[k]);
                h.read = parts.Int(6) != 0;
            }
            else
            {
                for (int k = 0; k < 4; ++k)
                    parts.Copy(static_cast<size_t>(k + 1), h.text[k], sizeof h.text[k]);
            }
        }
        break;
    }
    case 76:
    case 93:
        // Functions 76 and 93 keep the whole payload as one text. A null payload becomes an empty
        // text.
        m_replyText.assign(payload ? payload : "", payload ? length : 0);
        break;
    case 91:
        m_count91 = f.Int(0);
        break;
    default:
        break;
    }
}

int TolvexMessage::OnUpdateSuccess(int functionId)
{
    StorePayload(functionId, GetCursor(), static_cast<size_t>(GetRemainingLength()));
    return TolvexWebComponent::OnUpdateSuccess(functionId);
}

// ---- leaderboards ----

TolvexLeaderboard::TolvexLeaderboard()
{
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexLeaderboard::~TolvexLeaderboard() = default;

void TolvexLeaderboard::Clear()
{
    m_rows.clear();
    m_rowCount = kNoValue;
    m_ownRank = kNoValue;
    m_ownScore = kNoValue;
}

void TolvexLeaderboard::StorePayload(int functionId, const char* payload, size_t length)
{
    const tolvex::Fields f(payload, length, '|');
    // Each row takes three fields (rank, name, score), so the row count comes from the number of
    // separators.
    const int separators = static_cast<int>(f.Separators());
    size_t first = 0;
    switch (functionId)
    {
    case 12:
    case 8888:
        Clear();
        // With "y", fields 1 and 3 give the own rank and score, but only when the rank is not
        // negative, and rows start at field 4. For example, 9 separators give (9 - 3) / 3 = 2
        // rows, and fewer than 3 separators give a negative count and no rows. With "n", rows
        // start at field 1. Any other tag leaves everything cleared.
        if (f.Is(0, "y"))
        {
            const int rank = f.Int(1);
            if (rank >= 0)
            {
                m_ownRank = rank;
                m_ownScore = f.Int(3);
            }
            first = 4;
            m_rowCount = (separators - 3) / 3;
        }
        else if (f.Is(0, "n"))
        {
            first = 1;
            m_rowCount = separators / 3;
        }
        else
            return;
        break;
    case 13:
        Clear();
        // For function 13, rows start at field 0. For example, 6 separators give 2 rows.
        m_rowCount = separators / 3;
        break;
    case 0:
        // Function 0 updates only the own rank, from field 3, and keeps the rows it already has.
        m_ownRank = f.Int(3);
        return;
    default:
        return;
    }
    if (m_rowCount < 1) return;
    // The row count is derived from the separators, so the last field index read (rank, name or
    // score of the last row) always stays below the field count.
    m_rows.resize(static_cast<size_t>(m_rowCount));
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        m_rows[i].rank = f.Int(first + 3 * i);
        m_rows[i].name = f[first + 3 * i + 1].c_str();
        m_rows[i].score = f.Int(first + 3 * i + 2);
    }
}

int TolvexLeaderboard::OnUpdateSuccess(int functionId)
{
    StorePayload(functionId, GetCursor(), static_cast<size_t>(GetRemainingLength()));
    return TolvexWebComponent::OnUpdateSuccess(functionId);
}
