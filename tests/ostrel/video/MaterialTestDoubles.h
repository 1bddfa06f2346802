/*
 * Provides the driver, texture and effect-file doubles for the material tests. A test registers
 * SEffectRecord lists under a file name in ColladaDatabaseDouble::files(), and constructing a
 * database looks that name up. constructEffect then picks a record by effect name and passes it to
 * the factory. The factory drives CMaterialRendererManager through its begin, add, bind and end
 * calls and returns the renderer, or null after logging an error. readBuiltInTypes ties this
 * together for the manager's built-in effects, and static counters record how many databases were
 * opened and closed.
 */
#pragma once
// Doubles for the material tests: a null driver whose shader manager is the fixed-function one,
// with configurable limits, a flush counter and control over the current material; a texture;
// and a stand-in for the scene-file database and its default factory, holding effect records in
// memory, used until the scene-file reader exists.
#include "ostrel/os/Printer.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CNullDriver.h"
#include <map>
#include <string>
#include <vector>

namespace tessim_test
{
class FixedDriver : public ostrel::video::CNullDriver
{
public:
    // Saves the base's shader manager in nullManager and installs the fixed manager, so the base
    // uses the fixed manager from then on; units becomes TextureUnitCount.
    FixedDriver(ostrel::u32 lights = 8, ostrel::u32 clipPlanes = 6, ostrel::u32 units = 4)
        : CNullDriver(nullptr), fixed(new ostrel::video::CFixedGLShaderManager(this)), maxLights(lights),
          clipPlanes(clipPlanes)
    {
        nullManager = ShaderManager;
        ShaderManager = fixed;
        TextureUnitCount = units;
    }
    ~FixedDriver() override
    {
        // Renderers hold shaders that point into the fixed manager's states.
        getMaterialRendererManager().clear();
        // Gives the base back its own manager before the fixed one is deleted.
        ShaderManager = nullManager;
        delete fixed;
    }

    ostrel::u32 getMaxLightCount() const override { return maxLights; }
    ostrel::u32 getMaxUserClipPlanes() const override { return clipPlanes; }
    // Counts flushes instead of doing any work; the tests compare this count.
    void flush() override { ++flushes; }

    // What setMaterial does to the material it binds.
    void makeCurrent(ostrel::video::CMaterial* material)
    {
        if (CurrentMaterial) CurrentMaterial->setCurrent(false);
        CurrentMaterial = material;
        MaterialCommitted = true;
        if (material) material->setCurrent(true);
    }
    ostrel::video::CMaterial* current() const { return CurrentMaterial; }
    bool committed() const { return MaterialCommitted; }

    // Owned by the driver and deleted in its destructor.
    ostrel::video::CFixedGLShaderManager* fixed;
    ostrel::video::IShaderManager* nullManager;
    ostrel::u32 maxLights;
    ostrel::u32 clipPlanes;
    int flushes = 0;
};

class TestTexture : public ostrel::video::ITexture
{
public:
    TestTexture() : ITexture("test") {}
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const ostrel::core::dimension2d<ostrel::s32>& getOriginalSize() const override { return size; }
    const ostrel::core::dimension2d<ostrel::s32>& getSize() const override { return size; }
    ostrel::u32 getDriverType() const override { return 0; }
    ostrel::video::ECOLOR_FORMAT getColorFormat() const override { return ostrel::video::ECF_R5G6B5; }
    ostrel::u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels() override {}
    void releaseDriverSpecificResources() override {}

    // Both size getters return this 1x1 size.
    ostrel::core::dimension2d<ostrel::s32> size{1, 1};
};

// An effect record as the default factory reads it.
struct SEffectRecord
{
    // One pass: the fixed-function vertex and fragment states from which the shader is created,
    // plus the render state passed to addRenderPass.
    struct SPass
    {
        ostrel::video::SFixedGLShaderVertexState Vertex;
        ostrel::video::SFixedGLShaderFragmentState Fragment;
        ostrel::video::detail::renderpass::SRenderState State;
    };
    struct STechnique
    {
        std::string Name;
        std::vector<SPass> Passes;
    };
    struct SParameter
    {
        std::string Name;
        ostrel::video::E_SHADER_PARAMETER_TYPE Type;
        ostrel::video::E_SHADER_PARAMETER_VALUE_TYPE ValueType;
        ostrel::u32 ArraySize;
    };
    // Parameter indexes Parameters and Technique indexes Techniques, in record order; Pass and
    // ShaderParameter go to bindParameter unchanged, always for stage 0.
    struct SBinding
    {
        ostrel::u32 Parameter;
        ostrel::video::E_SHADER_PARAMETER_TYPE Subtype;
        ostrel::u32 Technique;
        ostrel::u32 Pass;
        ostrel::u32 ShaderParameter;
    };
    std::string Name;
    std::vector<STechnique> Techniques;
    std::vector<SParameter> Parameters;
    std::vector<SBinding> Bindings;
};

class ColladaDatabaseDouble;

// The default factory's way of turning an effect into a renderer.
class ColladaFactoryDouble
{
public:
    virtual ~ColladaFactoryDouble() {}
    // Builds a renderer from effect, or returns the existing one when beginMaterialRenderer
    // refuses the name. A null effect or a non-fixed shader manager sets ok to false, so nothing
    // is built and null is returned after logging.
    virtual boost::intrusive_ptr<ostrel::video::CMaterialRenderer>
    createMaterialRenderer(const ColladaDatabaseDouble&, ostrel::video::IVideoDriver* driver,
                           const SEffectRecord* effect, void* /*root*/)
    {
        using namespace ostrel::video;
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        // Yields null when the driver's manager is not the fixed one.
        CFixedGLShaderManager* shaders = dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager());
        bool ok = effect && shaders;
        if (ok && !m.beginMaterialRenderer(effect->Name.c_str(), true))
        {
            const ostrel::u16 id = m.endMaterialRenderer();
            return m.get(id);
        }
        std::vector<CMaterialRendererManager::STemporaryID> params;
        std::vector<CMaterialRendererManager::STemporaryID> techniques;
        // Parameter ids are collected in record order so that bindings can index them.
        if (ok)
            for (const SEffectRecord::SParameter& p : effect->Parameters)
                params.push_back(m.addParameterInternal(ostrel::core::SSharedString(p.Name.c_str()), p.Type,
                                                        p.ValueType, p.ArraySize, true));
        for (size_t t = 0; ok && t < effect->Techniques.size(); ++t)
        {
            // ok is overwritten by each beginTechnique, but the loop condition already stops after
            // an earlier failure.
            ok = m.beginTechnique(effect->Techniques[t].Name.c_str(), true);
            // Once a pass fails, the && skips creating shaders for the remaining passes.
            for (const SEffectRecord::SPass& pass : effect->Techniques[t].Passes)
                ok = ok && m.addRenderPass(shaders->createShader("", pass.Vertex, pass.Fragment), 0xffffffffu,
                                           pass.State);
            // The technique is ended even after a failed pass, so every begin is closed.
            techniques.push_back(m.endTechnique(effect->Parameters.empty(), 0));
        }
        for (size_t b = 0; ok && b < effect->Bindings.size(); ++b)
        {
            const SEffectRecord::SBinding& x = effect->Bindings[b];
            m.bindParameter(params[x.Parameter], x.Subtype, techniques[x.Technique], x.Pass,
                            x.ShaderParameter, ESS_STAGE_0);
        }
        // 0xffff serves as the failure id here, both when ok is false and when endMaterialRenderer
        // returns it.
        const ostrel::u16 id = ok ? m.endMaterialRenderer() : 0xffff;
        if (id == 0xffff)
        {
            // Close a half-built definition so that the builder is free again.
            if (m.isCreating()) m.endMaterialRenderer();
            ostrel::os::Printer::log("failed to create material renderer", ostrel::ELL_ERROR);
            return boost::intrusive_ptr<CMaterialRenderer>();
        }
        return m.get(id);
    }
};

// The scene-file database: "loads" one of the files the test registered.
class ColladaDatabaseDouble
{
public:
    typedef std::map<std::string, std::vector<SEffectRecord>> Files;
    // A function-local static registry shared by all tests in the process; tests add records under
    // a file name.
    static Files& files()
    {
        static Files all;
        return all;
    }
    static int& opened()
    {
        static int count = 0;
        return count;
    }
    static int& closed()
    {
        static int count = 0;
        return count;
    }
    // The factory that readBuiltInTypes passes to its database.
    static inline ColladaFactoryDouble DefaultFactory;

    // An unregistered file name leaves file null, but the open is still counted.
    ColladaDatabaseDouble(const char* fileName, ColladaFactoryDouble* factory) : factory(factory)
    {
        auto it = files().find(fileName);
        file = it == files().end() ? nullptr : &it->second;
        ++opened();
    }
    ~ColladaDatabaseDouble() { ++closed(); }
    bool isLoaded() const { return file != nullptr; }

    boost::intrusive_ptr<ostrel::video::CMaterialRenderer>
    constructEffect(ostrel::video::IVideoDriver* driver, const char* name, void* root) const
    {
        // Takes the first record whose name matches; if the file is not loaded or no record
        // matches, null goes to the factory, which then fails.
        const SEffectRecord* effect = nullptr;
        if (file)
            for (const SEffectRecord& e : *file)
                if (e.Name == name)
                {
                    effect = &e;
                    break;
                }
        return factory->createMaterialRenderer(*this, driver, effect, root);
    }

    // What the scene-file reader installs as the manager's reader of the default effects.
    static bool readBuiltInTypes(ostrel::video::CMaterialRendererManager& manager, const char* fileName)
    {
        ColladaDatabaseDouble database(fileName, &DefaultFactory);
        if (!database.isLoaded()) return false;
        manager.buildBuiltInTypesFrom(database);
        return true;
    }

private:
    // Points at a node in the static map, so it stays valid while that entry is not erased.
    const Files::mapped_type* file;
    ColladaFactoryDouble* factory;
};
} // namespace tessim_test
