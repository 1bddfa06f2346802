/*
 * A scene node that keeps its own relative matrix: setting the matrix also splits it into
 * position, rotation and scale through the node's setters, and cloning copies the matrix and box
 * along with the common members.
 */
#include "ostrel/scene/CDummyTransformationSceneNode.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
// Starts with a box from -1 to 1 on every axis and automatic culling off.
CDummyTransformationSceneNode::CDummyTransformationSceneNode(s32 id)
    : IDummyTransformationSceneNode(id), Box(-1, -1, -1, 1, 1, 1)
{
    setAutomaticCulling(EAC_OFF);
}

void CDummyTransformationSceneNode::setRelativeTransformationMatrix(const core::matrix4& matrix)
{
    RelativeTransformationMatrix = matrix;
    const f32* m = matrix.pointer();
    // Elements 12, 13 and 14 hold the translation.
    setPosition(core::vector3df(m[12], m[13], m[14]));

    // The rotation is read from the matrix as it stands, scale included; normalising the quaternion
    // takes out a uniform scale.
    f32 x, y, z, w;
    const f32 trace = m[0] + m[5] + m[10];
    // Identity example: a trace of 3 gives s = 2, w = 1, k = 0.25 and x = y = z = 0.
    if (trace > 0.f)
    {
        const f32 s = std::sqrt(trace + 1.f);
        w = s * 0.5f;
        const f32 k = 0.5f / s;
        x = (m[9] - m[6]) * k;
        y = (m[2] - m[8]) * k;
        z = (m[4] - m[1]) * k;
    }
    else if (m[0] > m[5] && m[0] > m[10])
    {
        // When the trace is not positive, the branch follows the largest diagonal element so the
        // square root stays well above zero; a half turn about X (diagonal 1, -1, -1) gives s = 2
        // and x = 1.
        const f32 s = std::sqrt(m[0] + 1.f - m[5] - m[10]);
        x = s * 0.5f;
        const f32 k = 0.5f / s;
        y = (m[1] + m[4]) * k;
        z = (m[2] + m[8]) * k;
        w = (m[9] - m[6]) * k;
    }
    else if (m[5] > m[10])
    {
        const f32 s = std::sqrt(m[5] + 1.f - m[0] - m[10]);
        y = s * 0.5f;
        const f32 k = 0.5f / s;
        x = (m[1] + m[4]) * k;
        z = (m[6] + m[9]) * k;
        w = (m[2] - m[8]) * k;
    }
    else
    {
        const f32 s = std::sqrt(m[10] + 1.f - m[0] - m[5]);
        z = s * 0.5f;
        const f32 k = 0.5f / s;
        x = (m[2] + m[8]) * k;
        y = (m[6] + m[9]) * k;
        w = (m[4] - m[1]) * k;
    }
    const f32 lengthSq = x * x + y * y + z * z + w * w;
    // The comparison is exact, so any length other than exactly 1 is rescaled.
    if (lengthSq != 1.f)
    {
        const f32 inv = 1.f / std::sqrt(lengthSq);
        x *= inv;
        y *= inv;
        z *= inv;
        w *= inv;
    }
    setRotation(core::quaternion(x, y, z, w));
    // Each scale component is the length of one basis vector: elements 0-2, 4-6 and 8-10.
    setScale(core::vector3df(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                             std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                             std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10])));
}

ISceneNode* CDummyTransformationSceneNode::clone()
{
    // The copy keeps the same ID; cloneMembers copies the common members, then the matrix and box
    // are copied here.
    CDummyTransformationSceneNode* copy = new CDummyTransformationSceneNode(ID);
    copy->cloneMembers(this);
    copy->RelativeTransformationMatrix = RelativeTransformationMatrix;
    copy->Box = Box;
    return copy;
}
} // namespace scene
} // namespace ostrel
