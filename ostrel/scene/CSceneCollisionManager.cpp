/*
 * Answers geometric queries against a scene: it turns screen points into rays and world points
 * into screen points, picks scene nodes whose bounding boxes a ray crosses, finds the nearest
 * triangle a ray hits, and slides an ellipsoid through triangles with optional gravity. Every
 * triangle query goes through fetchTriangles, which refills the shared Triangles buffer, so each
 * query overwrites the last one's triangles. The ellipsoid move works in a space divided by the
 * radius, where the ellipsoid becomes a unit sphere: collideEllipsoidWithWorld sets up
 * SCollisionData, collideWithWorld recurses to slide along contacts, and testTriangleIntersection
 * finds the earliest contact with each triangle.
 */
#include "ostrel/scene/CSceneCollisionManager.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/ITriangleSelector.h"
#include "ostrel/video/IVideoDriver.h"
#include <cfloat>
#include <cmath>

namespace ostrel
{
namespace scene
{
namespace
{
core::vector3df unitOrZero(core::vector3df v)
{
    // Normalizes the copy taken by value; the caller's vector is left untouched.
    return v.normalize();
}

// (a x b) in the usual right-handed sense.
core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

// The lowest root of a·r² + b·r + c = 0 inside (0, limit), written to root.
bool lowestRoot(f32 a, f32 b, f32 c, f32 limit, f32& root)
{
    // A negative discriminant means no real root. The root with -sq is tried first because it is
    // the smaller when a > 0. Both bounds are strict, so a root at 0 or at limit is refused.
    // Example: a 1, b -3, c 2 has roots 1 and 2; with limit 1.5 only 1 is taken, with limit 1
    // neither.
    const f32 disc = b * b - 4.f * a * c;
    if (disc < 0.f) return false;
    const f32 sq = std::sqrt(disc);
    f32 r = (-b - sq) / (2.f * a);
    if (r > 0.f && r < limit)
    {
        root = r;
        return true;
    }
    r = (-b + sq) / (2.f * a);
    if (r > 0.f && r < limit)
    {
        root = r;
        return true;
    }
    return false;
}
} // namespace

CSceneCollisionManager::CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver)
    : SceneManager(manager), Driver(driver)
{
    // The driver is grabbed for the manager's lifetime and dropped in the destructor; SceneManager
    // is held without a reference.
    if (Driver) Driver->grab();
}

CSceneCollisionManager::~CSceneCollisionManager()
{
    if (Driver) Driver->drop();
}

s32 CSceneCollisionManager::fetchTriangles(ITriangleSelector* selector, const core::line3df* line,
                                           const core::aabbox3df* box, const core::matrix4* transform)
{
    // The buffer is sized to the selector's whole triangle count, a negative count giving an empty
    // buffer, then filled by a line query or, when line is null, a box query; selector must be
    // non-null and box must be non-null whenever line is.
    const s32 total = selector->getTriangleCount();
    Triangles.resize(total > 0 ? static_cast<size_t>(total) : 0u);
    s32 count = 0;
    if (Triangles.empty()) return 0;
    const s32 size = static_cast<s32>(Triangles.size());
    if (line)
        selector->getTriangles(Triangles.data(), size, count, *line, transform);
    else
        selector->getTriangles(Triangles.data(), size, count, *box, transform);
    // A selector that reports more than it was given room for is not trusted past the buffer.
    if (count < 0) return 0;
    return count < size ? count : size;
}

// ---- screen and rays

core::line3df CSceneCollisionManager::getRayFromScreenCoordinates(core::position2d<s32> position,
                                                                  ICameraSceneNode* camera)
{
    // Runs before the checks, so it happens even when no ray is returned.
    if (Driver) Driver->Orientation3D_ScreenPos2Internal(position.X, position.Y);
    // The zero-length line is the failure value; getSceneNodeFromScreenCoordinatesBB recognises it
    // by its equal ends.
    const core::line3df none(0, 0, 0, 0, 0, 0);
    if (!SceneManager) return none;
    if (!camera) camera = SceneManager->getActiveCamera();
    if (!camera || !Driver) return none;
    const SViewFrustum* f = camera->getViewFrustum();
    // lr and ud span the far plane from its upper left corner, so a fraction of each reaches any
    // point on it.
    const core::vector3df farLeftUp = f->getFarLeftUp();
    const core::vector3df lr = f->getFarRightUp() - farLeftUp;
    const core::vector3df ud = f->getFarLeftDown() - farLeftUp;
    const core::rect<s32>& viewPort = Driver->getViewPort();
    const s32 w = viewPort.getWidth();
    const s32 h = viewPort.getHeight();
    // Without a viewport there is no screen to pick through.
    if (w <= 0 || h <= 0) return none;
    // Example: in an 800 x 600 viewport, (400, 300) gives dx = dy = 0.5 and a ray through the
    // middle of the far plane. Positions outside the viewport give fractions outside 0..1 and rays
    // outside the view.
    const f32 dx = position.X / static_cast<f32>(w);
    const f32 dy = position.Y / static_cast<f32>(h);
    core::line3df ray;
    ray.start = f->CameraPosition;
    // An orthographic camera needs parallel rays, so the start moves by the same offset from the
    // middle as the end.
    if (camera->isOrthogonal()) ray.start += lr * (dx - 0.5f) + ud * (dy - 0.5f);
    ray.end = farLeftUp + lr * dx + ud * dy;
    return ray;
}

core::position2d<s32> CSceneCollisionManager::getScreenCoordinatesFrom3DPosition(const core::vector3df& p,
                                                                                 ICameraSceneNode* camera)
{
    const core::position2d<s32> none(-1000, -1000);
    // (-1000, -1000) marks a missing manager, driver or camera; (-10000, -10000) below marks a
    // point behind the camera.
    if (!SceneManager || !Driver) return none;
    if (!camera) camera = SceneManager->getActiveCamera();
    if (!camera) return none;
    const core::matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
    // The point is transformed as a row vector with w = 1; elements 3, 7, 11 and 15 give the clip
    // w that divides x and y. A w of exactly 0 is treated as 1, so no division by zero occurs.
    const f32 x = p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12];
    const f32 y = p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13];
    const f32 wc = p.X * m[3] + p.Y * m[7] + p.Z * m[11] + m[15];
    if (wc < 0.f) return core::position2d<s32>(-10000, -10000);
    const f32 q = wc == 0.f ? 1.f : 1.f / wc;
    const core::rect<s32>& viewPort = Driver->getViewPort();
    const s32 hw = viewPort.getWidth() / 2;
    const s32 hh = viewPort.getHeight() / 2;
    // Clip x and y run from -1 to 1 across the view, and screen y grows downwards, so y is
    // subtracted. Example: in an 800 x 600 viewport, x * q = 0.5 gives sx = 400 + floor(200.5) =
    // 600, and y * q = 0.5 gives sy = 300 - 150 = 150.
    s32 sx = hw + static_cast<s32>(std::floor(0.5f + x * hw * q));
    s32 sy = hh - static_cast<s32>(std::floor(0.5f + hh * (y * q)));
    Driver->Orientation3D_Internal2ScreenPos(sx, sy);
    return core::position2d<s32>(sx, sy);
}

// ---- picking by bounding boxes

ISceneNode* CSceneCollisionManager::getSceneNodeFromScreenCoordinatesBB(core::position2d<s32> position,
                                                                        s32 idBitMask, bool noDebugObjects)
{
    const core::line3df ray = getRayFromScreenCoordinates(position, nullptr);
    // A failed ray has equal ends, so null is returned without a search.
    if (ray.start.equals(ray.end, 1e-6f)) return nullptr;
    return getSceneNodeFromRayBB(ray, idBitMask, noDebugObjects, nullptr);
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask,
                                                             bool noDebugObjects)
{
    if (!camera) return nullptr;
    const core::vector3df start = camera->getAbsolutePosition();
    // The ray runs from the camera towards its target for the far plane distance.
    const core::vector3df end = start + unitOrZero(camera->getTarget() - start) * camera->getFarValue();
    return getSceneNodeFromRayBB(core::line3df(start, end), idBitMask, noDebugObjects, nullptr);
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromRayBB(const core::line3df& ray, s32 idBitMask,
                                                          bool noDebugObjects, ISceneNode* root)
{
    // best starts at FLT_MAX so the first hit always wins; getPickedNodeBB lowers it with each
    // nearer hit.
    f32 best = FLT_MAX;
    ISceneNode* bestNode = nullptr;
    if (!root && SceneManager) root = SceneManager->getRootNode();
    if (root) getPickedNodeBB(root, ray, idBitMask, noDebugObjects, best, bestNode);
    return bestNode;
}

void CSceneCollisionManager::getPickedNodeBB(ISceneNode* root, const core::line3df& ray, s32 idBitMask,
                                             bool noDebugObjects, f32& outBestDistance,
                                             ISceneNode*& outBestNode)
{
    for (ISceneNode& child : root->getChildren())
    {
        // An invisible node hides its whole subtree, since the recursion below is skipped too.
        // Nodes that fail the debug or mask filter are not tested themselves, but their children
        // still are.
        if (!child.isVisible()) continue;
        const bool tested = (!noDebugObjects || !child.isDebugObject()) &&
                            (idBitMask == 0 || (child.getID() & idBitMask) != 0);
        if (tested)
        {
            core::matrix4 inverse;
            const core::matrix4& absolute = child.getAbsoluteTransformation();
            // The ray is moved into the child's own space. An identity transformation keeps the
            // default-constructed matrix, and one that cannot be inverted skips the child and its
            // whole subtree.
            if (!absolute.getDefinitelyIdentityMatrix() && !absolute.getInverse(inverse)) continue;
            core::line3df line;
            inverse.transformVect(line.start, ray.start);
            inverse.transformVect(line.end, ray.end);
            const core::aabbox3df& box = child.getBoundingBox();
            const core::vector3df c = box.getCenter();
            const core::vector3df e = box.getExtent() * 0.5f;
            const core::vector3df m = line.getMiddle();
            const core::vector3df d = unitOrZero(line.getVector());
            const f32 h = line.getLength() * 0.5f;
            const core::vector3df t = c - m;
            // Separating-axis test of the segment (middle m, unit direction d, half length h)
            // against the box (centre c, half extents e) on the three box axes and the three cross
            // products of d with them; any axis where the projections do not overlap proves a
            // miss.
            const bool miss =
                std::fabs(t.X) > e.X + h * std::fabs(d.X) || std::fabs(t.Y) > e.Y + h * std::fabs(d.Y) ||
                std::fabs(t.Z) > e.Z + h * std::fabs(d.Z) ||
                std::fabs(t.Y * d.Z - t.Z * d.Y) > e.Y * std::fabs(d.Z) + e.Z * std::fabs(d.Y) ||
                std::fabs(t.Z * d.X - t.X * d.Z) > e.X * std::fabs(d.Z) + e.Z * std::fabs(d.X) ||
                std::fabs(t.X * d.Y - t.Y * d.X) > e.X * std::fabs(d.Y) + e.Y * std::fabs(d.X);
            if (!miss)
            {
                // A hit is ranked by the squared distance from the ray's start to the box's
                // farthest corner, measured in the child's space; the least such distance wins.
                core::vector3df corners[8];
                box.getEdges(corners);
                f32 distance = 0.f;
                for (const core::vector3df& corner : corners)
                {
                    const f32 sq = corner.getDistanceFromSQ(line.start);
                    if (sq > distance) distance = sq;
                }
                if (distance < outBestDistance)
                {
                    outBestDistance = distance;
                    outBestNode = &child;
                }
            }
        }
        getPickedNodeBB(&child, ray, idBitMask, noDebugObjects, outBestDistance, outBestNode);
    }
}

// ---- rays against triangles

bool CSceneCollisionManager::getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector,
                                               core::vector3df& outCollisionPoint,
                                               core::triangle3df& outTriangle)
{
    if (!selector) return false;
    // Triangles come from a line query without transformation; a selector with none gives count 0
    // and the result false.
    const s32 count = fetchTriangles(selector, &ray, nullptr, nullptr);
    const core::vector3df d = unitOrZero(ray.getVector());
    const f32 rayLengthSq = ray.getLengthSQ();
    f32 nearest = FLT_MAX;
    bool found = false;
    // lo and hi bound the segment, so triangles lying wholly outside that box on any axis are
    // skipped before any plane math.
    const core::vector3df lo(std::fmin(ray.start.X, ray.end.X), std::fmin(ray.start.Y, ray.end.Y),
                             std::fmin(ray.start.Z, ray.end.Z));
    const core::vector3df hi(std::fmax(ray.start.X, ray.end.X), std::fmax(ray.start.Y, ray.end.Y),
                             std::fmax(ray.start.Z, ray.end.Z));
    for (s32 i = 0; i < count; ++i)
    {
        const core::triangle3df& tri = Triangles[i];
        const core::vector3df& a = tri.pointA;
        const core::vector3df& b = tri.pointB;
        const core::vector3df& c = tri.pointC;
        if ((lo.X > a.X && lo.X > b.X && lo.X > c.X) || (hi.X < a.X && hi.X < b.X && hi.X < c.X) ||
            (lo.Y > a.Y && lo.Y > b.Y && lo.Y > c.Y) || (hi.Y < a.Y && hi.Y < b.Y && hi.Y < c.Y) ||
            (lo.Z > a.Z && lo.Z > b.Z && lo.Z > c.Z) || (hi.Z < a.Z && hi.Z < b.Z && hi.Z < c.Z))
            continue;
        // A triangle whose corners all lie no nearer than the best hit so far cannot give a nearer
        // one.
        if (a.getDistanceFromSQ(ray.start) >= nearest && b.getDistanceFromSQ(ray.start) >= nearest &&
            c.getDistanceFromSQ(ray.start) >= nearest)
            continue;
        const core::vector3df n = unitOrZero((b - a).crossProduct(c - a));
        const f32 nd = n.dotProduct(d);
        // A ray nearly parallel to the plane is skipped, which also keeps nd away from zero in the
        // division below.
        if (std::fabs(nd) <= 1e-6f) continue;
        // t is the distance along the unit direction d from the start to the plane.
        const f32 t = -(n.dotProduct(ray.start) - n.dotProduct(a)) / nd;
        const core::vector3df hit = ray.start + d * t;
        // sameSide holds when hit and p lie on the same side of the line through q and r; hit is
        // inside when it holds for every corner against its opposite edge, and points on an edge
        // count as inside.
        const auto sameSide =
            [&hit](const core::vector3df& p, const core::vector3df& q, const core::vector3df& r)
        {
            const core::vector3df edge = r - q;
            return cross(edge, hit - q).dotProduct(cross(edge, p - q)) >= 0.f;
        };
        if (!sameSide(a, b, c) || !sameSide(b, a, c) || !sameSide(c, a, b)) continue;
        const f32 toStart = hit.getDistanceFromSQ(ray.start);
        const f32 toEnd = hit.getDistanceFromSQ(ray.end);
        // The hit must lie between the ends, both squared distances below the squared length; a
        // point behind the start fails because it is further than the segment length from the end.
        if (toStart < rayLengthSq && toEnd < rayLengthSq && toStart < nearest)
        {
            nearest = toStart;
            outCollisionPoint = hit;
            outTriangle = tri;
            found = true;
        }
    }
    return found;
}

// ---- the sliding ellipsoid

core::vector3df CSceneCollisionManager::getCollisionResultPosition(
    ITriangleSelector* selector, const core::vector3df& position, const core::vector3df& radius,
    const core::vector3df& velocity, core::triangle3df& outTriangle, bool& outFalling, f32 slidingSpeed,
    const core::vector3df& gravity)
{
    return collideEllipsoidWithWorld(selector, position, radius, velocity, slidingSpeed, gravity, outTriangle,
                                     outFalling);
}

core::vector3df CSceneCollisionManager::collideEllipsoidWithWorld(
    ITriangleSelector* selector, const core::vector3df& position, const core::vector3df& radius,
    const core::vector3df& velocity, f32 slidingSpeed, const core::vector3df& gravity,
    core::triangle3df& outTriangle, bool& outFalling)
{
    // A zero axis would divide by zero in the scaling, so the position is returned unchanged, as
    // for a null selector; outTriangle and outFalling then keep their old values.
    if (!selector || radius.X == 0.f || radius.Y == 0.f || radius.Z == 0.f) return position;

    SCollisionData data;
    data.eRadius = radius;
    data.R3Position = position;
    data.R3Velocity = velocity;
    data.velocity = core::vector3df(0, 0, 0);
    data.normalizedVelocity = core::vector3df(0, 0, 0);
    data.basePoint = core::vector3df(0, 0, 0);
    data.foundCollision = false;
    data.nearestDistance = FLT_MAX;
    data.intersectionPoint = core::vector3df(0, 0, 0);
    data.triangleHits = 0;
    data.slidingSpeed = slidingSpeed;
    data.selector = selector;

    // Position and velocity are divided axis by axis by the radius, making the ellipsoid a unit
    // sphere, and the result is multiplied back at the end. Example: radius (1, 2, 1) and position
    // (0, 4, 0) give (0, 2, 0).
    core::vector3df result = collideWithWorld(0, data, position / radius, velocity / radius);

    outFalling = false;
    // Gravity runs as a second move from where the first ended, and the ellipsoid is falling when
    // that move touched no triangle. triangleHits is reset, so outTriangle then reports only
    // gravity contacts.
    if (!gravity.equals(core::vector3df(0, 0, 0), 1e-6f))
    {
        data.R3Position = result * radius;
        data.R3Velocity = gravity;
        data.triangleHits = 0;
        result = collideWithWorld(0, data, result, gravity / radius);
        outFalling = data.triangleHits == 0;
    }

    if (data.triangleHits)
    {
        outTriangle = data.intersectionTriangle;
        outTriangle.pointA *= radius;
        outTriangle.pointB *= radius;
        outTriangle.pointC *= radius;
    }
    return result * radius;
}

core::vector3df CSceneCollisionManager::collideWithWorld(s32 recursionDepth, SCollisionData& data,
                                                         core::vector3df position, core::vector3df velocity)
{
    // At most 6 slide steps are taken; past that the sphere stays where the last slide left it.
    if (recursionDepth >= 6) return position;

    data.velocity = velocity;
    data.normalizedVelocity = unitOrZero(velocity);
    data.basePoint = position;
    data.foundCollision = false;
    data.nearestDistance = FLT_MAX;

    // The query box is in world units, spans data.R3Position to R3Position + R3Velocity, which
    // recursion leaves unchanged, and is widened by the radius; the scale matrix moves the
    // returned triangles into unit-sphere space.
    core::aabbox3df box(data.R3Position);
    box.addInternalPoint(data.R3Position + data.R3Velocity);
    box.MinEdge -= data.eRadius;
    box.MaxEdge += data.eRadius;

    core::matrix4 scale;
    scale.setScale(core::vector3df(1.f / data.eRadius.X, 1.f / data.eRadius.Y, 1.f / data.eRadius.Z));
    const s32 count = fetchTriangles(data.selector, nullptr, &box, &scale);
    for (s32 i = 0; i < count; ++i)
        testTriangleIntersection(&data, Triangles[i]);

    // With no contact the whole remaining move is taken.
    if (!data.foundCollision) return position + velocity;

    const core::vector3df destination = position + velocity;
    core::vector3df newBase = position;
    const f32 s = data.slidingSpeed;
    // The sphere stops slidingSpeed short of the contact to keep a gap, and a contact nearer than
    // that leaves it at its base point. The contact point is pulled back by the same amount so the
    // slide plane still touches the sphere.
    if (data.nearestDistance >= s)
    {
        newBase = data.basePoint + data.normalizedVelocity * (data.nearestDistance - s);
        data.intersectionPoint -= data.normalizedVelocity * s;
    }

    // The slide plane passes through the contact point with its normal towards the sphere centre;
    // the rest of the move is projected onto it and continues from the new base.
    const core::vector3df normal = unitOrZero(newBase - data.intersectionPoint);
    const core::vector3df newDestination =
        destination - normal * (normal.dotProduct(destination) - normal.dotProduct(data.intersectionPoint));
    const core::vector3df newVelocity = newDestination - data.intersectionPoint;
    // A remaining slide shorter than slidingSpeed ends the recursion.
    if (newVelocity.getLength() < s) return newBase;
    return collideWithWorld(recursionDepth + 1, data, newBase, newVelocity);
}

void CSceneCollisionManager::testTriangleIntersection(SCollisionData* data, const core::triangle3df& triangle)
{
    const core::vector3df& a = triangle.pointA;
    const core::vector3df& b = triangle.pointB;
    const core::vector3df& c = triangle.pointC;
    // Triangles are in unit-sphere space, so the sphere touches the plane when the signed centre
    // distance dist is -1 or +1.
    const core::vector3df n = unitOrZero((b - a).crossProduct(c - a));
    // Only faces turned against the move stop it.
    if (n.dotProduct(data->normalizedVelocity) > 0.f) return;

    const core::vector3df& base = data->basePoint;
    const core::vector3df& v = data->velocity;
    const f32 dist = n.dotProduct(base) - n.dotProduct(a);
    const f32 nv = n.dotProduct(v);
    f32 t0, t1;
    bool embedded = false;
    // A move parallel to the plane touches it for the whole step only when the sphere already cuts
    // the plane, and never otherwise.
    if (std::fabs(nv) <= 1e-6f)
    {
        if (std::fabs(dist) >= 1.f) return;
        embedded = true;
        t0 = 0.f;
        t1 = 1.f;
    }
    else
    {
        // t0 and t1 are the fractions of the move at which dist reaches -1 and +1, sorted and
        // clamped to 0..1. Example: dist 3 and nv -4 give 1 and 0.5, swapped to t0 0.5 and t1 1,
        // so the sphere reaches the plane halfway.
        t0 = (-1.f - dist) / nv;
        t1 = (1.f - dist) / nv;
        if (t0 > t1)
        {
            const f32 swap = t0;
            t0 = t1;
            t1 = swap;
        }
        if (t0 > 1.f || t1 < 0.f) return;
        t0 = t0 < 0.f ? 0.f : (t0 > 1.f ? 1.f : t0);
        t1 = t1 < 0.f ? 0.f : (t1 > 1.f ? 1.f : t1);
    }

    core::vector3df collisionPoint;
    bool found = false;
    f32 t = 1.f;

    if (!embedded)
    {
        // p is where the sphere first meets the plane: its centre at t0 moved back along the
        // normal by the radius. x, y and z test whether p lies inside the triangle; when it does,
        // corners and edges are not tested.
        const core::vector3df p = base - n + v * t0;
        const core::vector3df f = b - a;
        const core::vector3df g = c - a;
        const core::vector3df w = p - a;
        const f32 fa = f.dotProduct(f);
        const f32 fb = f.dotProduct(g);
        const f32 fc = g.dotProduct(g);
        const f32 x = w.dotProduct(f) * fc - w.dotProduct(g) * fb;
        const f32 y = w.dotProduct(g) * fa - w.dotProduct(f) * fb;
        const f32 z = x + y - (fa * fc - fb * fb);
        if (std::signbit(z) && !std::signbit(x) && !std::signbit(y))
        {
            found = true;
            t = t0;
            collisionPoint = p;
        }
    }

    if (!found)
    {
        // Otherwise the sphere can still touch a corner or an edge. Each sweep solves a quadratic
        // in t with lowestRoot bounded by the best t so far, so every later hit must come earlier.
        const f32 velocitySq = v.getLengthSQ();
        f32 root;
        const core::vector3df* corners[3] = {&a, &b, &c};
        for (const core::vector3df* corner : corners)
        {
            // Only the first corner hit is taken; the edges are still tested and may give an
            // earlier contact.
            if (found) break;
            const f32 qa = velocitySq;
            const f32 qb = 2.f * v.dotProduct(base - *corner);
            const f32 qc = (*corner - base).getLengthSQ() - 1.f;
            if (lowestRoot(qa, qb, qc, t, root))
            {
                t = root;
                found = true;
                collisionPoint = *corner;
            }
        }

        const core::vector3df* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
        for (const auto& edgePoints : edges)
        {
            const core::vector3df edge = *edgePoints[1] - *edgePoints[0];
            const core::vector3df baseToStart = *edgePoints[0] - base;
            const f32 edgeSq = edge.getLengthSQ();
            const f32 edgeDotV = edge.dotProduct(v);
            const f32 edgeDotBase = edge.dotProduct(baseToStart);
            // Edge sweep: the centre's distance from the infinite line through the edge reaches 1.
            // f then places the contact along the edge, and only 0 to 1 lies on the edge itself.
            const f32 qa = edgeSq * -velocitySq + edgeDotV * edgeDotV;
            const f32 qb = edgeSq * (2.f * v.dotProduct(baseToStart)) - 2.f * edgeDotV * edgeDotBase;
            const f32 qc = edgeSq * (1.f - baseToStart.getLengthSQ()) + edgeDotBase * edgeDotBase;
            if (lowestRoot(qa, qb, qc, t, root))
            {
                const f32 f = (edgeDotV * root - edgeDotBase) / edgeSq;
                if (f >= 0.f && f <= 1.f)
                {
                    t = root;
                    found = true;
                    collisionPoint = *edgePoints[0] + edge * f;
                }
            }
        }
    }

    if (!found) return;
    // distance is measured in unit-sphere space along the move; only a nearer contact replaces the
    // stored one and counts in triangleHits.
    const f32 distance = t * v.getLength();
    if (!data->foundCollision || distance < data->nearestDistance)
    {
        data->nearestDistance = distance;
        data->intersectionPoint = collisionPoint;
        data->intersectionTriangle = triangle;
        data->foundCollision = true;
        ++data->triangleHits;
    }
}
} // namespace scene
} // namespace ostrel
