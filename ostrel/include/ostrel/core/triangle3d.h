/*
 * Triangle of three corner points, stored as given. The normal and the plane both come from
 * vector3d's cross product, so they point the same way for a given winding. Only the plane's
 * normal is normalised.
 */
#pragma once
#include "ostrel/core/plane3d.h"

namespace ostrel
{
namespace core
{
template <class T> class triangle3d
{
public:
    triangle3d() {}
    triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
        : pointA(a), pointB(b), pointC(c)
    {
    }

    bool operator==(const triangle3d& o) const
    {
        return pointA == o.pointA && pointB == o.pointB && pointC == o.pointC;
    }
    bool operator!=(const triangle3d& o) const { return !(*this == o); }

    void set(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        pointA = a;
        pointB = b;
        pointC = c;
    }
    // Normal with the engine's cross-product sign (not normalised).
    vector3d<T> getNormal() const { return (pointB - pointA).crossProduct(pointC - pointA); }
    // A degenerate triangle gives a zero normal, which normalize leaves zero, so the plane's D
    // comes out 0.
    plane3d<T> getPlane() const { return plane3d<T>(pointA, pointB, pointC); }

    vector3d<T> pointA;
    vector3d<T> pointB;
    vector3d<T> pointC;
};

typedef triangle3d<f32> triangle3df;
typedef triangle3d<s32> triangle3di;
} // namespace core
} // namespace ostrel
