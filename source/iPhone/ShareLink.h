#pragma once
// The share link: asks the redirect service for the address of the game's share page and opens it. The
// request runs on a worker thread; the GL view's frame polls it, so the game never waits on the network.

// Where the redirect service is and how long a request may take. The host and port come from
// TESSIM_REDIRECT_HOST and TESSIM_REDIRECT_PORT when set; tests point them at a loopback server.
struct ShareLinkSettings
{
    char host[128];
    int port;
    int timeoutMs;
};
ShareLinkSettings& GetShareLinkSettings();

// Starts the share-link action for languageSelectedNumber (the GL view calls both while g_bTouchTwitter is
// set and no request runs): the indicator shows, the request goes out.
void TwitterInitialize();
void TouchTwitter();
// Called once per frame: finishes a request that has ended (opens the link, or shows the failure alert in
// the request's language) and clears g_bTouchTwitter. True while a request runs.
bool UpdateTwitter();
bool IsTwitterRequestRunning();

// The request address: the service's path and query with the game's code, version, language code, country,
// device model, OS version and an anonymous id of this installation (never the device's identifier).
void BuildShareLinkAddress(char* out, int size, int language, const char* country, const char* model,
                           const char* firmware, const char* anonymousId);
// The anonymous id: 32 hex digits drawn once and kept in the Documents folder ("ShareId").
const char* ShareAnonymousId();
// The failure alert's message and button in a language (0-7; others use English).
const char* ShareFailureMessage(int language);
const char* ShareFailureButton(int language);
