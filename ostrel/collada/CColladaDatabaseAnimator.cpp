/*
 * Builds the animator for a scene file from its root record, and builds nothing when the file has
 * no animations, no image lists and no events record. The factory makes the animator over the
 * clips record. Each root animation becomes a track, and an events manager is attached that copies
 * the animator's callback and user data. The animations carried by image lists are added last,
 * after the root's own.
 */
#include "ColladaRecords.h"
#include "ostrel/collada/CAnimationTrack.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CSceneNodeAnimator.h"

namespace ostrel
{
namespace collada
{
namespace
{
// Root record: 16 animations (36 bytes), 24 events, 28 clips, 52 images (20 bytes; 12 the image-list
// flag, 16 the list record, whose animation starts at its offset 4).
bool isImageList(const res::Ref& image)
{
    return image.u32At(12) == 1 && image.refAt(16);
}
} // namespace

CSceneNodeAnimator* CColladaDatabase::constructAnimator() const
{
    const res::Ref root = getRoot();
    if (!root) return nullptr;
    const u32 animations = root.countAt(16, 36);
    const u32 images = root.countAt(52, 20);
    u32 imageLists = 0;
    for (u32 i = 0; i < images; ++i)
        if (isImageList(root.arrayAt(52).element(i, 20))) ++imageLists;
    const res::Ref events = root.refAt(24);
    if (animations == 0 && imageLists == 0 && !events) return nullptr;

    CSceneNodeAnimator* animator = factory().createAnimator(*this, root.at(28));
    if (!animator) return nullptr;
    const auto add = [&](const res::Ref& animation)
    {
        if (CAnimationTrack* track = constructAnimation(animation))
        {
            animator->addAnimationTrack(track);
            // Releases the reference constructAnimation returned, once the track has been handed
            // to the animator.
            track->drop();
        }
    };
    for (u32 i = 0; i < animations; ++i)
        add(root.arrayAt(16).element(i, 36));
    // Cleared first, so a file without events leaves the animator with no manager.
    animator->setEventsManager(nullptr);
    if (events)
    {
        CEventsManager* manager = new CEventsManager(events);
        manager->Callback = animator->getEventsCallback();
        manager->UserData = animator->getEventsUserData();
        animator->setEventsManager(manager);
        manager->drop();
    }
    for (u32 i = 0; i < images; ++i)
    {
        const res::Ref image = root.arrayAt(52).element(i, 20);
        if (isImageList(image)) add(image.refAt(16).at(4));
    }
    return animator;
}
} // namespace collada
} // namespace ostrel
