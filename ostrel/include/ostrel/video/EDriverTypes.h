#pragma once
#include "ostrel/ostrelTypes.h"
#include "ostrel/video/EOrthoOrientation.h"

namespace ostrel
{
namespace video
{
// Bit sets naming the driver family an object belongs to; an object fits a driver when the
// two sets share a bit.
enum E_DRIVER_TYPE_BITS
{
    EDTB_NULL = 0,
    EDTB_OPENGL_ES = 2,
    EDTB_FIXED_GL = 7,
    EDTB_GL_OBJECTS = 127
};

enum E_PRIMITIVE_TYPE
{
    EPT_POINTS = 0,
    EPT_POINT_SPRITES,
    EPT_LINE_STRIP,
    EPT_LINE_LOOP,
    EPT_LINES,
    EPT_TRIANGLE_STRIP,
    EPT_TRIANGLE_FAN,
    EPT_TRIANGLES,
    EPT_QUAD_STRIP,
    EPT_QUADS
};

enum E_INDEX_TYPE
{
    EIT_8BIT = 0,
    EIT_16BIT,
    EIT_32BIT
};

// Together view and world make the model-view (world applied first).
enum E_TRANSFORMATION_STATE
{
    ETS_VIEW = 0,
    ETS_WORLD,
    ETS_PROJECTION,
    ETS_COUNT
};

// Optional capabilities a driver may offer; the base keeps one switch per value.
enum E_VIDEO_DRIVER_FEATURE
{
    EVDF_RENDER_TO_TARGET = 0,
    EVDF_HARDWARE_TL,
    EVDF_MULTITEXTURE,
    EVDF_BILINEAR_FILTER,
    EVDF_MIP_MAP,
    EVDF_MIP_MAP_AUTO_UPDATE,
    EVDF_STENCIL_BUFFER,
    EVDF_VERTEX_SHADER_1_1,
    EVDF_VERTEX_SHADER_2_0,
    EVDF_VERTEX_SHADER_3_0,
    EVDF_PIXEL_SHADER_1_1,
    EVDF_PIXEL_SHADER_1_2,
    EVDF_PIXEL_SHADER_1_3,
    EVDF_PIXEL_SHADER_1_4,
    EVDF_PIXEL_SHADER_2_0,
    EVDF_PIXEL_SHADER_3_0,
    EVDF_ARB_VERTEX_PROGRAM_1,
    EVDF_ARB_FRAGMENT_PROGRAM_1,
    EVDF_ARB_GLSL,
    EVDF_HLSL,
    EVDF_TEXTURE_NPOT,
    EVDF_FRAMEBUFFER_OBJECT,
    EVDF_VERTEX_BUFFER_OBJECT,
    EVDF_TEXTURE_COMPRESSED_PVRTC,
    EVDF_COUNT
};

// Where the vertex data of a processed draw lives.
enum E_PROCESS_BUFFER_TYPE
{
    EPBT_TEMPORARY = 0,
    EPBT_KEPT
};

// Option bits of the driver's option word.
enum E_DRIVER_OPTION
{
    EDO_EXCLUSIVE_1 = 1,
    EDO_EXCLUSIVE_2 = 2,
    EDO_EXCLUSIVE_4 = 4,
    EDO_EXCLUSIVE_8 = 8,
    EDO_EXCLUSIVE_MASK = 15,
    EDO_MIPMAPS = 16,
    EDO_BATCHING = 128,
    EDO_BATCH_NO_FLUSH = 256
};

// Result codes of getProcessBuffer.
enum E_PROCESS_BUFFER_RESULT
{
    EPBR_FILL = 4,
    EPBR_FILL_BATCH = 5,
    EPBR_NONE = 8,
    EPBR_KEPT = 9,
    EPBR_REFUSED = 16
};
} // namespace video
} // namespace ostrel
