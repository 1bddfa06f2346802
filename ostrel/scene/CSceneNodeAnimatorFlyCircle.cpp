/*
 * Moves a node around a circle of given centre and radius, lying in the plane perpendicular to a
 * direction vector. init builds two unit axes spanning that plane, and animateNode places the node
 * at angle elapsed time times Speed, measured in radians, along them. Both the constructor and
 * deserializeAttributes call init after setting Direction, so the axes are rebuilt whenever
 * Direction changes.
 */
#include "ostrel/scene/CSceneNodeAnimatorFlyCircle.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/ISceneNode.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
namespace
{
// d x w in the usual right-handed sense.
core::vector3df cross(const core::vector3df& d, const core::vector3df& w)
{
    return core::vector3df(d.Y * w.Z - d.Z * w.Y, d.Z * w.X - d.X * w.Z, d.X * w.Y - d.Y * w.X);
}
} // namespace

CSceneNodeAnimatorFlyCircle::CSceneNodeAnimatorFlyCircle(u32 startTime, const core::vector3df& center,
                                                         f32 radius, f32 speed,
                                                         const core::vector3df& direction)
    : Center(center), Direction(direction), Radius(radius), Speed(speed), StartTime(startTime)
{
    init();
}

void CSceneNodeAnimatorFlyCircle::init()
{
    Direction.normalize();
    // The helper vector must not be parallel to Direction, or the cross product would be zero: a
    // Direction with no Y part takes (0,50,0), any other takes (50,0,0). Its length drops out in
    // the normalize.
    VecV = cross(Direction, Direction.Y != 0.f ? core::vector3df(50, 0, 0) : core::vector3df(0, 50, 0));
    VecV.normalize();
    // Direction and VecV are unit length and perpendicular, so VecU is already unit; the normalize
    // only trims rounding.
    VecU = cross(Direction, VecV);
    VecU.normalize();
}

void CSceneNodeAnimatorFlyCircle::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node) return;
    // The subtraction is unsigned, so a timeMs before StartTime wraps to a large count rather than
    // going negative.
    const f32 angle = static_cast<f32>(timeMs - StartTime) * Speed;
    node->setPosition(Center + (VecU * std::cos(angle) + VecV * std::sin(angle)) * Radius);
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyCircle::createClone()
{
    return new CSceneNodeAnimatorFlyCircle(StartTime, Center, Radius, Speed, Direction);
}

void CSceneNodeAnimatorFlyCircle::serializeAttributes(io::IAttributes* out,
                                                      io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Center", Center);
    out->addFloat("Radius", Radius);
    out->addFloat("Speed", Speed);
    out->addVector3d("Direction", Direction);
}

void CSceneNodeAnimatorFlyCircle::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Center = in->getVector3d("Center");
    Radius = in->getFloat("Radius");
    Speed = in->getFloat("Speed");
    Direction = in->getVector3d("Direction");
    StartTime = 0;
    // A zero direction would give init zero axes, so it falls back to the Y axis. StartTime is not
    // written, so it is reset to zero here.
    if (Direction.equals(core::vector3df(0, 0, 0), 1e-6f)) Direction.set(0, 1, 0);
    init();
}
} // namespace scene
} // namespace ostrel
