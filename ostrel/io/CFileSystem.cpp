#include "ostrel/io/CFileSystem.h"

namespace ostrel
{
namespace io
{
std::FILE* CFileSystem::open(const c8* filename, const c8* mode)
{
    if (!filename || !mode)
        return nullptr;
    return std::fopen(filename, mode);
}
} // namespace io
} // namespace ostrel
