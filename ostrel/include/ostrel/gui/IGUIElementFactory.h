#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/gui/EGUIElementTypes.h"

namespace ostrel
{
namespace gui
{
class IGUIElement;

// Makes elements by type or type name, for GUI description files and the environment's addGUIElement.
class IGUIElementFactory : public IReferenceCounted
{
public:
    // The caller does not own the element; the parent holds it. Null for a type the factory cannot make.
    virtual IGUIElement* addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent = nullptr) = 0;
    virtual IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) = 0;
    virtual s32 getCreatableGUIElementTypeCount() const = 0;
    virtual EGUI_ELEMENT_TYPE getCreateableGUIElementType(s32 idx) const = 0;
    virtual const c8* getCreateableGUIElementTypeName(s32 idx) const = 0;
    virtual const c8* getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const = 0;
};
} // namespace gui
} // namespace ostrel
