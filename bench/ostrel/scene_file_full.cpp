// The scene file of every kind (tools/tessim_data/scene_all_kinds.py) through the scene manager's getMesh:
// load + construction (reading and relocating the file, its textures, every node, mesh, skin, morph,
// emitter, force and the animator) and removal, then 300 frames of 20 ms (animation, skinning, morphing,
// particles, drawing), with the null driver and with the OpenGL ES driver on Mesa's software renderer.
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/IVideoDriver.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace ostrel;

namespace
{
// Writes a Python script into dir that imports the all-kinds generator from the source tree, makes
// one 4 x 4 PNG per IMAGES entry with convert, and writes the scene file there. It returns true
// only when python3 exits with status 0; any failed convert makes the script exit with 1.
bool writeScene(const std::string& dir)
{
    const std::string script = std::string("import os, sys\nsys.path.insert(0, '") + TESSIM_SOURCE_DIR +
                               "/tools')\nfrom tessim_data import scene_all_kinds as k\nos.chdir('" + dir +
                               "')\nfor stem, colour in k.IMAGES:\n"
                               "    if os.system('convert -size 4x4 xc:%s %s.png' % (colour, stem)) != 0:\n"
                               "        sys.exit(1)\nk.write('.')\n";
    const std::string py = dir + "/make.py";
    std::FILE* f = std::fopen(py.c_str(), "w");
    if (!f) return false;
    std::fputs(script.c_str(), f);
    std::fclose(f);
    return std::system(("python3 " + py).c_str()) == 0;
}

// Wall-clock milliseconds since start on the steady clock, kept fractional.
double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Times repeated loads through getMesh for one device, then 300 frames of the loaded scene. It
// prints both figures under label.
void run(const char* label, IDevice* device, const std::string& path)
{
    scene::CSceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    collada::CResFileManager* files = collada::CResFileManager::Inst;
    // One 20 ms step: the scene manager's update, then its drawing, between beginScene and
    // endScene.
    const auto frame = [&]()
    {
        driver->beginScene();
        smgr->update(20.f, false);
        smgr->drawAll();
        driver->endScene();
    };
    // The loaded scene is taken to be the root's last child. The lambda gives nullptr when the
    // root has no children.
    const auto sceneNode = [&]() -> scene::ISceneNode* {
        return smgr->getRootNode()->getChildren().empty() ? nullptr
                                                          : &smgr->getRootNode()->getChildren().back();
    };

    // Load and construct, then remove (the file unloads with the scene), a few times.
    const int loads = 20;
    double loadMs = 0;
    // Only the getMesh call is inside the timed span; finding and removing the node is excluded.
    for (int i = 0; i < loads; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        smgr->getMesh(path.c_str());
        loadMs += msSince(start);
        scene::ISceneNode* scene = sceneNode();
        if (!scene)
        {
            std::fprintf(stderr, "%s: the scene did not load\n", label);
            // Returning here skips this device's frames, but main still goes on to the next
            // driver.
            return;
        }
        scene->remove();
    }
    // The count shows how many files the manager still holds after the removals, or 0 when there
    // is no manager instance.
    std::printf("%-44s %10.2f ms/load  (files left loaded: %u)\n",
                (std::string(label) + ": load + construct").c_str(), loadMs / loads,
                files ? files->getLoadedFileCount() : 0);

    // The scene is loaded once more, untimed, for the frames.
    smgr->getMesh(path.c_str());
    scene::ISceneNode* scene = sceneNode();
    if (!scene) return;
    // The camera is switched only when the scene contains a COLLADA camera node; otherwise the
    // manager's current camera is kept.
    if (auto* camera = static_cast<scene::ICameraSceneNode*>(
            smgr->getSceneNodeFromType(scene::ESNT_COLLADA_CAMERA, scene)))
        smgr->setActiveCamera(camera);
    frame(); // the first frame binds and skins at registration
    const int frames = 300;
    // Process CPU time counts every thread, including the renderer's, so it can exceed wall time
    // per frame.
    const double cpu0 = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    // For example, 600 ms of wall time over 300 frames gives 600 * 1000 / 300 = 2000 us a frame.
    const double us = msSince(start) * 1000.0 / frames;
    const double cpu = (bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / frames;
    std::printf("%-44s %10.1f us/frame  (%.1f us CPU of the process)\n",
                (std::string(label) + ": 300 frames of 20 ms").c_str(), us, cpu);
    // The camera is cleared first, so the manager is left pointing at no node of the scene being
    // removed.
    smgr->setActiveCamera(nullptr);
    scene->remove();
}
} // namespace

int main()
{
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // string literal.
    char dirTemplate[] = "/tmp/tessim-bench-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir || !writeScene(dir)) return 1;
    const std::string path = std::string(dir) + "/allkinds.bdae";

    SCreationParameters params;
    params.DriverKind = 0;
    IDevice* null = createDeviceEx(params);
    if (!null) return 1;
    run("null driver", null, path);
    null->drop();

    bench::HeadlessGL headless;
    IDevice* gl = headless.createDevice();
    // The GL run is optional. If no headless device can be made, only the null-driver figures are
    // printed.
    if (gl)
    {
        run("GL ES on Mesa", gl, path);
        gl->drop();
    }
    // The temporary directory is removed with every generated file. The early returns above skip
    // this step.
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
