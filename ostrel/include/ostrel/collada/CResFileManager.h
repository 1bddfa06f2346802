#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"

namespace ostrel
{
class IDevice;
namespace collada
{
class CResFile;

// The single manager of the loaded scene files, reached by the scene-file code through Inst.
class CResFileManager : public IReferenceCounted
{
public:
    // `device` is kept, not owned.
    explicit CResFileManager(IDevice* device);
    ~CResFileManager() override;

    static CResFileManager* Inst;

    IDevice* getDevice() const { return Device; }
    // Whether a file that only the manager still holds is unloaded when its last user lets go.
    bool getAutoUnload() const { return AutoUnload; }
    void setAutoUnload(bool on) { AutoUnload = on; }
    u32 getLoadedFileCount() const { return static_cast<u32>(Files.size()); }

private:
    IDevice* Device;
    core::map<core::stringc, CResFile*> Files;
    bool AutoUnload;
};
} // namespace collada
} // namespace ostrel
