// Effect and scene records of arbitrary images: every effect is built into a material renderer under the
// fixed-function and the null profile, its materials are made, and every visual scene is built into
// nodes, so a count, index or binding that reaches outside the image or a table shows up as a finding.
#include "../ostrel/collada/SceneFileImage.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMaterialRendererFromEffect.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/res/File.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CNullDriver.h"
#include <cstdint>

using namespace ostrel;

namespace
{
// The null driver with the fixed-function shaders, reporting the fixed-function family.
class FixedDriver : public video::CNullDriver
{
public:
    FixedDriver() : CNullDriver(nullptr), fixed(new video::CFixedGLShaderManager(this))
    {
        nullManager = ShaderManager;
        ShaderManager = fixed;
    }
    ~FixedDriver() override
    {
        getMaterialRendererManager().clear();
        ShaderManager = nullManager;
        delete fixed;
    }
    u32 getDriverType() const override { return video::EDTB_FIXED_GL; }

private:
    video::CFixedGLShaderManager* fixed;
    video::IShaderManager* nullManager;
};

void buildEffects(video::IVideoDriver* driver, const res::Ref& root)
{
    const collada::CColladaDatabase none;
    const u32 effects = root.countAt(60, 116);
    for (u32 e = 0; e < effects && e < 64; ++e)
        collada::effect::createMaterialRenderer(none, driver, root.arrayAt(60).element(e, 116), nullptr);
    const u32 materials = root.countAt(68, 64);
    for (u32 m = 0; m < materials && m < 64; ++m)
        collada::CColladaDatabase::DefaultFactory.createMaterial(none, driver,
                                                                 root.arrayAt(68).element(m, 64), nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = (ostrel::init(), true);
    (void)initialised;
    if (size > (1u << 20)) return 0;
    scene_file_test::BytesReader reader(data, size);
    res::File file;
    if (!file.Init(&reader, "fuzz", nullptr)) return 0;
    const res::Ref root = file.root();
    {
        FixedDriver fixed;
        buildEffects(&fixed, root);
    }
    {
        video::CNullDriver null(nullptr);
        buildEffects(&null, root);
    }
    const collada::CColladaDatabase none;
    const u32 scenes = root.countAt(108, 16);
    for (u32 s = 0; s < scenes && s < 16; ++s)
        if (collada::CRootSceneNode* scene =
                none.constructVisualScene(nullptr, root.arrayAt(108).element(s, 16), nullptr))
            scene->drop();
    return 0;
}
