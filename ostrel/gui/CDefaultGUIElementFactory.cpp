#include "ostrel/gui/CDefaultGUIElementFactory.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIStaticText.h"
#include <cstring>

namespace ostrel
{
namespace gui
{
IGUIElement* CDefaultGUIElementFactory::addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent)
{
    const core::rect<s32> rectangle(0, 0, 100, 100);
    switch (type)
    {
    case EGUIET_STATIC_TEXT:
        return Environment->addStaticText(nullptr, rectangle, false, true, parent, -1, false);
    case EGUIET_EDIT_BOX:
        return Environment->addEditBox(nullptr, rectangle, true, parent, -1);
    default:
        // The other element types join as they are built.
        return nullptr;
    }
}

IGUIElement* CDefaultGUIElementFactory::addGUIElement(const c8* typeName, IGUIElement* parent)
{
    EGUI_ELEMENT_TYPE type = EGUIET_ROOT;
    if (typeName)
        for (s32 i = 0; i < EGUIET_NAMED_COUNT; ++i)
            if (std::strcmp(typeName, GUIElementTypeNames[i]) == 0)
            {
                type = static_cast<EGUI_ELEMENT_TYPE>(i);
                break;
            }
    return addGUIElement(type, parent);
}

EGUI_ELEMENT_TYPE CDefaultGUIElementFactory::getCreateableGUIElementType(s32 idx) const
{
    return (idx >= 0 && idx < EGUIET_NAMED_COUNT) ? static_cast<EGUI_ELEMENT_TYPE>(idx) : EGUIET_ROOT;
}

const c8* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(s32 idx) const
{
    return (idx >= 0 && idx < EGUIET_NAMED_COUNT) ? GUIElementTypeNames[idx] : nullptr;
}

const c8* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const
{
    return getCreateableGUIElementTypeName(static_cast<s32>(type));
}
} // namespace gui
} // namespace ostrel
