/*
 * Cycles the texture of a node's first material through a list, one texture every TimePerFrame
 * milliseconds, either looping or holding the last one. The constructor fixes EndTime as the start
 * plus one frame time per texture. animateNode picks the frame from the clock and writes it into
 * the material's first texture parameter. Serialization names the textures through
 * numberedAttributeName.
 */
#include "ostrel/scene/CSceneNodeAnimatorTexture.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CSceneNodeAnimatorFollowSpline.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"

namespace ostrel
{
namespace scene
{
CSceneNodeAnimatorTexture::CSceneNodeAnimatorTexture(
    const core::vector<boost::intrusive_ptr<video::ITexture>>& textures, s32 timePerFrame, bool loop,
    u32 startTime)
    : Textures(textures), TimePerFrame(static_cast<u32>(timePerFrame)), StartTime(startTime),
      EndTime(startTime + static_cast<u32>(timePerFrame) * static_cast<u32>(textures.size())), Loop(loop)
{
}

void CSceneNodeAnimatorTexture::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || Textures.empty()) return;
    const u32 count = static_cast<u32>(Textures.size());
    // Without looping, the last texture stays from EndTime on; with the example above, 1250 ms
    // give index (250 / 100) % 4 = 2.
    u32 index = count - 1;
    // No time per frame would divide by zero: such an animator keeps its first texture.
    if (Loop || timeMs < EndTime) index = TimePerFrame ? ((timeMs - StartTime) / TimePerFrame) % count : 0;
    // A node without materials has nothing to show the texture on.
    const boost::intrusive_ptr<video::CMaterial> material = node->getMaterial(0);
    if (!material || !material->getMaterialRenderer()) return;
    const u16 id = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
    // 0xffff means the renderer has no such parameter, and then nothing is set.
    if (id == 0xffff) return;
    material->setParameter(id, 0, Textures[index]);
}

ISceneNodeAnimator* CSceneNodeAnimatorTexture::createClone()
{
    return new CSceneNodeAnimatorTexture(Textures, static_cast<s32>(TimePerFrame), Loop, StartTime);
}

void CSceneNodeAnimatorTexture::serializeAttributes(io::IAttributes* out,
                                                    io::SAttributeReadWriteOptions* options) const
{
    out->addInt("TimePerFrame", static_cast<s32>(TimePerFrame));
    out->addBool("Loop", Loop);
    const u32 count = static_cast<u32>(Textures.size());
    const bool editor = options && (options->Flags & 2);
    core::stringc name;
    for (u32 i = 0; i < count + (editor ? 1u : 0u); ++i)
    {
        if (!numberedAttributeName("Texture", i + 1, name)) break;
        out->addTexture(name.c_str(), i < count ? Textures[i] : nullptr);
    }
}

void CSceneNodeAnimatorTexture::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    TimePerFrame = static_cast<u32>(in->getInt("TimePerFrame"));
    Loop = in->getBool("Loop");
    Textures.clear();
    core::stringc name;
    for (u32 i = 1; numberedAttributeName("Texture", i, name) && in->existsAttribute(name.c_str()); ++i)
        if (boost::intrusive_ptr<video::ITexture> texture = in->getTexture(name.c_str()))
            Textures.push_back(texture);
}
} // namespace scene
} // namespace ostrel
