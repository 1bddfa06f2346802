// Reading a GUI table from its attribute set (as a GUI description file gives it), on the null driver:
// the wall time of a set written from a table of R rows by 4 columns, and of a damaged set of N plain
// attributes whose row and column counts both say 2,000,000,000 (each count alone is bounded by the
// attributes, and the cells together are too). Doubling the attributes should about double the time.
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/gui/CGUITable.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include <chrono>
#include <cstdio>
#include <string>

namespace
{
double millisecondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    using namespace ostrel;
    SCreationParameters params;
    params.DriverKind = 0;
    IDevice* device = createDeviceEx(params);
    if (!device) return 1;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    auto* table = static_cast<gui::CGUITable*>(env->addTable(core::rect<s32>(0, 0, 320, 480)));

    std::printf("%-44s %12s %8s\n", "read", "attributes", "ms");
    for (u32 rows : {1000u, 2000u, 4000u})
    {
        auto* source = static_cast<gui::CGUITable*>(env->addTable(core::rect<s32>(0, 0, 320, 480)));
        for (const wchar_t* c : {L"Player", L"Score", L"Colour", L"Team"})
            source->addColumn(c);
        for (u32 r = 0; r < rows; ++r)
        {
            source->addRow(r);
            for (u32 c = 0; c < 4; ++c)
                source->setCellText(r, c, std::to_wstring(r * 4 + c).c_str());
        }
        io::IAttributes* set = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
        source->serializeAttributes(set, nullptr);
        const auto start = std::chrono::steady_clock::now();
        table->deserializeAttributes(set, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "table of %u rows x 4 columns", rows);
        std::printf("%-44s %12d %8.1f\n", name, set->getAttributeCount(), millisecondsOf(start));
        set->drop();
        source->remove();
    }
    for (int count : {2000, 4000, 8000})
    {
        io::IAttributes* set = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
        set->addInt("ColumnCount", 2000000000);
        set->addInt("RowCount", 2000000000);
        for (int i = 0; i < count; ++i)
            set->addInt(("a" + std::to_string(i)).c_str(), 0);
        const auto start = std::chrono::steady_clock::now();
        table->deserializeAttributes(set, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "damaged counts: %d rows x %d columns read", table->getRowCount(),
                      table->getColumnCount());
        std::printf("%-44s %12d %8.1f\n", name, set->getAttributeCount(), millisecondsOf(start));
        set->drop();
    }
    device->drop();
    return 0;
}
