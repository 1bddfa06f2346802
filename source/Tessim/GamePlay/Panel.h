#pragma once
// A local player's piece tray: the two-page strip of pieces below the board, with its scroll offset and
// the state of its finger-driven motion.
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
    // Once per frame while the player holds no chosen piece. The drag and slide of the strip are driven
    // by the tray's own touch handling; a tray that nobody touches stays where it is.
    virtual void Update() { ++m_nUpdates; }

    CTessimPlayer* m_pPlayer;
    int m_nState = STATE_IDLE;
    float m_fOffset = 0.0f; // content point x is drawn at screen x + m_fOffset
    int m_nRange = 0;       // scroll range: 0 .. -m_nRange
    int m_nUpdates = 0;     // updates run, for whoever watches the tray
};
