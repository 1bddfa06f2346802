#pragma once
// A recording null driver and a scene node that draws nothing but records when it is registered
// and rendered, for checking the scene manager's passes, orders and counts without GL.
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "../video/MaterialTestDoubles.h"
#include "ostrel/OstrelInit.h"
#include <string>
#include <vector>

namespace tessim_test
{
// Holds the engine started (the material builder needs its shared strings) while it lives.
struct EngineStarted
{
    EngineStarted() { ostrel::init(); }
    ~EngineStarted() { ostrel::exit(); }
};

class RecordingDriver : private EngineStarted, public FixedDriver
{
public:
    RecordingDriver() : FixedDriver(8) { ScreenSize = ostrel::core::dimension2d<ostrel::s32>(320, 480); }

    void setTransform(ostrel::video::E_TRANSFORMATION_STATE state, const ostrel::core::matrix4& m) override
    {
        transforms[state] = m;
        transformCalls.push_back(state);
    }
    const ostrel::core::matrix4& getTransform(ostrel::video::E_TRANSFORMATION_STATE state) const override
    {
        return transforms[state];
    }
    ostrel::video::E_ORTHO_ORIENTATION getOrientation3D() override { return orientation; }
    void setOption(ostrel::u32 bits, bool on) override
    {
        options.push_back({bits, on});
        CNullDriver::setOption(bits, on);
    }
    void setAmbientLight(const ostrel::video::SColorf& c) override { ambient = c; }

    ostrel::core::matrix4 transforms[3];
    std::vector<int> transformCalls;
    std::vector<std::pair<ostrel::u32, bool>> options;
    ostrel::video::E_ORTHO_ORIENTATION orientation = ostrel::video::EOO_0;
    ostrel::video::SColorf ambient;
};

struct RenderRecord
{
    std::string name;
    int pass;
    int sortKey;
};

// Registers itself into `pass` (none when -1) with the given material and key, and records every
// registration and render into a shared log.
class RecordingNode : public ostrel::scene::ISceneNode
{
public:
    RecordingNode(const char* name, std::vector<RenderRecord>* log, int pass = ostrel::scene::ESNRP_SOLID)
        : Log(log), Pass(pass)
    {
        setName(name);
    }

    bool onRegisterSceneNode() override
    {
        ++registrations;
        if (Pass >= 0 && SceneManager)
            SceneManager->registerNodeForRendering(this, material, nullptr,
                                                   static_cast<ostrel::scene::E_SCENE_NODE_RENDER_PASS>(Pass),
                                                   nullptr, sortKey);
        return enterChildren;
    }
    void render(void*) override
    {
        int key = 0;
        ostrel::scene::ISceneNode* current = SceneManager->getCurrentRenderedNode(nullptr, &key);
        currentWasSelf = current == this;
        if (Log) Log->push_back({getName(), SceneManager->getCurrentRenderPass(), key});
    }
    ostrel::s32 getRenderVertexCount(void*) const override { return vertexCount; }
    const ostrel::core::aabbox3df& getBoundingBox() const override { return box; }

    std::vector<RenderRecord>* Log;
    int Pass;
    boost::intrusive_ptr<ostrel::video::CMaterial> material;
    ostrel::s32 sortKey = 0x7fffffff;
    ostrel::s32 vertexCount = -1;
    ostrel::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
    bool enterChildren = true;
    int registrations = 0;
    bool currentWasSelf = false;
};

// Counts the calls it receives; moves its node along x by one per animation call.
class CountingAnimator : public ostrel::scene::ISceneNodeAnimator
{
public:
    void animateNode(ostrel::scene::ISceneNode* node, ostrel::u32 timeMs) override
    {
        ++animations;
        lastTime = timeMs;
        if (moveNode) node->setPosition(node->getPosition() + ostrel::core::vector3df(1, 0, 0));
    }
    void updateTime(ostrel::u32 timeMs) override
    {
        ++timeUpdates;
        lastTime = timeMs;
    }
    ISceneNodeAnimator* createClone() override
    {
        CountingAnimator* copy = new CountingAnimator;
        copy->moveNode = moveNode;
        return copy;
    }
    void onBind(ostrel::scene::ISceneNode*) override { ++binds; }
    void onUnbind(ostrel::scene::ISceneNode*) override { ++unbinds; }

    int animations = 0;
    int timeUpdates = 0;
    int binds = 0;
    int unbinds = 0;
    ostrel::u32 lastTime = 0;
    bool moveNode = false;
};
} // namespace tessim_test
