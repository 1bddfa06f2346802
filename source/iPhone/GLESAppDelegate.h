#pragma once
// The application delegate: finishes the launch (status bar, push registration, frame driver), forwards
// activity changes and termination to the application object, and turns push notifications into game
// invitations, keeping the push device token and the inviting player's name for the rest of the shell.
#include "platform/Shell.h"
#include "platform/Touch.h"

class EAGLView;

// The push device token as lowercase hex, two characters per byte; empty until registration succeeds.
extern char devTokenStr[168];
// The player whose invitation alert is open; empty when none.
extern char userName[32];
// This game's identifier at the online service, which an invitation's "fromQVD" must name.
extern int g_nGameIdentifier;

// Writes each byte as two lowercase hex digits (high nibble first) and a NUL; bytes that do not fit in
// `size` (with the NUL) are left out.
void convertBufferToStr(const unsigned char* bytes, size_t count, char* out, size_t size);

class GLESAppDelegate : public platform::ApplicationDelegate, public platform::PushDelegate
{
public:
    explicit GLESAppDelegate(EAGLView* glView) : GlView(glView) {}

    void applicationDidFinishLaunching() override;
    // Launch with options: a push payload that launched the program (null for none).
    void didFinishLaunchingWithOptions(const platform::PushPayload* launchNotification);
    void applicationDidFinishLaunchingWithOptions(const platform::PushPayload* remoteNotification) override
    {
        didFinishLaunchingWithOptions(remoteNotification);
    }
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;

    void didRegisterForRemoteNotifications(const std::vector<uint8_t>& token) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    void didReceiveRemoteNotification(const platform::PushPayload& payload) override;
    void alertClickedButtonAtIndex(int index);

    EAGLView* glView() const { return GlView; }

private:
    void showAlert(const std::string* message, std::vector<const std::string*> buttons, bool answers);

    EAGLView* GlView;
    // An invitation alert is open until it is answered. A name-less invitation leaves userName empty, so
    // the name cannot tell.
    bool InvitationOpen = false;
};
