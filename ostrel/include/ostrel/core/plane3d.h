/*
 * Represents an infinite plane as a normal and an offset D. The constructors and setPlane set
 * Normal first and only then derive D from a member point, so that order matters. Distances are
 * signed by the side the normal points to.
 */
#pragma once
#include "ostrel/core/vector3d.h"

namespace ostrel
{
namespace core
{
enum EIntersectionRelation3D
{
    ISREL3D_FRONT = 0,
    ISREL3D_BACK,
    ISREL3D_PLANAR,
    ISREL3D_SPANNING,
    ISREL3D_CLIPPED
};

// Plane of the points p with Normal . p + D = 0.
template <class T> class plane3d
{
public:
    // The default is the plane y = 0: normal (0,1,0) through the origin gives D = 0.
    plane3d() : Normal(0, 1, 0) { recalculateD(vector3d<T>(0, 0, 0)); }
    plane3d(const vector3d<T>& memberPoint, const vector3d<T>& normal) : Normal(normal)
    {
        recalculateD(memberPoint);
    }
    plane3d(T nx, T ny, T nz, T d) : Normal(nx, ny, nz), D(d) {}
    plane3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c) { setPlane(a, b, c); }

    bool operator==(const plane3d& o) const { return D == o.D && Normal == o.Normal; }
    bool operator!=(const plane3d& o) const { return !(*this == o); }

    void setPlane(const vector3d<T>& point, const vector3d<T>& normal)
    {
        Normal = normal;
        recalculateD(point);
    }
    // Normal from the three points with the engine's cross-product sign.
    void setPlane(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        Normal = (b - a).crossProduct(c - a);
        // Only this overload normalises; the point-and-normal forms keep the normal's length, and
        // getDistanceTo is then scaled by it.
        Normal.normalize();
        recalculateD(a);
    }
    // Example: normal (0,1,0) through point (3,5,2) gives D = -5, so the point (0,7,0) lies at
    // distance 7 - 5 = 2.
    void recalculateD(const vector3d<T>& memberPoint) { D = -memberPoint.dotProduct(Normal); }
    // Normal * -D satisfies the plane equation only when Normal has unit length or D is 0.
    vector3d<T> getMemberPoint() const { return Normal * -D; }
    T getDistanceTo(const vector3d<T>& point) const { return point.dotProduct(Normal) + D; }

    EIntersectionRelation3D classifyPointRelation(const vector3d<T>& point) const
    {
        const T d = Normal.dotProduct(point) + D;
        if (d < -static_cast<T>(ROUNDING_ERROR_f32)) return ISREL3D_BACK;
        if (d > static_cast<T>(ROUNDING_ERROR_f32)) return ISREL3D_FRONT;
        return ISREL3D_PLANAR;
    }

    // False when the line is parallel to the plane.
    bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                 vector3d<T>& outIntersection) const
    {
        T t2 = Normal.dotProduct(lineVect);
        // Only an exact zero counts as parallel; a nearly parallel line gives a very distant
        // point.
        if (t2 == 0) return false;
        // t solves Normal . (linePoint + t * lineVect) + D = 0, and lineVect need not be unit. A
        // negative t puts the hit behind linePoint, because the line runs both ways.
        T t = -(Normal.dotProduct(linePoint) + D) / t2;
        outIntersection = linePoint + (lineVect * t);
        return true;
    }

    vector3d<T> Normal;
    T D;
};

typedef plane3d<f32> plane3df;
typedef plane3d<s32> plane3di;
} // namespace core
} // namespace ostrel
