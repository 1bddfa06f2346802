// Figures for the scene manager's frame: drawAll over 1,000 nodes (registration walk, culling,
// sorting of the solid and transparent passes, drawing) through the null driver and through the
// OpenGL ES driver on Mesa's software renderer, per frame and per node.
#include "HeadlessGL.h"
#include "ostrel/IDevice.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/S3DVertex.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ostrel;
using namespace ostrel::scene;
using namespace ostrel::video;

namespace
{
const int kNodes = 1000;

class QuadNode : public ISceneNode
{
public:
    QuadNode(const boost::intrusive_ptr<CMaterial>& material, SColor colour)
        : Material(material), Box(-0.5f, -0.5f, 0, 0.5f, 0.5f, 0)
    {
        Vertices[0] = S3DVertex(-0.5f, -0.5f, 0, 0, 0, -1, colour, 0, 0);
        Vertices[1] = S3DVertex(-0.5f, 0.5f, 0, 0, 0, -1, colour, 0, 1);
        Vertices[2] = S3DVertex(0.5f, 0.5f, 0, 0, 0, -1, colour, 1, 1);
        Vertices[3] = S3DVertex(0.5f, -0.5f, 0, 0, 0, -1, colour, 1, 0);
        setAutomaticCulling(EAC_FRUSTUM_BOX);
    }
    bool onRegisterSceneNode() override
    {
        SceneManager->registerNodeForRendering(this, Material, nullptr, ESNRP_AUTOMATIC);
        return true;
    }
    void render(void*) override
    {
        IVideoDriver* driver = SceneManager->getVideoDriver();
        driver->setTransform(ETS_WORLD, getAbsoluteTransformation());
        if (Material) driver->setMaterial(Material);
        static const u16 indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        driver->drawVertexPrimitiveList(Vertices, indices, 0, 4, 4, EVT_STANDARD, EPT_TRIANGLES, EIT_16BIT,
                                        nullptr);
    }
    s32 getRenderVertexCount(void*) const override { return 4; }
    const core::aabbox3df& getBoundingBox() const override { return Box; }

private:
    boost::intrusive_ptr<CMaterial> Material;
    core::aabbox3df Box;
    S3DVertex Vertices[4];
};

// 1,000 quads on a grid in front of the camera, a tenth of them behind it (culled); four opaque
// materials and one blended material in turn.
void buildScene(CSceneManager* smgr, IVideoDriver* driver)
{
    CCameraSceneNode* camera = new CCameraSceneNode(-1, core::vector3df(0, 0, -40), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);
    std::vector<boost::intrusive_ptr<CMaterial>> materials;
    const E_MATERIAL_TYPE types[5] = {EMT_UNLIT_NON_TEXTURED, EMT_UNLIT_NON_TEXTURED_NO_DEPTH,
                                      EMT_UNLIT_NON_TEXTURED, EMT_UNLIT_NON_TEXTURED_NO_DEPTH,
                                      EMT_UNLIT_NON_TEXTURED_BLEND};
    for (E_MATERIAL_TYPE t : types)
        materials.push_back(driver->getMaterialRendererManager().createMaterialInstance(t));
    for (int i = 0; i < kNodes; ++i)
    {
        QuadNode* node = new QuadNode(materials[i % 5], SColor(200, static_cast<u8>(i), 128, 255));
        const f32 x = static_cast<f32>(i % 40) - 20.f;
        const f32 y = static_cast<f32>((i / 40) % 25) - 12.f;
        const f32 z = (i % 10 == 9) ? -80.f : static_cast<f32>(i % 7);
        node->setPosition(x, y, z);
        smgr->getRootNode()->addChild(node);
        node->drop();
    }
    smgr->update(0.f, false);
}

void measureFrames(const char* name, CSceneManager* smgr, IVideoDriver* driver, int frames)
{
    driver->beginScene();
    smgr->drawAll();
    driver->endScene();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
    {
        driver->beginScene();
        smgr->update(16.f, false);
        smgr->drawAll();
        driver->endScene();
    }
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count() / frames;
    std::printf("%-56s %12.1f us/frame %10.1f ns/node\n", name, ns / 1000.0, ns / kNodes);
    std::printf("%-56s %12d calls %9d culled\n", "  registrations of the last frame",
                smgr->getParameters()->getInt("calls"), smgr->getParameters()->getInt("culled"));
}
} // namespace

int main()
{
    ostrel::init();
    {
        CNullDriver* null = new CNullDriver(nullptr);
        CSceneManager* smgr = new CSceneManager(null, nullptr, nullptr, nullptr, nullptr);
        buildScene(smgr, null);
        measureFrames("drawAll, 1000 quads, null driver (update+register+sort+draw)", smgr, null, 2000);
        smgr->drop();
        null->drop();
    }
    ostrel::exit();

    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    CSceneManager* smgr = device->getSceneManager();
    buildScene(smgr, device->getVideoDriver());
    measureFrames("drawAll, 1000 quads, GL driver on Mesa (software)", smgr, device->getVideoDriver(), 50);
    smgr->clear();
    device->drop();
    return 0;
}
