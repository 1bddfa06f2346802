/*
 * Maps shader parameter names to E_SHADER_PARAMETER_TYPE kinds without regard to case, and keeps a
 * bank of interned lower-case kind names while the engine runs. A dictionary is built once, on
 * first use, from the fixed spelling table followed by the lower-cased kind names that
 * videoEnumNames supplies; each kind name maps to its index. guessShaderParameterType fetches that
 * dictionary, fills SNextType::StringsBank if it is still empty and the engine is running, then
 * lower-cases the name and looks it up. A static initializer registers the shared-string heap step
 * and this file's stop step, which empties the bank again.
 */
#include "ostrel/OstrelInit.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/video/videoEnumNames.h"
#include <cctype>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// One table entry: a spelling and the kind it stands for.
struct SSpelling
{
    // Must be all lower case: lookups lower-case the name first, so a key holding an upper-case
    // letter could never be found.
    const char* key;
    E_SHADER_PARAMETER_TYPE type;
};

// Usual spellings of parameter names in shader sources and effect files, lower case. "vewport" is the
// spelling that effect files carry; the correct one comes in with the kind names below.
const SSpelling spellings[] = {
    {"texture", ESPT_TEXTURE},
    {"texture0", ESPT_TEXTURE},
    {"texture1", ESPT_TEXTURE},
    {"texture2", ESPT_TEXTURE},
    {"texture3", ESPT_TEXTURE},
    {"texture4", ESPT_TEXTURE},
    {"texture5", ESPT_TEXTURE},
    {"texture6", ESPT_TEXTURE},
    {"texture7", ESPT_TEXTURE},
    {"texture8", ESPT_TEXTURE},
    {"sampler", ESPT_TEXTURE},
    {"sampler0", ESPT_TEXTURE},
    {"sampler1", ESPT_TEXTURE},
    {"sampler2", ESPT_TEXTURE},
    {"sampler3", ESPT_TEXTURE},
    {"sampler5", ESPT_TEXTURE},
    {"sampler6", ESPT_TEXTURE},
    {"sampler7", ESPT_TEXTURE},
    {"sampler8", ESPT_TEXTURE},
    {"mattexcoord", ESPT_TEXTURE_MATRIX},
    {"mattexcoord0", ESPT_TEXTURE_MATRIX},
    {"mattexcoord1", ESPT_TEXTURE_MATRIX},
    {"mattexcoord2", ESPT_TEXTURE_MATRIX},
    {"mattexcoord3", ESPT_TEXTURE_MATRIX},
    {"mattexcoord4", ESPT_TEXTURE_MATRIX},
    {"mattexcoord5", ESPT_TEXTURE_MATRIX},
    {"mattexcoord6", ESPT_TEXTURE_MATRIX},
    {"mattexcoord7", ESPT_TEXTURE_MATRIX},
    {"texture_matrix", ESPT_TEXTURE_MATRIX},
    {"texture_matrix0", ESPT_TEXTURE_MATRIX},
    {"texture_matrix1", ESPT_TEXTURE_MATRIX},
    {"texture_matrix2", ESPT_TEXTURE_MATRIX},
    {"texture_matrix3", ESPT_TEXTURE_MATRIX},
    {"texture_matrix4", ESPT_TEXTURE_MATRIX},
    {"texture_matrix5", ESPT_TEXTURE_MATRIX},
    {"texture_matrix6", ESPT_TEXTURE_MATRIX},
    {"texture_matrix7", ESPT_TEXTURE_MATRIX},
    {"texturematrix", ESPT_TEXTURE_MATRIX},
    {"texturematrix0", ESPT_TEXTURE_MATRIX},
    {"texturematrix1", ESPT_TEXTURE_MATRIX},
    {"texturematrix2", ESPT_TEXTURE_MATRIX},
    {"texturematrix3", ESPT_TEXTURE_MATRIX},
    {"texturematrix4", ESPT_TEXTURE_MATRIX},
    {"texturematrix5", ESPT_TEXTURE_MATRIX},
    {"texturematrix6", ESPT_TEXTURE_MATRIX},
    {"texturematrix7", ESPT_TEXTURE_MATRIX},
    {"textureenvcolor0", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor1", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor2", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor3", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor4", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor5", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor6", ESPT_TEXTURE_ENV_COLOR},
    {"textureenvcolor7", ESPT_TEXTURE_ENV_COLOR},
    {"ambientcolormaterial", ESPT_AMBIENT_COLOR},
    {"ambientcolor", ESPT_AMBIENT_COLOR},
    {"diffusecolormaterial", ESPT_DIFFUSE_COLOR},
    {"diffusecolor", ESPT_DIFFUSE_COLOR},
    {"specularcolormaterial", ESPT_SPECULAR_COLOR},
    {"specularcolor", ESPT_SPECULAR_COLOR},
    {"emissioncolormaterial", ESPT_EMISSION_COLOR},
    {"emissioncolor", ESPT_EMISSION_COLOR},
    {"shininess", ESPT_SHININESS},
    {"specularpower", ESPT_SHININESS},
    {"bone_matrices", ESPT_BONE_MATRICES},
    {"bonematrices", ESPT_BONE_MATRICES},
    {"bone_texture", ESPT_BONE_TEXTURE},
    {"bonetexture", ESPT_BONE_TEXTURE},
    {"bone_texture_params", ESPT_BONE_TEXTURE_PARAMS},
    {"bonetextureparams", ESPT_BONE_TEXTURE_PARAMS},
    {"bone_quat0", ESPT_BONE_QUATERNIONS_0},
    {"bonequat0", ESPT_BONE_QUATERNIONS_0},
    {"bone_quat1", ESPT_BONE_QUATERNIONS_1},
    {"bonequat1", ESPT_BONE_QUATERNIONS_1},
    {"weightmask", ESPT_WEIGHT_MASK},
    {"weight_mask", ESPT_WEIGHT_MASK},
    {"light.position", ESPT_LIGHT_POSITION},
    {"lightposition", ESPT_LIGHT_POSITION},
    {"light_position", ESPT_LIGHT_POSITION},
    {"light.direction", ESPT_LIGHT_DIRECTION},
    {"lightdirection", ESPT_LIGHT_DIRECTION},
    {"light_direction", ESPT_LIGHT_DIRECTION},
    {"light.attenuation", ESPT_LIGHT_ATTENUATION},
    {"lightattenuation", ESPT_LIGHT_ATTENUATION},
    {"light_attenuation", ESPT_LIGHT_ATTENUATION},
    {"light.ambientcolor", ESPT_LIGHT_AMBIENT_COLOR},
    {"light.ambient_color", ESPT_LIGHT_AMBIENT_COLOR},
    {"lightambientcolor", ESPT_LIGHT_AMBIENT_COLOR},
    {"light_ambient_color", ESPT_LIGHT_AMBIENT_COLOR},
    {"light.diffusecolor", ESPT_LIGHT_DIFFUSE_COLOR},
    {"light.diffuse_color", ESPT_LIGHT_DIFFUSE_COLOR},
    {"lightdiffusecolor", ESPT_LIGHT_DIFFUSE_COLOR},
    {"light_diffuse_color", ESPT_LIGHT_DIFFUSE_COLOR},
    {"light.specularcolor", ESPT_LIGHT_SPECULAR_COLOR},
    {"light.specular_color", ESPT_LIGHT_SPECULAR_COLOR},
    {"lightspecularcolor", ESPT_LIGHT_SPECULAR_COLOR},
    {"light_specular_color", ESPT_LIGHT_SPECULAR_COLOR},
    {"light.spotexponent", ESPT_LIGHT_SPOT_EXPONENT},
    {"light.spot_exponent", ESPT_LIGHT_SPOT_EXPONENT},
    {"lightspotexponent", ESPT_LIGHT_SPOT_EXPONENT},
    {"light_spot_exponent", ESPT_LIGHT_SPOT_EXPONENT},
    {"light.spotcutoff", ESPT_LIGHT_SPOT_CUTOFF},
    {"light.spot_cutoff", ESPT_LIGHT_SPOT_CUTOFF},
    {"lightspotcutoff", ESPT_LIGHT_SPOT_CUTOFF},
    {"light_spot_cutoff", ESPT_LIGHT_SPOT_CUTOFF},
    {"fogdensity", ESPT_FOG_DENSITY},
    {"fog_density", ESPT_FOG_DENSITY},
    {"fog.density", ESPT_FOG_DENSITY},
    {"fogstartend", ESPT_FOG_START_END},
    {"fog_startend", ESPT_FOG_START_END},
    {"fog_start_end", ESPT_FOG_START_END},
    {"fog.startend", ESPT_FOG_START_END},
    {"fog.start_end", ESPT_FOG_START_END},
    {"fogcolor", ESPT_FOG_COLOR},
    {"fog_color", ESPT_FOG_COLOR},
    {"fog.color", ESPT_FOG_COLOR},
    {"pointsize", ESPT_POINT_SIZE},
    {"worldmatrix", ESPT_MODEL_MATRIX},
    {"matmodel", ESPT_MODEL_MATRIX},
    {"matworld", ESPT_MODEL_MATRIX},
    {"viewmatrix", ESPT_VIEW_MATRIX},
    {"matview", ESPT_VIEW_MATRIX},
    {"projectionmatrix", ESPT_PROJECTION_MATRIX},
    {"matprojection", ESPT_PROJECTION_MATRIX},
    {"worldviewmatrix", ESPT_MODEL_VIEW_MATRIX},
    {"worldview", ESPT_MODEL_VIEW_MATRIX},
    {"matmodelview", ESPT_MODEL_VIEW_MATRIX},
    {"matworldview", ESPT_MODEL_VIEW_MATRIX},
    {"worldviewprojectionmatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
    {"worldviewprojection", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
    {"matwvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
    {"matmodelviewprojection", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
    {"matworldviewprojection", ESPT_MODEL_VIEW_PROJECTION_MATRIX},
    {"matmodeli", ESPT_MODEL_MATRIX_INVERSE},
    {"matmodelinv", ESPT_MODEL_MATRIX_INVERSE},
    {"matworldi", ESPT_MODEL_MATRIX_INVERSE},
    {"matworldinv", ESPT_MODEL_MATRIX_INVERSE},
    {"matviewi", ESPT_VIEW_MATRIX_INVERSE},
    {"matviewinv", ESPT_VIEW_MATRIX_INVERSE},
    {"matmodelviewi", ESPT_MODEL_VIEW_INVERSE},
    {"matmodelviewinv", ESPT_MODEL_VIEW_INVERSE},
    {"matworldviewi", ESPT_MODEL_VIEW_INVERSE},
    {"matworldviewinv", ESPT_MODEL_VIEW_INVERSE},
    {"matmodelviewprojectioni", ESPT_MODEL_VIEW_PROJECTION_INVERSE},
    {"matmodelviewprojectioninv", ESPT_MODEL_VIEW_PROJECTION_INVERSE},
    {"matworldviewprojectioni", ESPT_MODEL_VIEW_PROJECTION_INVERSE},
    {"matworldviewprojectioninv", ESPT_MODEL_VIEW_PROJECTION_INVERSE},
    {"matmodelit", ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE},
    {"matworldit", ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE},
    {"matviewit", ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE},
    {"matmodelviewit", ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE},
    {"matworldviewit", ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE},
    {"matmodelviewprojectionit", ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE},
    {"matworldviewprojectionit", ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE},
    {"matmodelt", ESPT_MODEL_MATRIX_TRANSPOSE},
    {"matmodeltrans", ESPT_MODEL_MATRIX_TRANSPOSE},
    {"matworldt", ESPT_MODEL_MATRIX_TRANSPOSE},
    {"matworldtrans", ESPT_MODEL_MATRIX_TRANSPOSE},
    {"matviewt", ESPT_VIEW_MATRIX_TRANSPOSE},
    {"matviewtrans", ESPT_VIEW_MATRIX_TRANSPOSE},
    {"matmodelviewt", ESPT_MODEL_VIEW_MATRIX_TRANSPOSE},
    {"matmodelviewtrans", ESPT_MODEL_VIEW_MATRIX_TRANSPOSE},
    {"matworldviewt", ESPT_MODEL_VIEW_MATRIX_TRANSPOSE},
    {"matworldviewtrans", ESPT_MODEL_VIEW_MATRIX_TRANSPOSE},
    {"matmodelviewprojectiont", ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE},
    {"matmodelviewprojectiontrans", ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE},
    {"matworldviewprojectiont", ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE},
    {"matworldviewprojectiontrans", ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE},
    {"matprojectioni", ESPT_PROJECTION_MATRIX_INVERSE},
    {"matprojectioninv", ESPT_PROJECTION_MATRIX_INVERSE},
    {"matprojectiont", ESPT_PROJECTION_MATRIX_TRANSPOSE},
    {"matprojectiontrans", ESPT_PROJECTION_MATRIX_TRANSPOSE},
    {"matprojectionit", ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE},
    {"camnearandfar", ESPT_CAMERA_NEAR_FAR},
    {"vewport", ESPT_VIEWPORT},
    {"vewportdimension", ESPT_VIEWPORT_DIMENSIONS},
    {"vewportsize", ESPT_VIEWPORT_DIMENSIONS},
    {"vewportdimensioni", ESPT_VIEWPORT_DIMENSIONS_INVERSE},
    {"vewportdimensioninv", ESPT_VIEWPORT_DIMENSIONS_INVERSE},
};

// Writes a lower-cased copy of text into out, one byte at a time; for example "MatWorld" becomes
// "matworld". text must not be null and ends at its terminator.
void toLower(const char* text, core::stringc& out)
{
    // Clearing first lets callers reuse one buffer across calls, as the loop in buildDictionary
    // does.
    out.clear();
    // On the next line, the cast to unsigned char keeps bytes above 127 out of the negative range,
    // where std::tolower has undefined behaviour; such bytes are lowered as the current C locale
    // says.
    for (; *text; ++text)
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*text))));
}

// Keys are lower-case names; values are parameter kinds.
typedef core::map<core::stringc, E_SHADER_PARAMETER_TYPE> ParameterTypeDictionary;

// A kind name such as "Model View Matrix" is keyed as "model view matrix", spaces kept, and maps
// to the kind whose value is its index in the name table.
ParameterTypeDictionary buildDictionary()
{
    ParameterTypeDictionary dictionary;
    // insert() keeps an existing key, so a spelling listed earlier keeps its kind over a kind name.
    for (const SSpelling& s : spellings)
        dictionary.insert(ParameterTypeDictionary::value_type(core::stringc(s.key), s.type));
    // The null pointer only picks the E_SHADER_PARAMETER_TYPE overload; the result is the
    // nullptr-terminated name table whose entry i names the kind with value i.
    const char* const* names = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    core::stringc lower;
    // Stops at the terminating nullptr rather than at ESPT_COUNT; the static_assert beside the
    // table makes the two agree.
    for (int i = 0; names[i]; ++i)
    {
        toLower(names[i], lower);
        dictionary.insert(
            ParameterTypeDictionary::value_type(lower, static_cast<E_SHADER_PARAMETER_TYPE>(i)));
    }
    return dictionary;
}

// The function-local static is built on the first call, with the thread-safe initialisation C++11
// guarantees, and every later call returns the same map, so the tables are read only once.
const ParameterTypeDictionary& getDictionary()
{
    static const ParameterTypeDictionary dictionary = buildDictionary();
    return dictionary;
}

// Interns the lower-cased kind names once the shared-string heap is there; the dictionary itself keeps its
// own copies of the keys, so guessing works whether or not the engine runs.
void fillStringsBank()
{
    // Only while the engine runs: before it starts there is no shared-string heap to intern into.
    if (SNextType::StringsBank[0] || InitializationCount <= 0) return;
    // Uses the same name table as buildDictionary, so bank slot i holds the same lower-case string
    // as the dictionary key for kind i.
    const char* const* names = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    core::stringc lower;
    // Bounded by ESPT_COUNT, which is the bank's size; the table has exactly one entry more, its
    // nullptr.
    for (int i = 0; i < ESPT_COUNT; ++i)
    {
        toLower(names[i], lower);
        // Slot 0 is filled first; once it is set, the check above returns early, so later guesses
        // don't intern the names again.
        SNextType::StringsBank[i] = core::SSharedString(lower.c_str());
    }
}

// Start/stop step: at stop the bank lets its names go, before the shared-string heap checks that none is
// left.
void init(bool starting)
{
    // Nothing to do at start: the bank is filled lazily by fillStringsBank on the first guess made
    // while the engine runs.
    if (starting) return;
    // Assigning a default SSharedString drops the interned name each slot held.
    for (int i = 0; i < ESPT_COUNT; ++i)
        SNextType::StringsBank[i] = core::SSharedString();
}

// Registers, once per process thanks to isRegistered, the shared-string heap's step and then this
// file's init step, in that order. Always returns false; the value exists only so
// StringsBankStepRegistered can run this call during static initialisation.
bool registerNextTypeStringsBankInit()
{
    static bool isRegistered = false;
    if (!isRegistered)
    {
        core::detail::registerSharedStringHeapInit();
        registerInitStep(&init);
        isRegistered = true;
    }
    return false;
}

// Initialising this namespace-scope constant runs the registration while this translation unit is
// statically initialised, before main.
const bool StringsBankStepRegistered = registerNextTypeStringsBankInit();
} // namespace

// One interned name per kind, indexed by kind value; left empty until fillStringsBank runs.
core::SSharedString SNextType::StringsBank[ESPT_COUNT];

namespace detail
{
// Number of keys in the spelling dictionary; lets tests see that no spelling went missing.
unsigned getShaderParameterDictionarySize()
{
    // Counts distinct keys, so a spelling that equals a lower-cased kind name counts once.
    return static_cast<unsigned>(getDictionary().size());
}
} // namespace detail

// Returns ESPT_UNKNOWN for a null or unrecognised name. The whole string is matched after
// lower-casing, with no trimming: "MatWorldViewProjection" becomes "matworldviewprojection" and
// gives ESPT_MODEL_VIEW_PROJECTION_MATRIX, "Fog Color" becomes "fog color" and gives the kind
// named "Fog Color", while " matview" with a leading space gives ESPT_UNKNOWN.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name)
{
    if (!name) return ESPT_UNKNOWN;
    const ParameterTypeDictionary& dictionary = getDictionary();
    // Filling the bank here rather than at start means it waits until the engine is running;
    // before that fillStringsBank returns at once, and the lookup below works either way.
    fillStringsBank();
    core::stringc lower;
    toLower(name, lower);
    ParameterTypeDictionary::const_iterator it = dictionary.find(lower);
    return it == dictionary.end() ? ESPT_UNKNOWN : it->second;
}
} // namespace video
} // namespace ostrel
