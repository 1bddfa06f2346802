/*
 * Records the names of GL calls, each with an optional first argument, through one global observer
 * hook. Constructing a CCallRecorder saves whatever observer was installed and puts its static
 * record function in its place, with itself as the user pointer. The destructor puts the saved
 * observer back, so nested recorders must be destroyed in the reverse order of their creation.
 * Each recorded call is also passed on to the saved observer, and the count queries scan the
 * stored entries linearly.
 */
#include "ostrel/video/GLCalls.h"
#include <cstdlib>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace gl
{
u32 CallCount = 0;
CallObserver Observer = nullptr;
void* ObserverUser = nullptr;

CallObserver setCallObserver(CallObserver observer, void* user)
{
    CallObserver previous = Observer;
    Observer = observer;
    ObserverUser = user;
    return previous;
}

CCallRecorder::CCallRecorder()
    : Entries(nullptr), Used(0), Capacity(0), Total(0), Previous(Observer), PreviousUser(ObserverUser)
{
    // Previous and PreviousUser were captured in the initializer list, so replacing the hook here
    // loses nothing.
    setCallObserver(&CCallRecorder::record, this);
}

CCallRecorder::~CCallRecorder()
{
    setCallObserver(Previous, PreviousUser);
    std::free(Entries);
}

void CCallRecorder::reset()
{
    // The buffer and its capacity are kept for reuse; only the counters go back to zero.
    Used = 0;
    Total = 0;
}

u32 CCallRecorder::count(const char* name) const
{
    u32 n = 0;
    for (u32 i = 0; i < Used; ++i)
        if (std::strcmp(Entries[i].Name, name) == 0) ++n;
    return n;
}

u32 CCallRecorder::count(const char* name, u32 first) const
{
    u32 n = 0;
    for (u32 i = 0; i < Used; ++i)
        if (Entries[i].HasFirst && Entries[i].First == first && std::strcmp(Entries[i].Name, name) == 0) ++n;
    return n;
}

// Kept in malloc'd memory: the recorder must not disturb the engine's own heaps it may be watching.
void CCallRecorder::record(const char* name, const u32* first, void* user)
{
    CCallRecorder* self = static_cast<CCallRecorder*>(user);
    ++self->Total;
    if (self->Used == self->Capacity)
    {
        // Capacity doubles from 256 (256, 512, 1024, ...); if realloc fails, this entry is dropped
        // while Total has already counted it, so Total can exceed Used.
        const u32 capacity = self->Capacity ? self->Capacity * 2 : 256;
        void* grown = std::realloc(self->Entries, capacity * sizeof(SEntry));
        if (!grown) return;
        self->Entries = static_cast<SEntry*>(grown);
        self->Capacity = capacity;
    }
    SEntry& e = self->Entries[self->Used++];
    // Only the name pointer is stored, so the string must outlive any count query that compares
    // against it.
    e.Name = name;
    e.HasFirst = first != nullptr;
    e.First = first ? *first : 0;
    if (self->Previous) self->Previous(name, first, self->PreviousUser);
}
} // namespace gl
} // namespace video
} // namespace ostrel
