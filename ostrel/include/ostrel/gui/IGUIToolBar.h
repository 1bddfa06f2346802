#pragma once
#include "ostrel/gui/IGUIElement.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace gui
{
class IGUIButton;

// A strip across the top of its parent, under the bars already there, holding image buttons from left
// to right.
class IGUIToolBar : public IGUIElement
{
public:
    IGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TOOL_BAR, environment, parent, id, rectangle)
    {
    }

    virtual IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr,
                                  const wchar_t* tooltiptext = nullptr,
                                  const boost::intrusive_ptr<video::ITexture>& img = nullptr,
                                  const boost::intrusive_ptr<video::ITexture>& pressedimg = nullptr,
                                  bool isPushButton = false, bool useAlphaChannel = false) = 0;
};
} // namespace gui
} // namespace ostrel
