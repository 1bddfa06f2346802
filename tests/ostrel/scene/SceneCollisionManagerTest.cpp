// The collision manager against a recording driver with a 320 x 480 viewport: screen rays and
// projections, picking by bounding boxes, rays against triangles and the sliding ellipsoid.
#include "SceneTestDoubles.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CSceneCollisionManager.h"
#include "ostrel/scene/CTriangleSelector.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// Each test gets a fresh scene manager over a recording driver with a 320 x 480 viewport. The
// collision manager is cast to its concrete class so the last test can call collideWithWorld with
// an SCollisionData directly.
class SceneCollision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen tests rely on this size: the view centre is pixel (160, 240), half of 320 x
        // 480.
        driver.setViewport(core::rect<s32>(0, 0, 320, 480));
        smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
        collision = static_cast<CSceneCollisionManager*>(smgr->getSceneCollisionManager());
    }
    // This one drop balances the new in SetUp. Nodes added below the root, such as the cameras and
    // boxes, are not dropped separately.
    void TearDown() override { smgr->drop(); }

    // A camera at the origin looking along +z, its matrices and frustum up to date.
    ICameraSceneNode* addCamera()
    {
        ICameraSceneNode* camera =
            static_cast<ICameraSceneNode*>(smgr->addSceneNode("camera", smgr->getRootNode()));
        // Width over height of the viewport, 320 / 480 ≈ 0.667, so the projection matches the
        // pixel grid that the screen tests check.
        camera->setAspectRatio(320.f / 480.f);
        camera->updateAbsolutePosition(false);
        camera->onRegisterSceneNode();
        return camera;
    }

    // Adds an empty node at `position` under `parent`; picking tests use it by its bounding box
    // and match `id` against a mask. The drop after addChild leaves the parent holding the only
    // reference, so the returned pointer is valid only while the node stays attached.
    CEmptySceneNode* addBox(ISceneNode* parent, const vector3df& position, s32 id = -1)
    {
        CEmptySceneNode* node = new CEmptySceneNode(id);
        node->setPosition(position);
        parent->addChild(node);
        node->drop();
        return node;
    }

    // The scene manager is given this driver's address, and TearDown drops the manager while the
    // driver still exists.
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = nullptr;
    CSceneCollisionManager* collision = nullptr;
};

// A selector over a fixed world-space list that counts the queries it answers.
struct ListSelector : CTriangleSelector
{
    // The null node means the triangles are used as given, with no node transform applied.
    explicit ListSelector(const core::vector<core::triangle3df>& triangles)
        : CTriangleSelector(triangles, nullptr)
    {
    }
    // Counts each box query before handing it on. The ellipsoid tests use the count to tell how
    // many passes asked the world for triangles.
    void getTriangles(core::triangle3df* t, s32 size, s32& count, const core::aabbox3df& box,
                      const core::matrix4* transform) const override
    {
        ++boxQueries;
        CTriangleSelector::getTriangles(t, size, count, box, transform);
    }
    // Mutable because the overridden getTriangles is const.
    mutable int boxQueries = 0;
};

// Two triangles making a square of side 2·h in the plane through `centre`, turned to face `normal`
// (one of the axes) as the collision manager reckons faces.
core::vector<core::triangle3df> square(const vector3df& centre, const vector3df& normal, f32 h)
{
    // Two in-plane axes u, v with (v x u) along the normal: the engine's face normal of (A, A + u, A + v).
    vector3df u, v;
    // The normal is expected along one axis. Nonzero Y gives the xz plane, nonzero X the zy plane,
    // and anything else the xy plane.
    if (normal.Y != 0.f)
    {
        u = vector3df(1, 0, 0);
        v = vector3df(0, 0, 1);
    }
    else if (normal.X != 0.f)
    {
        u = vector3df(0, 0, 1);
        v = vector3df(0, 1, 0);
    }
    else
    {
        u = vector3df(0, 1, 0);
        v = vector3df(1, 0, 0);
    }
    // v x u written out by hand.
    const vector3df vxu(v.Y * u.Z - v.Z * u.Y, v.Z * u.X - v.X * u.Z, v.X * u.Y - v.Y * u.X);
    // Swapping u and v reverses the cross product. For example, with normal (0, 0, -1) the initial
    // u = (0,1,0), v = (1,0,0) give v x u = (0,0,1), which points away. After the swap it is
    // (0,0,-1).
    if (vxu.dotProduct(normal) < 0.f) std::swap(u, v);
    // Corners at ±h along u and v: a and b on the -v edge, c and d on the +v edge.
    const vector3df a = centre - u * h - v * h;
    const vector3df b = centre + u * h - v * h;
    const vector3df c = centre - u * h + v * h;
    const vector3df d = centre + u * h + v * h;
    core::vector<core::triangle3df> out;
    out.push_back(core::triangle3df(a, b, c));
    // (b, d, c) gives (c - b) x (d - b) = 4·(v x u), the same direction as for (a, b, c), so both
    // halves face the same way.
    out.push_back(core::triangle3df(b, d, c));
    return out;
}

// `a` is taken by value, so the caller's first list is not changed; b's triangles follow a's in
// the result.
core::vector<core::triangle3df> join(core::vector<core::triangle3df> a,
                                     const core::vector<core::triangle3df>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F(SceneCollision, ScreenPositionsOfPointsWithTheirSentinels)
{
    // With no camera, the position comes back as the (-1000, -1000) sentinel.
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, 50)),
              core::position2d<s32>(-1000, -1000))
        << "no camera";
    addCamera();
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, 50)),
              core::position2d<s32>(160, 240));
    // A point behind the camera gets a different sentinel, (-10000, -10000), so a caller can tell
    // it apart from the no-camera case.
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, -50)),
              core::position2d<s32>(-10000, -10000));
    // Looking along +z with y up in this right-handed scene, +x lies to the left.
    const core::position2d<s32> right = collision->getScreenCoordinatesFrom3DPosition(vector3df(5, 5, 50));
    EXPECT_LT(right.X, 160);
    // Screen Y grows downwards, so a point above the axis has Y below the centre row of 240.
    EXPECT_LT(right.Y, 240) << "up in the scene is up on the screen";
}

TEST_F(SceneCollision, ScreenRayRunsFromTheCameraThroughThePixelToTheFarPlane)
{
    // With no camera, the ray is a zero-length line at the origin.
    EXPECT_EQ(collision->getRayFromScreenCoordinates(core::position2d<s32>(10, 10)),
              core::line3df(0, 0, 0, 0, 0, 0));
    ICameraSceneNode* camera = addCamera();
    const core::line3df centre = collision->getRayFromScreenCoordinates(core::position2d<s32>(160, 240));
    EXPECT_TRUE(centre.start.equals(vector3df(0, 0, 0), 1e-3f));
    EXPECT_NEAR(centre.end.X, 0.f, 0.05f);
    EXPECT_NEAR(centre.end.Y, 0.f, 0.05f);
    // The far end lies on the axis at the far-plane distance, within one unit.
    EXPECT_NEAR(centre.end.Z, camera->getFarValue(), 1.f);

    // A point on the ray of a pixel maps back to that pixel.
    for (const core::position2d<s32> pixel :
         {core::position2d<s32>(40, 100), core::position2d<s32>(300, 470)})
    {
        const core::line3df ray = collision->getRayFromScreenCoordinates(pixel);
        // 1% of the way from the camera keeps the point in front of it. The 1-pixel tolerance
        // absorbs rounding to whole pixels.
        const vector3df onRay = ray.start + (ray.end - ray.start) * 0.01f;
        const core::position2d<s32> back = collision->getScreenCoordinatesFrom3DPosition(onRay);
        EXPECT_NEAR(back.X, pixel.X, 1);
        EXPECT_NEAR(back.Y, pixel.Y, 1);
    }
}

TEST_F(SceneCollision, PickingByBoxesPrunesInvisibleSubtreesButNotMaskedNodes)
{
    ISceneNode* root = smgr->getRootNode();
    // z = 10 and z = 20 along the test ray, both with id 1. `hidden`, with id 1 at z = 4, is
    // nearer than either.
    CEmptySceneNode* near = addBox(root, vector3df(0, 0, 10), 1);
    CEmptySceneNode* far = addBox(root, vector3df(0, 0, 20), 1);
    CEmptySceneNode* hidden = addBox(root, vector3df(0, 0, 4), 1);
    // At hidden's origin, so it is also at z = 4 and would win if invisible subtrees were
    // searched.
    CEmptySceneNode* underHidden = addBox(hidden, vector3df(0, 0, 0), 1);
    // World z = 10 - 4 = 6, id 2. This makes it the nearest box once the hidden pair is pruned.
    CEmptySceneNode* underNear = addBox(near, vector3df(0, 0, -4), 2);
    hidden->setVisible(false);
    // World positions of children come from their parents, so this runs before any picking.
    root->updateAbsolutePosition(true);
    const core::line3df ray(0, 0, 0, 0, 0, 100);

    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray), underNear) << "the nearest visible box";
    // Mask 1 drops underNear (id 2), and near at z = 10 beats far at z = 20.
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 1), near);
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 2), underNear)
        << "a masked parent still lets its child be picked";
    // Mask 4 matches neither id 1 nor id 2.
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 4), nullptr);
    EXPECT_EQ(collision->getSceneNodeFromRayBB(core::line3df(0, 5, 0, 0, 5, 100)), nullptr)
        << "the ray passes above";
    // `near` has id 1 but is not returned, so only its descendants are searched and underNear
    // fails the mask.
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 1, false, near), nullptr) << "only below the given root";
    (void)far;
    (void)underHidden;

    underNear->setIsDebugObject(true);
    // Mask 0 together with the set flag skips the debug-flagged underNear. The next box along the
    // ray, near, is picked.
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 0, true), near);

    // Of two overlapping boxes on the ray, the one whose farthest corner is nearer wins, even when the
    // other's nearest corner is nearer (81.02 against 83; farthest 128.22 against 123).
    CEmptySceneNode* group = new CEmptySceneNode(-1);
    // The group is never attached to the root, so only a search rooted at it sees these two boxes.
    CEmptySceneNode* centred = addBox(group, vector3df(0, 0, 10));
    addBox(group, vector3df(0.9f, 0.9f, 10));
    group->updateAbsolutePosition(true);
    EXPECT_EQ(collision->getSceneNodeFromRayBB(ray, 0, false, group), centred);
    // Dropping the detached group releases it and the two boxes under it.
    group->drop();

    // Through the screen and along the camera's line of sight.
    EXPECT_EQ(collision->getSceneNodeFromScreenCoordinatesBB(core::position2d<s32>(160, 240)), nullptr)
        << "no camera: the ray has no length";
    ICameraSceneNode* camera = addCamera();
    // The centre pixel's ray runs along +z from the origin, so mask 1 picks near, as with the
    // hand-made ray.
    EXPECT_EQ(collision->getSceneNodeFromScreenCoordinatesBB(core::position2d<s32>(160, 240), 1), near);
    EXPECT_EQ(collision->getSceneNodeFromCameraBB(camera, 1), near);
    EXPECT_EQ(collision->getSceneNodeFromCameraBB(nullptr), nullptr);
}

TEST_F(SceneCollision, RayAgainstTrianglesTakesTheNearestHitBeforeTheEnd)
{
    vector3df point(7, 7, 7);
    core::triangle3df triangle;
    // A null selector gives no hit.
    EXPECT_FALSE(collision->getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 20), nullptr, point, triangle));

    // Squares of half-side 5: one at z = 10 facing -z, one at z = 6 facing +z. The hit at z = 6
    // shows that the face pointing away from the ray's start is still hit, and that the nearer
    // face wins.
    ListSelector* world = new ListSelector(join(square(vector3df(0, 0, 10), vector3df(0, 0, -1), 5),
                                                square(vector3df(0, 0, 6), vector3df(0, 0, 1), 5)));
    ASSERT_TRUE(collision->getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 20), world, point, triangle));
    EXPECT_TRUE(point.equals(vector3df(0, 0, 6), 1e-4f));
    // The reported triangle belongs to the z = 6 square.
    EXPECT_FLOAT_EQ(triangle.pointA.Z, 6.f);

    struct Case
    {
        core::line3df ray;
        bool hit;
    } cases[] = {
        {core::line3df(0, 0, 0, 0, 0, 5), false},  // ends before the first face
        {core::line3df(0, 0, 0, 0, 0, 6), false},  // ends exactly on it: the end is excluded
        {core::line3df(0, 0, 7, 0, 0, 12), true},  // starts between the faces
        {core::line3df(6, 0, 0, 6, 0, 20), false}, // passes beside the squares
        {core::line3df(0, 0, 20, 0, 0, 8), true},  // backwards
    };
    for (const Case& c : cases)
    {
        // Reset before each case so the untouched-output check below means something.
        point = vector3df(7, 7, 7);
        EXPECT_EQ(collision->getCollisionPoint(c.ray, world, point, triangle), c.hit)
            << c.ray.start.Z << " to " << c.ray.end.Z << " at x " << c.ray.start.X;
        if (!c.hit)
        {
            EXPECT_EQ(point, vector3df(7, 7, 7)) << "outputs untouched";
        }
    }
    world->drop();
}

TEST_F(SceneCollision, MeshSelectorFollowsItsNode)
{
    CEmptySceneNode* holder = addBox(smgr->getRootNode(), vector3df(0, 0, 10));
    holder->updateAbsolutePosition(false);
    boost::intrusive_ptr<IMesh> cube = createCubeMesh(2.f);
    CTriangleSelector* selector = new CTriangleSelector(cube.get(), holder);
    // A cube is six faces of two triangles each.
    EXPECT_EQ(selector->getTriangleCount(), 12);
    vector3df point;
    core::triangle3df triangle;
    ASSERT_TRUE(collision->getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 20), selector, point, triangle));
    // A cube of size 2 centred on the holder at z = 10 has its near face at z = 9.
    EXPECT_NEAR(point.Z, 9.f, 1e-4f);

    holder->setPosition(vector3df(0, 0, 30));
    holder->updateAbsolutePosition(false);
    // At z = 30 the faces span 29 to 31, beyond the ray's end at 20. The selector reads the node's
    // current transform on each query.
    EXPECT_FALSE(collision->getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 20), selector, point, triangle));
    selector->drop();
}

TEST_F(SceneCollision, EllipsoidStopsShortOfAWallAndSlidesAlongIt)
{
    // A plane at x = 10 facing -x, 200 units square, so nothing passes around it.
    ListSelector* wall = new ListSelector(square(vector3df(10, 0, 0), vector3df(-1, 0, 0), 100));
    const f32 slide = 0.0005f;
    core::triangle3df hit;
    bool falling = true;

    vector3df end =
        collision->getCollisionResultPosition(wall, vector3df(0, 0, 0), vector3df(1, 1, 1),
                                              vector3df(20, 0, 0), hit, falling, slide, vector3df(0, 0, 0));
    // With radius 1, the centre touches at x = 10 - 1 = 9 and stops the sliding speed short of
    // that.
    EXPECT_NEAR(end.X, 9.f - slide, 1e-4f) << "the sliding speed short of touching";
    EXPECT_NEAR(end.Y, 0.f, 1e-4f);
    EXPECT_FALSE(falling) << "no gravity: not falling";
    EXPECT_FLOAT_EQ(hit.pointA.X, 10.f) << "the wall is reported";

    // In ellipsoid units: radius 2 along x keeps the centre 2 units and 2·slide short.
    end = collision->getCollisionResultPosition(wall, vector3df(0, 0, 0), vector3df(2, 1, 1),
                                                vector3df(20, 0, 0), hit, falling, slide, vector3df(0, 0, 0));
    // 10 - 2 = 8 for the radius. The slide gap doubles as well, since it is measured in ellipsoid
    // units scaled by x radius 2.
    EXPECT_NEAR(end.X, 8.f - 2 * slide, 1e-3f);

    end =
        collision->getCollisionResultPosition(wall, vector3df(0, 0, 0), vector3df(1, 1, 1),
                                              vector3df(20, 0, 20), hit, falling, slide, vector3df(0, 0, 0));
    EXPECT_NEAR(end.X, 9.f, 1e-2f);
    // The diagonal move of (20, 0, 20) is blocked along x at 9, while z runs on to about 20.
    EXPECT_NEAR(end.Z, 20.f, 1e-1f) << "the rest of the move slides along the wall";
    wall->drop();
}

TEST_F(SceneCollision, GravityLandsOnAFloorOrReportsFalling)
{
    // A floor at y = 0 facing +y, 200 units square.
    ListSelector* floor = new ListSelector(square(vector3df(0, 0, 0), vector3df(0, 1, 0), 100));
    core::triangle3df hit;
    bool falling = true;
    const vector3df radius(1, 2, 1);

    vector3df end = collision->getCollisionResultPosition(
        floor, vector3df(0, 5, 0), radius, vector3df(0, 0, 0), hit, falling, 0.0005f, vector3df(0, -10, 0));
    // Starting at y = 5 with gravity -10, the ellipsoid of y radius 2 stops with its centre at 0 +
    // 2.
    EXPECT_NEAR(end.Y, 2.f, 0.01f) << "resting on the floor at its radius";
    EXPECT_FALSE(falling);

    end = collision->getCollisionResultPosition(floor, vector3df(200, 5, 0), radius, vector3df(0, 0, 0), hit,
                                                falling, 0.0005f, vector3df(0, -10, 0));
    // x = 200 is outside the floor's half-size of 100, so the full gravity step applies: 5 - 10 =
    // -5.
    EXPECT_TRUE(end.equals(vector3df(200, -5, 0), 1e-4f));
    EXPECT_TRUE(falling) << "nothing below";

    // A zero radius component moves nothing and touches no output.
    falling = true;
    // A degenerate marker triangle, so any write to `hit` would show.
    hit = core::triangle3df(vector3df(1, 1, 1), vector3df(1, 1, 1), vector3df(1, 1, 1));
    end = collision->getCollisionResultPosition(floor, vector3df(3, 5, 0), vector3df(1, 0, 1),
                                                vector3df(4, 0, 0), hit, falling, 0.0005f,
                                                vector3df(0, -10, 0));
    EXPECT_EQ(end, vector3df(3, 5, 0));
    EXPECT_TRUE(falling);
    EXPECT_EQ(hit.pointA, vector3df(1, 1, 1));
    // A null selector also returns the start position unchanged.
    EXPECT_EQ(collision->getCollisionResultPosition(nullptr, vector3df(3, 5, 0), radius, vector3df(4, 0, 0),
                                                    hit, falling, 0.0005f, vector3df(0, -10, 0)),
              vector3df(3, 5, 0));
    floor->drop();
}

TEST_F(SceneCollision, ASlideEndsAfterSixPasses)
{
    // A narrow wedge: every slide along one face runs into the other.
    const vector3df tip(20, 0, 0);
    const f32 slope = 0.05f;
    core::vector<core::triangle3df> wedge;
    for (int side = -1; side <= 1; side += 2)
    {
        // back Z = side · 40 · 0.05 · 20 = ±40. Each face runs from the tip at (20, 0, 0) to (-20,
        // 0, ±40), and the faces close in towards the tip.
        const vector3df back(-20, 0, side * 40 * slope * 20);
        const vector3df up(0, 50, 0);
        // a and b together form a quad 100 units tall between the tip and the back edge.
        core::triangle3df a(tip - up, back - up, tip + up);
        core::triangle3df b(back - up, back + up, tip + up);
        // Turn each face towards the inside of the wedge.
        const vector3df inward(0, 0, -static_cast<f32>(side));
        if ((a.pointB - a.pointA).crossProduct(a.pointC - a.pointA).dotProduct(inward) < 0.f)
        {
            // B and C are swapped in both triangles of a side together. The two triangles give the
            // same (B - A) x (C - A) direction, so the pair stays consistent.
            std::swap(a.pointB, a.pointC);
            std::swap(b.pointB, b.pointC);
        }
        wedge.push_back(a);
        wedge.push_back(b);
    }
    ListSelector* world = new ListSelector(wedge);
    core::triangle3df hit;
    bool falling = false;
    // Starting at (-10, 0, 0) and heading for the tip, the move strikes one face and slides
    // towards the other.
    const vector3df end = collision->getCollisionResultPosition(world, vector3df(-10, 0, 0),
                                                                vector3df(1, 1, 1), vector3df(100, 0, 3), hit,
                                                                falling, 0.0005f, vector3df(0, 0, 0));
    EXPECT_GE(world->boxQueries, 2) << "the move slid at least once";
    // Each pass makes one box query, so the count bounds the passes at six.
    EXPECT_LE(world->boxQueries, 6);
    EXPECT_LT(end.X, 20.f) << "still inside the wedge";
    EXPECT_TRUE(std::isfinite(end.X) && std::isfinite(end.Z));

    // Zero-initialised, apart from the two fields the call needs.
    CSceneCollisionManager::SCollisionData data{};
    data.selector = world;
    data.eRadius = vector3df(1, 1, 1);
    // Called at recursion depth 6, the position comes back unchanged: the pass limit is already
    // reached.
    EXPECT_EQ(collision->collideWithWorld(6, data, vector3df(1, 2, 3), vector3df(50, 0, 0)),
              vector3df(1, 2, 3));
    world->drop();
}
