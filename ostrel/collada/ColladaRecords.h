#pragma once
// Look-ups shared by the database's construction files.
#include "ostrel/res/File.h"

namespace ostrel
{
namespace collada
{
class CResFileManager;
namespace detail
{
// The record a url ("#" then an id) names in one of the root's counted arrays; the id sits at `idAt`.
res::Ref findUrl(const res::Ref& root, u32 arrayAt, u32 stride, const char* url, u32 idAt = 0);
// The first record of one of the root's counted arrays whose id equals `id` (byte comparison).
res::Ref findId(const res::Ref& root, u32 arrayAt, u32 stride, const char* id, u32 idAt = 0);

// Clears the file manager's auto-unload flag for a scope and restores it afterwards.
struct SAutoUnloadOff
{
    SAutoUnloadOff();
    ~SAutoUnloadOff();
    SAutoUnloadOff(const SAutoUnloadOff&) = delete;
    SAutoUnloadOff& operator=(const SAutoUnloadOff&) = delete;
    CResFileManager* Manager;
    bool Previous;
};
} // namespace detail
} // namespace collada
} // namespace ostrel
