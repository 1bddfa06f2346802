/*
 * Tests how the material renderer manager builds its built-in material types. It reads them from a
 * default-effects file through an installed reader, or builds them in code when the reader, the
 * file or a single record is missing. Before each test the fixture initialises the library and
 * clears the database double's static file store and its open and close counters. After each test
 * it removes the reader, deletes the driver and shuts down. writeDefaultEffects fills the double's
 * file with one record per type and installs the reader, and the build happens only on the first
 * renderer request.
 */
#include "MaterialTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/OstrelInit.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::ColladaDatabaseDouble;
using tessim_test::FixedDriver;
using tessim_test::RecordingLogger;
using tessim_test::SEffectRecord;

namespace
{
// An effect as a default-effects file would hold it: one technique of one textured pass, or,
// with a declared parameter, an explicitly bound diffuse colour.
SEffectRecord effect(const char* name, u32 units, bool declared)
{
    // Every record gets one technique named "Technique" holding one pass with smooth shading and
    // the given number of active texture units.
    SEffectRecord e;
    e.Name = name;
    SEffectRecord::SPass pass;
    pass.Vertex.setShadeModel(ESM_SMOOTH);
    pass.Fragment.setActiveUnitCount(units);
    // Every record carries the same fixed render state.
    pass.State = detail::renderpass::SRenderState(0x08ff0076, 0x00090007, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
    e.Techniques.push_back({"Technique", {pass}});
    if (declared)
    {
        // The record declares "tint" as a diffuse colour and binds it explicitly. The test expects
        // a renderer built from such a record to have exactly this one parameter.
        e.Parameters.push_back({"tint", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1});
        e.Bindings.push_back({0, ESPT_DIFFUSE_COLOR, 0, 0, 0});
    }
    return e;
}

class BuiltInTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ostrel::init();
        ColladaDatabaseDouble::files().clear();
        ColladaDatabaseDouble::opened() = 0;
        ColladaDatabaseDouble::closed() = 0;
    }
    void TearDown() override
    {
        CMaterialRendererManager::setBuiltInTypesReader(nullptr);
        ColladaDatabaseDouble::files().clear();
        delete driver;
        ostrel::exit();
    }

    void writeDefaultEffects(bool skipTextureAlpha)
    {
        // operator[] creates the file entry under this path if it is not there yet.
        std::vector<SEffectRecord>& file = ColladaDatabaseDouble::files()["./DefaultEffects.bdae"];
        const char* const* names = getStrings<E_MATERIAL_TYPE>();
        for (u32 type = 0; type < EMT_COUNT; ++type)
        {
            // EMT_TODO never gets a record. When skipTextureAlpha is set, one more type is left
            // out to force the in-code fallback for it.
            if (type == EMT_TODO ||
                (skipTextureAlpha && type == EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING))
                continue;
            // Types from EMT_UNLIT_TEXTURED_BLEND on get one texture unit and the others none.
            // Only type 1 declares a parameter, and a later test expects that type to be
            // EMT_UNLIT_NON_TEXTURED_BLEND.
            file.push_back(effect(names[type], type >= EMT_UNLIT_TEXTURED_BLEND ? 1 : 0, type == 1));
        }
        // The reader is installed last; nothing is read until a renderer is first requested.
        CMaterialRendererManager::setBuiltInTypesReader(&ColladaDatabaseDouble::readBuiltInTypes);
    }

    CMaterialRendererManager& m() { return driver->getMaterialRendererManager(); }

    // Each fixture gets its own driver, which TearDown deletes.
    FixedDriver* driver = new FixedDriver();
    RecordingLogger log;
};
} // namespace

TEST_F(BuiltInTypesTest, BuiltOnceFromTheDefaultEffects)
{
    writeDefaultEffects(false);
    // Filling the file and installing the reader builds nothing yet.
    EXPECT_FALSE(m().areBuiltInTypesBuilt());
    // The first renderer request triggers the build of all built-in types.
    const u16 textured = m().createMaterialRenderer(EMT_UNLIT_TEXTURED_NO_DEPTH);
    EXPECT_TRUE(m().areBuiltInTypesBuilt());
    EXPECT_EQ(ColladaDatabaseDouble::opened(), 1);
    EXPECT_EQ(ColladaDatabaseDouble::closed(), 1); // the file is released at once
    // The renderer is registered under its effect record's name.
    EXPECT_EQ(m().getId("Unlit Textured No Depth"), textured);
    EXPECT_FALSE(log.hasLevel(ELL_ERROR));
    EXPECT_FALSE(log.hasLevel(ELL_WARNING));

    const char* const* names = getStrings<E_MATERIAL_TYPE>();
    for (u32 type = 0; type < EMT_COUNT; ++type)
    {
        const u16 id = m().createMaterialRenderer(static_cast<E_MATERIAL_TYPE>(type));
        // EMT_TODO yields neither a renderer (id 0xffff) nor an instance.
        if (type == EMT_TODO)
        {
            EXPECT_EQ(id, 0xffff);
            EXPECT_EQ(m().createMaterialInstance(EMT_TODO), nullptr);
            continue;
        }
        ASSERT_NE(id, 0xffff) << names[type];
        EXPECT_STREQ(m().get(id)->getName(), names[type]);
    }
    EXPECT_EQ(m().createMaterialRenderer(static_cast<E_MATERIAL_TYPE>(14)), 0xffff);
    // Later requests reuse the built types without opening the file again.
    EXPECT_EQ(ColladaDatabaseDouble::opened(), 1); // never read again

    // Effects with declared parameters bind them; the others bind automatically.
    const CMaterialRenderer& blend = *m().get(m().createMaterialRenderer(EMT_UNLIT_NON_TEXTURED_BLEND));
    ASSERT_EQ(blend.getParameterCount(), 1);
    EXPECT_STREQ(blend.getParameterDef(0)->Name.c_str(), "tint");
    // The textured record declares nothing, so its renderer gets three parameters bound
    // automatically.
    EXPECT_EQ(m().get(textured)->getParameterCount(), 3);

    const auto a = m().createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
    const auto b = m().createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
    ASSERT_TRUE(a && b);
    // Each instance is a new object, while both share the one renderer of their type; a new
    // instance's name is empty.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getMaterialRenderer(), b->getMaterialRenderer());
    EXPECT_TRUE(a->getName().empty());
}

TEST_F(BuiltInTypesTest, AnEffectMissingFromTheFileIsBuiltInCode)
{
    writeDefaultEffects(true);
    // The record is missing, so the build logs a failure and a warning, yet a renderer still
    // exists under the type's display name.
    const u16 id = m().createMaterialRenderer(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING);
    ASSERT_NE(id, 0xffff);
    EXPECT_STREQ(m().get(id)->getName(), "Unlit Textured Blend Texture Alpha No Culling");
    EXPECT_TRUE(log.contains("failed to create material renderer"));
    EXPECT_TRUE(log.contains("Default effects lack a built-in material type, it is built in code instead"));
}

TEST_F(BuiltInTypesTest, WithoutTheFileEveryTypeIsBuiltInCode)
{
    // No reader installed (the scene-file reader is absent), and a reader that finds no file.
    for (bool reader : {false, true})
    {
        // A fresh driver each round makes the manager build again under this round's reader
        // setting.
        delete driver;
        driver = new FixedDriver();
        log.messages.clear();
        // In the second round the reader is installed, but SetUp left the double without any file.
        // Both rounds therefore log "Could not read the default effects", and neither logs at
        // error level.
        CMaterialRendererManager::setBuiltInTypesReader(reader ? &ColladaDatabaseDouble::readBuiltInTypes
                                                               : nullptr);
        const auto rect = m().createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
        ASSERT_TRUE(rect);
        EXPECT_TRUE(log.contains("Could not read the default effects")) << reader;
        EXPECT_FALSE(log.hasLevel(ELL_ERROR)) << reader;
        EXPECT_EQ(m().createMaterialRenderer(EMT_TODO), 0xffff);
        for (u32 type = 0; type < EMT_COUNT; ++type)
        {
            if (type != EMT_TODO)
            {
                EXPECT_NE(m().createMaterialRenderer(static_cast<E_MATERIAL_TYPE>(type)), 0xffff) << type;
            }
        }

        // Untextured: diffuse colour only, opaque white by default; alpha blended without depth test.
        const CMaterialRenderer& r = *rect->getMaterialRenderer();
        // The in-code untextured renderer has only a diffuse colour, which defaults to opaque
        // white.
        ASSERT_EQ(r.getParameterCount(), 1);
        SColor color;
        EXPECT_TRUE(rect->getParameter(r.getParameterID(ESPT_DIFFUSE_COLOR), 0, color));
        EXPECT_EQ(color, SColor(255, 255, 255, 255));
        const detail::renderpass::SRenderState& state = r.getTechnique(0).Passes[0].RenderState;
        EXPECT_TRUE(state.getBlendEnable());
        EXPECT_FALSE(state.getDepthTest());
        // Standard alpha blending: source alpha against one minus source alpha.
        EXPECT_EQ(state.getSourceBlend(), static_cast<u32>(EBF_SRC_ALPHA));
        EXPECT_EQ(state.getDestinationBlend(), static_cast<u32>(EBF_ONE_MINUS_SRC_ALPHA));

        // Textured images with texture alpha: a texture and its matrix, depth off, no culling.
        const auto image =
            m().createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH);
        const CMaterialRenderer& ri = *image->getMaterialRenderer();
        EXPECT_NE(ri.getParameterID(ESPT_TEXTURE), 0xffff);
        EXPECT_NE(ri.getParameterID(ESPT_TEXTURE_MATRIX), 0xffff);
        EXPECT_FALSE(ri.getTechnique(0).Passes[0].RenderState.getCullEnable());
        const auto multi = m().createMaterialInstance(EMT_UNLIT_MULTI_TEXTURED_BLEND);
        // The second argument picks among several texture parameters; for the multi-textured type,
        // texture index 2 has parameter id 3.
        EXPECT_EQ(multi->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 2), 3);
    }
}

TEST_F(BuiltInTypesTest, TheNullDriverGetsRenderersWithoutParameters)
{
    // A null driver with no device: its manager gives renderers with no parameters and still
    // refuses EMT_TODO.
    video::CNullDriver null(nullptr);
    const auto material = null.getMaterialRendererManager().createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getParameterCount(), 0);
    EXPECT_EQ(null.getMaterialRendererManager().createMaterialInstance(EMT_TODO), nullptr);
}
