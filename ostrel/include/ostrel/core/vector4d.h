#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace core
{
// Four components; attribute sets and shader parameters carry it, no geometry is done with it.
template <class T> class vector4d
{
public:
    vector4d() : X(0), Y(0), Z(0), W(0) {}
    vector4d(T x, T y, T z, T w) : X(x), Y(y), Z(z), W(w) {}

    bool operator==(const vector4d& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const vector4d& o) const { return !(*this == o); }

    T X;
    T Y;
    T Z;
    T W;
};

typedef vector4d<f32> vector4df;
typedef vector4d<s32> vector4di;
} // namespace core
} // namespace ostrel
