#pragma once
// Emission domains of the scene-file particle systems: a random point inside (generate), a point test
// (within), a size, placement by the emitter's world matrix (transform, recomputed from the domain's own
// dimensions each time, never cumulative) and a copy.
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/ps/PSRandom.h"

namespace ostrel
{
namespace ps
{
class PDomain
{
public:
    enum E_TYPE
    {
        EDT_BOX = 0,
        EDT_SPHERE = 1,
        EDT_CYLINDER = 2
    };

    virtual ~PDomain() {}
    virtual bool within(const core::vector3df& p) const = 0;
    virtual core::vector3df generate(PSRandom& random) const = 0;
    virtual void transform(const core::matrix4& m) = 0;
    virtual f32 size() const = 0;
    virtual int getType() const = 0;
    // A new domain equal to this one; the caller owns it.
    virtual PDomain* copy() const = 0;
};

class PDBox : public PDomain
{
public:
    // Centred on the origin.
    PDBox(f32 width, f32 height, f32 depth);
    // Between two corners in any order.
    PDBox(const core::vector3df& a, const core::vector3df& b);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    // Rebuilt from the local dimensions, centred on the matrix's translation.
    void transform(const core::matrix4& m) override;
    // The sum of the three dimensions (not the volume).
    f32 size() const override { return Size; }
    int getType() const override { return EDT_BOX; }
    PDomain* copy() const override { return new PDBox(*this); }

    core::vector3df Low, High, Diagonal;
    f32 Size;
    f32 Width, Height, Depth;
    core::vector3df E1, E2, E3;
};

class PDSphere : public PDomain
{
public:
    // The larger radius is the outer one; equal radii make a thin shell.
    PDSphere(const core::vector3df& centre, f32 radiusA, f32 radiusB);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    // Moves the centre to the matrix's translation; the radii stay.
    void transform(const core::matrix4& m) override;
    f32 size() const override { return Size; }
    int getType() const override { return EDT_SPHERE; }
    PDomain* copy() const override { return new PDSphere(*this); }

    core::vector3df Centre;
    f32 Outer, Inner, OuterSq, InnerSq, Thickness, Size;
    bool Thin;
};

class PDCylinder : public PDomain
{
public:
    // Upright along y, centred on the origin, solid (inner radius 0).
    PDCylinder(f32 height, f32 radius);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    void transform(const core::matrix4& m) override;
    f32 size() const override { return Size; }
    int getType() const override { return EDT_CYLINDER; }
    PDomain* copy() const override { return new PDCylinder(*this); }

    core::vector3df Base, Axis, U, V;
    f32 Outer, Inner, OuterSq, InnerSq, Thickness, InvAxisSq, Size, Height;

private:
    void buildLocal();
};
} // namespace ps
} // namespace ostrel
