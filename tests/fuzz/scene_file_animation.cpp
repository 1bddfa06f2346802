// Animations of arbitrary scene-file images: the image is loaded through the cache (relocation and the
// post-load pass, which gives each animation its family), a track is built for every animation and every
// image list, and each is evaluated and applied at times around and far from its keys, so a key count,
// a source or a channel that reaches outside the image shows up as a finding.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
const s32 Times[] = {INT_MIN, -100, -1, 0, 1, 7, 50, 100, 1000, 123456, INT_MAX};

// Drives one track the ways the animator and the particle system do.
void drive(const CColladaDatabase& database, CAnimationTrack* track, CRootSceneNode* root)
{
    if (!track) return;
    alignas(16) f32 buffer[16] = {};
    const s32 type = track->getAnimation().getType();
    boost::intrusive_ptr<scene::CEmptySceneNode> node(new scene::CEmptySceneNode(), false);
    const bool nodeTarget =
        (type >= SChannel::ECT_POSITION && type <= SChannel::ECT_SCALE_Z) || type == SChannel::ECT_VISIBILITY;
    auto* frames = dynamic_cast<animation_track::CImageFileList*>(track);
    for (s32 t : Times)
        for (bool interpolate : {true, false})
        {
            s32 k = 0;
            if (frames)
            {
                boost::intrusive_ptr<video::ITexture> texture;
                frames->getValue(t, &texture, k, interpolate);
                frames->getValue(t, &texture);
                track->applyValue(t, root, nullptr, k, interpolate);
                continue;
            }
            track->getValue(t, buffer, k, interpolate);
            track->getValue(t, buffer, k, 0.5f, interpolate);
            void* target = nodeTarget ? static_cast<void*>(node.get()) : nullptr;
            // Values written in place need a value to write into; materials need a material.
            if (!target && track->getValueSize() <= 16 && type != SChannel::ECT_MATERIAL_PARAMETER &&
                !(type & SChannel::ECT_TEXTURE_TRANSFORM))
                target = buffer;
            if (target) track->applyValue(t, target, nullptr, k, interpolate);
        }
    if (IAnimationTrackEx* family = track->getAnimationTrackEx())
        for (s32 t : Times)
        {
            s32 k = 0;
            family->getValue(track->getAnimation(), t, buffer, k, true);
        }
    (void)database;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IDevice* device = fuzz::nullDevice();
    CResFileManager* manager = CResFileManager::Inst;
    if (!device || !manager) return 0;
    fuzz::MemoryInput input(data, size, "fuzz_animation.bdae");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    if (CResFile* loaded = manager->get(file, true, false))
    {
        const std::string name = loaded->getName().c_str();
        {
            const CColladaDatabase database(loaded, &CColladaDatabase::DefaultFactory);
            boost::intrusive_ptr<CRootSceneNode> root(new CRootSceneNode(database), false);
            const res::Ref top = database.getRoot();
            const u32 animations = top.countAt(16, SAnimation::Size);
            for (u32 a = 0; a < animations && a < 256; ++a)
            {
                const SAnimation animation = top.arrayAt(16).element(a, SAnimation::Size);
                boost::intrusive_ptr<CAnimationTrack> track(database.constructAnimation(animation), false);
                drive(database, track.get(), root.get());
                (void)loaded->getAnimationTrackEx(animation);
                const SChannel channel = animation.getChannel(0);
                if (channel.getTargetName())
                    (void)database.getAnimation(channel.getTargetName(), channel.getType(),
                                                channel.getSubIndex());
            }
            const u32 images = top.countAt(52, 20);
            for (u32 i = 0; i < images && i < 64; ++i)
            {
                const res::Ref image = top.arrayAt(52).element(i, 20);
                if (image.u32At(12) == 0) continue;
                boost::intrusive_ptr<CAnimationTrack> track(
                    database.constructAnimation(image.refAt(16).at(4)), false);
                drive(database, track.get(), root.get());
            }
        }
        // The database may have unloaded the file already.
        manager->unload(name.c_str(), true);
    }
    return 0;
}
