/*
 * Axis-aligned 3D box kept as two corner vectors, MinEdge and MaxEdge, which callers grow by
 * adding points or boxes, test against points, boxes and planes, and read back as center, extent,
 * volume, area and eight corners. Nothing forces MinEdge below MaxEdge; repair swaps reversed
 * axes. reset collapses the box onto one point, so a following run of addInternalPoint calls
 * builds the tight bounds of a point set.
 */
#pragma once
#include "ostrel/core/line3d.h"
#include "ostrel/core/plane3d.h"

namespace ostrel
{
namespace core
{
template <class T> class aabbox3d
{
public:
    // The default is the 2x2x2 cube around the origin, not an empty box; without a reset first,
    // accumulated bounds always include that cube.
    aabbox3d() : MinEdge(-1, -1, -1), MaxEdge(1, 1, 1) {}
    aabbox3d(const vector3d<T>& min, const vector3d<T>& max) : MinEdge(min), MaxEdge(max) {}
    explicit aabbox3d(const vector3d<T>& init) : MinEdge(init), MaxEdge(init) {}
    aabbox3d(T minx, T miny, T minz, T maxx, T maxy, T maxz)
        : MinEdge(minx, miny, minz), MaxEdge(maxx, maxy, maxz)
    {
    }

    bool operator==(const aabbox3d& o) const { return MinEdge == o.MinEdge && MaxEdge == o.MaxEdge; }
    bool operator!=(const aabbox3d& o) const { return !(*this == o); }

    // Collapses the box to a single point with zero extent, the usual start before adding points.
    void reset(T x, T y, T z)
    {
        MaxEdge.set(x, y, z);
        MinEdge = MaxEdge;
    }
    void reset(const aabbox3d& initValue) { *this = initValue; }
    void reset(const vector3d<T>& initValue)
    {
        MaxEdge = initValue;
        MinEdge = initValue;
    }

    void addInternalPoint(const vector3d<T>& p) { addInternalPoint(p.X, p.Y, p.Z); }
    // Covers b by adding its two corners; for a well-ordered b that covers every point of b.
    void addInternalBox(const aabbox3d& b)
    {
        addInternalPoint(b.MaxEdge);
        addInternalPoint(b.MinEdge);
    }

    // Per axis the max test runs before the min test, so a box with MinEdge above MaxEdge can have
    // both edges move to the point.
    void addInternalPoint(T x, T y, T z)
    {
        if (x > MaxEdge.X) MaxEdge.X = x;
        if (y > MaxEdge.Y) MaxEdge.Y = y;
        if (z > MaxEdge.Z) MaxEdge.Z = z;
        if (x < MinEdge.X) MinEdge.X = x;
        if (y < MinEdge.Y) MinEdge.Y = y;
        if (z < MinEdge.Z) MinEdge.Z = z;
    }

    // With T = s32 the halving is integer division, so edges 1 and 4 give center 2 on that axis.
    vector3d<T> getCenter() const { return (MinEdge + MaxEdge) / 2; }
    vector3d<T> getExtent() const { return MaxEdge - MinEdge; }
    T getVolume() const
    {
        const vector3d<T> e = getExtent();
        return e.X * e.Y * e.Z;
    }
    T getArea() const
    {
        const vector3d<T> e = getExtent();
        // Sum of the six faces: a 1x2x3 box gives 2 * (2 + 3 + 6) = 22.
        return 2 * (e.X * e.Y + e.X * e.Z + e.Y * e.Z);
    }
    // Empty means both edges coincide as judged by vector3d::equals; a reversed box is not empty.
    bool isEmpty() const { return MinEdge.equals(MaxEdge); }

    bool isPointInside(const vector3d<T>& p) const
    {
        return p.X >= MinEdge.X && p.X <= MaxEdge.X && p.Y >= MinEdge.Y && p.Y <= MaxEdge.Y &&
               p.Z >= MinEdge.Z && p.Z <= MaxEdge.Z;
    }
    // Strict version: a point lying on a face counts as outside.
    bool isPointTotalInside(const vector3d<T>& p) const
    {
        return p.X > MinEdge.X && p.X < MaxEdge.X && p.Y > MinEdge.Y && p.Y < MaxEdge.Y && p.Z > MinEdge.Z &&
               p.Z < MaxEdge.Z;
    }
    // The comparisons are inclusive, so boxes that only touch on a face or edge count as
    // intersecting.
    bool intersectsWithBox(const aabbox3d& o) const
    {
        return MinEdge.X <= o.MaxEdge.X && MinEdge.Y <= o.MaxEdge.Y && MinEdge.Z <= o.MaxEdge.Z &&
               MaxEdge.X >= o.MinEdge.X && MaxEdge.Y >= o.MinEdge.Y && MaxEdge.Z >= o.MinEdge.Z;
    }
    // True when this box lies within o; sharing faces with o still counts as inside.
    bool isFullInside(const aabbox3d& o) const
    {
        return MinEdge.X >= o.MinEdge.X && MinEdge.Y >= o.MinEdge.Y && MinEdge.Z >= o.MinEdge.Z &&
               MaxEdge.X <= o.MaxEdge.X && MaxEdge.Y <= o.MaxEdge.Y && MaxEdge.Z <= o.MaxEdge.Z;
    }

    // Swaps each axis whose MinEdge exceeds MaxEdge, turning a reversed box into a valid one with
    // the same corners.
    void repair()
    {
        T t;
        if (MinEdge.X > MaxEdge.X)
        {
            t = MinEdge.X;
            MinEdge.X = MaxEdge.X;
            MaxEdge.X = t;
        }
        if (MinEdge.Y > MaxEdge.Y)
        {
            t = MinEdge.Y;
            MinEdge.Y = MaxEdge.Y;
            MaxEdge.Y = t;
        }
        if (MinEdge.Z > MaxEdge.Z)
        {
            t = MinEdge.Z;
            MinEdge.Z = MaxEdge.Z;
            MaxEdge.Z = t;
        }
    }

    // Corner k: X from the max side for k < 4, Y for odd k, Z for k in {1, 0, 4, 5} from the min side.
    // Corner 0 is MinEdge and corner 7 is MaxEdge.
    void getEdges(vector3d<T>* edges) const
    {
        // diag is the half extent pointing from MaxEdge toward the center. For an f32 box spanning
        // 0..2 on X, middle is 1 and diag is -1, so middle + diag gives 0 (min side) and middle -
        // diag gives 2.
        const vector3d<T> middle = (MinEdge + MaxEdge) * static_cast<T>(0.5);
        const vector3d<T> diag = middle - MaxEdge;
        edges[0].set(middle.X + diag.X, middle.Y + diag.Y, middle.Z + diag.Z);
        edges[1].set(middle.X + diag.X, middle.Y - diag.Y, middle.Z + diag.Z);
        edges[2].set(middle.X + diag.X, middle.Y + diag.Y, middle.Z - diag.Z);
        edges[3].set(middle.X + diag.X, middle.Y - diag.Y, middle.Z - diag.Z);
        edges[4].set(middle.X - diag.X, middle.Y + diag.Y, middle.Z + diag.Z);
        edges[5].set(middle.X - diag.X, middle.Y - diag.Y, middle.Z + diag.Z);
        edges[6].set(middle.X - diag.X, middle.Y + diag.Y, middle.Z - diag.Z);
        edges[7].set(middle.X - diag.X, middle.Y - diag.Y, middle.Z - diag.Z);
    }

    // nearPoint is the corner with the smallest signed distance along the normal and farPoint the
    // one with the largest. If even the nearest corner is in front, the whole box is in front; if
    // only the farthest is, the plane cuts the box.
    EIntersectionRelation3D classifyPlaneRelation(const plane3d<T>& plane) const
    {
        vector3d<T> nearPoint(MaxEdge);
        vector3d<T> farPoint(MinEdge);
        if (plane.Normal.X > 0)
        {
            nearPoint.X = MinEdge.X;
            farPoint.X = MaxEdge.X;
        }
        if (plane.Normal.Y > 0)
        {
            nearPoint.Y = MinEdge.Y;
            farPoint.Y = MaxEdge.Y;
        }
        if (plane.Normal.Z > 0)
        {
            nearPoint.Z = MinEdge.Z;
            farPoint.Z = MaxEdge.Z;
        }
        // Example: normal (1,0,0), D = -1, box X 0..2. nearPoint X = 0 gives -1, not in front;
        // farPoint X = 2 gives 1 > 0, so the result is clipped. A corner exactly on the plane
        // counts as behind.
        if (plane.Normal.dotProduct(nearPoint) + plane.D > 0) return ISREL3D_FRONT;
        if (plane.Normal.dotProduct(farPoint) + plane.D > 0) return ISREL3D_CLIPPED;
        return ISREL3D_BACK;
    }

    vector3d<T> MinEdge;
    vector3d<T> MaxEdge;
};

typedef aabbox3d<f32> aabbox3df;
typedef aabbox3d<s32> aabbox3di;
} // namespace core
} // namespace ostrel
