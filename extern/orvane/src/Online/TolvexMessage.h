#pragma once
// The overlay's messages: counts, inbox and sent headers, reading, sending and deleting.
#include "Online/TolvexComponent.h"

#include <string>
#include <vector>

namespace orvane
{
class TolvexMessage : public TolvexWebComponent
{
public:
    // Message types are the bits 1, 2, 4, 8, 16 and 32.
    static const int kTypeCount = 6;

    int SendGetMessageCount(int types, int r);
    int SendGetMessageHeader(int types, int r, int a, int c);
    int SendReadMessage(int id);
    // Refused (-100) without recipient, title or body, with a body length of 0, or for type 1.
    int SendOnlineMessage(const char* to, int type, const char* title, const char* body, int bodyLength);
    int SendDeleteMessage(int id);
    int SendGetMySentMessageHeader(int types, int a, int c);
    int SendReadMySentMessage(int id);
    int SendDeleteMySentMessage(int id);

    void OnUpdateSuccess(int functionId) override;
    // The reply readers on a reply's rest (the fuzz target's entry as well).
    void ReadReply(int functionId, const char* text, size_t length);

    int getMsgListCount() const { return static_cast<int>(m_list.size()); }
    int getMsgID(int i) const;
    const char* getMsgTitle(int i) const;
    // Replaces the title of entry i (the screens decode titles that travel encoded); nothing without one.
    void setMsgTitle(int i, const char* title);
    const char* getMsgFourthText(int i) const;
    const char* getMsgSender(int i) const;
    int getMsgReadState(int i) const;
    int getMsgType(int i) const;
    const char* getMsgBody() const { return m_body.c_str(); }
    // type: one of the six bits; which: 0 to 2. -1 otherwise.
    int getMsgCount(int type, int which) const;
    // The index of the last read message in the list, -1 when it is not there.
    int getCurrentMsgPosition() const;
    int getLastReadId() const { return m_lastReadId; }
    // The mailbox decodes titles and bodies in place (at most the sizes the reader keeps).
    void setMsgTitle(int i, const char* text, size_t length);
    void setMsgBody(const char* text, size_t length);
    // A body is kept up to this many bytes (a written one holds 179, Base64 a third more).
    static constexpr size_t kMaxBody = 4096;
    // The entry's UTC creation time in the device's local time as "%F %T", in one buffer the next call
    // overwrites; null when there is no such entry.
    const char* getMsgCreatedTime(int i) const;

private:
    struct Header
    {
        int id = 0;
        std::string title, fourth, sender, created;
        unsigned char read = 0;
        int type = 0;
    };
    const Header* at(int i) const;

    std::vector<Header> m_list;
    int m_lastReadId = -1;
    std::string m_body;
    int m_counts[kTypeCount][3] = {};
};
} // namespace orvane
