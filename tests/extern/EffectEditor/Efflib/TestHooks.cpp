// The four hooks, as the game defines them, but over the device a test installs.
#include "EfflibTestSupport.h"
#include "Efflib/EfflibHooks.h"
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace efflib_test
{
ostrel::IDevice* g_device = nullptr;
}

ostrel::IDevice* EfflibGetOstrelDevice()
{
    return efflib_test::g_device;
}

const char* EfflibGetTextureSearchPath()
{
    // The empty path is what every caller of this hook gets back.
    return "";
}

ostrel::collada::CColladaFactory* EfflibGetColladaFactory()
{
    // A function-local static is built on the first call, and each later call returns the same
    // factory for the rest of the run.
    static ostrel::collada::CColladaFactory factory;
    return &factory;
}

boost::intrusive_ptr<ostrel::video::CMaterial> EfflibGetMaterial(int blendType)
{
    if (!efflib_test::g_device) return nullptr;
    ostrel::video::IVideoDriver* driver = efflib_test::g_device->getVideoDriver();
    // Blend type 1 picks the additive unlit material that skips depth and culling; any other
    // value, 0 or negative included, picks the plain unlit textured blend.
    return driver->getMaterialRendererManager().createMaterialInstance(
        blendType == 1 ? ostrel::video::EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING
                       : ostrel::video::EMT_UNLIT_TEXTURED_BLEND);
}
