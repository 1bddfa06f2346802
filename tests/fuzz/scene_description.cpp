// Scene description files over arbitrary bytes: the scene manager of the null device loads what it can
// build, the result is animated at a few times (so that absurd animator settings run) and saved again,
// then the scene is cleared for the next input.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstdint>

using namespace ostrel;

namespace
{
// Takes the saved scene and forgets it.
class NullWriteFile : public io::IWriteFile
{
public:
    s32 write(const void*, u32 sizeToWrite) override { return static_cast<s32>(sizeToWrite); }
    bool seek(s32, bool) override { return true; }
    s32 getPos() const override { return 0; }
    const c8* getFileName() const override { return "fuzz-out.xml"; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (128u << 10)) return 0;
    IDevice* device = fuzz::nullDevice();
    scene::CSceneManager* smgr = device ? device->getSceneManager() : nullptr;
    if (!smgr) return 0;
    fuzz::MemoryInput input(data, size, "fuzz.scene");
    if (!input.file()) return 0;
    smgr->loadScene(input.file());
    for (u32 t : {0u, 16u, 1000u, 4000000000u})
    {
        smgr->getRootNode()->onAnimate(t);
        smgr->clearDeletionList();
    }
    NullWriteFile* out = new NullWriteFile;
    smgr->saveScene(out);
    out->drop();
    smgr->clear();
    smgr->setActiveCamera(nullptr);
    return 0;
}
