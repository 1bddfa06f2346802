#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace scene
{
// Four characters in 32 bits, the first in the lowest byte.
constexpr u32 makeSceneNodeType(char c0, char c1, char c2, char c3)
{
    return static_cast<u32>(static_cast<u8>(c0)) | (static_cast<u32>(static_cast<u8>(c1)) << 8) |
           (static_cast<u32>(static_cast<u8>(c2)) << 16) | (static_cast<u32>(static_cast<u8>(c3)) << 24);
}

enum E_SCENE_NODE_TYPE : u32
{
    ESNT_UNKNOWN = makeSceneNodeType('u', 'n', 'k', 'n'),
    ESNT_SCENE_MANAGER = makeSceneNodeType('s', 'm', 'g', 'r'),
    ESNT_EMPTY = makeSceneNodeType('e', 'm', 't', 'y'),
    ESNT_CAMERA = makeSceneNodeType('c', 'a', 'm', '_'),
    ESNT_LIGHT = makeSceneNodeType('l', 'g', 'h', 't'),
    ESNT_MESH = makeSceneNodeType('m', 'e', 's', 'h'),
    ESNT_BILLBOARD = makeSceneNodeType('b', 'i', 'l', 'l'),
    ESNT_DUMMY_TRANSFORMATION = makeSceneNodeType('d', 'm', 'm', 'y'),
    ESNT_ANIMATED_MESH = makeSceneNodeType('a', 'm', 's', 'h'),
    ESNT_PARTICLE_SYSTEM = makeSceneNodeType('p', 't', 'c', 'l'),
    ESNT_OCT_TREE = makeSceneNodeType('o', 'c', 't', 't'),
    ESNT_SHADOW_VOLUME = makeSceneNodeType('s', 'h', 'd', 'w'),
    ESNT_SKY_BOX = makeSceneNodeType('s', 'k', 'y', '_'),
    ESNT_TERRAIN = makeSceneNodeType('t', 'e', 'r', 'r'),
    ESNT_TEXT = makeSceneNodeType('t', 'e', 'x', 't'),
    ESNT_WATER_SURFACE = makeSceneNodeType('w', 'a', 't', 'r'),
    // Names of the default factory only: they create mesh and camera nodes.
    ESNT_CUBE = makeSceneNodeType('c', 'u', 'b', 'e'),
    ESNT_SPHERE = makeSceneNodeType('s', 'p', 'h', 'r'),
    ESNT_CAMERA_MAYA = makeSceneNodeType('c', 'a', 'm', 'M'),
    ESNT_CAMERA_FPS = makeSceneNodeType('c', 'a', 'm', 'F'),
    // Nodes built from binary scene files and the effect library's emitters.
    ESNT_COLLADA_NODE = makeSceneNodeType('d', 'a', 'e', 'n'),
    ESNT_COLLADA_ROOT = makeSceneNodeType('d', 'a', 'e', 'r'),
    ESNT_COLLADA_CAMERA = makeSceneNodeType('d', 'a', 'e', 'c'),
    ESNT_COLLADA_MESH = makeSceneNodeType('d', 'a', 'e', 'm'),
    ESNT_COLLADA_SKIN_MESH = makeSceneNodeType('d', 'a', 'e', 's'),
    ESNT_COLLADA_MODULAR_SKIN_MESH = makeSceneNodeType('d', 'a', 'e', 'M'),
    ESNT_COLLADA_PARTICLE_SYSTEM = makeSceneNodeType('d', 'a', 'e', 'p'),
    ESNT_COLLADA_FORCE = makeSceneNodeType('d', 'a', 'e', 'f'),
    ESNT_EFFECT_EMITTER = makeSceneNodeType('e', 'm', 'i', 't'),
    // Never a node's type: matches every node in type searches.
    ESNT_ANY = makeSceneNodeType('a', 'n', 'y', '_')
};

// How the scene manager tests a node against the active camera's view.
enum E_CULLING_TYPE : u32
{
    EAC_OFF = 0,
    EAC_BOX = 1,
    EAC_FRUSTUM_BOX = 2,
    EAC_FRUSTUM_SPHERE = 4,
    EAC_FRUSTUM_BOX_3 = 8
};

// The literals of the culling attribute, indexed by literal number (see cullingToLiteralIndex).
extern const char* const AutomaticCullingNames[];
// Literal number of a culling value, -1 for a value that has none.
s32 cullingToLiteralIndex(u32 culling);
// Culling value of a literal number; -1 (no test culls it) for an unknown literal.
u32 cullingFromLiteralIndex(s32 index);

enum E_SCENE_NODE_RENDER_PASS
{
    ESNRP_CAMERA = 0,
    ESNRP_LIGHT = 1,
    ESNRP_SKY_BOX = 2,
    ESNRP_AUTOMATIC = 3,
    ESNRP_SOLID = 4,
    ESNRP_SHADOW = 5,
    ESNRP_TRANSPARENT = 6,
    // The current pass outside drawing.
    ESNRP_NONE = 7
};

enum E_SCENE_NODE_ANIMATOR_TYPE
{
    ESNAT_FLY_CIRCLE = 0,
    ESNAT_FLY_STRAIGHT,
    ESNAT_FOLLOW_SPLINE,
    ESNAT_ROTATION,
    ESNAT_TEXTURE,
    ESNAT_DELETION,
    ESNAT_COLLISION_RESPONSE,
    ESNAT_CAMERA_FPS,
    ESNAT_CAMERA_MAYA,
    ESNAT_COUNT,
    ESNAT_UNKNOWN
};
} // namespace scene
} // namespace ostrel
