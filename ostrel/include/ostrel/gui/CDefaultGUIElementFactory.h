#pragma once
#include "ostrel/gui/IGUIElementFactory.h"

namespace ostrel
{
namespace gui
{
class IGUIEnvironment;

// Makes the built-in element types through the environment's add operations.
class CDefaultGUIElementFactory : public IGUIElementFactory
{
public:
    // The environment is not counted: it owns the factory.
    explicit CDefaultGUIElementFactory(IGUIEnvironment* environment) : Environment(environment) {}

    IGUIElement* addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent = nullptr) override;
    IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) override;
    s32 getCreatableGUIElementTypeCount() const override { return EGUIET_NAMED_COUNT; }
    EGUI_ELEMENT_TYPE getCreateableGUIElementType(s32 idx) const override;
    const c8* getCreateableGUIElementTypeName(s32 idx) const override;
    const c8* getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const override;

private:
    IGUIEnvironment* Environment;
};
} // namespace gui
} // namespace ostrel
