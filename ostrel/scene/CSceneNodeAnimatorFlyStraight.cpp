/*
 * Moves a node along the segment from Start to End in TimeForWay milliseconds, either stopping at
 * End or starting over from Start when looping. recalculateImidiateValues derives the unit
 * direction, the length and the units per millisecond that animateNode uses. The constructor and
 * deserializeAttributes both call it after setting the endpoints and the time.
 */
#include "ostrel/scene/CSceneNodeAnimatorFlyStraight.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/ISceneNode.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
CSceneNodeAnimatorFlyStraight::CSceneNodeAnimatorFlyStraight(const core::vector3df& start,
                                                             const core::vector3df& end, u32 timeForWay,
                                                             bool loop, u32 startTime)
    : Start(start), End(end), WayLength(0.f), TimeFactor(0.f), StartTime(startTime), TimeForWay(timeForWay),
      Loop(loop)
{
    recalculateImidiateValues();
}

void CSceneNodeAnimatorFlyStraight::recalculateImidiateValues()
{
    Vector = End - Start;
    WayLength = Vector.getLength();
    // Example: Start (0,0,0), End (0,0,10) and TimeForWay 2000 give WayLength 10 and TimeFactor
    // 0.005 units per millisecond.
    Vector.normalize();
    // A way of no time has no speed: the node stands at the end (or, looping, at the start).
    TimeFactor = TimeForWay ? WayLength / static_cast<f32>(TimeForWay) : 0.f;
}

void CSceneNodeAnimatorFlyStraight::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node) return;
    const u32 elapsed = timeMs - StartTime;
    // Without looping, reaching TimeForWay pins the node exactly at End instead of a rounded point
    // short of it; a zero TimeForWay lands here on every tick.
    if (!Loop && elapsed >= TimeForWay)
    {
        node->setPosition(End);
        return;
    }
    // Looping takes the elapsed time modulo the way time, so at 2500 ms of a 2000 ms way the node
    // is a quarter of the way along again.
    const f64 along = TimeForWay ? std::fmod(static_cast<f64>(static_cast<f32>(elapsed)),
                                             static_cast<f64>(static_cast<f32>(TimeForWay)))
                                 : 0.0;
    node->setPosition(Start + Vector * (static_cast<f32>(along) * TimeFactor));
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyStraight::createClone()
{
    return new CSceneNodeAnimatorFlyStraight(Start, End, TimeForWay, Loop, StartTime);
}

void CSceneNodeAnimatorFlyStraight::serializeAttributes(io::IAttributes* out,
                                                        io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Start", Start);
    out->addVector3d("End", End);
    // StartTime is not written, and deserializeAttributes leaves it as it was.
    out->addInt("TimeForWay", static_cast<s32>(TimeForWay));
    out->addBool("Loop", Loop);
}

void CSceneNodeAnimatorFlyStraight::deserializeAttributes(io::IAttributes* in,
                                                          io::SAttributeReadWriteOptions*)
{
    Start = in->getVector3d("Start");
    End = in->getVector3d("End");
    TimeForWay = static_cast<u32>(in->getInt("TimeForWay"));
    Loop = in->getBool("Loop");
    recalculateImidiateValues();
}
} // namespace scene
} // namespace ostrel
