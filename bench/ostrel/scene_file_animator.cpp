// Figures for a scene file's animator: a generated file of 200 nodes, each moved, turned and scaled by
// its own track (600 tracks), plus a clip library and events. Prints the cost of building the animator,
// of binding it to the scene's root, of one animation frame (timeline, events, every track applied) and
// of the timeline alone.
#include "BenchHarness.h"
#include "SceneFileBench.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/collada/CTimelineController.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace ostrel;

namespace
{
// Each node gets three tracks (position, rotation angle and scale), so 200 nodes give the 600
// tracks that the labels and the per-track division below assume.
const int kNodes = 200;

// Events callback: it adds one to the int passed as the user pointer for each delivered event. It
// runs inside the timed frames, so it does nothing else.
void quiet(const collada::STriggeredEvent&, void* user)
{
    ++*static_cast<int*>(user);
}
} // namespace

int main()
{
    // Times run from 0 to 1950 in steps of 50, which gives 40 keys per track and matches the
    // printed "40 keys each". There is one clip, 'all', over 0–1950 ms, and a 'tick' event every
    // 250 ms, eight in all (0, 250, …, 1750).
    const std::string body =
        "from tessim_data.scene_anim import *\n"
        "from tessim_data.scene_anim_clips import add_clips, add_events\n"
        "s = SceneFile()\n"
        "n = " +
        std::to_string(kNodes) +
        "\n"
        "s.add_visual_scene('world', [{'id': 'n%d' % i} for i in range(n)])\n"
        "s.scene_list.append('world')\n"
        "times = list(range(0, 2000, 50))\n"
        "for i in range(n):\n"
        "    add_track(s, 'p%d' % i, 'n%d' % i, POSITION, times, [(t, i, 0) for t in times])\n"
        "    add_track(s, 'r%d' % i, 'n%d' % i, ROTATION_ANGLE, times, [t / 1000.0 for t in times],"
        " default=(0, 1, 0))\n"
        "    add_track(s, 's%d' % i, 'n%d' % i, SCALE, times, [(1, 1 + t / 2000.0, 1) for t in times])\n"
        "add_clips(s, [('all', 0, 1950)])\n"
        "add_events(s, [(t, ['tick']) for t in range(0, 2000, 250)])\n";
    const bench::GeneratedSceneFile generated("animated.bdae", body);
    const std::string& path = generated.path();
    // An empty path means the file was not generated, so nothing can be loaded.
    if (path.empty()) return 1;

    IDevice* device = bench::createNullDevice();
    if (!device) return 1;
    const collada::CColladaDatabase database(path.c_str(), nullptr);
    collada::CRootSceneNode* root = database.constructScene(nullptr);
    if (!root) return 1;
    std::printf("scene file: %d nodes, %d tracks, 40 keys each\n", kNodes, 3 * kNodes);

    bench::measure("construct animator (600 tracks)", 50,
                   [&](int)
                   {
                       // Each iteration drops the animator it built, so the 50 builds time
                       // construction alone and leave no references behind.
                       if (collada::CSceneNodeAnimator* a = database.constructAnimator()) a->drop();
                   });
    // The animator used from here on is built outside any timing.
    collada::CSceneNodeAnimator* animator = database.constructAnimator();
    int events = 0;
    // The callback is registered before any frame, so every event crossed in the timed frames
    // reaches the counter.
    animator->setEventsCallback(quiet, &events);
    bench::measure("bind to the root and unbind (600 tracks)", 50,
                   [&](int)
                   {
                       // Each iteration adds and then removes the animator, so every bind starts
                       // from a root with no animator attached.
                       root->addAnimator(animator);
                       root->removeAnimator(animator);
                   });
    // The animator is bound again, and stays bound for the timed frames.
    root->addAnimator(animator);
    // The frame times are i * 33, from 0 to 65,967 ms, far past the 1950 ms clip. The event count
    // printed below therefore depends on how the timeline treats times beyond its range.
    const int frames = 2000;
    const double frame = bench::measure("animation frame (timeline, events, 600 tracks)", frames,
                                        [&](int i) { root->onAnimate(static_cast<u32>(i * 33)); });
    // The per-frame nanoseconds from measure are divided by the 600 tracks. For example, 60,000 ns
    // a frame gives 100.0 ns per track.
    std::printf("%-44s %10.1f ns/op\n", "  per track", frame / (3 * kNodes));
    std::printf("%-44s %10d\n", "  events delivered", events);

    // This standalone timeline runs over 0–1000 with update times up to 999,999 * 33 = 32,999,967.
    // That is far beyond the range, but it still fits in an int.
    collada::CTimelineController* timeline = new collada::CTimelineController;
    timeline->setRange(0, 1000);
    bench::measure("timeline update", 1000000, [&](int i) { timeline->update(i * 33); });
    timeline->drop();

    // The animator and the root are released before the device.
    animator->drop();
    root->drop();
    device->drop();
    return 0;
}
