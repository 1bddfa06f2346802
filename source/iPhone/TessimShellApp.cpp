/*
 * Passes each shell call straight to one game application object, which the constructor creates
 * and publishes through the global g_pApp and the destructor deletes. autoStartGame writes an
 * invitation's mode and a shortened inviter name into that object.
 */
#include "iPhone/TessimShellApp.h"
#include "TessimApp.h"
#include <cstring>

namespace
{
const size_t kInviterNameSize = 16;
} // namespace

TessimShellApplication::TessimShellApplication() : App(new CTessimApp())
{
    g_pApp = App;
}

TessimShellApplication::~TessimShellApplication()
{
    delete App;
    // The global is cleared only if it still points at this object, so a pointer set by another
    // instance is left alone.
    if (g_pApp == App) g_pApp = nullptr;
}

int TessimShellApplication::init(int width, int height)
{
    return App->init(width, height);
}

void TessimShellApplication::draw()
{
    App->draw();
}

void TessimShellApplication::redraw()
{
    App->Render();
}

bool TessimShellApplication::isPaused() const
{
    return App->m_bPaused != 0;
}

void TessimShellApplication::Pause()
{
    App->Pause();
}

void TessimShellApplication::Resume()
{
    App->Resume();
}

void TessimShellApplication::NetPause()
{
    App->NetPause();
}

void TessimShellApplication::NetResume()
{
    App->NetResume();
}

void TessimShellApplication::autoStartGame(int mode, const char* userName)
{
    App->m_nAutoStartMode = mode;
    // The name buffer is allocated on the first invitation only; later invitations overwrite it.
    if (!App->m_pInviterName) App->m_pInviterName = new char[kInviterNameSize];
    // A longer name is cut at a character boundary: the copy never passes its 16 bytes.
    size_t n = userName ? std::strlen(userName) : 0;
    if (n > kInviterNameSize - 1)
    {
        n = kInviterNameSize - 1;
        // Stepping back over UTF-8 continuation bytes keeps a character whole. With a two-byte
        // character at bytes 14 and 15, n starts at 15, byte 15 is a continuation byte, n drops to
        // 14, and the copy ends just before that character.
        while (n > 0 && (static_cast<unsigned char>(userName[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n) std::memcpy(App->m_pInviterName, userName, n);
    App->m_pInviterName[n] = 0;
}
