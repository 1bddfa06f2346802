// Figures for the scene manager's frame: drawAll over 1,000 nodes (registration walk, culling,
// sorting of the solid and transparent passes, drawing) through the null driver and through the
// OpenGL ES driver on Mesa's software renderer, per frame and per node. Beside them, a bare GL ES loop
// draws the same visible quads (a matrix, two client arrays and one glDrawElements each) in the same
// context, so that the cost per draw of the engine's driver can be set against GL's own.
#include "HeadlessGL.h"
#include "ostrel/IDevice.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/S3DVertex.h"
#include <GLES/gl.h>
#include <algorithm>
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

// The mean time of a frame in microseconds; with `finish`, up to glFinish.
double measureFrames(const char* name, CSceneManager* smgr, IVideoDriver* driver, int frames, bool finish)
{
    u32 draws = 0;
    {
        gl::CCallRecorder calls;
        driver->beginScene();
        smgr->drawAll();
        driver->endScene();
        draws = calls.count("glDrawElements") + calls.count("glDrawArrays");
    }
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        driver->beginScene();
        smgr->update(16.f, false);
        smgr->drawAll();
        driver->endScene();
        if (finish) glFinish();
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    const double ns = mean(times);
    std::printf("%-56s %12.1f us/frame %10.1f ns/node   (median frame %.1f us)\n", name, ns / 1000.0,
                ns / kNodes, median(times) / 1000.0);
    std::printf("%-56s %12d calls %9d culled\n", "  registrations of the last frame",
                smgr->getParameters()->getInt("calls"), smgr->getParameters()->getInt("culled"));
    if (draws)
        std::printf("%-56s %12u GL draws %8.1f us/draw\n", "  GL draw calls of a frame", draws,
                    ns / 1000.0 / draws);
    return ns / 1000.0;
}

// The visible quads of buildScene drawn with GL ES alone: per quad its model-view, its vertex and colour
// arrays and one glDrawElements, grouped by the three kinds of material (depth-tested, without depth, blended)
// with one change of state between groups. Returns the mean time of a frame in microseconds, up to glFinish.
double measureBareGL(int frames)
{
    struct Quad
    {
        GLfloat position[12];
        GLubyte colour[16];
        GLfloat x, y, z;
        int kind; // 0 depth-tested, 1 without depth, 2 blended
    };
    std::vector<Quad> quads;
    for (int i = 0; i < kNodes; ++i)
    {
        if (i % 10 == 9) continue; // behind the camera: culled by the scene manager
        Quad q;
        const GLfloat corners[12] = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0};
        for (int k = 0; k < 12; ++k)
            q.position[k] = corners[k];
        for (int v = 0; v < 4; ++v)
        {
            q.colour[4 * v] = 200;
            q.colour[4 * v + 1] = static_cast<GLubyte>(i);
            q.colour[4 * v + 2] = 128;
            q.colour[4 * v + 3] = 255;
        }
        q.x = static_cast<GLfloat>(i % 40) - 20.f;
        q.y = static_cast<GLfloat>((i / 40) % 25) - 12.f;
        q.z = static_cast<GLfloat>(i % 7);
        q.kind = i % 5 == 4 ? 2 : i % 2;
        quads.push_back(q);
    }
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.kind < b.kind; });
    static const GLushort indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    const auto frame = [&]()
    {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustumf(-0.4f, 0.4f, -0.6f, 0.6f, 1.f, 3000.f);
        glMatrixMode(GL_MODELVIEW);
        int kind = -1;
        for (const Quad& q : quads)
        {
            if (q.kind != kind)
            {
                kind = q.kind;
                if (kind == 1)
                    glDisable(GL_DEPTH_TEST);
                else
                    glEnable(GL_DEPTH_TEST);
                glDepthMask(kind == 0 ? GL_TRUE : GL_FALSE);
                if (kind == 2)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            glLoadIdentity();
            glTranslatef(q.x, q.y, -(q.z + 40.f));
            glVertexPointer(3, GL_FLOAT, 0, q.position);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, q.colour);
            glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, indices);
        }
        glFinish();
    };
    for (int unit = 0; unit < 4; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    frame();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    const double us = mean(times);
    std::printf("%-56s %12.1f us/frame %10.1f us/draw   (median frame %.1f us)\n",
                "bare GL ES, the same visible quads", us, us / static_cast<double>(quads.size()), median(times));
    return us;
}
} // namespace

int main()
{
    ostrel::init();
    {
        CNullDriver* null = new CNullDriver(nullptr);
        CSceneManager* smgr = new CSceneManager(null, nullptr, nullptr, nullptr, nullptr);
        buildScene(smgr, null);
        measureFrames("drawAll, 1000 quads, null driver (update+register+sort+draw)", smgr, null, 2000, false);
        smgr->drop();
        null->drop();
    }
    ostrel::exit();

    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    CSceneManager* smgr = device->getSceneManager();
    buildScene(smgr, device->getVideoDriver());
    const double engine =
        measureFrames("drawAll, 1000 quads, GL driver on Mesa (software)", smgr, device->getVideoDriver(), 50, true);
    const double bare = measureBareGL(50);
    std::printf("%-56s %12.2f x\n", "  GL driver frame / bare GL frame", engine / bare);
    smgr->clear();
    device->drop();
    return 0;
}
