#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/collada/CAnimationTrack.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CTimelineController.h"
#include "ostrel/core/ostrelMath.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/scene/CLightSceneNode.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace ostrel
{
namespace collada
{
CSceneNodeAnimator::CSceneNodeAnimator(const CColladaDatabase& database, const res::Ref& clips)
    : Database(database), BlendOutWeight(1.f), SharedKeyCursor(database.getRoot().s32At(12) != 0), Start(0),
      End(0), ClipLibrary(clips), Unbinding(false)
{
    CTimelineController* timeline = new CTimelineController;
    if (clips.countAt(0, 12) > 0)
    {
        timeline->setClipLibrary(clips);
        timeline->setClip(0);
    }
    else
        timeline->setRange(Start, End);
    setTimelineCtrl(timeline);
    timeline->drop();
}

CSceneNodeAnimator::~CSceneNodeAnimator()
{
    removeAnimationTracks();
}

// The range starts at the earliest first key and ends at the earliest last key, so that playing the range
// never runs past the end of a track; the length is the longest track's. Comparisons and the length are
// taken in float, as the key times of a file may lie far apart.
void CSceneNodeAnimator::addAnimationTrack(CAnimationTrack* track)
{
    if (!track) return;
    track->grab();
    Bindings.push_back({track, nullptr, nullptr, 0, nullptr, true});
    s32 first = 0, last = 0;
    track->getKeyTimeRange(first, last);
    const f32 f = static_cast<f32>(first), l = static_cast<f32>(last);
    if (Bindings.size() == 1)
    {
        Start = first;
        End = last;
        Length = core::clampToS32(l - f);
    }
    else
    {
        Start = core::clampToS32(std::min(static_cast<f32>(Start), f));
        End = core::clampToS32(std::min(static_cast<f32>(End), l));
        Length = core::clampToS32(std::max(static_cast<f32>(Length), l - f));
    }
    if (scene::ITimelineController* timeline = getTimelineCtrl()) timeline->setRange(Start, End);
}

void CSceneNodeAnimator::removeAnimationTracks()
{
    for (SBinding& binding : Bindings)
    {
        delete binding.Info;
        binding.Info = nullptr;
        binding.Target = nullptr;
        if (binding.Track) binding.Track->drop();
        binding.Track = nullptr;
    }
}

res::Ref CSceneNodeAnimator::getAnimationTrack(s32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Bindings.size() || !Bindings[index].Track)
        return res::Ref();
    return Bindings[index].Track->getChannel();
}

const IAnimationTrackEx* CSceneNodeAnimator::getAnimationTrackEx(s32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Bindings.size() || !Bindings[index].Track) return nullptr;
    return Bindings[index].Track->getAnimationTrackEx();
}

const char* CSceneNodeAnimator::getBindURI(s32 index) const
{
    return SChannel(getAnimationTrack(index)).getTargetName();
}

s32 CSceneNodeAnimator::getTargetSize(s32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Bindings.size() || !Bindings[index].Track) return 0;
    return static_cast<s32>(Bindings[index].Track->getValueSize());
}

s32 CSceneNodeAnimator::getTargetsSize() const
{
    s32 total = 0;
    for (s32 i = 0; i < getTargetCount(); ++i)
        total += getTargetSize(i);
    return total;
}

void CSceneNodeAnimator::setTarget(s32 index, void* target, const animation_track::CApplicatorInfo* info)
{
    if (index < 0 || static_cast<size_t>(index) >= Bindings.size()) return;
    SBinding& binding = Bindings[index];
    binding.Target = target;
    binding.Owner = nullptr;
    binding.ValueTarget = true;
    delete binding.Info;
    binding.Info = info ? info->clone() : nullptr;
}

void CSceneNodeAnimator::onBind(scene::ISceneNode* node)
{
    CRootSceneNode* root = dynamic_cast<CRootSceneNode*>(node);
    if (!root || root == BoundRoot) return;
    // Nodes of a previous root let go of the animator before the new root's are bound.
    if (BoundRoot) forceUnbindAll();
    BoundRoot = root;
    if (!Bindings.empty()) forceBind();
}

// Leaving the bound root unbinds everything: the targets live in that root's tree, which may go away
// while the animator is still held elsewhere.
void CSceneNodeAnimator::onUnbind(scene::ISceneNode* node)
{
    // While everything is unbound, the nodes letting go report back here: nothing is left to clear.
    if (!node || Unbinding) return;
    if (node == BoundRoot)
    {
        forceUnbindAll();
        return;
    }
    const char* uid = node->getUID();
    for (s32 i = 0; i < getTargetCount(); ++i)
    {
        const char* uri = getBindURI(i);
        if (Bindings[i].Owner == node || (uid && uri && std::strcmp(uri, uid) == 0))
            setTarget(i, nullptr, nullptr);
    }
}

// The nodes of the bound root's subtree by UID, the first in depth-first order for each UID (letter case
// ignored, as the scene's own search does). Built once per binding pass, on first use: one walk, where a
// search per binding would walk the tree for every track.
class CSceneNodeAnimator::CNodeIndex
{
public:
    explicit CNodeIndex(scene::ISceneNode* root) : Root(root), Built(false) {}
    scene::ISceneNode* find(const char* uid)
    {
        if (!uid || !Root) return nullptr;
        if (!Built)
        {
            add(Root);
            Built = true;
        }
        const std::unordered_map<std::string, scene::ISceneNode*>::const_iterator it = Nodes.find(key(uid));
        return it == Nodes.end() ? nullptr : it->second;
    }

private:
    static std::string key(const char* uid)
    {
        std::string k(uid);
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return k;
    }
    void add(scene::ISceneNode* node)
    {
        if (const char* uid = node->getUID()) Nodes.emplace(key(uid), node);
        for (scene::ISceneNode& child : node->getChildren())
            add(&child);
    }

    scene::ISceneNode* Root;
    bool Built;
    std::unordered_map<std::string, scene::ISceneNode*> Nodes;
};

void CSceneNodeAnimator::forceBind()
{
    if (!BoundRoot) return;
    CNodeIndex nodes(BoundRoot);
    for (s32 i = 0; i < getTargetCount(); ++i)
    {
        const SChannel channel(getAnimationTrack(i));
        scene::ISceneNode* owner = nullptr;
        animation_track::CApplicatorInfo* info = nullptr;
        void* target = channel ? findTarget(channel, nodes, owner, info) : nullptr;
        setTarget(i, target, info);
        delete info;
        const s32 type = channel.getType();
        Bindings[i].ValueTarget =
            type == SChannel::ECT_MORPH_WEIGHT ||
            (type >= SChannel::ECT_PS_BIRTH_RATE && type <= SChannel::ECT_PS_ANIM_SCALE_MULTIPLIER_VARIATION);
        if (target && owner)
        {
            Bindings[i].Owner = owner;
            owner->addBindedAnimator(this);
        }
    }
}

void CSceneNodeAnimator::forceUnbindAll()
{
    // Nodes drop their reference as they let go; the animator lives to the end of the walk.
    // Only the owners of bound targets hold the animator.
    grab();
    BoundRoot = nullptr;
    Unbinding = true;
    for (s32 i = 0; i < getTargetCount(); ++i)
    {
        scene::ISceneNode* owner = Bindings[i].Owner;
        setTarget(i, nullptr, nullptr);
        if (owner) owner->removeBindedAnimator(this);
    }
    Unbinding = false;
    drop();
}

void* CSceneNodeAnimator::findTarget(const SChannel& channel, CNodeIndex& nodes, scene::ISceneNode*& owner,
                                     animation_track::CApplicatorInfo*& info) const
{
    const char* uri = channel.getTargetName();
    const s32 type = channel.getType();
    switch (type)
    {
    case SChannel::ECT_POSITION:
    case SChannel::ECT_POSITION_X:
    case SChannel::ECT_POSITION_Y:
    case SChannel::ECT_POSITION_Z:
    case SChannel::ECT_ROTATION:
    case SChannel::ECT_ROTATION_ANGLE:
    case SChannel::ECT_SCALE:
    case SChannel::ECT_SCALE_X:
    case SChannel::ECT_SCALE_Y:
    case SChannel::ECT_SCALE_Z:
    case SChannel::ECT_VISIBILITY:
        owner = nodes.find(uri);
        return owner;
    case SChannel::ECT_MORPH_WEIGHT:
        return findMorphWeight(channel, nodes, owner);
    case SChannel::ECT_IMAGE_FILE_LIST:
        return BoundRoot;
    case SChannel::ECT_LIGHT_COLOR:
        return findLightData(channel, nodes, owner);
    case SChannel::ECT_MATERIAL:
        return BoundRoot->hasMaterial(uri).get();
    case SChannel::ECT_MATERIAL_PARAMETER:
    case SChannel::ECT_TEXTURE_OFFSET_U:
    case SChannel::ECT_TEXTURE_OFFSET_V:
    case SChannel::ECT_TEXTURE_ROTATION:
    case SChannel::ECT_TEXTURE_SCALE_U:
    case SChannel::ECT_TEXTURE_SCALE_V:
    {
        // Materials are looked up without a driver: binding creates none.
        const boost::intrusive_ptr<video::CMaterial> material = BoundRoot->hasMaterial(uri);
        if (!material) return nullptr;
        const char* name = channel.getParameterName();
        const video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
        const u16 id = renderer && name
                           ? renderer->getParameterID(name, 0)
                           : static_cast<u16>(animation_track::CMaterialApplicatorInfo::NoParameter);
        info = new animation_track::CMaterialApplicatorInfo(name, id);
        return material.get();
    }
    default:
        if (type >= SChannel::ECT_PS_BIRTH_RATE && type <= SChannel::ECT_PS_ANIM_SCALE_MULTIPLIER_VARIATION)
            return findParticleParameter(channel, owner);
        return nullptr;
    }
}

// The light the root registered under the very text of the channel, or else the light node of that UID
// (files written without shared texts name the light with a text of their own).
void* CSceneNodeAnimator::findLightData(const SChannel& channel, CNodeIndex& nodes,
                                        scene::ISceneNode*& owner) const
{
    const char* uri = channel.getTargetName();
    if (!uri) return nullptr;
    scene::ISceneNode* node = BoundRoot->getLight(uri);
    if (!node) node = nodes.find(uri);
    scene::CLightSceneNode* light = dynamic_cast<scene::CLightSceneNode*>(node);
    owner = light;
    return light ? &light->getLightData() : nullptr;
}

// Weight j + 1 of the morphing mesh of that id: target 0 is the base mesh. The node drawing the mesh
// (whose UID is the mesh's) bounds the weight's life.
void* CSceneNodeAnimator::findMorphWeight(const SChannel& channel, CNodeIndex& nodes,
                                          scene::ISceneNode*& owner) const
{
    const char* uri = channel.getTargetName();
    CMorphingMesh* mesh = uri ? dynamic_cast<CMorphingMesh*>(BoundRoot->getMorphingMesh(uri)) : nullptr;
    const u32 target = channel.getSubIndex() + 1u;
    if (!mesh || target >= mesh->getTargetCount()) return nullptr;
    owner = nodes.find(uri);
    return const_cast<f32*>(&mesh->getTarget(target).Weight);
}

// The address the particle system registered under the channel type's parameter name; null when the
// system has no model that registers it.
void* CSceneNodeAnimator::findParticleParameter(const SChannel& channel, scene::ISceneNode*& owner) const
{
    const char* name = SChannel::getParticleParameterName(channel.getType());
    const char* uri = channel.getTargetName();
    if (!name || !uri) return nullptr;
    CParticleSystemSceneNode* node =
        dynamic_cast<CParticleSystemSceneNode*>(BoundRoot->getParticleSystem(uri));
    ps::IParticleSystem* system = node ? node->getParticleSystem() : nullptr;
    owner = node;
    return system ? system->getParameter(name) : nullptr;
}

s32 CSceneNodeAnimator::trackTime(u32 timeMs) const
{
    if (const scene::ITimelineController* timeline = getTimelineCtrl()) return timeline->getTime();
    // Without a timeline the tracks loop over the animator's length; a length of 0 plays the time as it is.
    return Length > 0 ? static_cast<s32>(timeMs % static_cast<u32>(Length)) : static_cast<s32>(timeMs);
}

s32& CSceneNodeAnimator::cursorOf(size_t index)
{
    return SharedKeyCursor ? Bindings.front().KeyCursor : Bindings[index].KeyCursor;
}

// The scene's frame only animates (the time-only walk is not part of it), so the timeline moves here; a
// walk that already moved it to this time adds nothing and delivers no event twice.
void CSceneNodeAnimator::animateNode(scene::ISceneNode*, u32 timeMs)
{
    updateTime(timeMs);
    applyAnimationValues(timeMs);
}

void CSceneNodeAnimator::applyAnimationValues(u32 timeMs)
{
    if (Bindings.empty()) return;
    const s32 t = trackTime(timeMs);
    const bool interpolate = InterpolationMode != EIM_STEP;
    for (size_t i = 0; i < Bindings.size(); ++i)
    {
        SBinding& binding = Bindings[i];
        if (!binding.Target || !binding.Track) continue;
        if (BlendOutWeight == 1.f)
            binding.Track->applyValue(t, binding.Target, binding.Info, cursorOf(i), interpolate);
        else
            binding.Track->applyValue(t, binding.Target, binding.Info, cursorOf(i), BlendOutWeight,
                                      interpolate);
    }
}

void CSceneNodeAnimator::computeAnimationValues(u32 timeMs)
{
    if (Bindings.empty()) return;
    const s32 t = trackTime(timeMs);
    const bool interpolate = InterpolationMode != EIM_STEP;
    for (size_t i = 0; i < Bindings.size(); ++i)
    {
        SBinding& binding = Bindings[i];
        // A value written over a node or material object would destroy it.
        if (!binding.Target || !binding.Track || !binding.ValueTarget) continue;
        if (BlendOutWeight == 1.f)
            binding.Track->getValue(t, binding.Target, cursorOf(i), interpolate);
        else
            binding.Track->getValue(t, binding.Target, cursorOf(i), BlendOutWeight, interpolate);
    }
}

void CSceneNodeAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addFloat("BlendOutWeight", BlendOutWeight, false);
    out->addFloat("Start", static_cast<f32>(Start) / 1000.f, true);
    out->addFloat("End", static_cast<f32>(End) / 1000.f, true);
    out->addFloat("Length", static_cast<f32>(Length) / 1000.f, true);
    out->addEnum("Interpolation Type", static_cast<s32>(InterpolationMode),
                 getStringsInternal(InterpolationMode), false);
    out->addString("Binded to", BoundRoot && BoundRoot->getUID() ? BoundRoot->getUID() : "", true);
    const CResFile* file = Database.getFile();
    out->addString("Source", file ? file->getName().c_str() : "", true);
}
} // namespace collada
} // namespace ostrel
