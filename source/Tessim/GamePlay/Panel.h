#pragma once
// A local player's piece tray: the two-page strip of pieces below the board, its scroll offset, and the
// finger-driven motion of the strip: a horizontal swipe drags it, a flung strip glides and slows down, a
// strip pulled past either end comes back, and a slow strip settles so that no piece is cut at the screen's
// edge.
class CTessimPlayer;

class CPanel
{
public:
    enum
    {
        STATE_IDLE = 0,
        STATE_DRAG = 1,
        STATE_SLIDE = 2,
    };

    explicit CPanel(CTessimPlayer* player) : m_pPlayer(player) {}
    virtual ~CPanel() {}
    // Once per frame while the player holds no chosen piece (nothing while the tutorial restricts actions).
    virtual void Update();
    // The scroll indicator while the strip moves.
    void Draw();

    // The piece-edge lookup of the settle rule: the left x and the width of the touch rectangle of the first
    // remaining piece at content point (x, y); false when none is there.
    virtual bool PieceEdgeAt(int x, int y, int& left, int& width);

    float m_fDecel = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fOffset = 0.0f; // content point x is drawn at screen x + m_fOffset
    int m_nTouchStartX = 0;
    int m_nTouchStartY = 0;
    int m_nPrevX = 0;
    int m_nLastX = 0;
    int m_nState = STATE_IDLE;
    CTessimPlayer* m_pPlayer;
    bool m_bTouched = false;
    int m_nRange = 360; // scroll range: 0 .. -m_nRange
    int m_nTarget = 0;
    bool m_bForward = false;
    bool m_bSettling = false;
    int m_nBarX = 24;
    int m_nUpdates = 0; // updates run, for whoever watches the tray

private:
    void UpdateIdl(bool touched, int x, int y);
    void UpdateDrag(bool touched, int x, float dt);
    void UpdateSlide(float dt);
    // Returns false when the rule stopped the strip where it is.
    bool Settle();
};
