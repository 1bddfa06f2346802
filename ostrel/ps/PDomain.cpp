/*
 * Defines regions that particles are placed in: a box, a spherical shell and a cylinder. Each
 * answers whether a point lies inside it, draws a random point from it using PSRandom::uniform,
 * and can be placed by a matrix. Size holds a measure of each: the sum of the box edges, the shell
 * volume or sphere area, the cylinder volume. The box keeps a corner and three edge vectors, the
 * cylinder a base, an axis and two perpendicular vectors, and generation builds points from these.
 */
#include "ostrel/ps/PDomain.h"
#include "ostrel/ps/vHalf.h"
#include <algorithm>
#include <cmath>

namespace ostrel
{
namespace ps
{
namespace
{
// Applies the full matrix, translation included; direction below uses only the 3x3 part, so edge
// and axis vectors are not moved.
core::vector3df point(const core::matrix4& m, const core::vector3df& p)
{
    core::vector3df out;
    m.transformVect(out, p);
    return out;
}

core::vector3df direction(const core::matrix4& m, const core::vector3df& d)
{
    core::vector3df out;
    m.rotateVect(out, d);
    return out;
}
} // namespace

// Centred on the origin: a 2 x 4 x 6 box spans -1..1, -2..2 and -3..3 and has Size 12.
PDBox::PDBox(f32 width, f32 height, f32 depth)
    : Low(-width / 2, -height / 2, -depth / 2), High(width / 2, height / 2, depth / 2),
      Diagonal(width, height, depth), Size(width + height + depth), Width(width), Height(height),
      Depth(depth), E1(width, 0, 0), E2(0, height, 0), E3(0, 0, depth)
{
}

// Corners may come in any order: (1,5,0) and (3,2,4) give Low (1,2,0), High (3,5,4) and Size 9.
PDBox::PDBox(const core::vector3df& a, const core::vector3df& b)
    : Low(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)),
      High(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z))
{
    Diagonal = High - Low;
    Width = Diagonal.X;
    Height = Diagonal.Y;
    Depth = Diagonal.Z;
    E1 = core::vector3df(Width, 0, 0);
    E2 = core::vector3df(0, Height, 0);
    E3 = core::vector3df(0, 0, Depth);
    Size = Width + Height + Depth;
}

bool PDBox::within(const core::vector3df& p) const
{
    // Bounds are inclusive on every face.
    return p.X >= Low.X && p.X <= High.X && p.Y >= Low.Y && p.Y <= High.Y && p.Z >= Low.Z && p.Z <= High.Z;
}

core::vector3df PDBox::generate(PSRandom& random) const
{
    const f32 a = random.uniform();
    const f32 b = random.uniform();
    const f32 c = random.uniform();
    // Low plus a uniform fraction of each edge vector, so the edges need not run along the axes.
    return Low + E1 * a + E2 * b + E3 * c;
}

void PDBox::transform(const core::matrix4& m)
{
    // Rebuilt from the local size each time, not from the current corners, so a second transform
    // replaces the first.
    Low = point(m, core::vector3df(-Width / 2, -Height / 2, -Depth / 2));
    High = point(m, core::vector3df(Width / 2, Height / 2, Depth / 2));
    E1 = direction(m, core::vector3df(Width, 0, 0));
    E2 = direction(m, core::vector3df(0, Height, 0));
    E3 = direction(m, core::vector3df(0, 0, Depth));
    Diagonal = High - Low;
}

PDSphere::PDSphere(const core::vector3df& centre, f32 radiusA, f32 radiusB)
    : Centre(centre), Outer(std::max(radiusA, radiusB)), Inner(std::min(radiusA, radiusB))
{
    // With equal radii the shell is a surface: Size is its area, 4*pi*r^2, and points lie exactly
    // at Outer.
    OuterSq = Outer * Outer;
    InnerSq = Inner * Inner;
    Thickness = Outer - Inner;
    Thin = Outer == Inner;
    const f64 fourThirdsPi = 4.1887903296220665;
    // Radii 2 and 1 give 4.18879 * (8 - 1), about 29.32.
    if (Thin)
        Size = static_cast<f32>(4.0 * 3.14159265358979323846 * OuterSq);
    else
        Size = static_cast<f32>(fourThirdsPi * Outer * Outer * Outer) -
               static_cast<f32>(fourThirdsPi * Inner * Inner * Inner);
}

bool PDSphere::within(const core::vector3df& p) const
{
    const f32 d = (p - Centre).getLengthSQ();
    return InnerSq <= d && d <= OuterSq;
}

core::vector3df PDSphere::generate(PSRandom& random) const
{
    core::vector3df d;
    do
    {
        const f32 x = random.uniform();
        const f32 y = random.uniform();
        const f32 z = random.uniform();
        d = core::vector3df(x, y, z) - vHalf;
    } while (d.getLengthSQ() > 0.25f);
    d.normalize();
    // The radius is uniform between Inner and Outer, so points are denser near the inner surface
    // than a volume-even spread.
    const f32 radius = Thin ? Outer : Inner + random.uniform() * Thickness;
    return Centre + d * radius;
}

void PDSphere::transform(const core::matrix4& m)
{
    // Only the translation is taken and the old centre is replaced; rotation and scale leave the
    // sphere unchanged.
    Centre = m.getTranslation();
}

PDCylinder::PDCylinder(f32 height, f32 radius) : Outer(radius), Inner(0), Height(height)
{
    OuterSq = Outer * Outer;
    InnerSq = 0;
    Thickness = Outer - Inner;
    buildLocal();
    // Solid cylinder: height 2 and radius 1 give pi * 1 * 2, about 6.28.
    Size = static_cast<f32>(3.14159265358979323846 * (OuterSq - InnerSq) * Axis.getLength());
}

void PDCylinder::buildLocal()
{
    // The base is the bottom centre and the axis runs the full height, so points span -Height/2 to
    // Height/2.
    Base = core::vector3df(0, -Height / 2, 0);
    Axis = core::vector3df(0, Height, 0);
    const f32 lengthSq = Axis.getLengthSQ();
    // A zero height gives InvAxisSq 0, so within puts every point at t = 0.
    InvAxisSq = lengthSq != 0 ? 1.0f / lengthSq : 0.0f;
    core::vector3df unit = Axis;
    unit.normalize();
    // The reference changes when the axis is nearly along X, so U is never built from nearly
    // parallel vectors.
    const core::vector3df reference =
        std::fabs(unit.X) > 0.999f ? core::vector3df(0, 1, 0) : core::vector3df(1, 0, 0);
    U = reference - unit * reference.dotProduct(unit);
    U.normalize();
    V = unit.crossProduct(U);
}

bool PDCylinder::within(const core::vector3df& p) const
{
    const core::vector3df rel = p - Base;
    // t is the point's projection on the axis as a fraction of its length: 0 at the base, 1 at the
    // top.
    const f32 t = rel.dotProduct(Axis) * InvAxisSq;
    if (t < 0 || t > 1) return false;
    // Squared distance from the axis line, compared with the squared radii.
    const f32 d = (rel - Axis * t).getLengthSQ();
    return InnerSq <= d && d <= OuterSq;
}

core::vector3df PDCylinder::generate(PSRandom& random) const
{
    const f32 t = random.uniform();
    const f32 a = random.uniform();
    const f32 s = random.uniform();
    const f32 angle = a * 2.0f * 3.1415927f;
    // As with the sphere, a uniform radius puts more points near the axis than a volume-even
    // spread would.
    const f32 r = Inner + s * Thickness;
    return Base + Axis * t + U * (std::cos(angle) * r) + V * (std::sin(angle) * r);
}

void PDCylinder::transform(const core::matrix4& m)
{
    // Restarts from the local frame, so each transform replaces the last instead of adding to it.
    buildLocal();
    Base = point(m, Base);
    Axis = direction(m, Axis);
    U = direction(m, U);
    V = direction(m, V);
}
} // namespace ps
} // namespace ostrel
