/*
 * Names the blend, face-culling, polygon-fill and stencil states the driver can be set to; each
 * enum is numbered from zero in declaration order and, unlike the included fixed-function enums,
 * has no count entry.
 */
#pragma once
#include "ostrel/ostrelTypes.h"
#include "ostrel/video/EFixedFunctionEnums.h"

namespace ostrel
{
namespace video
{
enum E_BLEND_FACTOR
{
    EBF_ZERO = 0,
    EBF_ONE,
    EBF_DST_COLOR,
    EBF_ONE_MINUS_DST_COLOR,
    EBF_SRC_COLOR,
    EBF_ONE_MINUS_SRC_COLOR,
    EBF_SRC_ALPHA,
    EBF_ONE_MINUS_SRC_ALPHA,
    EBF_DST_ALPHA,
    EBF_ONE_MINUS_DST_ALPHA,
    EBF_SRC_ALPHA_SATURATE
};

enum E_BLEND_EQUATION
{
    EBE_ADD = 0,
    EBE_SUBTRACT,
    EBE_REVERSE_SUBTRACT,
    EBE_MIN,
    EBE_MAX
};

enum E_FACE_SIDE
{
    EFS_BACK = 0,
    EFS_FRONT,
    EFS_FRONT_AND_BACK
};

enum E_FACE_WINDING
{
    // Because EFW_CCW is zero, a zero-initialised winding is counter-clockwise.
    EFW_CCW = 0,
    EFW_CW
};

enum E_POLYGON_MODE
{
    EPM_FILL = 0,
    EPM_LINE,
    EPM_POINT
};

enum E_STENCIL_OP
{
    ESO_KEEP = 0,
    ESO_ZERO,
    ESO_REPLACE,
    ESO_INCR,
    ESO_DECR,
    ESO_INVERT
};
} // namespace video
} // namespace ostrel
