/*
 * Checks the core math types: matrix4 construction modes, inversion, product order, Euler angles
 * and look-at; vector3 cross product and normalize; quaternion from/to rotation, Euler, slerp and
 * vector rotation; box, rect, plane and triangle helpers. Throughout, the identity flag read by
 * getDefinitelyIdentityMatrix must be set only when the result is known to be the identity and
 * cleared by operations that change it. Per these tests, translation sits in elements 12..14 and
 * vectors are transformed as rows.
 */
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/quaternion.h"
#include "ostrel/core/rect.h"
#include "ostrel/core/triangle3d.h"
#include "ostrel/core/vector2d.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::core;

namespace
{
// EM4CONST_NOTHING leaves the elements unset, so all 16 values must be given; they are written in
// index order.
matrix4 fromElements(std::initializer_list<f32> values)
{
    matrix4 m(matrix4::EM4CONST_NOTHING);
    int i = 0;
    for (f32 v : values)
        m[i++] = v;
    return m;
}

void expectNear(const matrix4& a, const matrix4& b, f32 tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}
} // namespace

TEST(Matrix, ConstructionModesFollowFlagAndSingularRules)
{
    matrix4 zero(matrix4::EM4CONST_NOTHING);
    zero.makeZero();

    // The zero matrix has no inverse; this mode gives all zeros and no identity flag.
    matrix4 inv(zero, matrix4::EM4CONST_INVERSE);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inv[i], 0.0f);
    EXPECT_FALSE(inv.getDefinitelyIdentityMatrix());

    // Inverting the identity keeps the flag and gives the identity exactly (tolerance 0).
    matrix4 invId(IdentityMatrix, matrix4::EM4CONST_INVERSE);
    EXPECT_TRUE(invId.getDefinitelyIdentityMatrix());
    expectNear(invId, IdentityMatrix, 0.0f);

    matrix4 copy(IdentityMatrix, matrix4::EM4CONST_COPY);
    EXPECT_TRUE(copy.getDefinitelyIdentityMatrix());

    matrix4 t(matrix4::EM4CONST_NOTHING);
    t.makeIdentity();
    t.setTranslation(vector3df(2, 3, 4));
    EXPECT_FALSE(t.getDefinitelyIdentityMatrix());

    matrix4 transposed(t, matrix4::EM4CONST_TRANSPOSED);
    // The translation x moves from element 12 to element 3.
    EXPECT_EQ(transposed[3], 2.0f);
    EXPECT_EQ(transposed[12], 0.0f);

    // Inverse-transposed of a translation: the negated translation lands in the fourth column.
    matrix4 it(t, matrix4::EM4CONST_INVERSE_TRANSPOSED);
    expectNear(it, fromElements({1, 0, 0, -2, 0, 1, 0, -3, 0, 0, 1, -4, 0, 0, 0, 1}));
    EXPECT_FALSE(it.getDefinitelyIdentityMatrix());

    // Mode 5 on a singular source gives the zero matrix, not transposed.
    matrix4 singular(matrix4::EM4CONST_NOTHING);
    singular.makeZero();
    singular[12] = 5.0f;
    // Only element 12 is nonzero, so the determinant is 0.
    matrix4 it0(singular, matrix4::EM4CONST_INVERSE_TRANSPOSED);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(it0[i], 0.0f);
}

TEST(Matrix, InverseOfGeneralAndSingularMatrices)
{
    matrix4 m(matrix4::EM4CONST_NOTHING);
    m.makeIdentity();
    m.setRotationRadians(vector3df(0.3f, -1.1f, 2.0f));
    m.setTranslation(vector3df(5, -7, 3));
    // Doubling element 0 adds a scale, so the inverse is not just the transpose of the rotation
    // part.
    m[0] *= 2.0f;

    matrix4 inv(matrix4::EM4CONST_NOTHING);
    ASSERT_TRUE(m.getInverse(inv));
    EXPECT_FALSE(inv.getDefinitelyIdentityMatrix());
    expectNear(m * inv, fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // Determinant below the threshold: both forms refuse and leave their target alone.
    matrix4 tiny(matrix4::EM4CONST_NOTHING);
    tiny.makeIdentity();
    tiny[0] = tiny[5] = tiny[10] = 0.01f; // det = 1e-6, on the threshold
    matrix4 before = tiny;
    // Both forms return false and leave their target as it was.
    EXPECT_FALSE(tiny.makeInverse());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tiny[i], before[i]);
    matrix4 out = m;
    EXPECT_FALSE(tiny.getInverse(out));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], m[i]);

    // A default-constructed matrix is the identity with the flag set; inverting it succeeds and
    // keeps the flag.
    matrix4 flagged;
    EXPECT_TRUE(flagged.makeInverse());
    EXPECT_TRUE(flagged.getDefinitelyIdentityMatrix());
}

TEST(Matrix, ProductAppliesRightOperandFirstAndTransformsRowVectors)
{
    matrix4 translate;
    translate.setTranslation(vector3df(10, 0, 0));
    matrix4 rotate;
    rotate.setRotationRadians(vector3df(0, 0, PI / 2)); // (1,0,0) -> (0,1,0)

    vector3df v(1, 0, 0);
    (translate * rotate).transformVect(v); // rotate, then translate
    // (1,0,0) turned a quarter turn about Z gives (0,1,0), and adding 10 on X gives (10,1,0).
    EXPECT_TRUE(v.equals(vector3df(10, 1, 0), 1e-5f));

    vector3df s = rotate.getScale();
    EXPECT_TRUE(s.equals(vector3df(1, 1, 1), 1e-6f));

    // Rotation keeps the translation and fourth column, and clears the flag.
    matrix4 r;
    r.setTranslation(vector3df(1, 2, 3));
    r.setRotationRadians(vector3df(0.1f, 0.2f, 0.3f));
    // Setting the rotation after the translation leaves element 12 and element 15 untouched.
    EXPECT_EQ(r[12], 1.0f);
    EXPECT_EQ(r[15], 1.0f);
    EXPECT_FALSE(r.getDefinitelyIdentityMatrix());

    EXPECT_TRUE(IdentityMatrix.getDefinitelyIdentityMatrix());
}

TEST(Vector3, CrossProductHasTheEngineSignAndNormalizeKeepsZero)
{
    // The engine's sign is the textbook one negated: X cross Y gives -Z.
    EXPECT_EQ(vector3df(1, 0, 0).crossProduct(vector3df(0, 1, 0)), vector3df(0, 0, -1));
    EXPECT_EQ(vector3df(0, 1, 0).crossProduct(vector3df(1, 0, 0)), vector3df(0, 0, 1));
    vector3df z(0, 0, 0);
    // A zero vector stays zero instead of being divided by its zero length.
    z.normalize();
    EXPECT_EQ(z, vector3df(0, 0, 0));
    vector3df v(3, 0, 4);
    v.normalize();
    EXPECT_NEAR(v.getLength(), 1.0f, 1e-6f);
}

TEST(Quaternion, RotationFromToIncludingOppositeDirections)
{
    quaternion q;
    q.rotationFromTo(vector3df(1, 0, 0), vector3df(-1, 0, 0));
    // pi about Z: sin(pi/2) * (0, 0, 1), cos(pi/2) ~ 0.
    EXPECT_EQ(q.X, 0.0f);
    EXPECT_EQ(q.Y, 0.0f);
    EXPECT_FLOAT_EQ(q.Z, 1.0f);
    EXPECT_NEAR(q.W, 0.0f, 1e-7f);

    // Opposite along Y: the first axis try is not zero here, and the source is not unit length.
    q.rotationFromTo(vector3df(0, 2, 0), vector3df(0, -1, 0));
    matrix4 m;
    q.getMatrix(m);
    vector3df v(0, 1, 0);
    m.transformVect(v);
    EXPECT_TRUE(v.equals(vector3df(0, -1, 0), 1e-5f));

    // Equal directions give the identity quaternion.
    q.rotationFromTo(vector3df(0, 0, 3), vector3df(0, 0, 3));
    EXPECT_EQ(q, quaternion(0, 0, 0, 1));

    q.rotationFromTo(vector3df(1, 0, 0), vector3df(0, 1, 0));
    q.getMatrix(m);
    v.set(1, 0, 0);
    m.transformVect(v);
    EXPECT_TRUE(v.equals(vector3df(0, 1, 0), 1e-5f));
}

TEST(Quaternion, NormalizeAndEulerMatchTheMatrixRotation)
{
    quaternion unit(0, 0, 0, 1);
    unit.normalize();
    EXPECT_EQ(unit, quaternion(0, 0, 0, 1));
    quaternion exact(0.6f, 0.8f, 0.0f, 0.0f); // squared length rounds to exactly 1 in float
    // The exactness check runs only where the float sum really comes out as 1.
    if (exact.X * exact.X + exact.Y * exact.Y == 1.0f)
    {
        quaternion copy = exact;
        copy.normalize();
        EXPECT_EQ(copy, exact);
    }

    const vector3df euler(0.4f, -0.7f, 1.3f);
    quaternion q(euler);
    matrix4 fromQ;
    q.getMatrix(fromQ);
    matrix4 direct;
    direct.setRotationRadians(euler);
    // Elements 0..10 cover the 3x3 rotation block and the zeros between its rows.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(fromQ[i], direct[i], 1e-5f) << i;
    EXPECT_FALSE(fromQ.getDefinitelyIdentityMatrix());
}

TEST(Box, EdgesAndInternalPoints)
{
    aabbox3df box(vector3df(0, 0, 0), vector3df(1, 2, 3));
    vector3df e[8];
    // The corner index uses 4 for max X, 1 for max Y and 2 for max Z: e[0] is the min corner and
    // e[7] the max corner.
    box.getEdges(e);
    EXPECT_EQ(e[0], vector3df(0, 0, 0));
    EXPECT_EQ(e[1], vector3df(0, 2, 0));
    EXPECT_EQ(e[2], vector3df(0, 0, 3));
    EXPECT_EQ(e[4], vector3df(1, 0, 0));
    EXPECT_EQ(e[7], vector3df(1, 2, 3));

    // Inverted box: the point is above MaxEdge and below MinEdge, so both edges move.
    aabbox3df inverted(vector3df(5, 0, 0), vector3df(-5, 1, 1));
    inverted.addInternalPoint(0, 0.5f, 0.5f);
    EXPECT_EQ(inverted.MinEdge.X, 0.0f);
    // 0 is above the max X of -5 and below the min X of 5, so both become 0.
    EXPECT_EQ(inverted.MaxEdge.X, 0.0f);
}

TEST(TwoD, RectClipAndContainment)
{
    recti r(10, 10, 20, 20);
    // The left and top edges are inside and the right and bottom edges are not, so (20,15) is out.
    EXPECT_TRUE(r.isPointInside(position2di(10, 10)));
    EXPECT_FALSE(r.isPointInside(position2di(20, 15)));
    // The intersection of x 10..20 with 15..40 and y 10..20 with 0..12 is (15,10,20,12).
    r.clipAgainst(recti(15, 0, 40, 12));
    EXPECT_EQ(r, recti(15, 10, 20, 12));
    // A disjoint rect leaves zero width and height.
    r.clipAgainst(recti(100, 100, 200, 200));
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
    EXPECT_EQ(dimension2du(3, 4).getArea(), 12u);
    EXPECT_EQ(vector2df(3, 4).getLength(), 5.0f);
}

TEST(Matrix, EulerDegreesRoundTripAndLookAt)
{
    const vector3df angles[] = {{10, 20, 30}, {0, 0, 90}, {350, 45, 0}, {0, 0, 0}};
    for (const vector3df& a : angles)
    {
        matrix4 m;
        m.setRotationDegrees(a);
        const vector3df back = m.getRotationDegrees();
        for (int i = 0; i < 3; ++i)
        {
            // X, Y and Z are read as consecutive floats.
            const f32 want = (&a.X)[i];
            f32 got = (&back.X)[i];
            // An angle of 0 may come back just under 360; it is folded back before the comparison.
            if (got > 359.99f && want < 0.01f) got -= 360.0f;
            EXPECT_NEAR(got, want, 1e-3f) << i;
        }
    }

    // Left-handed: the view direction becomes +Z; right-handed: -Z.
    matrix4 lh;
    lh.buildCameraLookAtMatrixLH(vector3df(1, 2, 3), vector3df(1, 2, 10), vector3df(0, 1, 0));
    vector3df p(1, 2, 10);
    lh.transformVect(p);
    // The target is 7 units ahead of the camera, so it maps to (0,0,7).
    EXPECT_TRUE(p.equals(vector3df(0, 0, 7), 1e-5f));
    p.set(2, 2, 3); // one unit to the right of the camera
    lh.transformVect(p);
    EXPECT_TRUE(p.equals(vector3df(1, 0, 0), 1e-5f));

    matrix4 rh;
    rh.buildCameraLookAtMatrixRH(vector3df(0, 0, 0), vector3df(0, 0, -4), vector3df(0, 1, 0));
    p.set(0, 0, -4);
    rh.transformVect(p);
    // A camera at the origin looking down -Z with Y up gives an identity view, so points map to
    // themselves.
    EXPECT_TRUE(p.equals(vector3df(0, 0, -4), 1e-5f));
    p.set(0, 1, 0);
    rh.transformVect(p);
    EXPECT_TRUE(p.equals(vector3df(0, 1, 0), 1e-5f));
}

TEST(Quaternion, VectorRotationMatchesTheMatrixAndSlerpEnds)
{
    quaternion q(0.3f, 1.2f, -0.4f);
    matrix4 m;
    q.getMatrix(m);
    const vector3df v(1.5f, -2.0f, 0.25f);
    vector3df viaMatrix = v;
    m.transformVect(viaMatrix);
    // Multiplying the quaternion by a vector must rotate it as the matrix from getMatrix does.
    EXPECT_TRUE((q * v).equals(viaMatrix, 1e-5f));

    quaternion a(0, 0, 0, 1), b;
    b.fromAngleAxis(PI / 2, vector3df(0, 0, 1));
    quaternion s;
    s.slerp(a, b, 0.0f);
    // A dot product of 1 means the same rotation: t = 0 gives a and t = 1 gives b.
    EXPECT_NEAR(s.dotProduct(a), 1.0f, 1e-6f);
    s.slerp(a, b, 1.0f);
    EXPECT_NEAR(s.dotProduct(b), 1.0f, 1e-6f);
    s.slerp(a, b, 0.5f);
    f32 angle;
    vector3df axis;
    s.toAngleAxis(angle, axis);
    // Halfway from identity to a quarter turn about Z is pi/4 about Z.
    EXPECT_NEAR(angle, PI / 4, 1e-5f);
    EXPECT_TRUE(axis.equals(vector3df(0, 0, 1), 1e-5f));
}

TEST(Planes, ThreePointPlaneAndLineIntersection)
{
    plane3df ground(vector3df(0, 0, 0), vector3df(0, 1, 0));
    vector3df hit;
    // The downward line from (1,5,2) meets y = 0 at (1,0,2); a line parallel to the plane finds no
    // hit.
    EXPECT_TRUE(ground.getIntersectionWithLine(vector3df(1, 5, 2), vector3df(0, -1, 0), hit));
    EXPECT_EQ(hit, vector3df(1, 0, 2));
    EXPECT_FALSE(ground.getIntersectionWithLine(vector3df(1, 5, 2), vector3df(1, 0, 0), hit));
    // A point on the side away from the normal is classed as back.
    EXPECT_EQ(ground.classifyPointRelation(vector3df(0, -1, 0)), ISREL3D_BACK);

    // The normal is (b - a).crossProduct(c - a), that is (c - a) x (b - a) in textbook terms.
    triangle3df t(vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(1, 0, 0));
    // b - a = (0,0,1) and c - a = (1,0,0); with the engine's sign, their cross product is
    // (0,-1,0).
    EXPECT_EQ(t.getNormal(), vector3df(0, -1, 0));
    EXPECT_NEAR(t.getPlane().D, 0.0f, 1e-7f);
    EXPECT_EQ(line3df(0, 0, 0, 2, 0, 0).getMiddle(), vector3df(1, 0, 0));
}

TEST(Quaternion, EulerRoundTrip)
{
    // In every case, Y stays below pi/2 in magnitude.
    const vector3df cases[] = {{0.4f, -0.7f, 1.3f}, {0, 0, 0}, {-1.0f, 0.2f, -2.5f}, {0.1f, 1.2f, 0.3f}};
    for (const vector3df& e : cases)
    {
        vector3df back;
        quaternion(e).toEuler(back);
        EXPECT_TRUE(back.equals(e, 1e-5f)) << e.X << " " << e.Y << " " << e.Z;
    }
}
