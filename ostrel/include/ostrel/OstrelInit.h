#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
// A service that must exist before any engine object and outlive the last one registers one of
// these from a static initialiser: called with true at engine start, false at engine stop.
typedef void (*InitStepFunction)(bool start);
typedef core::vector<InitStepFunction> InitStepList;

// Number of running starts; only the first start and the last stop run the steps.
extern s32 InitializationCount;

// The registered steps in registration order; made on first use so static initialisers may call it.
InitStepList& getInitializationSteps();

// Appends `step` (duplicates are not filtered) and returns the number of steps now registered.
u32 registerInitStep(InitStepFunction step);

// True when this call started the engine (ran every step with true).
bool init();
// True when this call stopped the engine (ran every step with false, last registered first).
bool exit();
} // namespace ostrel
