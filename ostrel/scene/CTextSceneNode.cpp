#include "ostrel/scene/CTextSceneNode.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ISceneCollisionManager.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
CTextSceneNode::CTextSceneNode(s32 id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                               const core::vector3df& position, const wchar_t* text, video::SColor color)
    : ITextSceneNode(id, position), Text(text ? text : L""), Color(color), Font(font), Coll(collisionManager),
      Box(-1, -1, -1, 1, 1, 1)
{
    setAutomaticCulling(EAC_OFF);
    if (Font) Font->grab();
}

CTextSceneNode::~CTextSceneNode()
{
    if (Font) Font->drop();
}

void CTextSceneNode::setText(const wchar_t* text)
{
    Text = text ? text : L"";
}

bool CTextSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr,
                                               0x7fffffff);
    return true;
}

void CTextSceneNode::render(void*)
{
    if (!Font || !Coll) return;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    const core::position2d<s32> p = Coll->getScreenCoordinatesFrom3DPosition(getAbsolutePosition(), camera);
    const core::rect<s32> r(p.X, p.Y, p.X + 1, p.Y + 1);
    // The font draws in screen pixels: inside the 3D passes the driver is switched to its 2D mode for
    // the label and back, or the glyphs would go through the camera's matrices and be lost.
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const bool switchTo2D = driver && driver->getRenderMode() != 1;
    if (switchTo2D) driver->beginScene2D();
    Font->draw(Text.c_str(), r, Color, true, true, nullptr);
    if (switchTo2D) driver->endScene2D();
}
} // namespace scene
} // namespace ostrel
