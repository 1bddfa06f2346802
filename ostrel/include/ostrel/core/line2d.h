/*
 * Two-dimensional segment stored as start and end points, compared exactly component by component,
 * with getVector giving the direction from start to end.
 */
#pragma once
#include "ostrel/core/vector2d.h"

namespace ostrel
{
namespace core
{
template <class T> class line2d
{
public:
    // The default segment runs from (0,0) to (1,1), not a zero-length line.
    line2d() : start(0, 0), end(1, 1) {}
    line2d(T xa, T ya, T xb, T yb) : start(xa, ya), end(xb, yb) {}
    line2d(const vector2d<T>& s, const vector2d<T>& e) : start(s), end(e) {}

    bool operator==(const line2d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line2d& o) const { return !(*this == o); }

    vector2d<T> getVector() const { return vector2d<T>(end.X - start.X, end.Y - start.Y); }

    vector2d<T> start;
    vector2d<T> end;
};

typedef line2d<f32> line2df;
typedef line2d<s32> line2di;
} // namespace core
} // namespace ostrel
