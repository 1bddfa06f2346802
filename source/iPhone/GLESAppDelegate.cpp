#include "iPhone/GLESAppDelegate.h"
#include "TessimLog.h"
#include "iPhone/EAGLView.h"
#include "iPhone/PlatformHelpers.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <cstdlib>
#include <cstring>

char devTokenStr[168] = {0};
char userName[32] = {0};
// The online service's identifier of this game; a setting with the service's value when it is known.
int g_nGameIdentifier = 0;

namespace
{
const int kRemoteNotificationTypes = 7; // badge, sound and alert

platform::Shell* TheShell()
{
    platform::Platform* p = platform::Platform::current();
    return p ? &p->shell() : nullptr;
}

// A bounded copy: the payload's name goes into a fixed buffer, cut at a character boundary.
void CopyName(const std::string* name)
{
    userName[0] = 0;
    if (!name) return;
    size_t n = name->size() < sizeof userName - 1 ? name->size() : sizeof userName - 1;
    while (n > 0 && n < name->size() && (static_cast<unsigned char>((*name)[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(userName, name->data(), n);
    userName[n] = 0;
}

// Only a whole number equal to this game's identifier names it: text, an empty value or a number with
// more after it ("12abc", "1e3") would otherwise read as 0 or as its leading digits.
bool FromThisGame(const platform::PushPayload& payload)
{
    const std::string* from = payload.text({"fromQVD"});
    if (!from || from->empty() || from->size() > 11) return false;
    size_t i = (*from)[0] == '-' ? 1 : 0;
    if (i == from->size()) return false;
    long long value = 0;
    for (; i < from->size(); ++i)
    {
        const char c = (*from)[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if ((*from)[0] == '-') value = -value;
    return value == g_nGameIdentifier;
}

bool IsInvitation(const platform::PushPayload& payload)
{
    const std::string* type = payload.text({"type"});
    return type && *type == "play";
}
} // namespace

void convertBufferToStr(const unsigned char* bytes, size_t count, char* out, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    if (!out || size == 0) return;
    size_t o = 0;
    for (size_t i = 0; i < count && o + 2 < size; ++i)
    {
        out[o++] = digits[bytes[i] >> 4];
        out[o++] = digits[bytes[i] & 0x0F];
    }
    out[o] = 0;
}

void GLESAppDelegate::applicationDidFinishLaunching()
{
    // The status bar stays hidden and upright: the game draws the whole 320 x 480 screen.
    if (!IsFirmwareSDK2())
        if (platform::Shell* shell = TheShell())
            shell->registerForRemoteNotifications(kRemoteNotificationTypes);
    GlView->startAnimation();
}

void GLESAppDelegate::didFinishLaunchingWithOptions(const platform::PushPayload* launchNotification)
{
    ostrel::os::Printer::log("didFinishLaunchingWithOptions", ostrel::ELL_INFORMATION);
    applicationDidFinishLaunching();
    if (IsFirmwareSDK2() || !launchNotification) return;
    if (!IsInvitation(*launchNotification) || !FromThisGame(*launchNotification)) return;
    CopyName(launchNotification->text({"username"}));
    if (ShellApplication* app = GlView->app()) app->autoStartGame(2, userName);
    userName[0] = 0;
}

void GLESAppDelegate::applicationWillResignActive()
{
    ShellApplication* app = GlView->app();
    if (!app) return;
    GlView->stopAnimation();
    if (g_pmyIGP) g_pmyIGP->HideNotify();
    app->Pause();
    app->NetPause();
}

void GLESAppDelegate::applicationDidBecomeActive()
{
    ShellApplication* app = GlView->app();
    if (!app) return;
    GlView->startAnimation();
    if (g_pmyIGP) g_pmyIGP->ShowNotify();
    app->Resume();
    app->NetResume();
}

void GLESAppDelegate::applicationWillTerminate()
{
    CloseTessimLog();
    GlView->stopAnimation();
    // Nothing is saved here: the settings were saved whenever they changed.
    GlView->deleteApp();
}

void GLESAppDelegate::didRegisterForRemoteNotifications(const std::vector<uint8_t>& token)
{
    // The token identifies this device to the push service: it stays out of the log.
    convertBufferToStr(token.data(), token.size(), devTokenStr, sizeof devTokenStr);
    ostrel::os::Printer::log("Registered for push notifications.", ostrel::ELL_INFORMATION);
}

void GLESAppDelegate::didFailToRegisterForRemoteNotifications(const std::string&)
{
    ostrel::os::Printer::log("didFailToRegisterForRemoteNotificationsWithError", ostrel::ELL_INFORMATION);
}

void GLESAppDelegate::showAlert(const std::string* message, std::vector<const std::string*> buttons,
                                bool answers)
{
    platform::Shell* shell = TheShell();
    if (!shell) return;
    platform::Alert alert;
    alert.title = "Tessim";
    if (message) alert.message = *message;
    for (const std::string* b : buttons)
        alert.buttons.push_back(b ? *b : std::string());
    if (answers) alert.clicked = [this](int index) { alertClickedButtonAtIndex(index); };
    shell->showAlert(std::move(alert));
}

void GLESAppDelegate::didReceiveRemoteNotification(const platform::PushPayload& payload)
{
    // Only the fact is logged: the payload carries player names and messages.
    ostrel::os::Printer::log("Notification Received!", ostrel::ELL_INFORMATION);
    ShellApplication* app = GlView->app();
    const std::string* body = payload.text({"aps", "alert", "body"});
    if (IsInvitation(payload))
    {
        if (InvitationOpen) return; // an invitation alert is open already
        InvitationOpen = true;
        CopyName(payload.text({"username"}));
        if (app) app->Pause();
        if (FromThisGame(payload))
            showAlert(body, {payload.text({"button_ignore"}), payload.text({"button_play"})}, true);
        else
            showAlert(body, {payload.text({"button_ok"})}, true);
        return;
    }
    if (app) app->Pause();
    showAlert(body, {payload.text({"button_ok"})}, true);
}

void GLESAppDelegate::alertClickedButtonAtIndex(int index)
{
    ShellApplication* app = GlView->app();
    if (index == 1)
    {
        ostrel::os::Printer::log("alertview: play button", ostrel::ELL_INFORMATION);
        if (app) app->autoStartGame(2, userName);
    }
    userName[0] = 0;
    InvitationOpen = false;
    if (app) app->Resume();
}
