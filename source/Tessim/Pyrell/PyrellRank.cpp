/*
 * Sends the ranking service's three requests as POST texts, turns each reply into rows of seven
 * '|'-separated fields, and publishes the outcome in m_bFinished, m_bSucceeded and m_nUploadState
 * for callers to poll. A Send call clears m_bFinished, and OnUpdateSuccess, OnUpdateFailure or
 * OnTransportFailure sets it again. Rows live in m_rows, while m_pOwnRow is either its own
 * allocation or a pointer into m_rows, so ClearRows must run before a new reply is parsed.
 */
#include "Pyrell/PyrellRank.h"

#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"
#include "Pyrell/PyrellManager.h"

#include <cstring>
#include <strings.h>

PyrellRank::PyrellRank() : m_pOwnRow(nullptr), m_nUploadState(UPLOAD_SENT), m_bFinished(1), m_bSucceeded(0)
{
    // The HTTP client is built from m_host, m_phpVer and m_path after LoadConfig, so it sees
    // whatever LoadConfig stored there.
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

PyrellRank::~PyrellRank()
{
    ClearRows();
}

void PyrellRank::ClearRows()
{
    // After processRankAroundPlayer, m_pOwnRow points into m_rows, but after processRank it is a
    // separate allocation; this flag keeps it from being deleted twice.
    bool ownInRows = false;
    for (GameRankInfo* row : m_rows)
    {
        if (row == m_pOwnRow) ownInRows = true;
        delete row;
    }
    m_rows.clear();
    if (!ownInRows) delete m_pOwnRow;
    m_pOwnRow = nullptr;
}

const char* PyrellRank::OwnUid() const
{
    // Without an owner, the requests carry an empty user id.
    return m_pOwner ? m_pOwner->m_szUid : "";
}

int PyrellRank::SendUploadScore(int score)
{
    // The state and flags are set before sending. A refused text or a failed send ends the request
    // at once, so a polling menu sees it finished with UPLOAD_REFUSED and the call returns 0.
    m_nUploadState = UPLOAD_SENT;
    m_bFinished = 0;
    TolvexRequestText text('g', FN_UPLOAD_SCORE);
    text.Add("i", m_qvd).Add("u", OwnUid()).Add("s", score);
    if (!text.Ok() || !SendByPost(text.Text()))
    {
        m_nUploadState = UPLOAD_REFUSED;
        m_bFinished = 1;
        m_bSucceeded = 0;
        return 0;
    }
    return 1;
}

int PyrellRank::SendGetRanking(int count, int start)
{
    // The count goes out as p and the first position as x; unlike the upload, this request leaves
    // m_nUploadState alone.
    m_bFinished = 0;
    TolvexRequestText text('g', FN_RANKING);
    text.Add("i", m_qvd).Add("u", OwnUid()).Add("p", count).Add("x", start);
    if (!text.Ok() || !SendByPost(text.Text()))
    {
        m_bFinished = 1;
        m_bSucceeded = 0;
        return 0;
    }
    return 1;
}

int PyrellRank::SendGetRankingAroundPlayer(int count)
{
    m_bFinished = 0;
    TolvexRequestText text('g', FN_RANKING_AROUND);
    text.Add("i", m_qvd).Add("u", OwnUid()).Add("p", count);
    if (!text.Ok() || !SendByPost(text.Text()))
    {
        m_bFinished = 1;
        m_bSucceeded = 0;
        return 0;
    }
    return 1;
}

int PyrellRank::OnUpdateSuccess(int functionId)
{
    // The reply after its status, as a text of its own: the parsers split it by field number.
    std::string reply;
    // GetCursor can be null, and then the reply stays empty and both parsers return at once.
    // Copying into a std::string gives the parsers a NUL-terminated text of exactly the remaining
    // length.
    if (GetCursor()) reply.assign(GetCursor(), static_cast<size_t>(GetRemainingLength()));
    switch (functionId)
    {
    case FN_RANKING + REPLY_OFFSET:
        ClearRows();
        processRank(reply.c_str());
        break;
    case FN_RANKING_AROUND + REPLY_OFFSET:
        ClearRows();
        processRankAroundPlayer(reply.c_str());
        break;
    case FN_UPLOAD_SCORE + REPLY_OFFSET:
        m_nUploadState = UPLOAD_ACCEPTED;
        break;
    default:
        break;
    }
    // Any reply id, even one not listed above, ends the request as a success.
    m_bFinished = 1;
    m_bSucceeded = 1;
    return 1;
}

int PyrellRank::OnUpdateFailure(int functionId)
{
    // Only an upload has a state of its own to mark as refused.
    if (functionId == FN_UPLOAD_SCORE + REPLY_OFFSET) m_nUploadState = UPLOAD_REFUSED;
    m_bFinished = 1;
    m_bSucceeded = 0;
    return 1;
}

void PyrellRank::OnTransportFailure(int functionId, bool timedOut)
{
    // Both the bare id and the reply id are checked, so the upload is marked refused whichever one
    // the transport reports.
    if (functionId == FN_UPLOAD_SCORE + REPLY_OFFSET || functionId == FN_UPLOAD_SCORE)
        m_nUploadState = UPLOAD_REFUSED;
    m_bFinished = 1;
    m_bSucceeded = 0;
    TolvexWebComponent::OnTransportFailure(functionId, timedOut);
}

bool PyrellRank::ReadRow(const char* reply, int first, GameRankInfo* row) const
{
    char number[64];
    // Rank, name, text and the four values sit at fields first to first+6; for example, first = 8
    // reads fields 8 to 14, and getValueN is given each array's size.
    getValueN(reply, number, sizeof number, first, '|');
    if (!number[0]) return false;
    row->rank = ZP_API_ATOI(number);
    getValueN(reply, row->name, sizeof row->name, first + 1, '|');
    getValueN(reply, row->text, sizeof row->text, first + 2, '|');
    for (int k = 0; k < 4; ++k)
    {
        getValueN(reply, number, sizeof number, first + 3 + k, '|');
        row->value[k] = ZP_API_ATOI(number);
    }
    return true;
}

void PyrellRank::processRank(const char* reply)
{
    if (!reply || !reply[0]) return;
    char first[64];
    // When field 1 is not "n", fields 1 to 7 are the player's own row, kept outside m_rows, and
    // the listed rows start at field 8; otherwise they start at field 2. Rows step by seven fields
    // until one has an empty rank field or kMaxRows are kept.
    getValueN(reply, first, sizeof first, 1, '|');
    int field = 2;
    if (std::strcmp(first, "n") != 0)
    {
        GameRankInfo own;
        ReadRow(reply, 1, &own);
        m_pOwnRow = new GameRankInfo(own);
        field = 8;
    }
    while (static_cast<int>(m_rows.size()) < kMaxRows)
    {
        GameRankInfo row;
        if (!ReadRow(reply, field, &row)) break;
        m_rows.push_back(new GameRankInfo(row));
        field += 7;
    }
}

void PyrellRank::processRankAroundPlayer(const char* reply)
{
    if (!reply || !reply[0]) return;
    char first[64];
    // A field 0 of "n" leaves no rows. Otherwise rows start at field 0 when it holds text, else at
    // field 1, and step by seven.
    getValueN(reply, first, sizeof first, 0, '|');
    if (std::strcmp(first, "n") == 0) return;
    int field = first[0] ? 0 : 1;
    const char* own = m_pOwner ? m_pOwner->m_szUserName : "";
    while (static_cast<int>(m_rows.size()) < kMaxRows)
    {
        GameRankInfo row;
        if (!ReadRow(reply, field, &row)) break;
        GameRankInfo* kept = new GameRankInfo(row);
        m_rows.push_back(kept);
        // The own row is the kept row whose name matches the owner's user name, ignoring case. It
        // points into m_rows, and a later match replaces an earlier one. With no owner or an empty
        // name, none is set.
        if (own[0] && strcasecmp(kept->name, own) == 0) m_pOwnRow = kept;
        field += 7;
    }
}
