#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace gui
{
// One frame of a sprite: which texture slot and which rectangle of the bank.
struct SGUISpriteFrame
{
    u32 textureNumber = 0;
    u32 rectNumber = 0;
};

// Frames shown one after the other, frameTime milliseconds each; 0 keeps the first frame.
struct SGUISprite
{
    std::vector<SGUISpriteFrame> Frames;
    u32 frameTime = 0;
};

// Textures, rectangles on them and sprites made of frames. Fonts keep their glyphs in one and the
// skin draws its icons from one; users fill the lists directly.
class IGUISpriteBank : public IReferenceCounted
{
public:
    typedef boost::intrusive_ptr<video::ITexture> TexturePtr;

    virtual std::vector<core::rect<s32>>& getPositions() = 0;
    virtual std::vector<SGUISprite>& getSprites() = 0;
    virtual u32 getTextureCount() const = 0;
    // Null for an empty slot or an index past the end.
    virtual TexturePtr getTexture(u32 index) const = 0;
    virtual void addTexture(const TexturePtr& texture) = 0;
    // Grows the slot list to index + 1 when needed.
    virtual void setTexture(u32 index, const TexturePtr& texture) = 0;
    // Times in milliseconds select the frame; centre puts the frame's middle on pos.
    virtual void draw2DSprite(u32 index, const core::position2d<s32>& pos, const core::rect<s32>* clip,
                              const video::SColor& colour, u32 startTime = 0, u32 currentTime = 0,
                              bool loop = true, bool center = false) = 0;
};
} // namespace gui
} // namespace ostrel
