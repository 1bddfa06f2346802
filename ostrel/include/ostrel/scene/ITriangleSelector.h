#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
namespace scene
{
// Source of a node's triangles for collision and picking; nodes hold one reference on theirs.
class ITriangleSelector : public virtual IReferenceCounted
{
public:
    ~ITriangleSelector() override {}
};
} // namespace scene
} // namespace ostrel
