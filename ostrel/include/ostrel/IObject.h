#pragma once

namespace ostrel
{
// Empty base without virtual operations (scene nodes, animators, the scene manager).
class IObject
{
};
} // namespace ostrel
