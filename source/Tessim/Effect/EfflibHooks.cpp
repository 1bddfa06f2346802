// The effect library's four hooks, as this game answers them. Built as objects of their own that go
// into every program linking the game, since the library (linked after the game) calls them.
#include "Common/Root.h"
#include "Effect/EffectManager.h"
#include "Efflib/EfflibHooks.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace
{
struct SSharedMaterials
{
    ostrel::video::IVideoDriver* Driver = nullptr;
    boost::intrusive_ptr<ostrel::video::CMaterial> Additive;
    boost::intrusive_ptr<ostrel::video::CMaterial> Blended;
};

SSharedMaterials& sharedMaterials()
{
    static SSharedMaterials materials;
    return materials;
}
} // namespace

ostrel::IDevice* EfflibGetOstrelDevice()
{
    Root* root = Root::Get();
    return root ? root->m_pDevice : nullptr;
}

const char* EfflibGetTextureSearchPath()
{
    static const char path[] = "";
    return path;
}

ostrel::collada::CColladaFactory* EfflibGetColladaFactory()
{
    // The effects' own factory: every creation keeps the engine's default, but it is a separate object
    // from the engine's default instance, living until the program ends.
    static ostrel::collada::CColladaFactory factory;
    return &factory;
}

boost::intrusive_ptr<ostrel::video::CMaterial> EfflibGetMaterial(int blendType)
{
    Root* root = Root::Get();
    ostrel::video::IVideoDriver* driver = root ? root->m_pVideoDriver : nullptr;
    SSharedMaterials& m = sharedMaterials();
    if (!driver) return nullptr;
    // Made once per driver: a device made anew (as tests do) gets materials of its own driver.
    if (m.Driver != driver)
    {
        m.Driver = driver;
        ostrel::video::CMaterialRendererManager& manager = driver->getMaterialRendererManager();
        m.Additive = manager.createMaterialInstance(
            ostrel::video::EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING);
        m.Blended = manager.createMaterialInstance(ostrel::video::EMT_UNLIT_TEXTURED_BLEND);
    }
    return blendType == 1 ? m.Additive : m.Blended;
}

void EfflibReleaseSharedMaterials()
{
    SSharedMaterials& m = sharedMaterials();
    m.Additive = nullptr;
    m.Blended = nullptr;
    m.Driver = nullptr;
}
