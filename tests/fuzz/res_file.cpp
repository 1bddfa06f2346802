// Scene-file images ("BRES", bare or in a ZIP archive) over arbitrary bytes, through the cache's loader:
// relocation, the shared-file name, the post-load pass; then every record array of a loaded file is read
// through the checked references, and its images are looked up again in a resources file that offers the
// input as every image's data.
#include "NullDevice.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/io/IReadFile.h"
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ostrel;

namespace
{
void walk(const res::Ref& root)
{
    static const u32 arrays[][2] = {{16, 36}, {28, 12}, {36, 28},  {44, 24},  {52, 20},  {60, 116}, {68, 64},
                                    {76, 16}, {84, 12}, {92, 144}, {100, 16}, {108, 16}, {140, 8}};
    (void)root.textAt(0);
    for (const auto& a : arrays)
    {
        const u32 count = root.countAt(a[0], a[1]);
        for (u32 i = 0; i < count && i < 64; ++i)
        {
            const res::Ref record = root.arrayAt(a[0]).element(i, a[1]);
            for (u32 field = 0; field + 4 <= a[1]; field += 4)
            {
                (void)record.textAt(field);
                (void)record.refAt(field).u32At(0);
            }
        }
    }
}
// An empty folder of the target's own, removed when the process ends: the input is named as a file in it,
// so that the shared file it names is looked for there and nowhere else.
struct SFolder
{
    SFolder()
    {
        char pattern[] = "/tmp/tessim_fuzz_res_XXXXXX";
        if (const char* made = mkdtemp(pattern)) Path = made;
    }
    ~SFolder()
    {
        if (!Path.empty()) rmdir(Path.c_str());
    }
    std::string Path;
};

// A resources file that offers the input itself as the data of every image name.
class EchoResources : public io::IReadFile
{
public:
    EchoResources(const uint8_t* d, size_t n) : data(d), size(n) {}
    s32 read(void*, u32) override { return 0; }
    bool seek(s32, bool) override { return false; }
    s32 getSize() const override { return 0; }
    s32 getPos() const override { return 0; }
    const c8* getFileName() const override { return "resources"; }
    const void* getExternalBuffer(const c8*, s32* bytes) const override
    {
        *bytes = static_cast<s32>(size);
        return size ? data : nullptr;
    }

private:
    const uint8_t* data;
    size_t size;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IDevice* device = fuzz::nullDevice();
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    if (!device || !manager) return 0;
    static const SFolder folder;
    if (folder.Path.empty()) return 0;
    const std::string name = folder.Path + "/fuzz_input.bdae";
    std::vector<uint8_t> copy(data, data + size);
    for (bool inPlace : {false, true})
    {
        io::IReadFile* file = io::createMemoryReadFile(copy.empty() ? nullptr : copy.data(),
                                                       static_cast<s32>(size), name.c_str(), false);
        if (!file) return 0;
        if (collada::CResFile* loaded = manager->get(file, true, inPlace))
        {
            walk(loaded->getRoot());
            EchoResources* resources = new EchoResources(copy.data(), copy.size());
            manager->postLoadProcess(loaded, resources);
            resources->drop();
            manager->unload(loaded->getName().c_str(), true);
        }
        file->drop();
    }
    return 0;
}
