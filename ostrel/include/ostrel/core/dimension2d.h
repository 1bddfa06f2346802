/*
 * Width and height pair with component-wise scaling, addition and an area product, used as a plain
 * value type. The converting constructor is explicit, so a change of component type must be
 * written out, and f32 to s32 truncates toward zero.
 */
#pragma once
#include "ostrel/core/ostrelMath.h"

namespace ostrel
{
namespace core
{
template <class T> class dimension2d
{
public:
    // Defaults to 0x0, so getArea is 0.
    dimension2d() : Width(0), Height(0) {}
    dimension2d(T width, T height) : Width(width), Height(height) {}
    template <class U>
    explicit dimension2d(const dimension2d<U>& o)
        : Width(static_cast<T>(o.Width)), Height(static_cast<T>(o.Height))
    {
    }

    bool operator==(const dimension2d& o) const { return Width == o.Width && Height == o.Height; }
    bool operator!=(const dimension2d& o) const { return !(*this == o); }
    dimension2d operator*(T v) const { return dimension2d(Width * v, Height * v); }
    // Divides each side by v; for integer T it truncates, so 5x3 / 2 gives 2x1.
    dimension2d operator/(T v) const { return dimension2d(Width / v, Height / v); }
    dimension2d operator+(const dimension2d& o) const
    {
        return dimension2d(Width + o.Width, Height + o.Height);
    }

    // Returns *this so calls can be chained.
    dimension2d& set(T width, T height)
    {
        Width = width;
        Height = height;
        return *this;
    }
    T getArea() const { return Width * Height; }

    T Width;
    T Height;
};

typedef dimension2d<f32> dimension2df;
typedef dimension2d<s32> dimension2di;
typedef dimension2d<u32> dimension2du;
} // namespace core
} // namespace ostrel
