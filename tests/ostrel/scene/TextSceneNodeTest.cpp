// The text node: registration, projection of its position and drawing through a GUI font, the real
// bundle font on a recording driver and a recording font for the exact call.
#include "../gui/GUIFixture.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CTextSceneNode.h"
#include "ostrel/scene/ISceneCollisionManager.h"

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// Records the wide-text draws it is asked for.
struct RecordingFont : gui::IGUIFont
{
    // One entry per wide-text draw. The clip rectangle is kept only as whether one was passed.
    struct SCall
    {
        std::wstring text;
        core::rect<s32> position;
        video::SColor colour;
        bool hcenter, vcenter, clipped;
    };
    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor colour, bool hcenter,
              bool vcenter, const core::rect<s32>* clip) override
    {
        calls.push_back({text, position, colour, hcenter, vcenter, clip != nullptr});
    }
    // Narrow-text draws are ignored, and the remaining overrides return neutral values, so only
    // wide draws show up in `calls`.
    void draw(const c8*, const core::rect<s32>&, video::SColor, bool, bool, const core::rect<s32>*) override
    {
    }
    void drawInTexture(const wchar_t*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool, bool) override
    {
    }
    void drawInTexture(const c8*, const boost::intrusive_ptr<video::ITexture>&, const core::rect<s32>&,
                       video::SColor, bool, bool) override
    {
    }
    core::dimension2d<s32> getDimension(const wchar_t*) const override { return {0, 0}; }
    core::dimension2d<s32> getDimension(const c8*) const override { return {0, 0}; }
    s32 getCharacterFromPos(const wchar_t*, s32) const override { return -1; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    void setBorder(bool) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setTracking(s32) override {}
    s32 getTracking() const override { return 0; }
    gui::IGUISpriteBank* getSpriteBank() const override { return nullptr; }
    u32 getSpriteNoFromChar(const wchar_t*) const override { return 0; }
    std::vector<SCall> calls;
};

// The viewport is 320 by 480, and the camera sits at the origin looking along +z, so a point
// straight ahead projects to (160, 240).
class TextSceneNode : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        driver->setViewport(core::rect<s32>(0, 0, 320, 480));
        smgr = device->getSceneManager();
        camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
    }
    void TearDown() override
    {
        // The scene is cleared and the camera unset before the base teardown releases the device.
        smgr->clear();
        smgr->setActiveCamera(nullptr);
        GUIFixture::TearDown();
    }
    CSceneManager* smgr = nullptr;
    CCameraSceneNode* camera = nullptr;
};
} // namespace

TEST_F(TextSceneNode, DrawsItsTextCentredOnItsProjectedPosition)
{
    RecordingFont* font = new RecordingFont;
    // At (0, 0, 50) the node is straight ahead of the camera, so its projection is the viewport
    // centre.
    CTextSceneNode* text = new CTextSceneNode(-1, font, smgr->getSceneCollisionManager(), vector3df(0, 0, 50),
                                              L"label", video::SColor(255, 10, 20, 30));
    EXPECT_EQ(font->getReferenceCount(), 2) << "the node holds the font";
    smgr->getRootNode()->addChild(text);
    text->drop();

    smgr->drawAll();
    ASSERT_EQ(font->calls.size(), 1u) << "registered and drawn once";
    const RecordingFont::SCall& call = font->calls[0];
    EXPECT_EQ(call.text, L"label");
    // The node hands the font a 1 by 1 rectangle at the projected point and asks for centring on
    // both axes, so the font places the text around that point.
    EXPECT_EQ(call.position, core::rect<s32>(160, 240, 161, 241));
    EXPECT_EQ(call.colour, video::SColor(255, 10, 20, 30));
    EXPECT_TRUE(call.hcenter && call.vcenter);
    EXPECT_FALSE(call.clipped);

    text->setText(L"");
    text->setTextColor(video::SColor(255, 1, 2, 3));
    text->setPosition(vector3df(0, 0, -50));
    // The update applies the moved position before drawing, which puts the node behind the camera.
    smgr->update(0.f);
    smgr->drawAll();
    ASSERT_EQ(font->calls.size(), 2u) << "the empty text is still drawn";
    EXPECT_EQ(font->calls[1].text, L"");
    EXPECT_EQ(font->calls[1].position.UpperLeftCorner, core::position2d<s32>(-10000, -10000))
        << "behind the camera: the projection's sentinel";
    EXPECT_EQ(text->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(text->getAutomaticCulling(), static_cast<u32>(EAC_OFF));
    font->drop();

    // Without a collision manager nothing is projected and nothing drawn.
    RecordingFont* other = new RecordingFont;
    // With a null collision manager the node cannot project its position, so its font gets no
    // call.
    CTextSceneNode* blind = new CTextSceneNode(-1, other, nullptr, vector3df(0, 0, 50), L"x");
    smgr->getRootNode()->addChild(blind);
    blind->drop();
    smgr->drawAll();
    EXPECT_TRUE(other->calls.empty());
    other->drop();
}

TEST_F(TextSceneNode, TheBundleFontPutsGlyphsAroundThePoint)
{
    ASSERT_TRUE(writeBundleFont());
    // The font comes from the bundle file that writeBundleFont has just written into the fixture's
    // directory.
    gui::IGUIFont* font = env->getFont(dir.file("guifont.png").c_str());
    ASSERT_NE(font, nullptr) << log.text();
    CTextSceneNode* text = new CTextSceneNode(-1, font, smgr->getSceneCollisionManager(), vector3df(0, 0, 50),
                                              L"Tessim", video::SColor(255, 255, 255, 255));
    smgr->getRootNode()->addChild(text);
    text->drop();
    driver->draws.clear();
    smgr->drawAll();
    ASSERT_FALSE(driver->draws.empty());
    // The loop grows this rectangle to enclose every glyph quad drawn, so its centre can be
    // compared with the projected point.
    core::rect<s32> all = driver->draws[0].dest;
    for (const auto& d : driver->draws)
    {
        all.UpperLeftCorner.X = std::min(all.UpperLeftCorner.X, d.dest.UpperLeftCorner.X);
        all.UpperLeftCorner.Y = std::min(all.UpperLeftCorner.Y, d.dest.UpperLeftCorner.Y);
        all.LowerRightCorner.X = std::max(all.LowerRightCorner.X, d.dest.LowerRightCorner.X);
        all.LowerRightCorner.Y = std::max(all.LowerRightCorner.Y, d.dest.LowerRightCorner.Y);
        EXPECT_EQ(d.ul, video::SColor(255, 255, 255, 255));
    }
    EXPECT_EQ(driver->draws.size(), 6u) << "one quad per letter";
    // The glyph quads together are centred within 2 pixels of the viewport centre (160, 240).
    EXPECT_NEAR((all.UpperLeftCorner.X + all.LowerRightCorner.X) / 2, 160, 2);
    EXPECT_NEAR((all.UpperLeftCorner.Y + all.LowerRightCorner.Y) / 2, 240, 2);

    // The factory's text node has no font: it registers but draws nothing.
    driver->draws.clear();
    text->remove();
    ISceneNode* made = smgr->addSceneNode("text", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), ESNT_TEXT);
    // The factory node starts with the text "example" and a white colour at alpha 100.
    EXPECT_STREQ(static_cast<CTextSceneNode*>(made)->getText(), L"example");
    EXPECT_EQ(static_cast<CTextSceneNode*>(made)->getTextColor(), video::SColor(100, 255, 255, 255));
    smgr->drawAll();
    EXPECT_TRUE(driver->draws.empty());
}
