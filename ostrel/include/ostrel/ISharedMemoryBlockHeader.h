#pragma once
#include "ostrel/memory/EMemoryHint.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
// Reference count of an object that lives at the start of one memory block (from OstrelAlloc)
// together with its arrays: the last drop destroys the object and frees the whole block.
template <class T> class ISharedMemoryBlockHeader
{
public:
    void grab() const { ++ReferenceCounter; }
    bool drop() const
    {
        if (--ReferenceCounter == 0)
        {
            T* self = static_cast<T*>(const_cast<ISharedMemoryBlockHeader*>(this));
            self->~T();
            OstrelFree(self);
            return true;
        }
        return false;
    }
    s32 getReferenceCount() const { return ReferenceCounter; }

protected:
    ISharedMemoryBlockHeader() : ReferenceCounter(1) {}
    ~ISharedMemoryBlockHeader() {}
    ISharedMemoryBlockHeader(const ISharedMemoryBlockHeader&) = delete;
    ISharedMemoryBlockHeader& operator=(const ISharedMemoryBlockHeader&) = delete;

private:
    mutable s32 ReferenceCounter;
};

template <class T> inline void intrusive_ptr_add_ref(const ISharedMemoryBlockHeader<T>* p)
{
    p->grab();
}
template <class T> inline void intrusive_ptr_release(const ISharedMemoryBlockHeader<T>* p)
{
    p->drop();
}
} // namespace ostrel
