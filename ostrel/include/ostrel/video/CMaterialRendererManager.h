#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;

// Builds and registers the material renderers of one driver. The driver embeds it from its
// construction; the builder itself comes with the material system.
class CMaterialRendererManager
{
public:
    // Number of built-in material types whose renderers are made on first use.
    enum
    {
        BuiltInTypeCount = 14
    };

    explicit CMaterialRendererManager(IVideoDriver* driver);
    ~CMaterialRendererManager();
    CMaterialRendererManager(const CMaterialRendererManager&) = delete;
    CMaterialRendererManager& operator=(const CMaterialRendererManager&) = delete;

    IVideoDriver* getDriver() const { return Driver; }
    // The renderer id of a built-in material type, 0xffff until it is built.
    u16 getBuiltInRendererId(u32 type) const { return type < BuiltInTypeCount ? BuiltInIds[type] : 0xffff; }
    bool areBuiltInTypesBuilt() const { return BuiltInTypesBuilt; }
    bool isCreating() const { return CreationState != nullptr; }

private:
    struct SCreationState;

    IVideoDriver* Driver;
    u16 BuiltInIds[BuiltInTypeCount];
    SCreationState* CreationState;
    u16 PendingId;
    bool BuiltInTypesBuilt;
};
} // namespace video
} // namespace ostrel
