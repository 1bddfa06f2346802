/*
 * Runs the registered start and stop steps once around nested init and exit calls. The first init
 * runs every step forward with true. The exit that brings the count back to zero runs them
 * backward with false. Calls in between only change the count.
 */
#include "ostrel/OstrelInit.h"

namespace ostrel
{
s32 InitializationCount = 0;

InitStepList& getInitializationSteps()
{
    // A function-local static, so registrations made from other files' static initialisers find
    // the list already built.
    static InitStepList steps;
    return steps;
}

u32 registerInitStep(InitStepFunction step)
{
    InitStepList& steps = getInitializationSteps();
    steps.push_back(step);
    // Returns the new size, which is the step's 1-based position.
    return static_cast<u32>(steps.size());
}

bool init()
{
    if (InitializationCount == 0)
    {
        InitStepList& steps = getInitializationSteps();
        // A step registered while these run belongs to the next start.
        const size_t n = steps.size();
        for (size_t i = 0; i < n; ++i)
            steps[i](true);
    }
    ++InitializationCount;
    return InitializationCount == 1;
}

bool exit()
{
    --InitializationCount;
    if (InitializationCount == 0)
    {
        InitStepList& steps = getInitializationSteps();
        // Runs the steps in the reverse of their start order.
        for (size_t i = steps.size(); i > 0; --i)
            steps[i - 1](false);
    }
    return InitializationCount == 0;
}
} // namespace ostrel
