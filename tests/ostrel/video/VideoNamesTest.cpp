/*
 * Tests the video enum name tables and guessShaderParameterType, which maps a shader parameter
 * name to a parameter kind by looking it up in a dictionary. Each table is read up to its null
 * terminator and compared entry by entry. The guessing tests check listed spellings, kind names,
 * case differences and names that must not match, plus the dictionary size. The last test runs the
 * engine between init and exit to see the interned lower-case kind names in SNextType::StringsBank
 * appear and then be released before the shared-string heap is checked.
 */
#include "ostrel/OstrelInit.h"
#include "ostrel/video/videoEnumNames.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using namespace ostrel::video;

namespace ostrel
{
namespace video
{
namespace detail
{
// Declaration of a function in the engine's detail namespace, reached directly so the test can
// check the dictionary size.
unsigned getShaderParameterDictionarySize();
}
} // namespace video
} // namespace ostrel

namespace
{
// Copies entries until the first null, so the table must be null-terminated; a table whose first
// entry is null gives an empty vector.
std::vector<std::string> toVector(const char* const* table)
{
    std::vector<std::string> out;
    for (; *table; ++table)
        out.push_back(*table);
    return out;
}

TEST(VideoEnumNames, TablesHoldTheStoredNamesAndEndWithNull)
{
    typedef std::vector<std::string> V;
    EXPECT_EQ(toVector(getStrings<E_SHADE_MODEL>()), (V{"Flat", "Smooth"}));
    EXPECT_EQ(toVector(getStrings<E_FOG_MODE>()), (V{"None", "Linear", "Exp", "Exp2"}));
    EXPECT_EQ(toVector(getStrings<E_RENDER_HINT>()), (V{"Fastest", "Nicest", "Don't Care"}));
    EXPECT_EQ(toVector(getStrings<E_TEXTURE_ENV_MODE>()),
              (V{"Modulate", "Replace", "Decal", "Blend", "Add", "Combine"}));
    EXPECT_EQ(toVector(getStrings<E_TEXTURE_COMBINE_MODE>()),
              (V{"Modulate", "Replace", "Add", "Add Signed", "Interpolate", "Substract", "DOT3 RGB"}));
    EXPECT_EQ(toVector(getStrings<E_TEXTURE_COMBINE_SOURCE>()),
              (V{"Texture", "Constant", "Previous", "Primary Color"}));
    EXPECT_EQ(toVector(getStrings<E_TEXTURE_COMBINE_OPERAND>()),
              (V{"Source Color", "1 - Source Color", "Source Alpha", "1 - Source Alpha"}));
    EXPECT_EQ(toVector(getStrings<E_LIGHT_TYPE>()), (V{"Point", "Spot", "Directional", "Ambient"}));
    EXPECT_EQ(toVector(getStrings<E_COMPARE_FUNC>()),
              (V{"Never", "Less", "Equal", "Less or Equal", "Greater", "Not Equal", "Greater or Equal",
                 "Always", "Separate"}));

    // Material names are spot-checked by index; the count of 14 pins the table length.
    const V materials = toVector(getStrings<E_MATERIAL_TYPE>());
    ASSERT_EQ(materials.size(), 14u);
    EXPECT_EQ(materials[0], "Unlit Non Textured");
    EXPECT_EQ(materials[5], "**** TODO ****");
    EXPECT_EQ(materials[8], "Unlit Textured Additive Blend No Depth No Culling");
    EXPECT_EQ(materials[13], "Unlit Multi Textured Blend");

    const V kinds = toVector(getStrings<E_SHADER_PARAMETER_TYPE>());
    // Kind names are indexed by enum value, 56 of them before the terminator.
    ASSERT_EQ(kinds.size(), 56u);
    EXPECT_EQ(kinds[8], "Emsission Color");
    EXPECT_EQ(kinds[26], "Light Cone Angles");
    EXPECT_EQ(kinds[52], "Camera Near and Far");
    EXPECT_EQ(kinds[55], "Viewport Dimensions Inverse");

    const V valueTypes = toVector(getStrings<E_SHADER_PARAMETER_VALUE_TYPE>());
    ASSERT_EQ(valueTypes.size(), 20u);
    EXPECT_EQ(valueTypes[15], "samplerCUBE");
    EXPECT_EQ(valueTypes[19], "light");
}

TEST(ShaderParameterNames, GuessesKindFromNameIgnoringCase)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // Each case pairs a name with the kind expected; variants of one kind show which spellings and
    // case differences are accepted, and the ESPT_UNKNOWN cases show near misses that are not.
    const Case cases[] = {
        {"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
        {"Light_Position", ESPT_LIGHT_POSITION},
        {"LIGHT POSITION", ESPT_LIGHT_POSITION}, // the kind name itself
        {"light.position", ESPT_LIGHT_POSITION},
        {"emissioncolormaterial", ESPT_EMISSION_COLOR},
        {"Emsission Color", ESPT_EMISSION_COLOR},
        {"Texture", ESPT_TEXTURE}, // listed spelling and kind name agree
        {"Sampler3", ESPT_TEXTURE},
        {"sampler4", ESPT_UNKNOWN}, // deliberately not a spelling
        {"texture_matrix7", ESPT_TEXTURE_MATRIX},
        {"TextureEnvColor0", ESPT_TEXTURE_ENV_COLOR},
        {"specularpower", ESPT_SHININESS},
        {"Fog.Start_End", ESPT_FOG_START_END},
        {"vewport", ESPT_VIEWPORT},
        {"Viewport", ESPT_VIEWPORT},
        {"viewportdimension", ESPT_UNKNOWN}, // only the misspelt form is a key
        {"VewportDimensionInv", ESPT_VIEWPORT_DIMENSIONS_INVERSE},
        {"camnearandfar", ESPT_CAMERA_NEAR_FAR},
        {"Camera Near and Far", ESPT_CAMERA_NEAR_FAR},
        {"matprojectionit", ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE},
        {"Light Position [0]", ESPT_UNKNOWN}, // array suffixes are not stripped
        {"Light", ESPT_LIGHT},
        {"", ESPT_UNKNOWN},
        {"texture ", ESPT_UNKNOWN}, // whole-text match only
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessShaderParameterType(c.name), c.type) << c.name;
    // A null name gives ESPT_UNKNOWN rather than failing.
    EXPECT_EQ(guessShaderParameterType(nullptr), ESPT_UNKNOWN);
    // Adding or removing a dictionary spelling must change this count.
    EXPECT_EQ(ostrel::video::detail::getShaderParameterDictionarySize(), 233u);
}

TEST(ShaderParameterNames, EveryKindNameGuessesItsOwnKind)
{
    const char* const* names = getStrings<E_SHADER_PARAMETER_TYPE>();
    // The index i is the enum value, so each kind's own display name must be a key that maps back
    // to it.
    for (int i = 0; names[i]; ++i)
        EXPECT_EQ(guessShaderParameterType(names[i]), i) << names[i];
}
TEST(ShaderParameterNames, BankInternsLowerCasedNamesWhileTheEngineRuns)
{
    tessim_test::RecordingLogger logger;
    // The bank is checked only while the engine is initialised.
    ASSERT_TRUE(ostrel::init());
    EXPECT_EQ(guessShaderParameterType("matWVP"), ESPT_MODEL_VIEW_PROJECTION_MATRIX);
    // Bank entries are the kind names lower-cased, stored as shared strings.
    EXPECT_STREQ(SNextType::StringsBank[ESPT_LIGHT_POSITION].c_str(), "light position");
    EXPECT_STREQ(SNextType::StringsBank[ESPT_EMISSION_COLOR].c_str(), "emsission color");
    EXPECT_TRUE(SNextType::StringsBank[ESPT_CAMERA_NEAR_FAR] ==
                ostrel::core::SSharedString("camera near and far"));
    ASSERT_TRUE(ostrel::exit());
    // The bank let its names go before the shared-string heap checked for leftovers.
    EXPECT_FALSE(SNextType::StringsBank[0]);
    // The logger would catch a shared-string leak warning from exit.
    EXPECT_FALSE(logger.contains("not properly cleaned up"));
    // Guessing does not need the engine.
    EXPECT_EQ(guessShaderParameterType("FogColor"), ESPT_FOG_COLOR);
}
} // namespace
