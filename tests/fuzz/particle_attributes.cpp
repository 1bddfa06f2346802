// A scene-graph particle system read from an attribute set in XML over arbitrary bytes, as a scene
// description gives it: the node reads its size, its emitter by name and its affectors by position, then
// runs a few animation steps, builds its quads for a camera and writes itself out again.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstdint>

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10)) return 0;
    IDevice* device = fuzz::nullDevice();
    scene::CSceneManager* smgr = device ? device->getSceneManager() : nullptr;
    if (!smgr) return 0;
    if (!smgr->getActiveCamera())
    {
        scene::CCameraSceneNode* camera =
            new scene::CCameraSceneNode(-1, core::vector3df(0, 3, -20), core::vector3df(0, 3, 0));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        camera->onRegisterSceneNode();
    }

    fuzz::MemoryInput input(data, size, "fuzz.xml");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    io::IXMLReader* xml = io::createIXMLReader(file);
    if (!xml) return 0;
    int nodes = 0;
    while (xml->read() && xml->getNodeType() != io::EXN_ELEMENT && ++nodes < 100000)
    {
    }
    io::CAttributes* set = new io::CAttributes();
    io::CXMLAttributesReader reader(xml, false);
    reader.read(set);

    scene::CParticleSystemSceneNode* node = new scene::CParticleSystemSceneNode(
        true, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    smgr->getRootNode()->addChild(node);
    node->drop();
    io::SAttributeReadWriteOptions options;
    options.Flags = 2;
    node->deserializeAttributes(set, &options);
    node->updateAbsolutePosition(false);
    for (u32 t = 1000; t <= 3000; t += 400)
    {
        node->doParticleSystem(t);
        node->render(nullptr);
    }
    io::CAttributes* out = new io::CAttributes();
    node->serializeAttributes(out, &options);
    out->drop();
    node->remove();
    set->drop();
    xml->drop();
    return 0;
}
