/*
 * Checks the camera scene node against a recording driver. It covers the default perspective
 * numbers, the view and projection under a turned screen orientation, and which setters rebuild
 * matrices at once and which wait for onRegisterSceneNode. It also covers the attribute round
 * trip, the orthographic projection and the active-camera references, and how events and the
 * frustum behave. The fixture's addCamera hangs each camera under the root, drops the creation
 * reference and makes the camera active, so the tree and the manager hold it.
 */
#include "SceneTestDoubles.h"
#include "ostrel/SEvent.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using tessim_test::RecordingDriver;

namespace
{
class Camera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new RecordingDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
    }
    CCameraSceneNode* addCamera(const core::vector3df& pos, const core::vector3df& target)
    {
        CCameraSceneNode* camera = new CCameraSceneNode(-1, pos, target);
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        return camera;
    }
    RecordingDriver* driver;
    CSceneManager* smgr;
};

// The default field of view is PI/2.5, so half of it is PI/5. kH = 1 / tan(PI/5) is the vertical
// scale of the perspective matrix.
const f64 kH = 1.0 / std::tan(core::PI / 5.0);
} // namespace

TEST(CameraAlone, NewCameraHasTheDefaultPerspective)
{
    CCameraSceneNode* camera = new CCameraSceneNode;
    EXPECT_EQ(camera->getNearValue(), 1.f);
    EXPECT_EQ(camera->getFarValue(), 3000.f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 4.f / 3.f);
    EXPECT_FLOAT_EQ(camera->getFOV(), core::PI / 2.5f);
    EXPECT_EQ(camera->getUpVector(), core::vector3df(0, 1, 0));
    EXPECT_EQ(camera->getTarget(), core::vector3df(0, 0, 100));
    EXPECT_EQ(camera->getType(), ESNT_CAMERA);
    EXPECT_EQ(camera->getAutomaticCulling(), static_cast<u32>(EAC_OFF));
    const core::matrix4& p = camera->getProjectionMatrix();
    // The horizontal scale is kH divided by the default aspect of 4/3.
    EXPECT_NEAR(p[0], kH / (4.0 / 3.0), 1e-6);
    EXPECT_NEAR(p[5], kH, 1e-6);
    // With near 1 and far 3000, p[10] = far/(far − near) = 3000/2999 and p[14] = −near·far/(far −
    // near) = −3000/2999.
    EXPECT_FLOAT_EQ(p[10], 3000.f / 2999.f);
    EXPECT_EQ(p[11], 1.f);
    EXPECT_FLOAT_EQ(p[14], -3000.f / 2999.f);
    EXPECT_EQ(p[15], 0.f);
    EXPECT_EQ(camera->clone(), nullptr);
    // The view frustum of a new camera: planes (0, 1, 0) at 0, the unit box, identity matrices.
    const SViewFrustum* f = camera->getViewFrustum();
    EXPECT_EQ(f->Planes[3].Normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(f->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));
    camera->drop();
}

TEST_F(Camera, OrientationThreeSwapsProjectionScalesAndViewColumns)
{
    // The render target is 320 by 480. With EOO_270, p[0] gets kH and p[5] gets kH²/w = kH ×
    // 320/480, where w is the horizontal scale for that aspect.
    driver->orientation = video::EOO_270;
    CCameraSceneNode* camera = addCamera(core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
    const f64 w = kH / (320.0 / 480.0);
    const core::matrix4& p = camera->getProjectionMatrix();
    EXPECT_NEAR(p[0], kH, 1e-5);
    EXPECT_NEAR(p[5], kH * kH / w, 1e-5);

    // The same camera without the turn, to compare the view columns.
    driver->orientation = video::EOO_0;
    // onRegisterSceneNode rebuilds the view for the current orientation. The unturned matrix is
    // copied before the orientation is switched back, because v is a reference.
    camera->onRegisterSceneNode();
    const core::matrix4 plain = camera->getViewMatrix();
    driver->orientation = video::EOO_270;
    camera->onRegisterSceneNode();
    const core::matrix4& v = camera->getViewMatrix();
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(v[4 * r], plain[4 * r + 1]);  // new x column = old y column
        EXPECT_EQ(v[4 * r + 1], -plain[4 * r]); // new y column = negated old x column
    }
}

TEST_F(Camera, UpVectorAlongTheLineOfSightIsTilted)
{
    // The camera looks straight down while its up vector is +y, parallel to the line of sight. The
    // test only asks for a finite view matrix with its x axis along +z.
    CCameraSceneNode* camera = addCamera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0));
    camera->setUpVector(core::vector3df(0, 1, 0));
    // Updating the absolute positions makes onRegisterSceneNode build the view from (0,10,0).
    smgr->getRootNode()->updateAbsolutePosition(true);
    camera->onRegisterSceneNode();
    const core::matrix4& v = camera->getViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(v[i]));
    // x = z x (0.5, 1, 0) with z = (0, -1, 0): (0, 0, 0.5) normalised.
    EXPECT_NEAR(v[8], 1.f, 1e-6f);
}

TEST_F(Camera, TargetAndUpWaitForTheNextRegistrationButFovRebuildsAtOnce)
{
    CCameraSceneNode* camera = addCamera(core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
    camera->onRegisterSceneNode();
    const core::matrix4 view = camera->getViewMatrix();
    const core::plane3df far = camera->getViewFrustum()->Planes[0];
    camera->setTarget(core::vector3df(100, 0, 0));
    camera->setUpVector(core::vector3df(1, 1, 0));
    // setTarget and setUpVector leave the view matrix as it was until the next registration.
    EXPECT_EQ(camera->getViewMatrix(), view);
    const f32 m5 = camera->getProjectionMatrix()[5];
    camera->setFOV(0.5f);
    EXPECT_NE(camera->getProjectionMatrix()[5], m5);
    // setFOV rebuilds the projection at once, but the frustum planes keep their old values until
    // registration.
    EXPECT_EQ(camera->getViewFrustum()->Planes[0], far);
    camera->onRegisterSceneNode();
    EXPECT_NE(camera->getViewMatrix(), view);
}

TEST_F(Camera, AttributesRoundTripButTheAspectFollowsTheRenderTarget)
{
    CCameraSceneNode* camera = addCamera(core::vector3df(1, 2, 3), core::vector3df(0, 0, 0));
    camera->setFarValue(500.f);
    io::CAttributes attributes;
    camera->serializeAttributes(&attributes, nullptr);
    // The last attribute the camera writes is ZFar.
    EXPECT_STREQ(attributes.getAttributeName(attributes.getAttributeCount() - 1), "ZFar");
    attributes.setAttribute("Aspect", 2.f);
    CCameraSceneNode* other = addCamera(core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
    other->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(other->getFarValue(), 500.f);
    EXPECT_EQ(other->getTarget(), core::vector3df(0, 0, 0));
    // The other camera takes far 500 and target (0,0,0) from the attributes. Its aspect follows
    // the 320 by 480 render target, not the Aspect of 2 written in.
    EXPECT_FLOAT_EQ(other->getAspectRatio(), 320.f / 480.f);
}

TEST_F(Camera, OrthographicProjectionUsesTheMagnification)
{
    CCameraSceneNode* camera = new CCameraSceneNode;
    core::matrix4 m;
    // An identity matrix marked orthogonal switches the camera to orthographic.
    camera->setProjectionMatrix(m, true);
    EXPECT_TRUE(camera->isOrthogonal());
    camera->recalculateProjectionMatrix(); // before any setMAG: still finite
    EXPECT_TRUE(std::isfinite(camera->getProjectionMatrix()[5]));
    camera->setMAG(10.f);
    // A magnification of 10 gives a vertical scale of 1/10. The 1 in p[15] marks an orthographic
    // matrix.
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix()[5], 0.1f);
    EXPECT_EQ(camera->getProjectionMatrix()[15], 1.f);
    camera->drop();
}

TEST_F(Camera, RemovingTheActiveCameraLeavesNoneAndTheCameraStaysAliveWhileActive)
{
    CCameraSceneNode* camera = addCamera(core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
    // The two references are the parent's and the manager's as active camera. After the grab there
    // are three, and remove releases both of the others.
    EXPECT_EQ(camera->getReferenceCount(), 2);
    camera->grab();
    camera->remove();
    EXPECT_EQ(smgr->getActiveCamera(), nullptr);
    EXPECT_EQ(camera->getReferenceCount(), 1);
    camera->drop();
}

TEST_F(Camera, EventsGoToEnabledAnimatorsUnlessInputIsDisabled)
{
    struct Listener : tessim_test::CountingAnimator
    {
        bool isEventReceiverEnabled() const override { return true; }
        bool onEvent(const SEvent&) override
        {
            ++events;
            return true;
        }
        int events = 0;
    };
    CCameraSceneNode* camera = addCamera(core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
    Listener* listener = new Listener;
    camera->addAnimator(listener);
    SEvent event = {};
    event.EventType = EET_MOUSE_INPUT_EVENT;
    EXPECT_TRUE(smgr->postEventFromUser(event));
    camera->setInputReceiverEnabled(false);
    // With input disabled the event is not passed on, so the listener's count stays at 1 from the
    // first post.
    EXPECT_FALSE(smgr->postEventFromUser(event));
    EXPECT_EQ(listener->events, 1);
    listener->drop();
    smgr->setActiveCamera(nullptr);
    // With no active camera, no receiver handles the event.
    EXPECT_FALSE(smgr->postEventFromUser(event));
}

TEST_F(Camera, FrustumBoxHoldsTheCameraAndPlanesFaceOutwards)
{
    CCameraSceneNode* camera = addCamera(core::vector3df(5, 6, 7), core::vector3df(5, 6, 100));
    smgr->getRootNode()->updateAbsolutePosition(true);
    camera->onRegisterSceneNode();
    const SViewFrustum* f = camera->getViewFrustum();
    EXPECT_TRUE(f->getBoundingBox().isPointInside(core::vector3df(5, 6, 7)));
    const core::vector3df inside(5, 6, 50);
    for (int i = 0; i < 6; ++i)
    {
        const core::plane3df& p = f->Planes[i];
        EXPECT_NEAR(p.Normal.getLength(), 1.f, 1e-5f);
        // (5,6,50) lies on the negative side of every plane, so each plane's normal points out of
        // the frustum.
        EXPECT_LE(p.Normal.dotProduct(inside) + p.D, 0.f) << "plane " << i;
    }
    // Far plane normal points along +z (out of the frustum) at z = 7 + 3000.
    EXPECT_NEAR(f->Planes[0].Normal.Z, 1.f, 1e-5f);
    // The camera sits at z = 7 with the default far value of 3000, so the far plane is at z = 3007
    // and D = −3007.
    EXPECT_NEAR(-f->Planes[0].D, 3007.f, 0.5f);
    EXPECT_NEAR(f->getFarLeftUp().Z, 3007.f, 0.5f);

    // Corners that cannot be computed come out at the origin and still go into the box.
    SViewFrustum degenerate;
    degenerate.Matrices[SViewFrustum::EM_VIEW_PROJECTION].makeZero();
    degenerate.recalculatePlanes(core::vector3df(4, 4, 4));
    EXPECT_TRUE(degenerate.getBoundingBox().isPointInside(core::vector3df(0, 0, 0)));
}
