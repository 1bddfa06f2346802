/*
 * Turns a node to face the active camera whenever its absolute transformation is refreshed.
 * updateAbsolutePosition turns two axis vectors from the board record by the parent's rotation. It
 * then builds a 3×3 rotation R, either as a change of basis onto a camera-facing frame or as one
 * turn about a single axis, using the small cross, inverse and row-vector helpers. R is applied to
 * the parent-times-relative matrix about the parent's position, and the children are refreshed
 * after that.
 */
#include "ostrel/collada/CBillboardSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include <cmath>

namespace ostrel
{
namespace collada
{
namespace
{
typedef core::vector3df V;

// The textbook a x b (the engine's crossProduct is its negation).
V cross(const V& a, const V& b)
{
    return V(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

V unit(V v)
{
    return v.normalize();
}

// Row vector times the 3 x 3 matrix whose rows are m[0..2].
V times(const V& v, const V m[3])
{
    return m[0] * v.X + m[1] * v.Y + m[2] * v.Z;
}

// Inverse of the 3 x 3 matrix of rows m; m itself when it is nearly singular.
void invert(const V m[3], V out[3])
{
    const f32 det = m[0].X * (m[1].Y * m[2].Z - m[1].Z * m[2].Y) -
                    m[0].Y * (m[1].X * m[2].Z - m[1].Z * m[2].X) +
                    m[0].Z * (m[1].X * m[2].Y - m[1].Y * m[2].X);
    if (std::fabs(det) <= 1e-6f)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = m[i];
        return;
    }
    const f32 k = 1.0f / det;
    // Each row is a row of the adjugate scaled by 1/det. For the diagonal rows (2,0,0), (0,4,0),
    // (0,0,8), det is 64 and out[0] is (32,0,0)/64 = (0.5,0,0).
    out[0] = V(m[1].Y * m[2].Z - m[1].Z * m[2].Y, m[0].Z * m[2].Y - m[0].Y * m[2].Z,
               m[0].Y * m[1].Z - m[0].Z * m[1].Y) *
             k;
    out[1] = V(m[1].Z * m[2].X - m[1].X * m[2].Z, m[0].X * m[2].Z - m[0].Z * m[2].X,
               m[0].Z * m[1].X - m[0].X * m[1].Z) *
             k;
    out[2] = V(m[1].X * m[2].Y - m[1].Y * m[2].X, m[0].Y * m[2].X - m[0].X * m[2].Y,
               m[0].X * m[1].Y - m[0].Y * m[1].X) *
             k;
}
} // namespace

CBillboardSceneNode::CBillboardSceneNode(const CColladaDatabase& database, const res::Ref& node)
    : CSceneNode(database, node)
{
}

void CBillboardSceneNode::updateAbsolutePosition(bool updateChildren)
{
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    const res::Ref board = Node.refAt(76);
    // Without a scene manager, a parent or an active camera, the absolute transformation stays as
    // it was; the children are still refreshed below.
    if (SceneManager && Parent && camera)
    {
        const core::matrix4& P = Parent->getAbsoluteTransformation();
        const V p = Parent->getAbsolutePosition();
        const V e = camera->getAbsolutePosition();
        const f32* view = camera->getViewMatrix().pointer();
        // Entries 0/4/8, 1/5/9 and 2/6/10 are the three columns of the view matrix's rotation
        // part, under the row layout the code uses further down.
        const V right(view[0], view[4], view[8]);
        const V u(view[1], view[5], view[9]);
        const V direction(view[2], view[6], view[10]);
        const s32 kind = board.s32At(0);
        const s32 mode = board.s32At(4);
        V a(board.f32At(8), board.f32At(12), board.f32At(16));
        V b(board.f32At(20), board.f32At(24), board.f32At(28));
        P.rotateVect(a);
        P.rotateVect(b);
        a.normalize();
        b.normalize();
        // c is perpendicular to both axes, so a and b must not be parallel for it to have a
        // direction.
        const V c = unit(cross(b, a));

        V R[3];
        // R maps S = {c, d, a} row by row onto T. Because x·R = x·S⁻¹·T, the axis a lands on T[2],
        // d on T[1] and c on T[0].
        if (kind != 2)
        {
            const V d = unit(cross(a, c));
            const V S[3] = {c, d, a};
            V T[3];
            if (mode == 2)
            {
                T[0] = right;
                T[1] = u;
                T[2] = -direction;
            }
            else
            {
                // Faces the eye from the parent's position: a goes to v, and the camera's up is
                // squared against v to give the other two rows.
                const V v = unit(e - p);
                const V r = unit(cross(v, u));
                const V t = unit(cross(r, v));
                T[0] = -r;
                T[1] = t;
                T[2] = v;
            }
            V Sinv[3];
            invert(S, Sinv);
            for (int i = 0; i < 3; ++i)
                R[i] = times(Sinv[i], T);
        }
        else
        {
            const V v = mode == 2 ? -direction : unit(e - p);
            // q is v with its part along b removed, so only a turn about b is needed to bring f
            // onto it.
            const V q = unit(cross(cross(b, v), b));
            const V f = unit(cross(c, b));
            f32 cosine = f.dotProduct(q);
            // Rounding can push the dot product just past ±1, where acos would return NaN.
            cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
            f32 angle = std::acos(cosine);
            if (cross(f, q).dotProduct(b) >= 0.0f) angle = -angle;
            // The quaternion turned into rows the way a node turns its rotation into its matrix.
            const f32 s = std::sin(angle * 0.5f);
            const f32 x = b.X * s, y = b.Y * s, z = b.Z * s, w = std::cos(angle * 0.5f);
            R[0] = V(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w));
            R[1] = V(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w));
            R[2] = V(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y));
        }

        // Place by the relative and parent transformations, then turn about the parent's position.
        core::matrix4 placed;
        placed.setbyproduct(P, getRelativeTransformation());
        core::matrix4 result(core::matrix4::EM4CONST_NOTHING);
        f32* out = result.pointer();
        const f32* in = placed.pointer();
        for (int row = 0; row < 3; ++row)
        {
            const V turned = times(V(in[row * 4], in[row * 4 + 1], in[row * 4 + 2]), R);
            out[row * 4] = turned.X;
            out[row * 4 + 1] = turned.Y;
            out[row * 4 + 2] = turned.Z;
            out[row * 4 + 3] = in[row * 4 + 3];
        }
        // The translation turns about p rather than the origin, so a node placed exactly at p
        // keeps its position and only turns.
        const V moved = times(V(in[12], in[13], in[14]) - p, R) + p;
        out[12] = moved.X;
        out[13] = moved.Y;
        out[14] = moved.Z;
        out[15] = in[15];
        // All 16 entries are written above, which the unfilled constructor relies on. The identity
        // hint is cleared so the result is not treated as identity.
        result.setDefinitelyIdentityMatrix(false);
        AbsoluteTransformation = result;
        Flags |= EF_ABSOLUTE_CHANGED;
    }
    if (!updateChildren) return;
    for (scene::ISceneNode& child : getChildren())
        child.updateAbsolutePosition(true);
}
} // namespace collada
} // namespace ostrel
