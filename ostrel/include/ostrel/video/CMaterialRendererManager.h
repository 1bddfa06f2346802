#pragma once
// The material renderers of one driver, and the builder that makes them: a definition is opened,
// parameters, techniques and passes are added, shader parameters are bound, and closing the
// definition deduces what was left open, lays the values out and registers one immutable
// CMaterialRenderer under its name. Also the fourteen built-in material types, built on first use.
#include "ostrel/core/SIDedCollection.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/EMaterialTypes.h"
#include "ostrel/video/videoEnumNames.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace scene
{
class CRootSceneNode;
}
namespace video
{
class IVideoDriver;

class CMaterialRendererManager : public core::detail::SIDedCollection<CMaterialRenderer, u16>
{
public:
    enum
    {
        BuiltInTypeCount = EMT_COUNT,
        // Longest generated renderer or technique name.
        UniqueNameLimit = 1015
    };

    struct SCreationState;

    // Handle of a parameter definition or technique of the open definition (its record's address).
    class STemporaryID
    {
    public:
        STemporaryID() : Record(nullptr) {}
        explicit STemporaryID(void* record) : Record(record) {}
        explicit operator bool() const { return Record != nullptr; }
        bool operator==(const STemporaryID& o) const { return Record == o.Record; }
        bool operator!=(const STemporaryID& o) const { return Record != o.Record; }
        void* get() const { return Record; }

    private:
        void* Record;
    };

    // Reads "./DefaultEffects.bdae" and builds the built-in types from it (normally by opening a
    // scene-file database and calling buildBuiltInTypesFrom); false when the file cannot be read.
    // The scene-file reader installs it; without one the types are built in code.
    typedef bool (*BuiltInTypesReader)(CMaterialRendererManager& manager, const char* fileName);
    static void setBuiltInTypesReader(BuiltInTypesReader reader);
    static BuiltInTypesReader getBuiltInTypesReader();
    static const char* const DefaultEffectsFileName;

    explicit CMaterialRendererManager(IVideoDriver* driver);
    ~CMaterialRendererManager();
    CMaterialRendererManager(const CMaterialRendererManager&) = delete;
    CMaterialRendererManager& operator=(const CMaterialRendererManager&) = delete;

    // The builder, in this order: begin; parameters; per technique begin, passes, end; bindings;
    // end. Refusals log at error level and change nothing but the pending id.
    bool beginMaterialRenderer(const char* name, bool exactName);
    STemporaryID addParameterInternal(const core::SSharedString& name, E_SHADER_PARAMETER_TYPE type,
                                      E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize,
                                      bool warnDuplicate);
    STemporaryID getParameterIDInternal(const core::SSharedString& name) const;
    bool beginTechnique(const char* name, bool exactName);
    STemporaryID getTechniqueID(const char* name) const;
    bool addRenderPass(const boost::intrusive_ptr<const IShader>& shader, u32 maxLightCount,
                       const detail::renderpass::SRenderState& state);
    STemporaryID endTechnique(bool autoBind, u32 maxLights);
    bool bindParameter(STemporaryID parameter, E_SHADER_PARAMETER_TYPE subtype, STemporaryID technique,
                       u32 passIndex, u32 shaderParameterIndex, E_SHADER_STAGE stage);
    // The id of the new renderer (0xffff when none was made).
    u16 endMaterialRenderer();

    STemporaryID getTechnique(STemporaryID id) const { return CreationState ? id : STemporaryID(); }
    STemporaryID getParameterDef(STemporaryID id) const { return CreationState ? id : STemporaryID(); }

    // The renderer id of a built-in type (0xffff when it has none); builds every type on first call.
    u16 createMaterialRenderer(E_MATERIAL_TYPE type);
    // A new unnamed material of a built-in type; null when the type has no renderer.
    boost::intrusive_ptr<CMaterial> createMaterialInstance(E_MATERIAL_TYPE type);

    // Builds every built-in type from a scene-file database: `database.constructEffect(driver,
    // name, root)` gives the counted renderer of an effect, null when the file lacks it.
    template <class Database> void buildBuiltInTypesFrom(const Database& database)
    {
        const char* const* names = getStrings<E_MATERIAL_TYPE>();
        for (u32 type = 0; type < BuiltInTypeCount; ++type)
        {
            if (isPlaceholderType(names[type])) continue;
            boost::intrusive_ptr<CMaterialRenderer> renderer =
                database.constructEffect(Driver, names[type], static_cast<scene::CRootSceneNode*>(nullptr));
            BuiltInIds[type] = renderer ? renderer->getId() : 0xffff;
        }
    }

    IVideoDriver* getDriver() const { return Driver; }
    u16 getBuiltInRendererId(u32 type) const { return type < BuiltInTypeCount ? BuiltInIds[type] : 0xffff; }
    bool areBuiltInTypesBuilt() const { return BuiltInTypesBuilt; }
    bool isCreating() const { return CreationState != nullptr; }
    u16 getPendingId() const { return PendingId; }

    // The fallback of the built-in types: the renderer of `type` built in code, with the same name
    // the default-effects file gives it; 0xffff for the placeholder type.
    u16 buildBuiltInTypeInCode(E_MATERIAL_TYPE type);

private:
    static bool isPlaceholderType(const char* name);
    void buildBuiltInTypes();
    void discardCreationState();

    IVideoDriver* Driver;
    u16 BuiltInIds[BuiltInTypeCount];
    SCreationState* CreationState;
    u16 PendingId;
    bool BuiltInTypesBuilt;
};
} // namespace video
} // namespace ostrel
