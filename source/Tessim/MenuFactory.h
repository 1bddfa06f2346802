#pragma once
// The owner of every menu screen: it creates them all at start-up, knows which one is current, switches
// between them and forwards the frame's update, paint, pause, resume and exit to the current one. It also
// holds the touch layouts of all menus, read once from "touch.txt".
#include <cstdint>

namespace ostrel
{
namespace io
{
class IReadFile;
}
} // namespace ostrel

class CMenu;
class CTessimApp;

// Menu ids. 0-64 are the game's menus (some without a menu object: selecting one still makes it current,
// which the in-game touch sets 10 and 11 rely on); 65 is "no menu", 66 the end of the creation cursor.
enum Menus : int
{
    MenuMain = 0,
    MenuSound = 1,
    MenuMatchSetting = 2,
    MenuOptions = 3,
    MenuHelp = 4,
    MenuAbout = 5,
    MenuNewGameConfirm = 6,
    MenuInGameMenu = 7,
    MenuLoading = 8,
    MenuHelpAbout = 9,
    MenuPieceChose = 10,
    MenuPieceTrans = 11,
    MenuRoom = 12,
    MenuQuickGameSetting = 13,
    MenuMPSetting = 14,
    MenuAccessPointList = 15,
    MenuBluetoothSignal = 16,
    MenuOrvaneLogin = 17,
    MenuLogo = 18,
    MenuProfile = 19,
    MenuCupSelect = 20,
    MenuRoundSelect = 21,
    MenuRoundInfo = 22,
    MenuTurnSelect = 23,
    MenuMultiPlayerRoomList = 24,
    MenuCupResult = 25,
    MenuCreatRoom = 26,
    MenuNewCareer = 27,
    MenuOnlineItem = 28,
    MenuOnlineCreateJoin = 29,
    MenuOnlineJoin = 30,
    MenuOnlineCreateWait = 31,
    MenuOnlineJoinWait = 32,
    MenuAchievement = 33,
    MenuIcon = 34,
    MenuTestServerCreateRoom = 35,
    MenuTestServerJoinRoom = 36,
    MenuScore = 37,
    MenuResult = 38,
    MenuTutorialConfirm = 39,
    MenuInsTutor = 40,
    MenuOnOff = 41,
    MenuConfirm = 42,
    MenuStatus = 43,
    MenuResultAchievement = 44,
    MenuLanguage = 45,
    MenuCheat = 46,
    MenuTestOnlineCreatJoin = 47,
    MenuOnlineCreateRoom = 48,
    MenuInfo = 49,
    MenuMPHostJoin = 50,
    MenuMPCreateRoom = 51,
    MenuOnlineRetrievePassword = 52,
    MenuCareerOK = 53,
    MenuAudioTweak = 54,
    MenuWiFiOrBlueTooth = 55,
    MenuOnlineRank = 56,
    MenuLoadScreen = 57,
    MenuOnlineInviteFriend = 58,
    MenuOnlineUploadScore = 59,
    MenuOnlineGameEnd = 60,
    MenuOnlineItem2 = 61,
    MenuOnlineTwitter = 62,
    MenuUnlockIcons = 63,
    MenuNewCon = 64,
    MenuNone = 65,
    MenuEnd = 66,
};

const int kMenuNum = 65; // ids with a name
// Names of the menu ids 0-64, for the debug log.
extern const char* const MENU_NAME[kMenuNum];
// The name of a menu id, "" outside 0-64.
const char* GetMenuName(int id);

// One touch area of a layout: a rectangle of the 320 x 480 screen, what it does and its argument.
struct STouchArea
{
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
    int16_t id;
    int16_t value;

    // Left and top edges are inside, right and bottom edges are not.
    bool Contains(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

struct STouchList
{
    enum
    {
        MAX_AREAS = 80,
    };
    int32_t m_nCount;
    STouchArea m_Areas[MAX_AREAS];
};

// Which question the confirmation menu asks (m_nConfirmType).
enum
{
    CONFIRM_ERASE_PROGRESS = 0,
    CONFIRM_LEAVE_TUTORIAL = 1,
    CONFIRM_NEW_QUICK_GAME = 2,
    CONFIRM_NEW_CAREER_GAME = 3,
};

class CMenuFactory
{
public:
    enum
    {
        MENU_SLOTS = 66,      // ids 0-65; slot 65 stays empty
        TOUCH_GROUPS = 71,    // groups by menu id 0-70
        TOUCH_LISTS = 3,      // lists a group
        TOUCH_LINE_MAX = 126, // bytes a line of "touch.txt", line feed included
        TOUCH_FIELD_MAX = 15, // characters a field
    };

    CMenuFactory();
    ~CMenuFactory();
    CMenuFactory(const CMenuFactory&) = delete;
    CMenuFactory& operator=(const CMenuFactory&) = delete;

    // A new menu object of the class of the id, built for this factory; null for ids without one.
    CMenu* CreateMenu(Menus id);
    // One step of menu creation; true while more steps remain.
    bool LoadMenus(int unused = 0);
    // Puts a menu object into an empty slot (a menu made outside CreateMenu, such as a test's); the
    // factory owns it from then on. False, and the menu untouched, when the slot is taken or invalid.
    bool InstallMenu(int id, CMenu* menu);

    // Switches to a menu; a menu that the loading could not make is logged and the current one stays.
    void DoChangeMenu(int id, int arg);
    // Whether the id names a menu with a menu object (false for the touch-set ids and the unused ones).
    static bool HasMenuClass(int id);
    void UpdateMenu();
    void PaintMenu();
    void PauseMenu();
    void ResumeMenu();
    void ExitMenu();

    int GetMenuType() const { return m_eCurMenu; }
    CMenu* GetMenu(int id) const;
    CMenu* GetCurMenu() const { return GetMenu(m_eCurMenu); }
    CTessimApp* GetGameApp() const { return m_pApp; }
    void SetGameApp(CTessimApp* app) { m_pApp = app; }

    // The list (0-2) of a group (a menu id 0-70); an empty list for indexes outside the table.
    const STouchList& GetTouchList(int group, int list) const;
    STouchList& GetTouchListForWrite(int group, int list);

    // Reads "touch.txt" from the working folder (the bundle); a missing file leaves every list empty.
    void LoadTouch();
    // Reads a layout from an open file; malformed lines are logged and skipped.
    void LoadTouch(ostrel::io::IReadFile* file);
    // Empties every list.
    void ClearTouch();

    // Reads bytes one at a time up to and including the next line feed, or to the end of the file. At
    // most bufferSize - 1 bytes are kept and the buffer is always terminated; the rest of a longer line is
    // read and dropped. Returns the number of bytes the line had (0 at the end of the file), so a result
    // of bufferSize or more tells that the line was cut.
    static int ReadOneLine(ostrel::io::IReadFile* file, char* buffer, int bufferSize);

    int m_eCurMenu;
    CMenu* m_pMenus[MENU_SLOTS];
    int m_ePrevMenu;
    int m_nLoadCursor;
    STouchList m_TouchGroups[TOUCH_GROUPS][TOUCH_LISTS];
    CTessimApp* m_pApp;
    int m_nFrameCount;

    int m_nOnOffType;
    int m_nConfirmType;
    uint8_t m_bRoomOpen;
    uint8_t m_bAutoCreateRoom;
    uint8_t m_bAutoJoinRoom;
    int m_nAutoJoinTime;
    char m_strAutoJoinName[64];

private:
    // Parses one entry line (already trimmed, ending in a space); false when it is not six fields.
    static bool ParseTouchEntry(const char* line, STouchArea& area);
    // Menus that have a class but that this build could not make while loading.
    bool m_bCannotMake[MENU_SLOTS] = {};
    bool m_bCannotMakeSaid[MENU_SLOTS] = {};
};
