/*
 * Stores textures, source rectangles and sprites, where each sprite is a list of frames naming a
 * texture slot and a rectangle, and draws the frame a sprite shows at a given time. Texture slots
 * are addressed by index and may be empty. Drawing skips any frame whose texture slot is empty or
 * whose indexes fall outside the lists. The video driver is grabbed for the bank's lifetime.
 */
#include "ostrel/gui/CGUISpriteBank.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace gui
{
CGUISpriteBank::CGUISpriteBank(IGUIEnvironment* environment)
    : Environment(environment), Driver(environment ? environment->getVideoDriver() : nullptr)
{
    if (Driver) Driver->grab();
}

CGUISpriteBank::~CGUISpriteBank()
{
    Textures.clear();
    if (Driver) Driver->drop();
}

CGUISpriteBank::TexturePtr CGUISpriteBank::getTexture(u32 index) const
{
    // An index past the list gives an empty pointer.
    return index < Textures.size() ? Textures[index] : TexturePtr();
}

void CGUISpriteBank::addTexture(const TexturePtr& texture)
{
    Textures.push_back(texture);
}

void CGUISpriteBank::setTexture(u32 index, const TexturePtr& texture)
{
    // Grows with empty slots: a list of 2 set at index 4 becomes 5 long with slots 2 and 3 empty.
    if (Textures.size() < size_t(index) + 1) Textures.resize(size_t(index) + 1);
    Textures[index] = texture;
}

void CGUISpriteBank::draw2DSprite(u32 index, const core::position2d<s32>& pos, const core::rect<s32>* clip,
                                  const video::SColor& colour, u32 startTime, u32 currentTime, bool loop,
                                  bool center)
{
    if (index >= Sprites.size() || Sprites[index].Frames.empty()) return;
    const SGUISprite& sprite = Sprites[index];

    // Unsigned on purpose: a current time before the start time selects a far frame, clamped or wrapped.
    u32 frame = 0;
    // A zero frame time keeps frame 0. With frameTime 100, start 1000 and current 1350, f is 3:
    // five looping frames show frame 3, and two non-looping frames stop at the last one, 1.
    if (sprite.frameTime)
    {
        const u32 f = (currentTime - startTime) / sprite.frameTime;
        const u32 last = static_cast<u32>(sprite.Frames.size()) - 1;
        frame = loop ? f % static_cast<u32>(sprite.Frames.size()) : (f < last ? f : last);
    }

    const SGUISpriteFrame& shown = sprite.Frames[frame];
    if (shown.textureNumber >= Textures.size() || !Textures[shown.textureNumber]) return;
    if (shown.rectNumber >= Rectangles.size()) return;
    const core::rect<s32>& source = Rectangles[shown.rectNumber];

    core::position2d<s32> p = pos;
    // Centring moves the top-left corner back by half the source rectangle's size.
    if (center)
    {
        p.X -= source.getWidth() / 2;
        p.Y -= source.getHeight() / 2;
    }
    video::C2DDriver::draw2DImage(Driver, Textures[shown.textureNumber], p, source, clip, colour, true);
}
} // namespace gui
} // namespace ostrel
