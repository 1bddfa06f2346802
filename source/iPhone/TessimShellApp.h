#pragma once
// The game's application object behind the shell's view of it.
#include "iPhone/ShellApplication.h"

class CTessimApp;

class TessimShellApplication : public ShellApplication
{
public:
    TessimShellApplication();
    ~TessimShellApplication() override;
    int init(int width, int height) override;
    void draw() override;
    void redraw() override;
    bool isPaused() const override;
    void Pause() override;
    void Resume() override;
    void NetPause() override;
    void NetResume() override;
    // Records the invitation in the application object (mode and the inviter's name, at most 15
    // characters); the main menu answers it at its next update.
    void autoStartGame(int mode, const char* userName) override;

private:
    CTessimApp* App;
};
