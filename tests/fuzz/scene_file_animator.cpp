// Scene files of arbitrary images through the scene manager's loader: the scene and its animator are
// built and hung under the root, the animator is bound, and a few frames are played (timeline, events,
// every bound track applied), so that a track, clip, event or binding reaching outside the image shows
// up as a finding.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CColladaBinaryFileLoader.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
void countEvent(const collada::STriggeredEvent& event, void* user)
{
    if (event.Text) ++*static_cast<u32*>(user);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IDevice* device = fuzz::nullDevice();
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    if (!device || !manager || !device->getSceneManager()) return 0;
    scene::CSceneManager* smgr = device->getSceneManager();
    fuzz::MemoryInput input(data, size, "fuzz_input.bdae");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    scene::CColladaBinaryFileLoader* loader =
        new scene::CColladaBinaryFileLoader(smgr, device->getFileSystem());
    if (loader->createMesh(file))
    {
        u32 events = 0;
        std::vector<collada::CSceneNodeAnimator*> animators;
        for (scene::ISceneNode& scene : smgr->getRootNode()->getChildren())
            for (scene::ISceneNodeAnimator* a : scene.getAnimators())
                if (collada::CSceneNodeAnimator* animator = dynamic_cast<collada::CSceneNodeAnimator*>(a))
                {
                    animators.push_back(animator);
                    animator->setEventsCallback(countEvent, &events);
                    for (s32 i = 0; i < animator->getTargetCount(); ++i)
                        (void)animator->hasCompatibleTarget(animator->getAnimationTrack(i));
                }
        // A frame animates the tree, which moves each animator's timeline first: a start, a step, a wrap.
        for (u32 t : {0u, 480u, 1016u, 100000u})
        {
            smgr->getRootNode()->onAnimate(t);
            for (collada::CSceneNodeAnimator* animator : animators)
                animator->computeAnimationValues(t);
        }
        smgr->getRootNode()->removeAll();
    }
    loader->drop();
    manager->unload("fuzz_input.bdae", true);
    return 0;
}
