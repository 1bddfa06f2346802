#pragma once
// What the effect library needs of the program it runs in. The program defines these four hooks;
// the library knows nothing else of it.
#include "ostrel/core/vector3d.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IDevice;
namespace collada
{
class CColladaFactory;
}
namespace video
{
class CMaterial;
}
} // namespace ostrel

// The engine device: its file system, video driver and scene manager.
ostrel::IDevice* EfflibGetOstrelDevice();
// Folder prefix of effect textures (may be empty).
const char* EfflibGetTextureSearchPath();
// The factory the scene files that effects name are built with.
ostrel::collada::CColladaFactory* EfflibGetColladaFactory();
// A new counted reference to the shared material of a blend type: 1 additive, any other value blended.
boost::intrusive_ptr<ostrel::video::CMaterial> EfflibGetMaterial(int blendType);

namespace efflib
{
// Effect files count frames of 33.333 ms; this is the float 0x42055555.
const float kFrameMs = 33.333332f;
// The integer part of a float, held to the int range (values from a file can ask for more).
inline int toInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.f) return 2147483520;
    if (v <= -2147483648.f) return -2147483647 - 1;
    return static_cast<int>(v);
}
inline int framesToMs(int frames)
{
    return toInt(static_cast<float>(frames) * kFrameMs);
}

// a + rand() % (b - a + 1), the remainder taking the sign of the dividend. A range of width 0
// (a = b + 1, which a random percentage of 1 or -1 asks for) gives a, where the modulus would
// otherwise be zero.
int eff_rand(int a, int b);
// Each component (rand() & 0x3FF) - 512.
ostrel::core::vector3df randomVector();
// The factor 1 + 0.01 x eff_rand(p, 0) of a random percentage applied upward.
float upwardFactor(int percentage);
// The engine's normalisation: a zero vector stays zero.
ostrel::core::vector3df normalized(ostrel::core::vector3df v);
} // namespace efflib
