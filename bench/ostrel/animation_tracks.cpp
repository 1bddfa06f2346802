// Evaluates the animation tracks of a generated scene file as an animator does each frame: position,
// quaternion and per-axis tracks of 64 keys applied to scene nodes, and float tracks into values, at times
// that walk through the keys. Prints the figures.
#include "BenchHarness.h"
#include "SceneFileBench.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaAnimationTrack.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include <boost/intrusive_ptr.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

int main()
{
    // The script writes 100 of each of four kinds of track, 400 tracks in all, each with key times
    // 0, 33, …, 2079.
    const bench::GeneratedSceneFile generated(
        "tracks.bdae",
        "from tessim_data.scene_anim import *\n"
        "s = SceneFile()\nt = [33 * k for k in range(64)]\n"
        "for i in range(100):\n"
        "    add_track(s, 'p%d' % i, 'n', POSITION, t, [(k, 2 * k, 3 * k) for k in range(64)])\n"
        "    add_track(s, 'q%d' % i, 'n', ROTATION, t, [(0, math.sin(k / 20.0), 0, math.cos(k / 20.0)) "
        "for k in range(64)])\n"
        "    add_track(s, 'y%d' % i, 'n', POSITION_Y, t, [float(k) for k in range(64)], default=(1, 2, 3))\n"
        "    add_track(s, 'f%d' % i, 'ps', 28, t, [float(k) for k in range(64)])\n");
    const std::string& path = generated.path();
    // An empty path means the scene file could not be generated.
    if (path.empty()) return 1;

    IDevice* device = bench::createNullDevice();
    if (!device) return 1;
    std::vector<boost::intrusive_ptr<CAnimationTrack>> tracks;
    // The tracks read the file in place: the handle keeps it loaded while they live.
    CColladaDatabase database(path.c_str(), &CColladaDatabase::DefaultFactory);
    // The number of animations read here sets how many tracks are built, one for each animation.
    const u32 count = database.getRoot().countAt(16, SAnimation::Size);
    for (u32 i = 0; i < count; ++i)
        tracks.emplace_back(database.constructAnimation(database.getAnimation(i)), false);
    // The node is adopted the same way, and every non-float track writes into it.
    boost::intrusive_ptr<scene::CEmptySceneNode> node(new scene::CEmptySceneNode(), false);
    f32 value[4] = {};
    const int frames = 2000;
    u64 evaluations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame)
    {
        // The times run from -50 to 2149, which covers moments before the first key (0) and after
        // the last (2079). Frame 3 gives 51 - 50 = 1, and frame 130 gives 2210 % 2200 - 50 = -40.
        const s32 t = (frame * 17) % 2200 - 50;
        for (const auto& track : tracks)
        {
            // k is passed by reference and starts at 0 on every call.
            s32 k = 0;
            // Birth-rate tracks write into the float array value, and all other tracks write into
            // the scene node.
            void* target = track->getAnimation().getType() == SChannel::ECT_PS_BIRTH_RATE
                               ? static_cast<void*>(value)
                               : static_cast<void*>(node.get());
            track->applyValue(t, target, nullptr, k, true);
            ++evaluations;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("animation tracks: %zu tracks of 64 keys, %d frames\n", tracks.size(), frames);
    std::printf("  %.1f ns per track evaluation and apply, %.3f ms per frame of %zu tracks\n",
                seconds * 1e9 / double(evaluations), seconds * 1e3 / frames, tracks.size());
    // The node's final position is printed so the evaluated values feed into visible output.
    std::printf("  (last position %.2f %.2f %.2f)\n", node->getPosition().X, node->getPosition().Y,
                node->getPosition().Z);
    // The tracks are released before the database is replaced by an empty one, and the device is
    // dropped after both.
    tracks.clear();
    database = CColladaDatabase();
    device->drop();
    return 0;
}
