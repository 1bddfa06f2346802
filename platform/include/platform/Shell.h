#pragma once
// The phone's user-interface services that sit over the game's view: alert views, single-line text fields,
// the spinning activity indicator, push notifications and opening links. The platform keeps their state and
// routes input to them; the game draws them over its frame (the phone's toolkit drew them over the view).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A modal alert: a title, a message and its buttons (the cancel button, when there is one, is index 0,
// the others follow). Answering calls `clicked` with the button index; the alert then goes away.
struct Alert
{
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::function<void(int)> clicked;
};

class TextField;
// What the view that owns text fields is told (the phone's text-field delegate).
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    // Whether replacing `length` units at `location` (UTF-16 units of the field's text) by `replacement`
    // may happen.
    virtual bool shouldChangeCharacters(TextField&, int location, int length,
                                        const std::u16string& replacement)
    {
        (void)location, (void)length, (void)replacement;
        return true;
    }
    virtual void didBeginEditing(TextField&) {}
    virtual bool shouldReturn(TextField&) { return true; }
};

// A single-line text field laid over the view. Its text is UTF-16, as the phone's strings are.
class TextField
{
public:
    Rect bounds;
    bool secure = false;
    intptr_t tag = 0;
    TextFieldDelegate* delegate = nullptr;

    const std::u16string& text() const { return Text; }
    void setText(const std::u16string& text) { Text = text; }
    std::string utf8Text() const;
    bool isFirstResponder() const { return FirstResponder; }
    bool inView() const { return InView; }
    // Typing: the replacement goes in at the end when the delegate allows it. Returns whether it did.
    bool insert(const std::u16string& replacement);
    // Deletes the last character (a surrogate pair as one) when the delegate allows it.
    bool deleteBackward();

private:
    friend class Shell;
    std::u16string Text;
    bool FirstResponder = false;
    bool InView = false;
};

// The spinning activity indicator.
struct ActivityIndicator
{
    Rect frame;
    bool visible = false;
    bool animating = false;
};

// A push payload: a JSON object whose values are texts, numbers or further objects (a dictionary).
class PushPayload
{
public:
    // Parses a JSON object. False (payload empty, reason in *error) on malformed input, on nesting deeper
    // than 8 or on more than 64 KB of text.
    bool parse(const std::string& json, std::string* error);
    // The text under a path of keys ("aps", "alert", "body"); null when absent or not a text. Numbers read
    // as their text.
    const std::string* text(std::initializer_list<const char*> path) const;
    bool empty() const { return Values.empty(); }

private:
    struct Value
    {
        std::string text;
        std::map<std::string, Value> object;
        bool isObject = false;
    };
    std::map<std::string, Value> Values;
    friend struct JsonReader;
};

// What the application hears of push notifications.
class PushDelegate
{
public:
    virtual ~PushDelegate() = default;
    virtual void didRegisterForRemoteNotifications(const std::vector<uint8_t>& token) { (void)token; }
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) { (void)error; }
    virtual void didReceiveRemoteNotification(const PushPayload&) {}
};

// True for an http or https address without spaces or control characters: the only links we open.
bool isOpenableLink(const std::string& url);

class Shell
{
public:
    Shell();
    ~Shell();

    // Alerts: shown in order, the first one on top takes every touch and key until answered.
    void showAlert(Alert alert);
    const Alert* topAlert() const { return Alerts.empty() ? nullptr : &Alerts.front(); }
    // Answers the top alert with a button; false when there is none or the index is out of range.
    bool answerAlert(int button);
    // Where the game draws the top alert's buttons, so that touches can find them.
    void setAlertButtonRects(std::vector<Rect> rects) { AlertButtons = std::move(rects); }
    const std::vector<Rect>& alertButtonRects() const { return AlertButtons; }

    // Text fields: added to and removed from the view; one is first responder (the keyboard goes to it).
    void addTextField(TextField* field);
    void removeTextField(TextField* field);
    void becomeFirstResponder(TextField* field);
    void resignFirstResponder(TextField* field);
    TextField* firstResponder() const { return Responder; }
    const std::vector<TextField*>& textFields() const { return Fields; }
    // Keyboard input for the first responder: typed or pasted text, backspace, return.
    void typeText(const std::u16string& text);
    void pressBackspace();
    void pressReturn();
    // A tap at (x, y): a field under it becomes first responder. True when the tap was a field's.
    bool tapTextFields(float x, float y);

    ActivityIndicator& indicator() { return Indicator; }

    // The status bar's orientation, as the phone's interface orientations number them: 1 portrait (the
    // start), 3 landscape with the top of the view on the left, 4 landscape with it on the right. The phone
    // answers a landscape status bar by being turned; a window back-end turns its picture and its pointer
    // instead, as long as the bar stays landscape. Other values read as portrait.
    void setStatusBarOrientation(int orientation)
    {
        StatusBar = orientation == 3 || orientation == 4 ? orientation : 1;
    }
    int statusBarOrientation() const { return StatusBar; }

    // Push notifications: registering answers with the token set here (a test or --push-token), or fails
    // when none is set, as it does without a push service. Payloads are injected by tests or --push.
    void setPushDelegate(PushDelegate* delegate) { Push = delegate; }
    void setPushToken(std::vector<uint8_t> token) { Token = std::move(token); }
    void registerForRemoteNotifications(int types);
    int registeredNotificationTypes() const { return RegisteredTypes; }
    void deliverRemoteNotification(const PushPayload& payload);

    // Opens an http or https link with the desktop's opener (xdg-open, argv without a shell). Refused
    // (false) for any other address. A test may replace the opener.
    bool openURL(const std::string& url);
    void setLinkOpener(std::function<bool(const std::string&)> opener) { Opener = std::move(opener); }

    // Whether the network is reachable: an interface other than loopback is up with an address. A test
    // may force the answer.
    bool isNetworkReachable() const;
    void forceNetworkReachable(int reachable) { ForcedReachable = reachable; }

private:
    std::vector<Alert> Alerts;
    std::vector<Rect> AlertButtons;
    std::vector<TextField*> Fields;
    TextField* Responder = nullptr;
    ActivityIndicator Indicator;
    PushDelegate* Push = nullptr;
    std::vector<uint8_t> Token;
    int RegisteredTypes = 0;
    std::function<bool(const std::string&)> Opener;
    int ForcedReachable = -1;
    int StatusBar = 1;
};

// UTF-8 to UTF-16 and back for the shell's texts (invalid bytes become U+FFFD).
std::u16string utf8ToUtf16(const std::string& s);
std::string utf16ToUtf8(const std::u16string& s);
} // namespace platform
