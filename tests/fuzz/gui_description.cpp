// A GUI description file as loadGUI reads it: any bytes, loaded into a fresh environment (under a parent
// when the first byte is odd), the rebuilt tree drawn through the null driver and written out again.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/IGUIWindow.h"
#include "ostrel/io/IWriteFile.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
// Keeps what is written, so that the writer's output is produced in full without touching the disk.
class SinkFile : public io::IWriteFile
{
public:
    s32 write(const void* buffer, u32 sizeToWrite) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        Bytes.insert(Bytes.end(), bytes, bytes + sizeToWrite);
        return static_cast<s32>(sizeToWrite);
    }
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return static_cast<s32>(Bytes.size()); }
    const c8* getFileName() const override { return "out.xml"; }
    std::vector<char> Bytes;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (64u << 10)) return 0;
    IDevice* device = fuzz::nullDevice();
    if (!device) return 0;
    fuzz::MemoryInput input(data + 1, size - 1, "fuzz.xml");
    if (!input.file()) return 0;

    gui::CGUIEnvironment* env =
        new gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), device->getOSOperator());
    gui::IGUIElement* parent =
        (data[0] & 1) ? static_cast<gui::IGUIElement*>(env->addWindow(core::rect<s32>(5, 5, 200, 200)))
                      : nullptr;
    env->loadGUI(input.file(), parent);
    env->drawAll();

    SinkFile* out = new SinkFile();
    env->saveGUI(out);
    out->drop();
    env->drop();
    return 0;
}
