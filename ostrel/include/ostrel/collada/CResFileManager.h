#pragma once
// The process-wide cache of loaded scene files, keyed by absolute path. A cached file is loaded,
// relocated and post-processed once: indices in its records become references and its images get their
// textures (kept in the file's side table).
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/res/File.h"
#include <map>
#include <string>

namespace ostrel
{
class IDevice;
namespace io
{
class IReadFile;
}
namespace collada
{
class CResFile;

class CResFileManager : public IReferenceCounted, private res::ISharedFileSource
{
public:
    // `device` is kept, not owned; its file system and video driver are used when files load.
    explicit CResFileManager(IDevice* device);
    ~CResFileManager() override;

    static CResFileManager* Inst;

    IDevice* getDevice() const { return Device; }
    // Whether a file that only the manager still holds is unloaded when its last user lets go.
    bool getAutoUnload() const { return AutoUnload; }
    void setAutoUnload(bool on) { AutoUnload = on; }
    u32 getLoadedFileCount() const { return static_cast<u32>(Files.size()); }

    // Null when `first` is set; otherwise get(..., true).
    CResFile* load(const char* name, bool first);
    CResFile* load(io::IReadFile* file, bool first, bool inPlace);
    // The cached file of that name (its absolute path), loading it on a miss when `create` is set. The
    // cache keeps its reference; a caller that keeps the file takes its own. Null when the file cannot
    // be opened or is refused (logged).
    CResFile* get(const char* name, bool create);
    CResFile* get(io::IReadFile* file, bool create, bool inPlace);
    // As get(name), with a relative name taken from the folder of `owner`.
    CResFile* get(CResFile* owner, const char* name, bool create);
    // The cached file whose image is `image`; null when none is cached.
    CResFile* findLoaded(const res::File* image) const;
    // 0 removed and destroyed; 1 removed while others still hold it (forced); 2 kept, others hold it;
    // 3 no such file.
    int unload(const char* name, bool force);

    // The post-load pass; false (logged) when the records name what does not exist. An image whose
    // texture is found neither beside the file nor as stored is looked for in `resources`, a file that
    // may hold image data under the images' file names (getExternalBuffer).
    bool postLoadProcess(CResFile* file, io::IReadFile* resources = nullptr);
    // Looks the textures of an already processed file up again.
    void updateExternalResources(CResFile* file, io::IReadFile* resources = nullptr);

private:
    res::File* getSharedFile(const char* name) override;
    CResFile* enter(const core::stringc& key, io::IReadFile* file, bool inPlace);
    core::stringc keyOf(const char* name) const;
    void findTextures(CResFile* file, bool refresh, io::IReadFile* resources);

    IDevice* Device;
    std::map<std::string, CResFile*> Files;
    bool AutoUnload;
    // The folder of the main file being loaded, where its shared file is looked for.
    core::stringc LoadingDir;
};
} // namespace collada
} // namespace ostrel
