#pragma once
// The game's online ranking: it uploads the human's score after an online match and fetches the top of the
// ranking or the part around the player. Its replies answer with the request's id plus 500.
#include "Common/TolvexComponent.h"

#include <vector>

class PyrellManager;

struct GameRankInfo
{
    int rank = 0;
    char name[16] = {};
    char text[32] = {};
    int value[4] = {};
};

class PyrellRank : public TolvexWebComponent
{
public:
    enum
    {
        FN_UPLOAD_SCORE = 101,
        FN_RANKING = 112,
        FN_RANKING_AROUND = 113,
        REPLY_OFFSET = 500,
    };
    enum
    {
        UPLOAD_SENT = 0,
        UPLOAD_ACCEPTED = 1,
        UPLOAD_REFUSED = 2,
    };
    // Rows kept of one reply; the hub never asks for more than 100.
    static constexpr int kMaxRows = 255;

    PyrellRank();
    ~PyrellRank() override;

    // The manager whose user id and name the requests and the row search use.
    void SetOwner(PyrellManager* owner) { m_pOwner = owner; }

    int SendUploadScore(int score);
    int SendGetRanking(int count, int start);
    int SendGetRankingAroundPlayer(int count);

    int OnUpdateSuccess(int functionId) override;
    int OnUpdateFailure(int functionId) override;

    // Both parsers replace nothing themselves: the caller frees the old rows first.
    void processRank(const char* reply);
    void processRankAroundPlayer(const char* reply);
    void ClearRows();

    std::vector<GameRankInfo*> m_rows;
    GameRankInfo* m_pOwnRow;
    int m_nUploadState;
    unsigned char m_bFinished;
    unsigned char m_bSucceeded;

protected:
    // A POST request has no time-out of its own, so a transport failure must end it here: otherwise the
    // upload menu would wait for a reply that never comes.
    void OnTransportFailure(int functionId, bool timedOut) override;

private:
    const char* OwnUid() const;
    // Reads one row of seven fields from field `first`; false when its rank field is empty.
    bool ReadRow(const char* reply, int first, GameRankInfo* row) const;

    PyrellManager* m_pOwner = nullptr;
};
