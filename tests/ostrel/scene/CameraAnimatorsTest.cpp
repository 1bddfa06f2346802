// The first-person and orbiting camera animators on synthetic pointer and key events.
#include "SceneTestDoubles.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneNodeAnimatorCameraFPS.h"
#include "ostrel/scene/CSceneNodeAnimatorCameraMaya.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// Builds a key event from a raw key code and press state. The tests use the codes only as they
// stand.
SEvent key(s32 code, bool down)
{
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = down;
    return e;
}

// Builds a mouse event. The pointer coordinates default to 0,0 when the test does not care about
// them.
SEvent mouse(s32 kind, s32 x = 0, s32 y = 0)
{
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    return e;
}

// A cursor whose relative position the test sets; setPosition moves it as a real one would.
struct TestCursor : gui::ICursorControl
{
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    // Only the f32 overloads store a position. The animator's re-centring therefore shows in
    // getRelativePosition, while the s32 overloads are ignored and pixels stays at 0,0.
    void setPosition(const core::position2d<f32>& p) override { relative = p; }
    void setPosition(f32 x, f32 y) override { relative = core::position2d<f32>(x, y); }
    void setPosition(const core::position2d<s32>&) override {}
    void setPosition(s32, s32) override {}
    const core::position2d<s32>& getPosition() override { return pixels; }
    core::position2d<f32> getRelativePosition() override { return relative; }
    void setReferenceRect(core::rect<s32>*) override {}
    // The cursor starts centred, so a new animator sees no turn until a test moves it.
    core::position2d<f32> relative{0.5f, 0.5f};
    core::position2d<s32> pixels{0, 0};
};

// Owns a camera at the origin that looks towards (0,0,1), with no scene manager. The destructor
// drops the creation reference.
struct Camera
{
    Camera() : node(new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1))) {}
    ~Camera() { node->drop(); }
    CCameraSceneNode* node;
};
} // namespace

TEST(CameraFPS, KeysMoveAlongTheViewAndStrafe)
{
    Camera cam;
    CSceneNodeAnimatorCameraFPS* fps = new CSceneNodeAnimatorCameraFPS(nullptr, 100.f, 1000.f);
    // A move speed of 1000 is reported per millisecond, 1000 / 1000 = 1.
    EXPECT_FLOAT_EQ(fps->getMoveSpeed(), 1.f) << "per millisecond";
    // The first animateNode only records the time, so there is no elapsed time to move by.
    fps->animateNode(cam.node, 1000);
    EXPECT_EQ(cam.node->getPosition(), vector3df(0, 0, 0)) << "the first step moves nothing";

    EXPECT_TRUE(fps->onEvent(key(0x26, true)));
    fps->animateNode(cam.node, 1010);
    // 10 ms at 1 unit per ms moves 10 along the view direction +z. The target is kept 100 ahead of
    // the position, at z = 110.
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(0, 0, 10), 1e-3f));
    EXPECT_TRUE(cam.node->getTarget().equals(vector3df(0, 0, 110), 1e-2f));
    fps->onEvent(key(0x26, false));

    fps->onEvent(key(0x25, true));
    fps->animateNode(cam.node, 1020);
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(10, 0, 10), 1e-3f)) << "strafing along +x";
    fps->onEvent(key(0x25, false));
    EXPECT_FALSE(fps->onEvent(key(0x41, true))) << "an unmapped key";
    EXPECT_FALSE(fps->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN)));

    // A non-camera node is left alone.
    CEmptySceneNode* other = new CEmptySceneNode(-1);
    fps->onEvent(key(0x26, true));
    // Key 0x26 is still held down, yet the non-camera node is not moved.
    fps->animateNode(other, 2000);
    EXPECT_EQ(other->getPosition(), vector3df(0, 0, 0));
    other->drop();
    fps->drop();
}

TEST(CameraFPS, KeyMapsSkipUnknownActionsAndAnEmptyMapKeepsTheDefault)
{
    Camera cam;
    // Both entries map key 0x57. Action 5 is not a known action and is dropped, while
    // EKA_MOVE_FORWARD takes the key.
    SKeyMap map[] = {{5, 0x57}, {EKA_MOVE_FORWARD, 0x57}};
    CSceneNodeAnimatorCameraFPS* fps = new CSceneNodeAnimatorCameraFPS(nullptr, 100.f, 1000.f, 0.f, map, 2);
    // A non-empty map replaces the defaults entirely, so key 0x26 is no longer handled.
    EXPECT_FALSE(fps->onEvent(key(0x26, true))) << "the default map is replaced";
    EXPECT_TRUE(fps->onEvent(key(0x57, true)));
    fps->animateNode(cam.node, 0);
    // 5 ms after the first step at 1 unit per ms gives 5 along +z.
    fps->animateNode(cam.node, 5);
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(0, 0, 5), 1e-3f))
        << "action 5 was skipped, forward kept";

    // A count of 0 ignores the map and keeps the default keys, so 0x26 is accepted.
    CSceneNodeAnimatorCameraFPS* empty = new CSceneNodeAnimatorCameraFPS(nullptr, 100.f, 1000.f, 0.f, map, 0);
    EXPECT_TRUE(empty->onEvent(key(0x26, true)));
    empty->drop();
    fps->drop();
}

TEST(CameraFPS, PointerTurnsAndPitchIsClamped)
{
    struct Case
    {
        s32 pointerY;
        f32 pitch; // degrees, after the clamp
    } cases[] = {{720, 88.f}, {1200, 272.f}, {240, 0.f}};
    for (const Case& c : cases)
    {
        Camera cam;
        // Rotate speed 100: the pointer's relative y of 1.5 raises the pitch by 100, 2.5 by 200.
        CSceneNodeAnimatorCameraFPS* fps = new CSceneNodeAnimatorCameraFPS(nullptr, 100.f, 500.f);
        EXPECT_TRUE(fps->onEvent(mouse(EMIE_MOUSE_MOVED, 320, c.pointerY)));
        fps->animateNode(cam.node, 0);
        const vector3df dir = cam.node->getTarget() - cam.node->getPosition();
        const f32 pitch =
            static_cast<f32>(std::atan2(-dir.Y, std::sqrt(dir.X * dir.X + dir.Z * dir.Z)) * 180.0 / M_PI);
        // Negative pitches are shifted by 360 so they compare with the 0..360 values in the cases.
        EXPECT_NEAR(pitch < 0.f ? pitch + 360.f : pitch, c.pitch, 1e-2f) << c.pointerY;
        fps->drop();
    }

    // Without a cursor control an off-centre pointer keeps turning the camera.
    Camera cam;
    CSceneNodeAnimatorCameraFPS* fps = new CSceneNodeAnimatorCameraFPS(nullptr, 10.f, 500.f);
    fps->animateNode(cam.node, 0);
    EXPECT_TRUE((cam.node->getTarget() - cam.node->getPosition()).equals(vector3df(0, 0, 100), 1e-3f))
        << "a centred pointer does not turn";
    // A pointer at 640,480 is off centre. Without a cursor control nothing re-centres it, so each
    // step below turns the camera again.
    fps->onEvent(mouse(EMIE_MOUSE_MOVED, 640, 480));
    vector3df last = cam.node->getTarget();
    for (u32 t = 10; t < 40; t += 10)
    {
        fps->animateNode(cam.node, t);
        EXPECT_FALSE(cam.node->getTarget().equals(last, 1e-3f)) << t;
        last = cam.node->getTarget();
    }
    fps->drop();

    // With a cursor control the pointer is re-centred after each turn.
    TestCursor* cursor = new TestCursor;
    Camera held;
    CSceneNodeAnimatorCameraFPS* centred = new CSceneNodeAnimatorCameraFPS(cursor, 100.f, 500.f);
    centred->animateNode(held.node, 0);
    cursor->relative = core::position2d<f32>(0.6f, 0.5f);
    // With a cursor control, the animator reads the cursor's relative position (0.6, 0.5), not the
    // event's coordinates of 0,0.
    centred->onEvent(mouse(EMIE_MOUSE_MOVED));
    centred->animateNode(held.node, 10);
    EXPECT_EQ(cursor->relative, core::position2d<f32>(0.5f, 0.5f));
    const vector3df turned = held.node->getTarget();
    // A horizontal offset of 0.1 × rotate speed 100 gives a yaw of -10 degrees. Its target x is
    // -100 · sin 10°.
    EXPECT_NEAR(turned.X, -100.f * std::sin(10.0 * M_PI / 180.0), 1e-2f) << "yaw by -10 degrees";
    centred->animateNode(held.node, 20);
    EXPECT_TRUE(held.node->getTarget().equals(turned, 1e-3f)) << "no further turn once centred";
    centred->drop();
    cursor->drop();
}

TEST(CameraMaya, LeftDragOrbitsAndZoomKeepsItsFloor)
{
    TestCursor* cursor = new TestCursor;
    Camera cam;
    // The rotate speed is -100, the zoom speed 200 and the translate speed 1500.
    CSceneNodeAnimatorCameraMaya* maya = new CSceneNodeAnimatorCameraMaya(cursor, -100.f, 200.f, 1500.f);
    maya->animateNode(cam.node, 0);
    // The first step puts the camera at the starting zoom of 70 along +x from the target (0,0,1),
    // the target given when the camera was made.
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(70, 0, 1), 1e-3f)) << "the zoom of 70 along +x";
    EXPECT_TRUE(cam.node->getTarget().equals(vector3df(0, 0, 1), 1e-4f));

    // Turn by 0.9 of the rotate speed of -100: 90 degrees about y.
    EXPECT_TRUE(maya->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN)));
    maya->animateNode(cam.node, 0);
    cursor->relative = core::position2d<f32>(1.4f, 0.5f);
    EXPECT_TRUE(maya->onEvent(mouse(EMIE_MOUSE_MOVED)));
    maya->animateNode(cam.node, 0);
    // An x offset of 1.4 − 0.5 = 0.9 times -100 turns the camera 90 degrees about y. The position
    // moves to the target plus 70 along +z.
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(0, 0, 71), 1e-3f));
    maya->onEvent(mouse(EMIE_LMOUSE_LEFT_UP));
    maya->animateNode(cam.node, 0);
    EXPECT_TRUE(cam.node->getPosition().equals(vector3df(0, 0, 71), 1e-3f)) << "the turn is kept";
    // The orbiting animator does not consume wheel or key events.
    EXPECT_FALSE(maya->onEvent(mouse(EMIE_MOUSE_WHEEL)));
    EXPECT_FALSE(maya->onEvent(key(0x26, true)));

    // A zoom drag that would bring the zoom under 0.1 holds it there while dragging.
    maya->onEvent(mouse(EMIE_MMOUSE_PRESSED_DOWN));
    maya->animateNode(cam.node, 0);
    cursor->relative = core::position2d<f32>(3.4f, 0.5f);
    maya->onEvent(mouse(EMIE_MOUSE_MOVED));
    maya->animateNode(cam.node, 0);
    // While the middle button is down, a zoom that would drop under 0.1 is held at 0.1.
    EXPECT_NEAR(cam.node->getPosition().getDistanceFrom(cam.node->getTarget()), 0.1f, 1e-4f);
    maya->onEvent(mouse(EMIE_MMOUSE_LEFT_UP));
    maya->animateNode(cam.node, 0);
    EXPECT_NEAR(cam.node->getPosition().getDistanceFrom(cam.node->getTarget()), 70.f, 1e-3f)
        << "a zoom that would end negative is undone";

    CEmptySceneNode* other = new CEmptySceneNode(-1);
    maya->animateNode(other, 0);
    EXPECT_EQ(other->getPosition(), vector3df(0, 0, 0));
    other->drop();
    maya->drop();
    cursor->drop();
}

TEST(CameraAnimators, NodeFactoryAttachesThemToNewCameras)
{
    // The driver lives on the stack and only the manager is dropped, so the manager must not
    // outlive this scope.
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
    for (const char* name : {"cameraFPS", "cameraMaya"})
    {
        ISceneNode* camera = smgr->addSceneNode(name, smgr->getRootNode());
        ASSERT_NE(camera, nullptr) << name;
        EXPECT_EQ(camera->getType(), ESNT_CAMERA);
        EXPECT_EQ(smgr->getActiveCamera(), camera);
        ASSERT_EQ(camera->getAnimators().size(), 1u);
        EXPECT_EQ(camera->getAnimators().front()->getType(),
                  std::string(name) == "cameraFPS" ? ESNAT_CAMERA_FPS : ESNAT_CAMERA_MAYA);
        // After the loop the last factory camera, the orbiting one, is active. Events posted to
        // the manager reach its animator.
        EXPECT_TRUE(camera->getAnimators().front()->isEventReceiverEnabled());
    }
    // Events reach the active camera's animator through the manager.
    EXPECT_TRUE(smgr->postEventFromUser(mouse(EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_FALSE(smgr->postEventFromUser(key(0x26, true))) << "the orbiting camera takes no keys";
    smgr->drop();
}
