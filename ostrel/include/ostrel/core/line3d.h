/*
 * Three-dimensional segment from start to end with length, squared length, midpoint and direction
 * helpers. Equality compares both endpoints exactly, so a reversed segment is not equal to the
 * original.
 */
#pragma once
#include "ostrel/core/vector3d.h"

namespace ostrel
{
namespace core
{
template <class T> class line3d
{
public:
    // The default runs from (0,0,0) to (1,1,1), a length of about 1.732.
    line3d() : start(0, 0, 0), end(1, 1, 1) {}
    line3d(T xa, T ya, T za, T xb, T yb, T zb) : start(xa, ya, za), end(xb, yb, zb) {}
    line3d(const vector3d<T>& s, const vector3d<T>& e) : start(s), end(e) {}

    bool operator==(const line3d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line3d& o) const { return !(*this == o); }

    void setLine(const vector3d<T>& s, const vector3d<T>& e)
    {
        start = s;
        end = e;
    }
    T getLength() const { return start.getDistanceFrom(end); }
    // Skips the square root; comparing squared lengths gives the same order as comparing lengths.
    T getLengthSQ() const { return start.getDistanceFromSQ(end); }
    vector3d<T> getMiddle() const { return (start + end) * static_cast<T>(0.5); }
    // Points from start toward end; a zero-length segment gives the zero vector.
    vector3d<T> getVector() const { return end - start; }

    vector3d<T> start;
    vector3d<T> end;
};

typedef line3d<f32> line3df;
typedef line3d<s32> line3di;
} // namespace core
} // namespace ostrel
