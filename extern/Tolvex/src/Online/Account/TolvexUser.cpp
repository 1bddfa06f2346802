/*
 * Sends the state-change and password-retrieval requests, and stores the values of each success
 * payload in the public fields. OnUpdateSuccess passes the rest of the reply to StorePayload.
 * StorePayload splits the reply on '|', clears the "n" text for the functions whose replies may
 * carry it, and then fills the fields of that one function. Fields a reply lacks read as empty
 * texts.
 */
#include "Account/TolvexUser.h"

#include "Account/TolvexPayload.h"
#include "Common/ZP_API.h"

#include <cstring>

TolvexUser::TolvexUser()
{
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexUser::~TolvexUser() = default;

int TolvexUser::sendSetUserState(int newState)
{
    if (newState != 2 && newState != 3)
    {
        Refuse(kFunctionSetUserState);
        return 0;
    }
    TolvexRequestText text('f', kFunctionSetUserState);
    text.Add("i", m_qvd).Add("u", m_uid ? m_uid : "").Add("a", newState);
    if (!text.Ok())
    {
        Refuse(kFunctionSetUserState);
        return 0;
    }
    return SendByGet(text.Text());
}

int TolvexUser::sendRetrievalPassword(const char* name)
{
    if (!name)
    {
        Refuse(kFunctionRetrievePassword);
        return 0;
    }
    TolvexRequestText text('f', kFunctionRetrievePassword);
    // The given name goes under the key "u", where other requests put the user id.
    text.Add("i", m_qvd).Add("u", name);
    if (!text.Ok())
    {
        Refuse(kFunctionRetrievePassword);
        return 0;
    }
    return SendByGet(text.Text());
}

size_t TolvexUser::ReadNPrefix(const tolvex::Fields& f)
{
    if (!f.Is(0, "n")) return 0;
    f.Copy(1, n, sizeof n);
    return 2;
}

void TolvexUser::StorePayload(int functionId, const char* payload, size_t length)
{
    const tolvex::Fields f(payload, length, '|');
    switch (functionId)
    {
    case 63:
    case 64:
    case 65:
    case 67:
    case 69:
    case 70:
    case 81:
        // The "n" text is cleared first, so a reply of these functions without an "n" prefix does
        // not keep the previous value.
        n[0] = 0;
        break;
    default:
        break;
    }
    switch (functionId)
    {
    case 53:
        f.Copy(1, text53, sizeof text53);
        break;
    case 58:
        text58.assign(payload, length);
        break;
    case 63:
    {
        const size_t base = ReadNPrefix(f);
        // Without the prefix every field is an entry, so 3 separators give 4 games.
        const size_t count = base ? f.Separators() : f.Separators() + 1;
        games.assign(count, TolvexGameEntry());
        for (size_t i = 0; i < count; ++i)
        {
            const tolvex::Fields parts(f[base + i], '^');
            parts.Copy(0, games[i].name, sizeof games[i].name);
            parts.Copy(1, games[i].text, sizeof games[i].text);
            games[i].value = parts.Int(2);
        }
        break;
    }
    case 64:
    {
        // The state values are reset to -1 and an empty text first, so a reply in any other shape
        // leaves them that way.
        state = -1;
        stateText[0] = 0;
        stateA = -1;
        size_t p = 0;
        // Example: "t|5|s|idle|a|2" sets state 5 with p = 2, stateText "idle" from field 3, and
        // stateA 2, because field 4 is "a".
        if (f.Is(0, "n") || f.Is(0, "un"))
        {
            f.Copy(1, n, sizeof n);
            if (f.Is(2, "t"))
            {
                state = f.Int(3);
                p = 4;
            }
            else
                p = 3;
        }
        else if (f.Is(0, "t"))
        {
            state = f.Int(1);
            p = 2;
        }
        else
            break;
        f.Copy(p + 1, stateText, sizeof stateText);
        if (f.Is(p + 2, "a")) stateA = f.Int(p + 3);
        break;
    }
    case 65:
        // The data is in field 0 without the prefix and in field 2 with it.
        userData = f[ReadNPrefix(f)];
        break;
    case 67:
    {
        // The reputation field is split on ',' into a decimal and two integers.
        const tolvex::Fields parts(f[ReadNPrefix(f)], ',');
        reputation = parts.Double(0);
        reputation1 = parts.Int(1);
        reputation2 = parts.Int(2);
        break;
    }
    case 69:
        bestScore = f.Int(ReadNPrefix(f));
        break;
    case 70:
        // A reply starting with "n" fills the B texts, and any other reply fills the A texts.
        // Example: "n|x|d|txt|t|nm" sets avatarTextB to "txt" and avatarNameB to "nm".
        if (f.Is(0, "n"))
        {
            f.Copy(1, n, sizeof n);
            size_t p = 3;
            if (f.Is(2, "d"))
            {
                f.Copy(3, avatarTextB, sizeof avatarTextB);
                p = 4;
            }
            if (f.Is(p, "t")) f.Copy(p + 1, avatarNameB, sizeof avatarNameB);
        }
        else
        {
            size_t p = 1;
            if (f.Is(0, "d"))
            {
                f.Copy(1, avatarTextA, sizeof avatarTextA);
                p = 2;
            }
            if (f.Is(p, "t")) f.Copy(p + 1, avatarNameA, sizeof avatarNameA);
        }
        break;
    case 81:
    {
        // The values sit at every second field from b on, and info is reset first, so missing
        // fields keep their defaults. Example without a prefix: text1 is field 1, text2 is field
        // 3, and so on up to text15 at field 29.
        const size_t b = ReadNPrefix(f) + 1;
        info = TolvexUserInfo();
        f.Copy(b + 0, info.text1, sizeof info.text1);
        f.Copy(b + 2, info.text2, sizeof info.text2);
        f.Copy(b + 4, info.text3, sizeof info.text3);
        info.flag1 = f.Int(b + 6) != 0;
        f.Copy(b + 8, info.text5, sizeof info.text5);
        f.Copy(b + 10, info.text6, sizeof info.text6);
        f.Copy(b + 12, info.text7, sizeof info.text7);
        info.number = f.Double(b + 14);
        f.Copy(b + 16, info.text9, sizeof info.text9);
        f.Copy(b + 18, info.text10, sizeof info.text10);
        info.flag2 = f.Int(b + 20) != 0;
        f.Copy(b + 22, info.text12, sizeof info.text12);
        info.int13 = f.Int(b + 24);
        info.int14 = f.Int(b + 26);
        f.Copy(b + 28, info.text15, sizeof info.text15);
        break;
    }
    case 88:
    {
        slim::XmlDocument document;
        document.loadFromMemory(payload, length);
        // What was read before a parse failure is still used, as the feed is only advertisements.
        if (const slim::XmlNode* top = document.findChild("rss")) feed.read(top);
        break;
    }
    case 89:
        feedAttachment.assign(payload, length);
        break;
    case 90:
        // These values sit at the odd fields 1, 3 and 5.
        gameIconText = f[1].c_str();
        f.Copy(3, gameIconShort, sizeof gameIconShort);
        gameIconValue = f.Int(5);
        break;
    case 98:
    {
        // Each key is tested against the next token, which is used up whether it matches or not.
        size_t p = 0;
        // Example: "d|a|t|b" gives text98d "a" and text98t "b". "t|b" sets neither, because "t" is
        // then tested at field 1.
        if (f.Is(p++, "d")) text98d = f[p++];
        if (f.Is(p++, "t")) text98t = f[p];
        break;
    }
    case 99:
        chatWarning.assign(payload, length);
        break;
    case 101:
        // Without the "n" prefix, field 0 becomes avatarTextC. With it, field 1 is the "n" text
        // and field 2 becomes avatarTextD.
        if (!f.Is(0, "n"))
            avatarTextC = f[0];
        else
        {
            f.Copy(1, n, sizeof n);
            avatarTextD = f[2];
        }
        break;
    case 103:
        // Every field is an avatar entry, so even an empty payload gives one empty entry.
        avatars.assign(f.Count(), TolvexAvatarEntry());
        for (size_t i = 0; i < f.Count(); ++i)
        {
            const tolvex::Fields parts(f[i], '^');
            parts.Copy(0, avatars[i].name, sizeof avatars[i].name);
            parts.Copy(1, avatars[i].text, sizeof avatars[i].text);
            avatars[i].value = parts.Int(2);
        }
        break;
    case 111:
    {
        const int count = f.Int(0);
        // A count of 0 or less keeps the previous list.
        if (count <= 0) break;
        liveFeeds.clear();
        // Entries past the end of the reply would all be empty: a large count must not allocate them.
        const size_t present = f.Count() - 1;
        // Example: a count of 50 with 4 fields keeps the entries in fields 1 to 3.
        const size_t take = static_cast<size_t>(count) < present ? static_cast<size_t>(count) : present;
        for (size_t i = 1; i <= take; ++i)
        {
            const tolvex::Fields parts(f[i], '^');
            liveFeeds.push_back({parts[0].c_str(), parts[1].c_str()});
        }
        break;
    }
    default:
        break;
    }
}

int TolvexUser::OnUpdateSuccess(int functionId)
{
    // The values are stored before the base class's report, so the fields already hold this reply
    // when the report is given.
    StorePayload(functionId, GetCursor(), static_cast<size_t>(GetRemainingLength()));
    return TolvexWebComponent::OnUpdateSuccess(functionId);
}
