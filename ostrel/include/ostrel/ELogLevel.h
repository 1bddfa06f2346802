/*
 * Message severities as rising numbers; ELL_NONE sits above every real severity.
 */
#pragma once

namespace ostrel
{
enum ELOG_LEVEL
{
    ELL_INFORMATION = 0,
    ELL_WARNING = 1,
    ELL_ERROR = 2,
    ELL_NONE = 3
};
} // namespace ostrel
