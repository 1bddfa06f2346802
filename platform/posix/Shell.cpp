/*
 * Gathers the simulated phone's user-facing services: UTF-8 and UTF-16 conversion, text fields
 * edited through a simulated keyboard, a small JSON reader for push payloads, link opening, and
 * the Shell that owns alerts, fields and push registration. Platform::dispatch asks the Shell
 * whether an alert is up, where its buttons lie and which field a new touch lands on. The tapped
 * field becomes first responder, and typeText, pressBackspace and pressReturn then act on it.
 * Alerts wait in a queue and only the front one is answered; text changes pass the field's
 * delegate, which may refuse each one.
 */
#include "platform/Shell.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

// Lets posix_spawnp hand the process's own environment to the link opener.
extern char** environ;

namespace platform
{
// UTF conversions ---------------------------------------------------------------------------------------

std::u16string utf8ToUtf16(const std::string& s)
{
    // Writes U+FFFD for each byte that cannot start a sequence, each sequence cut short by the end
    // of the string, and each sequence with a bad continuation byte or a value beyond U+10FFFF or
    // in the surrogate range.
    std::u16string out;
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0)
            n = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            n = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            n = 4, cp = c & 0x07;
        else
            n = 0;
        // After a bad sequence only one byte is consumed, so its continuation bytes are each
        // replaced too: a trailing E2 82 yields two U+FFFD.
        if (n == 0 || i + n > s.size())
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k)
        {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
        i += n;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t cp = s[i];
        // A high surrogate followed by a low one is rejoined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. Any unpaired surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        // Encodes in one to four bytes according to the code point's range.
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Text fields -------------------------------------------------------------------------------------------

std::string TextField::utf8Text() const
{
    return utf16ToUtf8(Text);
}

bool TextField::insert(const std::u16string& replacement)
{
    if (replacement.empty()) return false;
    // Text is always appended at the end: the delegate is asked about a zero-length range at the
    // current length and can refuse. Empty text changes nothing and returns false.
    const int at = static_cast<int>(Text.size());
    if (delegate && !delegate->shouldChangeCharacters(*this, at, 0, replacement)) return false;
    Text += replacement;
    return true;
}

bool TextField::deleteBackward()
{
    if (Text.empty()) return false;
    int n = 1;
    const size_t last = Text.size() - 1;
    // A trailing surrogate pair is deleted as one character, so backspace never leaves half a
    // pair.
    if (Text.size() >= 2 && Text[last] >= 0xDC00 && Text[last] <= 0xDFFF && Text[last - 1] >= 0xD800 &&
        Text[last - 1] <= 0xDBFF)
        n = 2;
    const int at = static_cast<int>(Text.size()) - n;
    if (delegate && !delegate->shouldChangeCharacters(*this, at, n, u"")) return false;
    Text.erase(static_cast<size_t>(at));
    return true;
}

// JSON payloads -------------------------------------------------------------------------------------------

struct JsonReader
{
    // Refers to the caller's text, which must outlive the reader; i is the read position and error
    // keeps the first failure.
    const std::string& s;
    size_t i = 0;
    std::string error;

    void space()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    bool fail(const char* why)
    {
        // Only the first failure is kept, so the innermost message with its byte offset survives
        // the returns of the outer calls.
        if (error.empty()) error = std::string(why) + " at byte " + std::to_string(i);
        return false;
    }
    bool hex4(uint32_t& v)
    {
        // Reads exactly four hex digits in either case: 00e9 gives 0xE9.
        if (i + 4 > s.size()) return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return fail("bad \\u escape");
        }
        return true;
    }
    bool string(std::string& out)
    {
        if (i >= s.size() || s[i] != '"') return fail("expected a string");
        ++i;
        std::u16string units;
        std::string raw;
        auto flush = [&]()
        {
            if (!raw.empty()) out += raw, raw.clear();
            if (!units.empty()) out += utf16ToUtf8(units), units.clear();
        };
        while (true)
        {
            if (i >= s.size()) return fail("unterminated string");
            const char c = s[i++];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\')
            {
                if (!units.empty()) flush();
                raw.push_back(c);
                continue;
            }
            if (i >= s.size()) return fail("unterminated escape");
            const char e = s[i++];
            const char* simple = "\"\\/bfnrt";
            const char* mapped = "\"\\/\b\f\n\r\t";
            // strchr also finds the terminating NUL, so a NUL escape character must not count as a
            // match.
            if (const char* p = std::strchr(simple, e); p && e)
            {
                if (!units.empty()) flush();
                raw.push_back(mapped[p - simple]);
            }
            else if (e == 'u')
            {
                uint32_t v = 0;
                if (!hex4(v)) return false;
                if (!raw.empty()) flush();
                units.push_back(static_cast<char16_t>(v));
            }
            else
                return fail("bad escape");
        }
        flush();
        return true;
    }
    bool value(PushPayload::Value& v, int depth)
    {
        space();
        if (i >= s.size()) return fail("expected a value");
        const char c = s[i];
        // Nested objects go one level deeper; the assignment marks the value as an object and
        // yields true.
        if (c == '{') return object(v.object, depth + 1) && (v.isObject = true);
        if (c == '"') return string(v.text);
        if (c == '[') return fail("arrays are not part of a push payload");
        // true, false and null are stored as their own text; numbers keep their source text once
        // it fits JSON's number grammar.
        for (const char* literal : {"true", "false", "null"})
            if (s.compare(i, std::strlen(literal), literal) == 0)
            {
                v.text = literal;
                i += std::strlen(literal);
                return true;
            }
        const size_t start = i;
        if (!number()) return false;
        v.text = s.substr(start, i - start);
        return true;
    }
    // JSON's number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool digits()
    {
        const size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i > start;
    }
    bool number()
    {
        if (i < s.size() && s[i] == '-') ++i;
        if (i < s.size() && s[i] == '0')
            ++i;
        else if (!digits())
            return fail("expected a value");
        if (i < s.size() && s[i] == '.')
        {
            ++i;
            if (!digits()) return fail("expected digits after '.'");
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
        {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (!digits()) return fail("expected digits in the exponent");
        }
        return true;
    }
    bool object(std::map<std::string, PushPayload::Value>& out, int depth)
    {
        // The top object is depth 1, so at most eight levels of objects are accepted.
        if (depth > 8) return fail("nested too deeply");
        space();
        if (i >= s.size() || s[i] != '{') return fail("expected an object");
        ++i;
        space();
        if (i < s.size() && s[i] == '}') return ++i, true;
        while (true)
        {
            space();
            std::string key;
            if (!string(key)) return false;
            space();
            if (i >= s.size() || s[i] != ':') return fail("expected ':'");
            ++i;
            PushPayload::Value v;
            if (!value(v, depth)) return false;
            // A repeated key keeps its last value.
            out[key] = std::move(v);
            space();
            if (i < s.size() && s[i] == ',')
            {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == '}') return ++i, true;
            return fail("expected ',' or '}'");
        }
    }
};

bool PushPayload::parse(const std::string& json, std::string* error)
{
    // Clearing first means a failed parse leaves no values. Input over 65536 bytes is refused
    // before reading.
    Values.clear();
    if (json.size() > 65536)
    {
        if (error) *error = "payload larger than 64 KB";
        return false;
    }
    JsonReader r{json, 0, {}};
    std::map<std::string, Value> values;
    // The payload must be a single object with only whitespace after it; the parsed values replace
    // the old ones only on success.
    bool ok = r.object(values, 1);
    if (ok)
    {
        r.space();
        if (r.i != json.size()) ok = r.fail("text after the object");
    }
    if (!ok)
    {
        if (error) *error = r.error;
        return false;
    }
    Values = std::move(values);
    return true;
}

const std::string* PushPayload::text(std::initializer_list<const char*> path) const
{
    // Follows the keys from the top level down and returns the text of the last one, or null when
    // a key is missing, an inner key meets a non-object, the last value is an object or the path
    // is empty: {"a", "b"} gives the text under b inside the object a.
    const std::map<std::string, Value>* level = &Values;
    const Value* v = nullptr;
    for (const char* key : path)
    {
        if (!level) return nullptr;
        auto it = level->find(key);
        if (it == level->end()) return nullptr;
        v = &it->second;
        level = v->isObject ? &v->object : nullptr;
    }
    return v && !v->isObject ? &v->text : nullptr;
}

// Links ---------------------------------------------------------------------------------------------------

bool isOpenableLink(const std::string& url)
{
    const bool http = url.compare(0, 7, "http://") == 0, https = url.compare(0, 8, "https://") == 0;
    if (!http && !https) return false;
    if (url.size() <= (https ? 8u : 7u) || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

namespace
{
bool OpenWithDesktop(const std::string& url)
{
    // argv, no shell: nothing in the address can become a command.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    // posix_spawnp searches PATH for xdg-open.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    {
        std::fprintf(stderr, "platform: cannot start xdg-open to open a link\n");
        return false;
    }
    // The opener detaches quickly; reap it so no zombie stays.
    int status = 0;
    // waitpid blocks until the opener exits; only an exit status of 0 counts as opened.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

// Shell -----------------------------------------------------------------------------------------------------

Shell::Shell() : Opener(OpenWithDesktop) {}
Shell::~Shell() = default;

void Shell::showAlert(Alert alert)
{
    // Every alert gets at least one button, so index 0 can always answer it.
    if (alert.buttons.empty()) alert.buttons.push_back("OK");
    Alerts.push_back(std::move(alert));
}

bool Shell::answerAlert(int button)
{
    // Answers the front alert only; an out-of-range button leaves it waiting. The alert is removed
    // before its callback runs, so an alert shown by the callback queues behind any others.
    if (Alerts.empty() || button < 0 || button >= static_cast<int>(Alerts.front().buttons.size()))
        return false;
    Alert answered = std::move(Alerts.front());
    Alerts.erase(Alerts.begin());
    AlertButtons.clear();
    if (answered.clicked) answered.clicked(button);
    return true;
}

void Shell::addTextField(TextField* field)
{
    // InView keeps a field from being listed twice; removeTextField clears it.
    if (!field || field->InView) return;
    field->InView = true;
    Fields.push_back(field);
}

void Shell::removeTextField(TextField* field)
{
    if (!field || !field->InView) return;
    // Removing the first responder leaves no responder.
    if (Responder == field) Responder = nullptr, field->FirstResponder = false;
    field->InView = false;
    Fields.erase(std::remove(Fields.begin(), Fields.end(), field), Fields.end());
}

void Shell::becomeFirstResponder(TextField* field)
{
    // Only fields in view can become first responder; the previous one loses its flag, and
    // didBeginEditing fires only when the responder changes.
    if (!field || !field->InView || Responder == field) return;
    if (Responder) Responder->FirstResponder = false;
    Responder = field;
    field->FirstResponder = true;
    if (field->delegate) field->delegate->didBeginEditing(*field);
}

void Shell::resignFirstResponder(TextField* field)
{
    // Resigning a field that is not the responder does nothing, and no delegate hears of it.
    if (!field || Responder != field) return;
    field->FirstResponder = false;
    Responder = nullptr;
}

void Shell::typeText(const std::u16string& text)
{
    // Typed text goes through insert, so the delegate can refuse it; the result is dropped.
    if (Responder && !text.empty()) Responder->insert(text);
}

void Shell::pressBackspace()
{
    if (Responder) Responder->deleteBackward();
}

void Shell::pressReturn()
{
    if (!Responder) return;
    TextField* field = Responder;
    // shouldReturn's answer is not used here, and the field stays first responder.
    if (field->delegate) field->delegate->shouldReturn(*field);
}

bool Shell::tapTextFields(float x, float y)
{
    // Fields are tried in the order they were added; the first whose bounds hold the point takes
    // the tap.
    for (TextField* f : Fields)
        if (f->bounds.contains(x, y))
        {
            becomeFirstResponder(f);
            return true;
        }
    return false;
}

void Shell::registerForRemoteNotifications(int types)
{
    // The answer comes at once: with no Token the delegate hears of failure, otherwise it gets the
    // token.
    RegisteredTypes = types;
    if (!Push) return;
    if (Token.empty())
        Push->didFailToRegisterForRemoteNotifications("no push service on this system");
    else
        Push->didRegisterForRemoteNotifications(Token);
}

void Shell::deliverRemoteNotification(const PushPayload& payload)
{
    if (Push) Push->didReceiveRemoteNotification(payload);
}

bool Shell::openURL(const std::string& url)
{
    if (!isOpenableLink(url))
    {
        std::fprintf(stderr, "platform: refusing to open a link that is not an http or https address\n");
        return false;
    }
    return Opener ? Opener(url) : false;
}

bool Shell::isNetworkReachable() const
{
    // A ForcedReachable of 0 or more overrides the check: 0 means unreachable, anything higher
    // reachable.
    if (ForcedReachable >= 0) return ForcedReachable != 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    // Any interface with an address that is up, running and not loopback counts as reachable; no
    // connection is tried.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            !(a->ifa_flags & IFF_LOOPBACK))
            reachable = true;
    freeifaddrs(list);
    return reachable;
}
} // namespace platform
