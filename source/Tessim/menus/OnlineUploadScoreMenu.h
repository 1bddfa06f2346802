#pragma once
// Menu 59: after an online match it sends the human's score, shows that it was sent and leads on to the
// game-end menu. An upload that is refused, lost or unanswered offers a retry and a way on without it.
#include "Menu.h"

class COnlineUploadScoreMenu : public CMenu
{
public:
    enum
    {
        STATE_IDLE = 0,
        STATE_UPLOADING = 1,
        STATE_UPLOADED = 2,
        STATE_REFUSED = 3,
    };
    static const int kFirstCheckFrames = 90;
    static const int kRetryCheckFrames = 30;
    static const int kShownFrames = 90;
    // An upload with no answer after this long counts as failed: a request lost at the transport, or a
    // service that never answers, must not hold the player here.
    static const unsigned kUploadTimeoutMs = 20000;

    explicit COnlineUploadScoreMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_nState;
    int m_nScore;
    int m_nCheckCounter;
    int m_nDisplayCounter;
    unsigned m_nSentTime;

private:
    void Send(int checkFrames);
    void SetState(int state);
};
