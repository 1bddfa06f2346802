#include "ostrel/core/CMatrix4.h"

namespace ostrel
{
namespace core
{
const matrix4 IdentityMatrix;
} // namespace core
} // namespace ostrel
