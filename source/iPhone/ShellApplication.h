#pragma once
// The application object as the shell sees it: the GL view creates it, runs its frames and routes the
// delegate's activity changes and invitations to it. The program wires the game's application object in;
// tests wire in a recording one.
#include <functional>
#include <memory>

class ShellApplication
{
public:
    virtual ~ShellApplication() = default;
    // Returns 0 when the application cannot start (no engine device).
    virtual int init(int width, int height) = 0;
    virtual void draw() = 0;
    // Draws the current picture again without advancing anything (while paused under an alert).
    virtual void redraw() {}
    virtual bool isPaused() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void NetPause() {}
    virtual void NetResume() {}
    // Records a game invitation from the named player (mode 2: by push) and opens the menu that answers it.
    virtual void autoStartGame(int mode, const char* userName) = 0;
};

using ShellApplicationFactory = std::function<std::unique_ptr<ShellApplication>()>;
