#pragma once
// The queue of short messages shown over a match or a menu: the match's callouts, the achievement banner,
// notices by text id and notices about other players. Each waits its delay, then shows for its duration.
#include <vector>

class CMessageCenter
{
public:
    enum
    {
        PAYLOAD_SIZE = 128,
        TYPE_COUNT = 10,
        ACHIEVEMENT_COUNT = 36,
        // The callouts are drawn for this long; their animation follows the time shown.
        CALLOUT_DURATION = 1500
    };

    struct Message
    {
        int type;
        int delay;
        int duration;
        int value;
        int x, y;
        unsigned char payload[PAYLOAD_SIZE];
    };

    CMessageCenter() {}

    // Types 6-9 copy the UTF-16 name that `data` points at, up to its terminator and at most
    // PAYLOAD_SIZE bytes with the terminator; never more than the name holds.
    void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data);
    // Non-zero while an achievement or notice is showing.
    int Update(unsigned int dt);
    void Render();

    const std::vector<Message>& GetMessages() const { return m_messages; }
    // Drops every queued and showing message.
    void Clear() { m_messages.clear(); }
    static bool IsShowing(const Message& m) { return m.delay <= 0 && m.duration >= 0; }

    // The achievement sprite's animation shown in the banner of each achievement.
    static const int MEDAL_TYPE[ACHIEVEMENT_COUNT];

private:
    std::vector<Message> m_messages;
};
