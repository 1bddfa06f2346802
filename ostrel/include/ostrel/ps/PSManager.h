#pragma once
// Puts scene-file particle systems together: the system template and its nine models over one context.
#include "ostrel/ps/IParticleSystem.h"

namespace ostrel
{
namespace ps
{
class PRenderDataBillboardModel;

class PSManager
{
public:
    // A new system (owned by the caller, deleted through its IParticleSystem pointer), idle, with every
    // parameter at its initial value.
    IParticleSystem* createParticleSystem();
    // The billboard model of a system this manager made.
    static PRenderDataBillboardModel* getRenderData(IParticleSystem* system);
    // The one manager of the process.
    static PSManager& instance();
};
} // namespace ps
} // namespace ostrel
