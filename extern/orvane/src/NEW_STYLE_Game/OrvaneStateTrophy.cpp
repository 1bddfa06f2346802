/*
 * Runs the trophy screen. At construction it copies the user's game list into earned records. On
 * the first animation tick it starts a chain of service requests, one at a time, and each reply
 * handled in OnRequestSuccess sends the next: game icons, then each game's earned trophy list,
 * then each game's full trophy list, then the pictures of earned trophies. A local cache file is
 * tried before each picture request. Touches drag the row of cards sideways, scroll a game's grid
 * or pick a trophy, with scroll and selection kept per game. Leaving through menu item 0 frees
 * everything, after which a zero game count sends every handler down the paths that touch no
 * record.
 */
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "Online/TolvexUser.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Returns a new NUL-terminated copy of the first n bytes of s, freed with delete[]; s need not be
// terminated, which lets the list reader copy fields straight out of the reply.
char* CopyText(const char* s, size_t n)
{
    char* out = new char[n + 1];
    std::memcpy(out, s, n);
    out[n] = 0;
    return out;
}

// Does nothing when sheet 0 or the graphics are missing.
void Frame(OrvaneStateHandler* handler, int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (sheet && handler->GetGraphics()) sheet->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}

// The loading wheel in place of a picture that has not come yet.
void Loading(OrvaneStateHandler* handler, float scale, int x, int y)
{
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!g) return;
    g->BeginScale(scale, scale, x, y);
    // Frames 232 to 239 cycle with the shared frame counter, so every wheel on screen turns in
    // step.
    Frame(handler, 232 + OrvaneState::m_frameCount % 8, x, y);
    g->EndScale();
}

// Cache files are named by number alone, so nothing the service sends can choose a file name.
std::string CacheName(const char* kind, int id)
{
    char name[40];
    // Example: kind "Trophy" and id 17 give "Trophy-17.png".
    std::snprintf(name, sizeof(name), "%s-%d.png", kind, id);
    return name;
}

orvane::CGLImage* LoadCached(const char* kind, int id)
{
    char* data = nullptr;
    int length = 0;
    // No cache file gives null, so the caller asks the service instead.
    if (!OrvaneState::LoadFileFromLocal(CacheName(kind, id).c_str(), data, length)) return nullptr;
    orvane::CGLImage* image = new orvane::CGLImage(data, length);
    // The read buffer is freed as soon as the image has been built from it.
    delete[] data;
    return image;
}

// A picture from Base64 text, kept in the cache when it decodes; an empty picture otherwise, so that it is
// not asked for again while the screen is open.
orvane::CGLImage* DecodeAndCache(const char* text, int length, const char* kind, int id)
{
    int size = 0;
    // Empty text is not decoded at all and ends in the empty picture below.
    unsigned char* bytes = length > 0 ? OrvaneStateLogin::base64_decode(text, length, &size) : nullptr;
    orvane::CGLImage* image = nullptr;
    if (bytes && size > 0)
    {
        image = new orvane::CGLImage(reinterpret_cast<const char*>(bytes), size);
        // Only bytes that form an image are written to the cache, so a bad reply is never loaded
        // from the cache later.
        if (!image->IsNull())
            OrvaneState::SaveFileToLocal(CacheName(kind, id).c_str(), reinterpret_cast<const char*>(bytes),
                                         size);
    }
    delete[] bytes;
    // Never null: the empty picture marks the request as answered, and IconsLoaded counts it as
    // loaded.
    return image ? image : new orvane::CGLImage;
}
} // namespace

TrophyInfo::~TrophyInfo()
{
    // Any of these may still be null for an entry that never got it; deleting null does nothing.
    delete pic;
    delete[] name;
    delete[] desc;
    delete[] extra;
}

TrophyInfo* OrvaneStateTrophy::processTrophyList(const char* reply, int length, int& count)
{
    // count is zeroed first, so every early return pairs a null list with 0.
    count = 0;
    if (!reply || length <= 0) return nullptr;
    // One entry per '|' plus one, less one when the reply ends with '|': "7^A^x^5^|9^B^y^10^|" has
    // two bars, giving 3 - 1 = 2 entries.
    int entries = 1;
    for (int i = 0; i < length; ++i)
        if (reply[i] == '|') ++entries;
    if (reply[length - 1] == '|') --entries;
    if (entries <= 0) return nullptr;
    TrophyInfo* list = new TrophyInfo[entries];
    int at = 0;
    for (int e = 0; e < entries; ++e)
    {
        // The entry ends at the next '|' or at the end of the reply; memchr is bounded by the
        // remaining length, so the reply need not be NUL-terminated.
        const void* bar = std::memchr(reply + at, '|', static_cast<size_t>(length - at));
        const int end = bar ? static_cast<int>(static_cast<const char*>(bar) - reply) : length;
        // An entry is read into 256 bytes and each of its fields into 128: longer ones are cut.
        const int entryEnd = end - at > kEntrySize - 1 ? at + kEntrySize - 1 : end;
        const char* fields[5] = {};
        size_t sizes[5] = {};
        int f = 0, start = at;
        // Fields end at '^' or at the entry's end. At most five are taken, so text after a fifth
        // '^' is dropped, and an entry with fewer fields leaves the rest null with size 0.
        for (int i = at; i <= entryEnd && f < 5; ++i)
        {
            if (i == entryEnd || reply[i] == '^')
            {
                fields[f] = reply + start;
                sizes[f] = static_cast<size_t>(i - start);
                // Capped at 127 bytes, leaving room for the terminator in a 128-byte field.
                if (sizes[f] > kFieldSize - 1) sizes[f] = kFieldSize - 1;
                ++f;
                start = i + 1;
            }
        }
        TrophyInfo& t = list[e];
        char number[16];
        // Reads an integer field through a 16-byte buffer: at most 15 characters are kept, and a
        // missing field reads as "" and so as 0.
        auto toInt = [&](int k)
        {
            size_t n = sizes[k] < sizeof(number) - 1 ? sizes[k] : sizeof(number) - 1;
            if (fields[k]) std::memcpy(number, fields[k], n);
            number[fields[k] ? n : 0] = 0;
            return std::atoi(number);
        };
        t.id = toInt(0);
        // Missing text fields become empty strings, so name, desc and extra are never null after
        // parsing.
        t.name = CopyText(fields[1] ? fields[1] : "", sizes[1]);
        t.desc = CopyText(fields[2] ? fields[2] : "", sizes[2]);
        t.points = toInt(3);
        t.extra = CopyText(fields[4] ? fields[4] : "", sizes[4]);
        // Steps over the '|'; after the last entry this lands past the reply, where the loop
        // stops.
        at = end + 1;
    }
    count = entries;
    return list;
}

void OrvaneStateTrophy::FreeTrophyList(TrophyInfo*& list, int& count)
{
    // Deleting the array runs each TrophyInfo destructor, freeing its picture and texts; list and
    // count are reset so the record reads as empty.
    delete[] list;
    list = nullptr;
    count = 0;
}

void OrvaneStateTrophy::RegisterMaker()
{
    OrvaneScreenMakers& makers = GetOrvaneScreenMakers();
    // A maker already set is kept, so registering twice does nothing.
    if (!makers.trophy)
        makers.trophy = [](OrvaneStateHandler* handler) -> OrvaneState*
        { return new OrvaneStateTrophy(handler); };
}

int OrvaneStateTrophy::GameOfSlot(int slot, int games)
{
    // Slots from 0 upward take even games and negative slots odd ones: slot 0 gives 0, 1 gives 2,
    // -1 gives 1, 2 gives 4, -2 gives 3. With 4 games, slot 2 gives 4, past the list, so -1.
    const int game = slot >= 0 ? 2 * slot : -2 * slot - 1;
    return game < games ? game : -1;
}

void OrvaneStateTrophy::SplitOffset(int offset, int& slot, int& remainder)
{
    // Division truncates toward zero and the remainder keeps the offset's sign. Example: 190 gives
    // slot 1 and 70, moved to slot 2 and -50; -190 ends at slot -2 and 50; exactly 60 stays at
    // slot 0.
    slot = offset / kCardStep;
    remainder = offset % kCardStep;
    if (remainder < -kCardStep / 2)
    {
        --slot;
        remainder += kCardStep;
    }
    else if (remainder > kCardStep / 2)
    {
        ++slot;
        remainder -= kCardStep;
    }
}

OrvaneStateTrophy::OrvaneStateTrophy(OrvaneStateHandler* handler) : OrvaneState(handler, false)
{
    EnableGo(false);
    // The back item keeps its place but shows no title.
    if (OrvaneMenuItem* back = m_pMenu->GetItem(0)) back->SetTitle("");
    m_gameCount = m_vn_user ? m_vn_user->getNumberUserGameList() : 0;
    // One grid scroll and one selected trophy per game, all 0, so each game starts with its first
    // trophy selected.
    m_gridScroll.assign(static_cast<size_t>(m_gameCount), 0);
    m_selected.assign(static_cast<size_t>(m_gameCount), 0);
    if (m_gameCount > 0)
    {
        // m_earned holds the name, id and points from the user's game list; m_full only ever gets
        // a trophy list, and both lists are requested by m_earned's ids.
        m_earned = new GameRecord[m_gameCount];
        m_full = new GameRecord[m_gameCount];
        for (int i = 0; i < m_gameCount; ++i)
        {
            const char* name = m_vn_user->getUserGameName(i);
            // The name is cut to fit its 64-byte field; a missing name is stored empty.
            std::snprintf(m_earned[i].name, sizeof(m_earned[i].name), "%s", name ? name : "");
            const char* pid = m_vn_user->getUserGamePID(i);
            // A missing id reads as 0, as does any text atoi cannot read as a number.
            m_earned[i].id = pid ? std::atoi(pid) : 0;
            m_earned[i].points = m_vn_user->getUserGameTrophy(i);
        }
    }
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
}

OrvaneStateTrophy::~OrvaneStateTrophy()
{
    FreeAll();
}

void OrvaneStateTrophy::FreeAll()
{
    // A null m_earned means nothing was allocated; m_full is allocated together with it, so one
    // guard covers both.
    for (int i = 0; m_earned && i < m_gameCount; ++i)
    {
        delete m_earned[i].icon;
        FreeTrophyList(m_earned[i].list, m_earned[i].count);
        FreeTrophyList(m_full[i].list, m_full[i].count);
    }
    delete[] m_earned;
    delete[] m_full;
    m_earned = m_full = nullptr;
    // With the count at 0, later replies, events and paints take the paths that touch no record.
    m_gameCount = 0;
    m_gridScroll.clear();
    m_selected.clear();
}

void OrvaneStateTrophy::OnMenuItemClicked(int id)
{
    // Item 0 is the back item whose title the constructor clears.
    if (id == 0)
    {
        // Nothing more of the chain is wanted once the screen goes.
        if (m_vn_user) m_vn_user->Cancel();
        FreeAll();
    }
    OrvaneState::OnMenuItemClicked(id);
}

void OrvaneStateTrophy::UpdateAnimation()
{
    OrvaneState::UpdateAnimation();
    // The chain starts once, on the first animation tick after construction, and only when there
    // is a game.
    if (!m_started && m_gameCount > 0)
    {
        m_started = true;
        LoadGameIcon();
    }
}

void OrvaneStateTrophy::LoadGameIcon()
{
    // Resumes at m_iconGame, so each reply or failure carries on with the next game; a game that
    // already has an icon, or finds one in the cache, costs no request.
    for (; m_iconGame < m_gameCount; ++m_iconGame)
    {
        GameRecord& game = m_earned[m_iconGame];
        if (game.icon) continue;
        game.icon = LoadCached("Game", game.id);
        // A request refused at once is skipped here rather than through its failure report.
        if (!game.icon && Send([&] { return m_vn_user->sendGetGameIcon(game.id); })) return;
    }
    // All icons are settled; the earned lists come next, one game at a time from game 0, and
    // OnRequestSuccess carries the chain on.
    m_iconGame = 0;
    m_listGame = 0;
    m_fetchingLists = true;
    // m_earned[0] exists because the chain starts only when there is a game.
    m_vn_user->sendGetUserGameTrophyList(m_earned[0].id, m_vn_user->getUserName());
}

void OrvaneStateTrophy::LoadCurTrophyIcon()
{
    // Walks only the earned trophies, since unearned ones are drawn from the sprite sheet;
    // m_iconTrophy goes back to 0 each time the game advances.
    for (; m_iconGame < m_gameCount; ++m_iconGame, m_iconTrophy = 0)
    {
        GameRecord& game = m_earned[m_iconGame];
        for (; m_iconTrophy < game.count; ++m_iconTrophy)
        {
            TrophyInfo& t = game.list[m_iconTrophy];
            if (t.pic) continue;
            t.pic = LoadCached("Trophy", t.id);
            // As with game icons, a send refused at once moves straight on to the next trophy.
            if (!t.pic && Send([&] { return m_vn_user->sendGetTrophyIcon(t.id); })) return;
        }
    }
    // Set once every earned trophy has a picture or has been passed over; it is read only through
    // IsFetchDone.
    m_fetchDone = true;
}

bool OrvaneStateTrophy::Send(const std::function<int()>& send)
{
    // While the send runs, OnRequestFailure ignores icon failures. The loop that called Send moves
    // on by itself when the send returns 0, so handling the failure there as well would skip a
    // second game or trophy.
    m_sending = true;
    const bool sent = send() != 0;
    m_sending = false;
    return sent;
}

void OrvaneStateTrophy::NextTrophyIcon()
{
    // After a failure the picture is still null, so without this step LoadCurTrophyIcon would
    // request the same trophy again.
    ++m_iconTrophy;
    LoadCurTrophyIcon();
}

void OrvaneStateTrophy::OnRequestSuccess(int request, char* data, int length)
{
    // A null reply is treated as an empty one.
    if (!data) length = 0;
    // After FreeAll there are no records, so every reply goes to the base state.
    if (m_gameCount == 0)
    {
        OrvaneState::OnRequestSuccess(request, data, length);
        return;
    }
    switch (request)
    {
    case 90:
    {
        // A game-icon reply with no game waiting is ignored.
        if (m_iconGame >= m_gameCount) return;
        GameRecord& game = m_earned[m_iconGame];
        delete game.icon;
        // The picture is the reply's second field, taken by its own extent, never past the reply.
        const char* icon = m_vn_user->getGameIconData();
        // An empty reply gives an empty picture, which ends this game's wheel and is not cached.
        game.icon = length > 0 && icon
                        ? DecodeAndCache(icon, static_cast<int>(std::strlen(icon)), "Game", game.id)
                        : new orvane::CGLImage;
        ++m_iconGame;
        LoadGameIcon();
        break;
    }
    case 87:
    case 86:
    {
        // Lists arriving outside the list phase, such as after an earned-list failure, are
        // ignored.
        if (!m_fetchingLists || m_listGame >= m_gameCount) return;
        // Replies of 87 fill the earned list and replies of 86 the full list, both for the game at
        // m_listGame.
        GameRecord& record = (request == 87 ? m_earned : m_full)[m_listGame];
        FreeTrophyList(record.list, record.count);
        record.list = processTrophyList(data, length, record.count);
        // The phase runs earned lists for every game, then full lists for every game, then trophy
        // pictures: with 2 games, 87 for game 0, 87 for game 1, 86 for game 0, 86 for game 1.
        if (++m_listGame < m_gameCount)
        {
            if (request == 87)
                m_vn_user->sendGetUserGameTrophyList(m_earned[m_listGame].id, m_vn_user->getUserName());
            else
                m_vn_user->sendGetGameTrophyList(m_earned[m_listGame].id);
        }
        else if (request == 87)
        {
            m_listGame = 0;
            m_vn_user->sendGetGameTrophyList(m_earned[0].id);
        }
        else
        {
            m_fetchingLists = false;
            m_iconGame = 0;
            m_iconTrophy = 0;
            // Trophy pictures start from the first earned trophy of game 0.
            LoadCurTrophyIcon();
        }
        break;
    }
    case 84:
    {
        // Takes the trophy LoadCurTrophyIcon is waiting for; a reply with no such trophy is
        // ignored.
        if (m_iconGame >= m_gameCount || m_iconTrophy >= m_earned[m_iconGame].count) return;
        TrophyInfo& t = m_earned[m_iconGame].list[m_iconTrophy];
        delete t.pic;
        // The picture is the text before the first '|' of the reply, or the whole reply when there
        // is none.
        const void* bar = std::memchr(data, '|', static_cast<size_t>(length));
        const int n = bar ? static_cast<int>(static_cast<const char*>(bar) - data) : length;
        t.pic = DecodeAndCache(data, n, "Trophy", t.id);
        NextTrophyIcon();
        break;
    }
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

void OrvaneStateTrophy::OnRequestFailure(int request, int error)
{
    // A failure reported while Send is still running has already been handled by the loop around
    // it.
    if (m_sending && (request == 90 || request == 84)) return;
    // A failure reported later skips that game's icon and carries on with the next game.
    if (m_gameCount > 0 && request == 90 && m_iconGame < m_gameCount)
    {
        ++m_iconGame;
        LoadGameIcon();
        return;
    }
    if (m_gameCount > 0 && request == 84 && m_iconGame < m_gameCount)
    {
        NextTrophyIcon();
        return;
    }
    // A failed earned list ends the list phase: no full lists or trophy pictures are requested,
    // and m_fetchDone stays false.
    if (request == 87)
    {
        m_fetchingLists = false;
        return;
    }
    // Everything else, a failed full list included, goes to the base state.
    OrvaneState::OnRequestFailure(request, error);
}

int OrvaneStateTrophy::Rows(int game) const
{
    // Four trophies a row, rounded up: 9 trophies make 3 rows. An index outside the list gives 0.
    return game >= 0 && game < m_gameCount ? (m_full[game].count + 3) / 4 : 0;
}

bool OrvaneStateTrophy::IconsLoaded(int game) const
{
    // Empty pictures count as loaded, so a game whose pictures failed still shows its grid on side
    // cards.
    const GameRecord& g = m_earned[game];
    for (int i = 0; i < g.count; ++i)
        if (!g.list[i].pic) return false;
    return true;
}

void OrvaneStateTrophy::ClampGrid(int game)
{
    if (game < 0 || game >= m_gameCount) return;
    int& scroll = m_gridScroll[static_cast<size_t>(game)];
    // The grid window is 148 high, as PaintCard's clip, so the scroll runs from 148 - 74 × rows up
    // to 0; with 3 rows that is -74..0. The upper bound is applied last, so a grid no taller than
    // the window, where low is 0 or above, is pinned at 0.
    const int low = 148 - kCellStep * Rows(game);
    if (scroll < low) scroll = low;
    if (scroll > 0) scroll = 0;
}

int OrvaneStateTrophy::ThumbTop(int game) const
{
    // span is how far the grid can scroll, and the thumb moves from 121 to 255 across it. With 3
    // rows, span is 74 and scroll -74 puts the thumb at 255; with 2 rows or fewer it stays at 121.
    const int span = Rows(game) * kCellStep - 148;
    return span > 0 ? 121 + (m_gridScroll[static_cast<size_t>(game)] * -134) / span : 121;
}

bool OrvaneStateTrophy::HandleEvent(orvane::_event event)
{
    const int x = event.x, y = event.y;
    if (m_gameCount > 0)
    {
        const int game = m_curGame;
        const int rows = Rows(game);
        switch (event.kind)
        {
        // Kind 1 starts a press anywhere above y 250, or in the bottom band from x 70 on; other
        // presses go to the base state.
        case 1:
            if (event.newPress &&
                ((y < 250 && x >= 0 && x < 480) || (y >= 250 && y < 320 && x >= 70 && x < 480)))
            {
                m_touchX = x;
                m_touchY = y;
                m_pressed = true;
                return true;
            }
            break;
        case 3:
            // While the finger has moved less than 3 across and at most 2 vertically, the press
            // may still become a tap.
            if (m_pressed)
            {
                const int dx = std::abs(x - m_touchX), dy = std::abs(y - m_touchY);
                if (dx < 3 && dy <= 2) return true;
                // Past that, the press stops being a tap. A mostly sideways move drags the cards.
                // Otherwise, when the grid can scroll, the finger on the thumb drags the bar and
                // the finger in the grid drags the grid. A move anywhere else starts nothing.
                m_pressed = false;
                if (dx >= 3 && dx > dy)
                    m_cardDrag = true;
                else if (rows > 2)
                {
                    const int thumb = ThumbTop(game);
                    if (x > 374 && x <= 404 && y >= thumb && y < thumb + 30)
                        m_barDrag = true;
                    else if (y >= 130 && y < 280 && x >= 80 && x < 380)
                        m_gridDrag = true;
                }
            }
            if (m_cardDrag)
            {
                // Measured from the press point rather than from the last move, and kept apart
                // from m_cardScroll until release.
                m_cardDelta = x - m_touchX;
                return true;
            }
            if (m_barDrag)
            {
                // Maps the finger's y onto the scroll range: y 136 gives 0 and y 270 gives -span,
                // which keeps the 30-high thumb, whose top runs 121..255, centred under the
                // finger.
                m_gridScroll[static_cast<size_t>(game)] = (136 - y) * (rows * kCellStep - 148) / 134;
                ClampGrid(game);
                return true;
            }
            if (m_gridDrag)
            {
                // Each move adds its own step and becomes the new reference point.
                m_gridScroll[static_cast<size_t>(game)] += y - m_touchY;
                m_touchY = y;
                ClampGrid(game);
                return true;
            }
            break;
        // Kind 2 ends the touch.
        case 2:
            if (m_pressed)
            {
                m_pressed = false;
                // A tap picks the cell under it in the scrolled grid. For example, x 170 and y 200
                // at scroll 0 give row 70/74 = 0 and column 80/74 = 1, so trophy 1. A tap outside
                // the grid sets -1, which hides the details; an index past the list is stored but
                // shows nothing.
                int& selected = m_selected[static_cast<size_t>(game)];
                if (x >= 91 && x < 400 && y >= 131 && y < 280)
                    selected = 4 * ((y - m_gridScroll[static_cast<size_t>(game)] - 130) / kCellStep) +
                               (x - 90) / kCellStep;
                else
                    selected = -1;
                return true;
            }
            if (m_cardDrag)
            {
                m_cardDrag = false;
                int scroll = m_cardScroll + m_cardDelta;
                // To the nearest card, halves away from the centre.
                const int sign = scroll < 0 ? -1 : 1;
                // Example: 180 becomes (180 + 60) / 120 = 2 cards, so 240; -180 becomes -240; 170
                // becomes 120.
                scroll = sign * ((std::abs(scroll) + kCardStep / 2) / kCardStep) * kCardStep;
                // Keeps a game under the centre: with 5 games -240..240, with 4 games -240..120,
                // since odd games sit on the negative side.
                const int low = -kCardStep * (m_gameCount / 2), high = kCardStep * ((m_gameCount - 1) / 2);
                m_cardScroll = scroll < low ? low : scroll > high ? high : scroll;
                m_cardDelta = 0;
                int slot = 0, rest = 0;
                // After snapping the remainder is 0 and the slot is m_cardScroll / 120; the game
                // in that slot becomes current, or game 0 if there is none.
                SplitOffset(m_cardScroll, slot, rest);
                const int centre = GameOfSlot(slot, m_gameCount);
                m_curGame = centre >= 0 ? centre : 0;
                return true;
            }
            // Ending a grid or bar drag only clears its flag, since the scroll was set during the
            // moves.
            if (m_gridDrag || m_barDrag)
            {
                m_gridDrag = m_barDrag = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return OrvaneState::HandleEvent(event);
}

void OrvaneStateTrophy::Paint()
{
    m_pHandler->ClearScreen();
    if (orvane::COrvaneGraphics* g = m_pHandler->GetGraphics())
    {
        // Frame 0 is a white block over the whole screen, tinted to the screens' dark backdrop.
        g->m_bUseColor = true;
        g->m_color = 0xff2a3550;
        Frame(m_pHandler, 0, 0, 0);
        g->m_bUseColor = false;
    }
    // Outer slots come first and the centre last, so nearer cards are drawn over farther ones.
    for (int slot : {-3, 3, -2, 2, -1, 1, 0})
        PaintCard(slot);
    // The cards leave narrowed clips behind, so the full screen is restored before the base state
    // paints.
    if (orvane::COrvaneGraphics* g = m_pHandler->GetGraphics()) g->SetClip(0, 0, 480, 320);
    OrvaneState::Paint();
}

void OrvaneStateTrophy::PaintCard(int a)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g || m_gameCount <= 0) return;
    int d = 0, r = 0;
    // Uses the live offset, drag included, so the cards follow the finger before the release snaps
    // them.
    SplitOffset(m_cardScroll + m_cardDelta, d, r);
    const int game = GameOfSlot(d + a, m_gameCount);
    if (game < 0) return;
    const GameRecord& rec = m_earned[game];
    const GameRecord& full = m_full[game];
    // l is this card's sideways distance from the centre: slot a sits 120 × a away, shifted by the
    // remainder, so with remainder 0 slot 1 gives -120.
    const int l = r - kCardStep * a;
    const int al = std::abs(l);
    g->BeginDraw3D();
    // Cards farther from the centre sit lower and deeper: at |l| 120 they drop by 6 and move 80
    // back.
    glTranslatef(static_cast<float>(l), -160.0f - al / 20.0f, al / 1.5f + 415.68f);
    // X is the card's left edge for its 2D drawing: -163 for the centre card, and -114 for l =
    // -120, since 163 × -120 / -400 truncates to 48.
    const int X = static_cast<int>((163.0f * l) / -400.0f - 163.0f);
    g->SetClip(X, 0, 480, 320);

    Frame(m_pHandler, 147, X, 20);
    if (rec.icon)
        g->DrawRegion(rec.icon, 0, 0, 57, 57, 1, X + 8, 30, 0);
    else
        Loading(m_pHandler, 0.890625f, X + 8, 30);

    if (orvane::COrvaneFont* font = m_pHandler->GetFont(1))
    {
        font->UpdateStringSizeEN(rec.name);
        // A name wider than 115 scrolls inside a 115-wide box instead of running over.
        if (font->m_width > 115)
            font->DrawScrollString(g, rec.name, X + 95, 35, 115);
        else
            font->DrawString(g, rec.name, X + 95, 35, 20);
    }
    if (orvane::COrvaneFont* font = m_pHandler->GetFont(13))
    {
        // The total is laid out right to left from X + 298: "2000", then "/" left of it by the
        // width of 2000, then the user's points left of that, so it reads points/2000. Negative
        // points show as 0.
        font->UpdateStringSize(2000);
        const int w2000 = font->m_width;
        font->DrawNumber(g, 2000, X + 298, 37, 24);
        font->UpdateStringSizeEN("/");
        const int wSlash = font->m_width;
        font->DrawString(g, "/", X + 298 - w2000, 37, 24);
        font->DrawNumber(g, rec.points < 0 ? 0 : rec.points, X + 298 - w2000 - wSlash, 37, 24);
    }
    Frame(m_pHandler, 268, X + 301, 29);

    const int selected = m_selected[static_cast<size_t>(game)];
    const int scroll = m_gridScroll[static_cast<size_t>(game)];
    // The details come from the full list, so an unearned trophy can be selected and read as well.
    if (selected >= 0 && selected < full.count)
    {
        const TrophyInfo& t = full.list[selected];
        if (orvane::COrvaneFont* font = m_pHandler->GetFont(5))
        {
            font->UpdateStringSizeEN(t.name);
            if (font->m_width >= 191)
                font->DrawScrollString(g, t.name, X + 72, 70, 190);
            else
                font->DrawString(g, t.name, X + 72, 70, 20);
        }
        if (orvane::COrvaneFont* font = m_pHandler->GetFont(13))
            font->DrawNumber(g, t.points, X + 298, 72, 24);
        Frame(m_pHandler, 268, X + 301, 64);
        if (orvane::COrvaneFont* font = m_pHandler->GetFont(3))
        {
            font->InitPage(t.desc, 315);
            font->DrawPage(g, t.desc, X + 10, 106, 6, 2);
        }
        // The highlight is clipped to the grid window, y 130..278, so it scrolls out with its
        // cell.
        g->SetClip(X, 130, 480, 148);
        Frame(m_pHandler, 148, X + 14 + kCellStep * (selected % 4),
              138 + scroll + kCellStep * (selected / 4));
    }

    // Side cards show their grid only once every earned picture is settled; the centre card always
    // does, with wheels for pictures still missing.
    if (a == 0 || IconsLoaded(game))
    {
        g->SetClip(X, 130, 480, 148);
        for (int i = 0; i < full.count; ++i)
        {
            const int col = i % 4, row = i / 4;
            const int tx = X + 21 + kCellStep * col, ty = 143 + scroll + kCellStep * row;
            const TrophyInfo* earned = nullptr;
            // A cell counts as earned when the earned list holds a trophy with the same id; the
            // earned list is scanned once per cell.
            for (int k = 0; k < rec.count && !earned; ++k)
                if (rec.list[k].id == full.list[i].id) earned = &rec.list[k];
            if (!earned)
                Frame(m_pHandler, 258, X + 18 + kCellStep * col, ty);
            else if (earned->pic)
                g->DrawRegion(earned->pic, 0, 0, 48, 48, 1, tx, ty, 0);
            else
                Loading(m_pHandler, 0.75f, tx, ty);
        }
    }
    const int rows = Rows(game);
    // The bar appears from 9 trophies on, which is 3 rows, where the scroll span is above 0 and so
    // the division below has a non-zero divisor.
    if (full.count >= 9)
    {
        g->SetClip(X, 0, 480, 320);
        Frame(m_pHandler, 149, X + 308, 132);
        Frame(m_pHandler, 98, X + 302, 126 + (scroll * -134) / (rows * kCellStep - 148));
    }
    g->EndDraw3D();
}
