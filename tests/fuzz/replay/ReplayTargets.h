// One fuzz target's entry points in the replay program (the table is made by tests/fuzz/CMakeLists.txt).
#pragma once
#include <cstddef>
#include <cstdint>

struct ReplayTarget
{
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null where the target has none
};

// Ends with an entry whose name is null.
extern const ReplayTarget kReplayTargets[];
