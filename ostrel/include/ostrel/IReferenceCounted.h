#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
// Base of every shared engine object: a plain (not atomic) reference count.
// Objects handed out as plain pointers start at 1; classes held only through
// boost::intrusive_ptr pass 0 to the protected constructor.
class IReferenceCounted
{
public:
    IReferenceCounted() : ReferenceCounter(1) {}
    virtual ~IReferenceCounted() {}

    void grab() const { ++ReferenceCounter; }

    // Releases one reference; the last one runs onDelete() on the whole object, then deletes it.
    bool drop() const
    {
        if (ReferenceCounter == 1)
        {
            --ReferenceCounter;
            IReferenceCounted* self = const_cast<IReferenceCounted*>(this);
            self->onDelete();
            delete self;
            return true;
        }
        --ReferenceCounter;
        return false;
    }

    s32 getReferenceCount() const { return ReferenceCounter; }

protected:
    explicit IReferenceCounted(s32 initialCount) : ReferenceCounter(initialCount) {}
    // Called once, just before the object deletes itself.
    virtual void onDelete() {}

private:
    mutable s32 ReferenceCounter;
};

inline void intrusive_ptr_add_ref(const IReferenceCounted* p) { p->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* p) { p->drop(); }
} // namespace ostrel
