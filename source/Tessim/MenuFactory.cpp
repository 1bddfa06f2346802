/*
 * Owns one object per menu id, creates them one step per LoadMenus call, and switches between
 * them, handing each frame's update, paint, pause, resume and exit to the current one. The current
 * and previous ids are kept even for ids with no object, so the per-frame calls then do nothing.
 * The constructor clears the touch table and fills it from "touch.txt": up to 71 groups of 3 lists
 * of up to 80 areas each. Call LoadMenus repeatedly until it returns false before relying on
 * GetMenu.
 */
#include "MenuFactory.h"
#include "Menu.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by menu id, so the order must follow the Menus enum exactly; a name out of step logs the
// wrong menu.
const char* const MENU_NAME[kMenuNum] = {
    "MenuMain",
    "MenuSound",
    "MenuMatchSetting",
    "MenuOptions",
    "MenuHelp",
    "MenuAbout",
    "MenuNewGameConfirm",
    "MenuInGameMenu",
    "MenuLoading",
    "MenuHelpAbout",
    "MenuPieceChose",
    "MenuPieceTrans",
    "MenuRoom",
    "MenuQuickGameSetting",
    "MenuMPSetting",
    "MenuAccessPointList",
    "MenuBluetoothSignal",
    "MenuOrvaneLogin",
    "MenuLogo",
    "MenuProfile",
    "MenuCupSelect",
    "MenuRoundSelect",
    "MenuRoundInfo",
    "MenuTurnSelect",
    "MenuMultiPlayerRoomList",
    "MenuCupResult",
    "MenuCreatRoom",
    "MenuNewCareer",
    "MenuOnlineItem",
    "MenuOnlineCreateJoin",
    "MenuOnlineJoin",
    "MenuOnlineCreateWait",
    "MenuOnlineJoinWait",
    "MenuAchievement",
    "MenuIcon",
    "MenuTestServerCreateRoom",
    "MenuTestServerJoinRoom",
    "MenuScore",
    "MenuResult",
    "MenuTutorialConfirm",
    "MenuInsTutor",
    "MenuOnOff",
    "MenuConfirm",
    "MenuStatus",
    "MenuResultAchievement",
    "MenuLanguage",
    "MenuCheat",
    "MenuTestOnlineCreatJoin",
    "MenuOnlineCreateRoom",
    "MenuInfo",
    "MenuMPHostJoin",
    "MenuMPCreateRoom",
    "MenuOnlineRetrievePassword",
    "MenuCareerOK",
    "MenuAudioTweak",
    "MenuWiFiOrBlueTooth",
    "MenuOnlineRank",
    "MenuLoadScreen",
    "MenuOnlineInviteFriend",
    "MenuOnlineUploadScore",
    "MenuOnlineGameEnd",
    "MenuOnlineItem2",
    "MenuOnlineTwitter",
    "MenuUnlockIcons",
    "MenuNewCon",
};

const char* GetMenuName(int id)
{
    // MenuNone (65), MenuEnd (66) and negative ids all get the empty string.
    return id >= 0 && id < kMenuNum ? MENU_NAME[id] : "";
}

namespace
{
// The format may use one or two %d; b defaults to 0 for the one-number messages. Text past 159
// characters is cut by snprintf.
void LogTouch(const char* fmt, int a, int b = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), fmt, a, b);
    ostrel::os::Printer::log(text, ostrel::ELL_WARNING);
}
} // namespace

// m_eCurMenu starts at MenuNone, whose slot is never filled, so UpdateMenu and PaintMenu do
// nothing until the first DoChangeMenu. The touch layout is read here, at construction, before any
// menu exists.
CMenuFactory::CMenuFactory()
    : m_eCurMenu(MenuNone), m_ePrevMenu(MenuNone), m_nLoadCursor(0), m_pApp(nullptr), m_nFrameCount(0),
      m_nOnOffType(0), m_nConfirmType(0), m_bRoomOpen(0), m_bAutoCreateRoom(0), m_bAutoJoinRoom(0),
      m_nAutoJoinTime(0)
{
    for (CMenu*& m : m_pMenus)
        m = nullptr;
    std::memset(m_strAutoJoinName, 0, sizeof(m_strAutoJoinName));
    ClearTouch();
    LoadTouch();
}

// Deletes every slot, including menus handed over through InstallMenu.
CMenuFactory::~CMenuFactory()
{
    for (CMenu*& m : m_pMenus)
    {
        delete m;
        m = nullptr;
    }
}

CMenu* CMenuFactory::GetMenu(int id) const
{
    return id >= 0 && id < MENU_SLOTS ? m_pMenus[id] : nullptr;
}

bool CMenuFactory::InstallMenu(int id, CMenu* menu)
{
    // Only ids 0-64 are accepted; a taken slot is never replaced, so an already loaded menu cannot
    // be swapped or leaked.
    if (id < 0 || id >= MenuNone || !menu || m_pMenus[id]) return false;
    m_pMenus[id] = menu;
    return true;
}

// Each call does one unit of work: it creates the cursor's menu, or calls its Load once. Load
// returning 1 moves the cursor on; any other value keeps it, so the same menu is loaded again on
// the next call. The cursor runs over 0-65 and returns false once it reaches MenuEnd.
bool CMenuFactory::LoadMenus(int)
{
    // Cursor at 66: loading is finished, and every further call keeps returning false.
    if (m_nLoadCursor > MenuNone) return m_nLoadCursor != MenuEnd;
    if (!m_pMenus[m_nLoadCursor])
    {
        m_pMenus[m_nLoadCursor] = CreateMenu(static_cast<Menus>(m_nLoadCursor));
        if (!m_pMenus[m_nLoadCursor])
        {
            // Only ids that HasMenuClass says have a class are marked, so ids with no class, and
            // MenuNone at cursor 65, stay selectable.
            m_bCannotMake[m_nLoadCursor] = HasMenuClass(m_nLoadCursor);
            ++m_nLoadCursor;
            return m_nLoadCursor != MenuEnd;
        }
    }
    if (m_pMenus[m_nLoadCursor]->Load() == 1)
    {
        ++m_nLoadCursor;
        return m_nLoadCursor != MenuEnd;
    }
    // Load is not finished; the cursor stays on this menu.
    return true;
}

// The 13 ids in the list are exactly the ones CreateMenu's switch leaves to its default; adding a
// case there means removing the id here.
bool CMenuFactory::HasMenuClass(int id)
{
    // The ids that never have a menu object: selecting one only makes it current (the in-game touch sets).
    static const int kWithout[] = {MenuSound,   MenuMatchSetting,         MenuNewGameConfirm, MenuLoading,
                                   MenuHelpAbout, MenuPieceChose,         MenuPieceTrans,     MenuTestServerCreateRoom,
                                   MenuScore,   MenuResult,               MenuTestOnlineCreatJoin,
                                   MenuOnlineRank, MenuOnlineItem2};
    // MenuNone and MenuEnd count as having no class.
    if (id < 0 || id >= MenuNone) return false;
    for (int without : kWithout)
        if (id == without) return false;
    return true;
}

// Order matters: the old menu gets OnExit before the ids move, and the new one gets OnEnter only
// after its press state is reset. Choosing the current id again runs OnExit and then OnEnter on
// the same object.
void CMenuFactory::DoChangeMenu(int id, int arg)
{
    // A menu this build cannot make would leave a screen with no way back: the player stays where he is.
    if (id >= 0 && id < MENU_SLOTS && m_bCannotMake[id] && !GetMenu(id))
    {
        // Said once: a pending request may ask again every frame.
        if (m_bCannotMakeSaid[id]) return;
        // The flag is never cleared, so each unavailable menu is logged at most once.
        m_bCannotMakeSaid[id] = true;
        char line[160];
        std::snprintf(line, sizeof(line), "The menu %s is not available; staying on %s.", GetMenuName(id),
                      GetMenuName(m_eCurMenu));
        ostrel::os::Printer::log(line, ostrel::ELL_WARNING);
        return;
    }
    if (CMenu* cur = GetMenu(m_eCurMenu)) cur->OnExit();
    m_ePrevMenu = m_eCurMenu;
    m_eCurMenu = id;
    CMenu* next = GetMenu(id);
    // An id with no object, such as a touch-set id, still becomes current; only the entry steps
    // are skipped.
    if (!next) return;
    next->m_nItem = -1;
    next->m_nClickCounter = -1;
    next->m_nPressedArea = -1;
    next->m_nPressedArea2 = -1;
    next->m_nAction = CMenu::ACTION_NONE;
    // arg takes the place of the -1 written above, and OnEnter below sees it in m_nItem.
    next->m_nItem = arg;
    next->OnEnter();
    CMenu::HideIndicator();
}

void CMenuFactory::UpdateMenu()
{
    if (CMenu* cur = GetCurMenu()) cur->Update();
    // Counts frames even while no menu object is current.
    ++m_nFrameCount;
}

void CMenuFactory::PaintMenu()
{
    if (CMenu* cur = GetCurMenu()) cur->Paint();
}

void CMenuFactory::PauseMenu()
{
    if (CMenu* cur = GetCurMenu()) cur->OnPause();
}

void CMenuFactory::ResumeMenu()
{
    if (CMenu* cur = GetCurMenu()) cur->OnResume();
}

// An id with no object stays current, because the reset to MenuNone only happens when there is an
// object to exit.
void CMenuFactory::ExitMenu()
{
    if (CMenu* cur = GetCurMenu())
    {
        cur->OnExit();
        m_eCurMenu = MenuNone;
    }
}

const STouchList& CMenuFactory::GetTouchList(int group, int list) const
{
    // A zero-initialised list with m_nCount 0, so callers can loop over it without a bounds check.
    static const STouchList kEmpty = {};
    if (group < 0 || group >= TOUCH_GROUPS || list < 0 || list >= TOUCH_LISTS) return kEmpty;
    return m_TouchGroups[group][list];
}

STouchList& CMenuFactory::GetTouchListForWrite(int group, int list)
{
    // Indexes out of range get this shared static, cleared on each such call, so the writes never
    // reach the table.
    static STouchList scratch;
    if (group < 0 || group >= TOUCH_GROUPS || list < 0 || list >= TOUCH_LISTS)
    {
        scratch = STouchList{};
        return scratch;
    }
    return m_TouchGroups[group][list];
}

void CMenuFactory::ClearTouch()
{
    // Zeroes every m_nCount, so every list reads as empty.
    std::memset(m_TouchGroups, 0, sizeof(m_TouchGroups));
}

int CMenuFactory::ReadOneLine(ostrel::io::IReadFile* file, char* buffer, int bufferSize)
{
    int count = 0;
    // Nothing is written to the buffer here, not even a terminator.
    if (!file || !buffer || bufferSize <= 0) return 0;
    char c = 0;
    while (file->read(&c, 1) == 1)
    {
        if (count < bufferSize - 1) buffer[count] = c;
        ++count;
        if (c == '\n') break;
    }
    // With bufferSize 127 and a 200-byte line, 126 bytes are kept, the terminator goes at index
    // 126 and 200 is returned.
    buffer[count < bufferSize - 1 ? count : bufferSize - 1] = 0;
    return count;
}

void CMenuFactory::LoadTouch()
{
    ostrel::io::IReadFile* file = ostrel::io::createReadFile("touch.txt");
    if (!file)
    {
        ostrel::os::Printer::log("touch.txt not found: no menu takes touches", ostrel::ELL_WARNING);
        return;
    }
    // Nothing is cleared first: only the lists the file closes are overwritten.
    LoadTouch(file);
    file->drop();
}

bool CMenuFactory::ParseTouchEntry(const char* line, STouchArea& area)
{
    // A field is the text up to the next single space, so the trimmed line's trailing space closes
    // the sixth field.
    int values[6];
    const char* p = line;
    for (int f = 0; f < 6; ++f)
    {
        const char* end = std::strchr(p, ' ');
        if (!end) return false; // fewer than six fields
        int len = static_cast<int>(end - p);
        // A field longer than 15 characters is rejected before the copy, so field[] never
        // overflows.
        if (len > TOUCH_FIELD_MAX) return false;
        char field[TOUCH_FIELD_MAX + 1];
        std::memcpy(field, p, len);
        field[len] = 0;
        errno = 0;
        long v = std::strtol(field, nullptr, 10);
        // Values must fit int16_t: "70000" rejects the whole line, while "-32768" is accepted.
        if (v > SHRT_MAX || v < SHRT_MIN) return false;
        values[f] = static_cast<int>(v);
        p = end + 1;
    }
    // Only white space (the line feed and the space every trimmed line ends in) may follow.
    for (; *p; ++p)
        if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return false;
    // The range check above guarantees each cast keeps its value.
    area.x = static_cast<int16_t>(values[0]);
    area.y = static_cast<int16_t>(values[1]);
    area.w = static_cast<int16_t>(values[2]);
    area.h = static_cast<int16_t>(values[3]);
    area.id = static_cast<int16_t>(values[4]);
    area.value = static_cast<int16_t>(values[5]);
    return true;
}

// Layout: one heading line per group, then three lists, each ended by a line starting with '#'.
// The line after a group's third '#' is the next group's heading and is read and skipped. A list's
// areas only count once its '#' line sets m_nCount.
void CMenuFactory::LoadTouch(ostrel::io::IReadFile* file)
{
    // Room for the longest allowed line, the space the trim appends and the terminator; a longer line
    // shows as a count of more than TOUCH_LINE_MAX.
    char line[TOUCH_LINE_MAX + 2];
    // Counts physical lines, headings included, so the logged numbers match the file.
    int lineNo = 1;
    // An empty file leaves the table unchanged.
    if (ReadOneLine(file, line, TOUCH_LINE_MAX + 1) == 0) return; // the heading
    int group = 0;
    int list = 0;
    int count = 0;
    bool warnedGroups = false;
    for (;;)
    {
        // A buffer size of 127 keeps up to 126 bytes; a result above 126 means the line was cut.
        int n = ReadOneLine(file, line, TOUCH_LINE_MAX + 1);
        if (n == 0) break;
        ++lineNo;
        if (n > TOUCH_LINE_MAX)
        {
            LogTouch("touch.txt line %d: longer than 126 bytes, skipped", lineNo);
            continue;
        }
        // Every line ends in a space: a CR before the LF becomes it, else one is appended.
        if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
        {
            line[n - 2] = ' ';
            line[n - 1] = 0;
        }
        else
        {
            line[n] = ' ';
            line[n + 1] = 0;
        }
        // Lines past the 71st group are counted but only logged once.
        if (group >= TOUCH_GROUPS)
        {
            if (!warnedGroups)
                LogTouch("touch.txt line %d: more than %d groups, the rest ignored", lineNo, 71);
            warnedGroups = true;
            continue;
        }
        if (line[0] == '#')
        {
            // The area count is committed only here; areas of a list that ends the file without
            // '#' stay uncounted.
            m_TouchGroups[group][list].m_nCount = count;
            count = 0;
            if (++list == TOUCH_LISTS)
            {
                list = 0;
                ++group;
                // The heading of the next group.
                if (ReadOneLine(file, line, TOUCH_LINE_MAX + 1) == 0) break;
                ++lineNo;
            }
            continue;
        }
        // Each area past the 80th in a list is logged and dropped, until the list's '#' line.
        if (count >= STouchList::MAX_AREAS)
        {
            LogTouch("touch.txt line %d: more than 80 areas in a list, skipped", lineNo);
            continue;
        }
        STouchArea area;
        if (!ParseTouchEntry(line, area))
        {
            LogTouch("touch.txt line %d: not six numbers, skipped", lineNo);
            continue;
        }
        m_TouchGroups[group][list].m_Areas[count++] = area;
    }
}
