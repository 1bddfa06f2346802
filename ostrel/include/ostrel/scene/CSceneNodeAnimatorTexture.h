/*
 * Declares an animator that cycles a node's first material through a texture list. StartTime,
 * TimePerFrame and the frame count give the frame to show at a given time. EndTime and Loop decide
 * whether the last texture stays in place or the sequence starts over.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace scene
{
// Shows a list of textures one after the other on the first material of a node.
class CSceneNodeAnimatorTexture : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorTexture(const core::vector<boost::intrusive_ptr<video::ITexture>>& textures,
                              s32 timePerFrame, bool loop, u32 startTime);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_TEXTURE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const core::vector<boost::intrusive_ptr<video::ITexture>>& getTextures() const { return Textures; }

private:
    // Held through intrusive_ptr, so each texture keeps a reference count and stays alive for as
    // long as the animator holds it.
    core::vector<boost::intrusive_ptr<video::ITexture>> Textures;
    // Stored unsigned, although the constructor takes a signed value.
    u32 TimePerFrame;
    u32 StartTime;
    u32 EndTime;
    bool Loop;
};
} // namespace scene
} // namespace ostrel
