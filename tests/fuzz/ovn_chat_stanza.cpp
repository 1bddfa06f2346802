// Stanzas from the chat server, as XML: invitations (x of muc#user with invite, password and "invitorName")
// and room-information forms. Any input parses or is refused, and every message is read as an invitation and
// every data form as room information.
#include "Chat/TolvexChat.h"
#include "Online/TolvexChat.h"

#include <gloox/dataform.h>
#include <gloox/parser.h>
#include <gloox/taghandler.h>

#include <cstdint>
#include <string>

namespace
{
struct Reader : gloox::TagHandler
{
    void handleTag(gloox::Tag* tag) override
    {
        const orvane::TolvexInvitation invitation = orvane::ReadInvitation(tag);
        if (!invitation.valid && (!invitation.inviter.empty() || !invitation.reason.empty()))
            __builtin_trap();
        visit(tag, 0);
    }
    // Forms may sit deep in a stanza (an information reply holds one in its query).
    void visit(const gloox::Tag* tag, int depth)
    {
        if (depth > 64) return;
        if (tag->name() == "x" && tag->xmlns() == gloox::XMLNS_X_DATA)
        {
            gloox::DataForm form(tag);
            room.ReadRoomInfo(form);
        }
        for (const gloox::Tag* child : tag->children())
            visit(child, depth + 1);
    }
    TolvexMUCRoom room{nullptr, gloox::JID("room@rooms.localhost/me"), nullptr, nullptr};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    Reader reader;
    gloox::Parser parser(&reader);
    std::string text(reinterpret_cast<const char*>(data), size);
    parser.feed(text);
    return 0;
}
