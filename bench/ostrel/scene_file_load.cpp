// Loads a generated scene file of a few megabytes through the scene-file cache (read, relocation of every
// pointer field, post-load pass) and reads its records through the checked references. Prints the figures.
#include "BenchHarness.h"
#include "SceneFileBench.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace ostrel;

int main()
{
    // The generated file has 400 effects, 400 images, 4000 materials each naming effect and image
    // i % 400, 2000 animations of 32 keys (0 to 310 in steps of 10), and a visual scene of 4000
    // nodes, each with one child.
    const bench::GeneratedSceneFile generated(
        "big.bdae", "s = SceneFile()\n"
                    "for i in range(400): s.add_effect('fx%d' % i, ([('t', 12, 0)], [('c', 3, 1)], [], []))\n"
                    "for i in range(400): s.add_image('img%d' % i, 'missing%d.png' % i)\n"
                    "for i in range(4000): s.add_material('m%d' % i, i % 400, [('d', 12, i % 400), "
                    "('s', 3, 7)], i % 400)\n"
                    "for i in range(2000): s.add_animation('a%d' % i, list(range(0, 320, 10)), [0.5] * 32)\n"
                    "s.add_visual_scene('scene', [{'id': 'n%d' % i, 'children': [{'id': 'c%d' % i}]} "
                    "for i in range(4000)])\n");
    const std::string& path = generated.path();
    if (path.empty()) return 1;

    IDevice* device = bench::createNullDevice();
    if (!device) return 1;
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    // The images name files that do not exist: each load also looks 400 textures up (and misses), as a
    // post-load pass does for every image.
    collada::CResFile* file = manager->get(path.c_str(), true);
    if (!file) return 1;
    // The loaded image's byte size over 2^20; for example, 3,145,728 bytes prints 3.00 MB.
    const double megabytes = (file->getImage().size()) / 1048576.0;
    u32 entries = 0;
    // The relocation entry count is read from header bytes 16–19 as a little-endian u32, assembled
    // byte by byte so the host's byte order does not matter. It stays 0 if the file cannot be
    // opened or is shorter than 20 bytes.
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    {
        u8 head[20];
        if (std::fread(head, 1, 20, f) == 20)
            entries = head[16] | (head[17] << 8) | (head[18] << 16) | (head[19] << 24);
        std::fclose(f);
    }
    // Unloading here means the timed loop starts every get from an unloaded file.
    manager->unload(path.c_str(), true);
    std::printf("scene file: %.2f MB loaded, %u relocation entries\n", megabytes, entries);

    const int loads = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; ++i)
    {
        manager->get(path.c_str(), true);
        manager->unload(path.c_str(), true);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / loads;
    // Throughput is megabytes over seconds per load; for example, 3 MB in 6 ms gives 500 MB/s. The
    // per-entry figure is ms * 1e6 / entries.
    std::printf("%-44s %10.2f ms/load  (%.0f MB/s, %.1f ns per relocation entry)\n",
                "load + relocate + post-load", ms, megabytes / (ms / 1000.0), ms * 1e6 / entries);

    // The file is loaded again and held for the record walks.
    file = manager->get(path.c_str(), true);
    const res::Ref root = file->getRoot();
    // The count uses the same root offset and 64-byte record size that the walk steps through.
    const u32 materials = root.countAt(68, 64);
    u64 sum = 0;
    bench::measure("material record walk (effect + texture refs)", 200,
                   [&](int)
                   {
                       for (u32 m = 0; m < materials; ++m)
                       {
                           const res::Ref material = root.arrayAt(68).element(m, 64);
                           // Both offsets are summed: the material's reference at offset 24, and
                           // the target reached through the first 24-byte entry of its array at
                           // offset 16. The sum keeps the walk's result in use.
                           sum += material.refAt(24).offset +
                                  material.arrayAt(16).element(0, 24).refAt(20).refAt(0).offset;
                       }
                   });
    u32 resolved = 0;
    for (u32 m = 0; m < materials; ++m)
    {
        const res::Ref material = root.arrayAt(68).element(m, 64);
        // A material counts only when both references convert to true.
        resolved += material.refAt(24) && material.arrayAt(16).element(0, 24).refAt(20).refAt(0);
    }
    // Only the low byte of the sum is printed; it exists so the walk has an observable result.
    std::printf("  (%u materials a walk, %u with both references resolved; %llu)\n", materials, resolved,
                static_cast<unsigned long long>(sum & 0xff));
    manager->unload(path.c_str(), true);
    device->drop();
    return 0;
}
