#pragma once
// Everything the overlay asks of the platform: its folders, the device identifier, the millisecond clock,
// the country, the activity indicator, the status-bar orientation, opening links, the photo picker, and the
// touch pad that turns the portrait touch into the overlay's landscape input event.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane
{
// The save folder (Documents), ending in '/'; empty until set.
extern std::string g_ovnSavePath;
// The overlay is shown turned by a half turn from its usual landscape direction.
extern bool ovn_isLandscapeRight;
// The status-bar orientation found when the overlay started (1 portrait, 3 and 4 the landscape ones).
extern int ovn_originalOrientation;
// The status-bar orientation the overlay last asked for.
extern int ovn_statusBarOrientation;
// Two-letter country code of the device, "US" when the locale gives none.
extern char ovn_country[3];
// Whether the view under the overlay takes touches (the activity indicator switches it off).
extern bool ovn_viewInteractive;

// Sets the resource folder (the bundle) and the save folder (Documents), each ending in '/'.
void InitMacPathForOVN();
// Save folder + name; sets the folders first while the save folder is still empty. The char forms write at
// most size bytes (always terminated).
std::string OVNGetSaveFilePath(const char* name);
void OVNGetSaveFilePath(char* out, size_t size, const char* name);
// Resource folder + name (files shipped in the bundle, such as "ovn_ad.pak").
std::string OVNGetConfigFilePath(const char* name);
void OVNGetConfigFilePath(char* out, size_t size, const char* name);

// The device's identifier: 40 hexadecimal digits made once from the system's random source and kept in the
// save folder ("ovn_udid.sav"), so the overlay never sends anything that names the machine. `out` holds at
// least 41 bytes.
void OVNGetUDID(char* out);

// Milliseconds: (seconds of the time of day AND 0xFFFF) x 1000 + microseconds / 1000. It wraps every
// 65,536 seconds.
unsigned OVNGetMSTime();
// The clock value for a time of day given in microseconds, as OVNGetMSTime computes it.
unsigned OVNMSTimeOf(int64_t microseconds);
// Milliseconds from `since` to `now` across the clock's wrap, so a time-out started before a wrap still
// runs out after it.
unsigned OVNElapsedMS(unsigned since, unsigned now);

// Sets ovn_country from the locale (LC_ALL, LC_MESSAGES, LANG: "de_CH.UTF-8" gives "CH").
void checkLocal();
// The country code of a locale name ("pt_BR.UTF-8@euro" gives "BR"); empty when it names none.
std::string CountryFromLocaleName(const std::string& locale);

// Shows or hides the activity indicator at (140, 220, 40, 40); the view takes no touches while shown.
void DisplayIndicator(void* view, bool show);

void setStatusBarOrientation();
void resetStatusBarOrientation();
void ovnSetOrientation(int orientation);

// Opens an http or https link with the desktop's opener, never through a shell; false for anything else.
bool OVNGoToLink(const char* url);

// The photo picker: the library is the platform's file chooser. ShowPhotoLibrary asks it for a picture
// file; when one is chosen, the picture, scaled to 64 x 64 and encoded as PNG, goes into a new buffer at
// *picture (malloc'd, the caller frees it) with its length at *length, and done is called. A cancel leaves
// both untouched and does not call done. The chooser answers on the main thread through
// OVNPollPhotoLibrary, which the host calls every update.
bool ShowPhotoLibrary(unsigned char** picture, int* length, void (*done)());
// Finishes the pick: a file path, or an empty one for a cancel.
void EndPhotoLibrary(const std::string& file);
void OVNPollPhotoLibrary();
bool OVNPhotoLibraryOpen();
// Who chooses the file: called on a thread of its own, returns the path or "" for a cancel. The default
// runs the desktop's file dialog (zenity), and cancels when there is none.
using PhotoChooser = std::function<std::string()>;
void SetPhotoChooser(PhotoChooser chooser);
// The picture file scaled to w x h and encoded as PNG; empty when it does not decode.
std::vector<unsigned char> OVNPictureFileToPNG(const std::string& file, int w, int h);

// The application icon's badge. The desktop has no icon badge, so the number is only kept (and read back by
// whoever shows it).
void changeIconBadgeNumber(int);
int getIconBadgeNumber();

// The input record handed to screens, in 480 x 320 layout coordinates.
struct _event
{
    bool newPress = false; // only in the update in which a touch began
    int kind = 0;          // 0 nothing, 1 pressed, 2 released, 3 held or moved
    int x = 0;
    int y = 0;
};

struct _TouchRect
{
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

class COrvaneTouchpad
{
public:
    // Called once per update with the latest touch of the portrait view.
    void Update(float x, float y, bool down);
    // The input event in the 480 x 320 layout: a press at once, a move one update late.
    void SetTouchEvent(_event& event) const;

    int m_updates = 0;
    int m_x = 0;
    int m_y = 0;
    int m_prevX = 0;
    int m_prevY = 0;
    bool m_down = false;
    bool m_wasDown = false;
    int m_pressUpdate = 0;
    int m_pressUpdateCopy = 0;
};
} // namespace orvane
