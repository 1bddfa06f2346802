/*
 * Keeps a camera's view volume: the matrices that feed it, six bounding planes taken from the
 * view-projection matrix, and an axis-aligned box around the volume. Callers set the projection
 * and view matrices and call setTransformState(ETS_VIEW) to rebuild the view-projection matrix and
 * the view inverse. setTransformState(ETS_WORLD) then folds the world matrix in. recalculatePlanes
 * reads the view-projection matrix, so its planes are only current after the ETS_VIEW step.
 * Matrices are indexed column-major: element [4j + i] is row i of column j.
 */
#include "ostrel/scene/SViewFrustum.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
namespace
{
// (a . b)[4j + i] = sum over k of a[4k + i] * b[4j + k]: b's rows through a.
void product(core::matrix4& out, const core::matrix4& a, const core::matrix4& b)
{
    // Results go to a local array first, so out may be the same matrix as a or b.
    f32 r[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            f32 sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + i] * b[4 * j + k];
            r[4 * j + i] = sum;
        }
    for (int n = 0; n < 16; ++n)
        out[n] = r[n];
    // The product is never flagged as identity, even when it is one, so later shortcuts on it
    // simply multiply.
    out.setDefinitelyIdentityMatrix(false);
}

core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

f32 dot(const core::vector3df& a, const core::vector3df& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
} // namespace

SViewFrustum::SViewFrustum() : CameraPosition(0, 0, 0), BoundingBox(-1, -1, -1, 1, 1, 1)
{
    for (core::plane3df& plane : Planes)
    {
        plane.Normal.set(0, 1, 0);
        plane.D = -0.0f;
    }
}

void SViewFrustum::setTransformState(video::E_TRANSFORMATION_STATE state)
{
    if (state == video::ETS_VIEW)
    {
        product(Matrices[EM_VIEW_PROJECTION], Matrices[EM_PROJECTION], Matrices[EM_VIEW]);
        Matrices[EM_VIEW_INVERSE] = Matrices[EM_VIEW];
        // An identity view is its own inverse, so the inversion is skipped.
        if (!Matrices[EM_VIEW_INVERSE].getDefinitelyIdentityMatrix()) Matrices[EM_VIEW_INVERSE].makeInverse();
    }
    else if (state == video::ETS_WORLD)
    {
        const core::matrix4& vp = Matrices[EM_VIEW_PROJECTION];
        const core::matrix4& world = Matrices[EM_WORLD];
        // Each shortcut copies the other matrix instead of multiplying by an identity.
        if (vp.getDefinitelyIdentityMatrix())
            Matrices[EM_CURRENT] = world;
        else if (world.getDefinitelyIdentityMatrix())
            Matrices[EM_CURRENT] = vp;
        else
            product(Matrices[EM_CURRENT], vp, world);
    }
}

core::vector3df SViewFrustum::getFarCorner(u32 topOrBottom, u32 leftOrRight) const
{
    const core::plane3df& p1 = Planes[VF_FAR_PLANE];
    const core::plane3df& p2 = Planes[topOrBottom];
    const core::plane3df& p3 = Planes[leftOrRight];
    // With unit normals, p = k0 n1 + k1 n2 solves n1·p + D1 = 0 and n2·p + D2 = 0, and the third
    // plane then cuts the line p + t(n1 × n2). Far z = 10 (normal (0,0,1), D -10), top y = 5 and
    // side x = 3 give p (0,5,10), v (-1,0,0), t -3 and the corner (3,5,10).
    const f64 a = p1.Normal.getLength();
    const f64 c = p2.Normal.getLength();
    const f64 b = dot(p1.Normal, p2.Normal);
    const f64 det = a * c - b * b;
    // Parallel planes share no line, so the origin is returned.
    if (std::fabs(det) < 1e-8) return core::vector3df(0, 0, 0);
    const f64 k0 = (b * p2.D - c * p1.D) / det;
    const f64 k1 = (b * p1.D - a * p2.D) / det;
    const core::vector3df p = p1.Normal * static_cast<f32>(k0) + p2.Normal * static_cast<f32>(k1);
    const core::vector3df v = cross(p1.Normal, p2.Normal);
    const f32 nv = dot(p3.Normal, v);
    // The line runs parallel to the third plane, so there is no corner and the origin is returned.
    if (nv == 0.f) return core::vector3df(0, 0, 0);
    const f32 t = -(dot(p3.Normal, p) + p3.D) / nv;
    return p + v * t;
}

void SViewFrustum::recalculatePlanes(const core::vector3df& position)
{
    CameraPosition = position;
    const core::matrix4& m = Matrices[EM_VIEW_PROJECTION];
    // Rows are combined as in clip space: m[3], m[7], m[11], m[15] is row 3. Near is row 2 alone,
    // which takes clip depth to start at 0.
    Planes[VF_FAR_PLANE] = core::plane3df(m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]);
    Planes[VF_NEAR_PLANE] = core::plane3df(m[2], m[6], m[10], m[14]);
    Planes[VF_LEFT_PLANE] = core::plane3df(m[3] + m[0], m[7] + m[4], m[11] + m[8], m[15] + m[12]);
    Planes[VF_RIGHT_PLANE] = core::plane3df(m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]);
    Planes[VF_BOTTOM_PLANE] = core::plane3df(m[3] + m[1], m[7] + m[5], m[11] + m[9], m[15] + m[13]);
    Planes[VF_TOP_PLANE] = core::plane3df(m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]);
    for (core::plane3df& plane : Planes)
    {
        const f32 length = plane.Normal.getLength();
        // A degenerate projection leaves a zero normal; keep it rather than divide by zero.
        if (length == 0.f) continue;
        // Dividing by the negative length makes each normal unit length and flips it. Inside
        // points, which gave n·x + D ≥ 0, now give a value ≤ 0.
        const f32 scale = -1.f / length;
        plane.Normal *= scale;
        plane.D *= scale;
    }
    BoundingBox.reset(position);
    BoundingBox.addInternalPoint(getFarLeftUp());
    BoundingBox.addInternalPoint(getFarRightUp());
    BoundingBox.addInternalPoint(getFarLeftDown());
    BoundingBox.addInternalPoint(getFarRightDown());
}
} // namespace scene
} // namespace ostrel
