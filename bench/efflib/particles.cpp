// Figures for the effect library: 2,000 live billboard particles of one emitter, updated and drawn
// once a frame, through the null driver and through the OpenGL ES driver on Mesa's software
// renderer; CPU time per particle.
#include "HeadlessGL.h"
#include "Efflib/EfflibHooks.h"
#include "Efflib/IEmitter.h"
#include "Efflib/ParticleDesc.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include "ostrel/io/IFileSystem.h"
#include "platform/Services.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

using namespace ostrel;

namespace
{
// The device that `run` and the Efflib hooks below use. `main` points it first at the null-driver
// device and then at the GL one, and drops each one after its run.
IDevice* g_device = nullptr;

// CPU time of the whole process in seconds, so work done on threads other than this one also
// counts in the per-frame figure.
double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Builds a scene with one camera and one emitter, times `frames` frames of update and draw on the
// current device, and prints the cost per frame and per live particle. It then clears the scene
// and the active camera so the next device starts empty.
void run(const char* name, int frames)
{
    scene::CSceneManager* smgr = g_device->getSceneManager();
    video::IVideoDriver* driver = g_device->getVideoDriver();
    scene::CCameraSceneNode* camera =
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);
    // A fixed seed for std::rand, so every run starts from the same sequence.
    std::srand(7);
    IEmitter* emitter = new IEmitter(nullptr);
    emitter->setAutomaticCulling(scene::EAC_OFF);
    emitter->emitCount = CKeyDataFloat(2000.f);
    emitter->m_interval = 100000;
    emitter->speed = CKeyDataFloat(3.f);
    emitter->GetDesc().m_life = 100000;
    emitter->GetDesc().width = CKeyDataFloat(0.3f);
    emitter->GetDesc().height = CKeyDataFloat(0.3f);
    // These two updates run before the clock starts, so neither the first scene update nor the
    // emitter's first update is in the timed figure.
    smgr->update(0.f, false);
    emitter->update(1);
    const double start = cpuSeconds();
    for (int i = 0; i < frames; ++i)
    {
        driver->beginScene();
        smgr->update(33.f, false);
        smgr->drawAll();
        driver->endScene();
    }
    // For example, 30 frames using 0.6 s of CPU give 0.02 s per frame, which prints as 20,000 us.
    // With 2,000 live particles, 0.02 * 1e9 / 2000 gives 10,000 ns per particle.
    const double perFrame = (cpuSeconds() - start) / frames;
    std::printf("%-60s %9.1f us/frame %8.1f ns/particle (%d live)\n", name, perFrame * 1e6,
                perFrame * 1e9 / emitter->GetLiveParticleCount(), emitter->GetLiveParticleCount());
    emitter->remove();
    emitter->drop();
    smgr->clear();
    smgr->setActiveCamera(nullptr);
}
// The driver reads its material types from the bundle's DefaultEffects.bdae: the bundle is found as the game
// finds it (TESSIM_BUNDLE, else the build's bundle) and mounted whatever the working folder.
void mountBundle(IDevice* device)
{
    const std::string bundle = platform::resolveBundleDir("", platform::processEnvironment());
    device->getFileSystem()->addFolderFileArchive(bundle.c_str(), true, true);
}
} // namespace

IDevice* EfflibGetOstrelDevice()
{
    return g_device;
}
const char* EfflibGetTextureSearchPath()
{
    return "";
}
collada::CColladaFactory* EfflibGetColladaFactory()
{
    return nullptr;
}
// The material hook: blend type 1 gets the additive material with no depth and no culling, and any
// other value gets the plain textured blend.
boost::intrusive_ptr<video::CMaterial> EfflibGetMaterial(int blendType)
{
    return g_device->getVideoDriver()->getMaterialRendererManager().createMaterialInstance(
        blendType == 1 ? video::EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING
                       : video::EMT_UNLIT_TEXTURED_BLEND);
}

int main()
{
    SCreationParameters nullParams;
    nullParams.DriverKind = 0;
    g_device = createDeviceEx(nullParams);
    // If there is no device, the program ends with status 1 before anything is timed.
    if (!g_device) return 1;
    // The bundle is mounted before `run`, because the driver reads its material types from it.
    mountBundle(g_device);
    run("2000 billboards: update + draw, null driver", 300);
    g_device->drop();

    // Declared in `main`, so the headless screen and view outlive the GL device, which is dropped
    // at the end of this block.
    bench::HeadlessGL headless;
    g_device = headless.createDevice();
    if (!g_device) return 1;
    mountBundle(g_device);
    // This row runs fewer frames than the 300 of the first row. Both figures are divided by their
    // own frame count, so the rows still compare.
    run("2000 billboards: update + draw, GL driver on Mesa (software)", 30);
    g_device->drop();
    return 0;
}
