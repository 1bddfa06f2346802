#pragma once
// The engine-facing half of the application object: creates the engine device for the window size, keeps
// its main services, fills the Root registry and creates the shell services every part of the game shares
// (touch pad, menu factory, 2D paint object, in-game input). The application object derives from it and
// replaces init and draw.

namespace ostrel
{
class IDevice;
namespace scene
{
class CSceneManager;
}
namespace video
{
class IVideoDriver;
class CTextureManager;
} // namespace video
} // namespace ostrel

class Root;

class Application
{
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // A width or height other than -1 replaces the window size. Returns 1, or 0 when the engine device or
    // its video driver cannot be made (the registry and the shell services are then not created).
    virtual int init(int width, int height);
    // Never called by this program, whose frames come from the GL view's frame driver.
    virtual void createScene() {}
    // Draws frames while the device runs.
    virtual void run();
    // The application object draws its own frames; the base draws nothing.
    virtual void draw() {}

    Root* m_pRoot;
    ostrel::IDevice* m_pDevice;
    ostrel::scene::CSceneManager* m_pSceneManager;
    ostrel::video::IVideoDriver* m_pVideoDriver;
    ostrel::video::CTextureManager* m_pTextureManager;
    int m_nWindowWidth;
    int m_nWindowHeight;
};
