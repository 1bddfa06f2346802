#pragma once
// The animator of a scene file: one binding per animation track, each bound, once the animator joins
// the scene's root, to what its channel names under that root (a node, a morph weight, a light, a
// material or material parameter, a particle-system parameter), and written each frame at the position
// of the animator's timeline.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/ISceneNodeAnimator.h"
#include <vector>

namespace ostrel
{
namespace collada
{
class CAnimationTrack;

class CSceneNodeAnimator : public ISceneNodeAnimator
{
public:
    struct SBinding
    {
        CAnimationTrack* Track;
        // What the track writes (null while unbound) and the extra data material channels need.
        void* Target;
        animation_track::CApplicatorInfo* Info;
        // The last key the track found, kept between frames.
        s32 KeyCursor;
        // The node whose life bounds the target (the node itself, the node drawing a morphing mesh, a
        // particle system or light node); it holds the animator and lets go of it when it goes, which
        // clears the target. Null for targets set from outside or living as long as the root.
        scene::ISceneNode* Owner;
        // False when the animator bound the track to an object (a node, a light, a material, the root)
        // rather than to the memory of a value: computeAnimationValues then leaves it alone.
        bool ValueTarget;
    };

    // `clips` is the root record's clip field (count at 0, clips at 4); without clips the timeline plays
    // the range of the tracks.
    CSceneNodeAnimator(const CColladaDatabase& database, const res::Ref& clips);
    ~CSceneNodeAnimator() override;

    // Takes a reference on the track and widens the animator's range to the track's keys.
    void addAnimationTrack(CAnimationTrack* track);
    // Releases every track and applicator info (the bindings stay, empty, until destruction).
    void removeAnimationTracks();

    void animateNode(scene::ISceneNode* node, u32 timeMs) override;
    scene::ISceneNodeAnimator* createClone() override { return nullptr; }
    void onBind(scene::ISceneNode* node) override;
    void onUnbind(scene::ISceneNode* node) override;
    // Writes each track's value into its target's memory: targets set from outside, morph weights and
    // particle parameters (objects the animator bound itself are skipped).
    void computeAnimationValues(u32 timeMs) override;
    void applyAnimationValues(u32 timeMs) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) override {}

    res::Ref getAnimationTrack(s32 index) const override;
    const IAnimationTrackEx* getAnimationTrackEx(s32 index) const override;
    void setTarget(s32 index, void* target, const animation_track::CApplicatorInfo* info) override;
    using ISceneNodeAnimator::setTarget;
    const char* getBindURI(s32 index) const override;
    s32 getTargetCount() const override { return static_cast<s32>(Bindings.size()); }
    s32 getTargetSize(s32 index) const override;
    s32 getTargetsSize() const override;
    void onUnbindAll() override { forceUnbindAll(); }

    // Resolves every binding's target under the bound root.
    void forceBind();
    // Clears every target and leaves the bound root; the nodes let go of the animator.
    void forceUnbindAll();

    const SBinding& getBinding(s32 index) const { return Bindings[static_cast<size_t>(index)]; }
    f32 getBlendOutWeight() const { return BlendOutWeight; }
    void setBlendOutWeight(f32 weight) { BlendOutWeight = weight; }
    s32 getStart() const { return Start; }
    s32 getEnd() const { return End; }
    bool hasSharedKeyCursor() const { return SharedKeyCursor; }
    const CColladaDatabase& getDatabase() const { return Database; }

private:
    class CNodeIndex;
    // The target of a channel, the node whose life bounds it and the applicator info it needs (owned by
    // the caller). Nodes are found by UID through `nodes`.
    void* findTarget(const SChannel& channel, CNodeIndex& nodes, scene::ISceneNode*& owner,
                     animation_track::CApplicatorInfo*& info) const;
    void* findMorphWeight(const SChannel& channel, CNodeIndex& nodes, scene::ISceneNode*& owner) const;
    void* findParticleParameter(const SChannel& channel, scene::ISceneNode*& owner) const;
    void* findLightData(const SChannel& channel, CNodeIndex& nodes, scene::ISceneNode*& owner) const;
    s32 trackTime(u32 timeMs) const;
    s32& cursorOf(size_t index);

    CColladaDatabase Database;
    f32 BlendOutWeight;
    bool SharedKeyCursor;
    s32 Start, End;
    res::Ref ClipLibrary;
    std::vector<SBinding> Bindings;
    bool Unbinding;
};
} // namespace collada
} // namespace ostrel
