// The skin's default tables, fonts and bank, its attributes and its 3D panes as recorded 2D rectangles.
#include "GUIFixture.h"
#include "ostrel/gui/CGUISkin.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IAttributes.h"

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
// Skins are built straight on the fixture's recording driver, so every pane they draw lands in
// driver->draws as a rectangle with four corner colours that the tests compare.
class GUISkin : public gui_test::GUIFixture
{
protected:
    // The new skin is kept in skins and not dropped here; the test only borrows it, and TearDown
    // releases it.
    CGUISkin* make(EGUI_SKIN_TYPE type)
    {
        skins.push_back(new CGUISkin(type, driver));
        return skins.back();
    }
    // The skins are dropped first, while the fixture's driver and environment still exist, and
    // only then is the fixture torn down.
    void TearDown() override
    {
        for (CGUISkin* s : skins)
            s->drop();
        GUIFixture::TearDown();
    }
    std::vector<CGUISkin*> skins;
};

// The colour is stored as a skin slot rather than a literal, so the expected fill is looked up on
// the skin under test.
struct RecordedFill
{
    core::rect<s32> r;
    EGUI_DEFAULT_COLOR colour;
};
} // namespace

TEST_F(GUISkin, DefaultTablesOfBothSets)
{
    CGUISkin* metallic = make(EGST_WINDOWS_METALLIC);
    CGUISkin* burning = make(EGST_BURNING_SKIN);
    // The two sets differ in their size tables: menu height 30 for the metallic skin against 48
    // for the burning one.
    EXPECT_EQ(metallic->getSize(EGDS_MENU_HEIGHT), 30);
    EXPECT_EQ(burning->getSize(EGDS_MENU_HEIGHT), 48);
    EXPECT_EQ(metallic->getSize(EGDS_TEXT_DISTANCE_Y), 0);
    EXPECT_EQ(burning->getSize(EGDS_TEXT_DISTANCE_Y), 2);
    // A size index cast from a plain number answers 0 instead of failing.
    EXPECT_EQ(metallic->getSize(static_cast<EGUI_DEFAULT_SIZE>(10)), 0);
    EXPECT_EQ(metallic->getColor(EGDC_3D_DARK_SHADOW), SColor(101, 50, 50, 50));
    EXPECT_EQ(metallic->getColor(EGDC_TOOLTIP_BACKGROUND), SColor(200, 255, 255, 225));
    EXPECT_EQ(metallic->getColor(EGDC_ICON_HIGH_LIGHT), SColor(200, 8, 36, 107));
    EXPECT_EQ(burning->getColor(EGDC_3D_LIGHT), SColor(128, 46, 49, 58));
    EXPECT_EQ(burning->getColor(EGDC_TOOLTIP), SColor(240, 15, 32, 51));
    EXPECT_EQ(make(EGST_WINDOWS_CLASSIC)->getColor(EGDC_GRAY_TEXT), SColor(240, 130, 130, 130));
    // EGST_UNKNOWN falls in with the burning table, as its menu height of 48 shows.
    EXPECT_EQ(make(EGST_UNKNOWN)->getSize(EGDS_MENU_HEIGHT), 48);
    EXPECT_STREQ(metallic->getDefaultText(EGDT_WINDOW_RESTORE), L"Restore");
    EXPECT_STREQ(metallic->getDefaultText(static_cast<EGUI_DEFAULT_TEXT>(9)), L"OK");
    EXPECT_EQ(metallic->getIcon(EGDI_WINDOW_RESIZE), 242u);
    EXPECT_EQ(metallic->getIcon(EGDI_MENU_MORE), 232u);
    EXPECT_EQ(metallic->getIcon(EGDI_DIRECTORY), 246u);
    EXPECT_EQ(metallic->getIcon(static_cast<EGUI_DEFAULT_ICON>(23)), 0u);
    // Setting through cast indices only has to return; the skin type checked afterwards is
    // unchanged.
    metallic->setSize(static_cast<EGUI_DEFAULT_SIZE>(12), 7);
    metallic->setColor(static_cast<EGUI_DEFAULT_COLOR>(40), SColor(1, 2, 3, 4));
    EXPECT_EQ(metallic->getType(), EGST_WINDOWS_METALLIC);
}

TEST_F(GUISkin, FontsFallBackToTheDefaultAndTheBankStaysAlive)
{
    CGUISkin* skin = make(EGST_WINDOWS_METALLIC);
    // A fresh skin has no font of its own for the menu slot.
    EXPECT_EQ(skin->getFont(EGDF_MENU), nullptr);
    IGUISpriteBank* bank = env->addEmptySpriteBank("skinbank");
    // The bank's count is taken after creation, so only the skin's own hold is measured.
    const s32 held = bank->getReferenceCount();
    skin->setSpriteBank(bank);
    // Setting the same bank again adds no second reference: held + 1, not held + 2.
    skin->setSpriteBank(bank);
    EXPECT_EQ(bank->getReferenceCount(), held + 1);
    EXPECT_EQ(skin->getSpriteBank(), bank);
    // Clearing the bank gives back the single reference, returning the count to held.
    skin->setSpriteBank(nullptr);
    EXPECT_EQ(bank->getReferenceCount(), held);
}

TEST_F(GUISkin, RaisedPaneOfTheMetallicSkin)
{
    CGUISkin* skin = make(EGST_WINDOWS_METALLIC);
    const core::rect<s32> clip(0, 0, 50, 50);
    // The clip is smaller than the pane, so every recorded fill must carry the clipped flag.
    skin->draw3DButtonPaneStandard(nullptr, core::rect<s32>(10, 20, 110, 50), &clip);
    ASSERT_EQ(driver->draws.size(), 4u);
    // Each fill gives up one pixel: (10, 20, 110, 50), then right and bottom in by one to (10, 20,
    // 109, 49), then left and top in to (11, 21, 109, 49); the face at (11, 21, 108, 48) comes
    // last.
    const RecordedFill fills[] = {{core::rect<s32>(10, 20, 110, 50), EGDC_3D_DARK_SHADOW},
                                  {core::rect<s32>(10, 20, 109, 49), EGDC_3D_HIGH_LIGHT},
                                  {core::rect<s32>(11, 21, 109, 49), EGDC_3D_SHADOW}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(driver->draws[i].dest, fills[i].r) << i;
        EXPECT_TRUE(driver->draws[i].plain());
        EXPECT_EQ(driver->draws[i].ul, skin->getColor(fills[i].colour)) << i;
        EXPECT_TRUE(driver->draws[i].clipped);
    }
    // The face: 3D face on the left, moved 60 % toward the dark shadow on the right.
    const auto& face = driver->draws[3];
    EXPECT_EQ(face.dest, core::rect<s32>(11, 21, 108, 48));
    // The alpha 101 matches the metallic dark shadow's alpha from the default table.
    EXPECT_EQ(face.ul, SColor(101, 210, 210, 210));
    EXPECT_EQ(face.ll, face.ul);
    // 210 + (50 - 210) * (1 - 0.4f) = 114, alpha unchanged.
    EXPECT_EQ(face.ur, SColor(101, 114, 114, 114));
    EXPECT_EQ(face.lr, face.ur);
}

TEST_F(GUISkin, ClassicFacesArePlainAndBurningButtonsAreSunken)
{
    CGUISkin* classic = make(EGST_WINDOWS_CLASSIC);
    const core::rect<s32> r(0, 0, 60, 40);
    // Every pane kind is drawn into one list, so a single loop checks that each record passes
    // plain().
    classic->draw3DButtonPaneStandard(nullptr, r);
    classic->draw3DButtonPanePressed(nullptr, r);
    classic->draw3DWindowBackground(nullptr, false, SColor(), r);
    classic->draw3DMenuPane(nullptr, r);
    classic->draw3DToolBar(nullptr, r);
    classic->draw3DTabBody(nullptr, true, true, r);
    classic->draw3DTabButton(nullptr, true, r);
    ASSERT_FALSE(driver->draws.empty());
    for (const auto& d : driver->draws)
        EXPECT_TRUE(d.plain());

    driver->draws.clear();
    CGUISkin* burning = make(EGST_BURNING_SKIN);
    burning->draw3DButtonPaneStandard(nullptr, core::rect<s32>(10, 10, 30, 20));
    // A deep sunken pane around the rectangle grown by one, its inside in the window colour lightened 10 %.
    ASSERT_EQ(driver->draws.size(), 5u);
    // Grown by one: (10, 10, 30, 20) becomes (9, 9, 31, 21), its first fill in the highlight
    // colour.
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(9, 9, 31, 21));
    EXPECT_EQ(driver->draws[0].ul, burning->getColor(EGDC_3D_HIGH_LIGHT));
    // The inside ends one pixel within the original on each side: (11, 11, 29, 19).
    EXPECT_EQ(driver->draws[4].dest, core::rect<s32>(11, 11, 29, 19));
    // 240 + (255 - 240) * (1 - 0.9f) = 241.5: truncated to 241, alpha 240 + 1.5 likewise.
    EXPECT_EQ(driver->draws[4].ul, SColor(241, 241, 241, 241));
}

TEST_F(GUISkin, WindowBackgroundReturnsItsTitleBar)
{
    CGUISkin* skin = make(EGST_WINDOWS_METALLIC);
    const core::rect<s32> r(10, 20, 210, 120);
    // The returned title bar sits 2 inside the left, top and right edges: 10 + 2 = 12, 20 + 2 =
    // 22, 210 - 2 = 208.
    EXPECT_EQ(skin->draw3DWindowBackground(nullptr, false, SColor(255, 0, 0, 255), r),
              core::rect<s32>(12, 22, 208, 39));
    // Frame (6) and body; with the title bar one more, darkening downward.
    EXPECT_EQ(driver->draws.size(), 7u);
    driver->draws.clear();
    skin->draw3DWindowBackground(nullptr, true, SColor(255, 0, 0, 200), r);
    ASSERT_EQ(driver->draws.size(), 8u);
    // The title bar is recorded last, after the six frame fills and the body.
    const auto& title = driver->draws[7];
    EXPECT_EQ(title.ul, SColor(255, 0, 0, 200));
    EXPECT_EQ(title.ur, title.ul);
    // 200 toward black by 80 %: 200 * (1 - 0.8) = 40 (in floats, truncated).
    EXPECT_EQ(title.ll.getBlue(), 40u);
    EXPECT_EQ(title.ll.getAlpha(), 255u);

    // Without a driver nothing is drawn and the rectangle comes back as it was.
    CGUISkin bare(EGST_WINDOWS_METALLIC, nullptr);
    EXPECT_EQ(bare.draw3DWindowBackground(nullptr, true, SColor(), r), r);
}

TEST_F(GUISkin, TabBodyAndToolBarGeometry)
{
    CGUISkin* skin = make(EGST_WINDOWS_METALLIC);
    // A tab height of -1 asks for the default; with the border on, four fills are drawn.
    skin->draw3DTabBody(nullptr, true, true, core::rect<s32>(0, 0, 100, 80), nullptr, -1, EGUIA_UPPERLEFT);
    ASSERT_EQ(driver->draws.size(), 4u);
    // The default tab height is the button height, 30.
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(0, 32, 1, 80));
    EXPECT_EQ(driver->draws[3].dest, core::rect<s32>(1, 32, 99, 79));
    driver->draws.clear();
    // Tabs at the bottom with height 10 and no border: a single fill ending at 80 - 10 - 2 = 68.
    skin->draw3DTabBody(nullptr, false, true, core::rect<s32>(0, 0, 100, 80), nullptr, 10, EGUIA_LOWERRIGHT);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(1, -1, 99, 68));

    driver->draws.clear();
    CGUISkin* burning = make(EGST_BURNING_SKIN);
    burning->draw3DToolBar(nullptr, core::rect<s32>(0, 0, 100, 30));
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].dest, core::rect<s32>(0, 0, 100, 30));
    // Both ends are ORed with 0xF0: 192 | 0xF0 = 240 and 80 | 0xF0 = 240, so top and bottom share
    // alpha 240.
    EXPECT_EQ(driver->draws[1].ul.getAlpha(), 192u | 0xF0u);
    EXPECT_EQ(driver->draws[1].ll.getAlpha(), 80u | 0xF0u);
}

TEST_F(GUISkin, AttributesMoveBetweenTypesButTheTypeStays)
{
    CGUISkin* metallic = make(EGST_WINDOWS_METALLIC);
    metallic->setColor(EGDC_WINDOW, SColor(1, 2, 3, 4));
    metallic->setDefaultText(EGDT_MSG_BOX_NO, L"Nein");
    metallic->setIcon(EGDI_FILE, 17);
    io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(driver);
    metallic->serializeAttributes(attributes, nullptr);
    // Every table entry is written, 62 attributes in all, whether or not it was changed.
    EXPECT_EQ(attributes->getAttributeCount(), 21 + 10 + 8 + 23);

    CGUISkin* burning = make(EGST_BURNING_SKIN);
    burning->deserializeAttributes(attributes, nullptr);
    EXPECT_EQ(burning->getColor(EGDC_WINDOW), SColor(1, 2, 3, 4));
    // The metallic menu height of 30 replaces the burning 48, so sizes cross over along with
    // colours, texts and icons.
    EXPECT_EQ(burning->getSize(EGDS_MENU_HEIGHT), 30);
    EXPECT_STREQ(burning->getDefaultText(EGDT_MSG_BOX_NO), L"Nein");
    EXPECT_EQ(burning->getIcon(EGDI_FILE), 17u);
    EXPECT_EQ(burning->getType(), EGST_BURNING_SKIN);
    // Still the burning look: its raised button is a sunken pane.
    driver->draws.clear();
    burning->draw3DButtonPaneStandard(nullptr, core::rect<s32>(10, 10, 30, 20));
    // The first fill still sits on the rectangle grown by one, as in the burning test above.
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(9, 9, 31, 21));
    attributes->drop();
}

TEST_F(GUISkin, BadSizesOrIconsRefuseTheWholeDescription)
{
    CGUISkin* skin = make(EGST_WINDOWS_METALLIC);
    io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(driver);
    skin->serializeAttributes(attributes, nullptr);
    // One bad size is enough to refuse everything: the valid Window colour beside it is not
    // applied either.
    attributes->setAttribute("ButtonWidth", -5);
    attributes->setAttribute("Window", SColor(1, 1, 1, 1));

    CGUISkin* target = make(EGST_WINDOWS_METALLIC);
    EXPECT_FALSE(target->readAttributes(attributes, nullptr));
    EXPECT_TRUE(log.contains("Skin description refused")) << log.text();
    // The target keeps its defaults, 80 for the button width and the metallic window colour.
    EXPECT_EQ(target->getSize(EGDS_BUTTON_WIDTH), 80);
    EXPECT_EQ(target->getColor(EGDC_WINDOW), SColor(101, 255, 255, 255));

    attributes->setAttribute("ButtonWidth", 80);
    // A negative icon and an oversized size are refused in the same way as the negative size.
    attributes->setAttribute("expand", -1);
    EXPECT_FALSE(target->readAttributes(attributes, nullptr));
    attributes->setAttribute("expand", 243);
    attributes->setAttribute("MessageBoxWidth", 1 << 30);
    EXPECT_FALSE(target->readAttributes(attributes, nullptr));
    attributes->setAttribute("MessageBoxWidth", 500);
    // Once every value is acceptable, the description is read whole and the Window colour is
    // taken.
    EXPECT_TRUE(target->readAttributes(attributes, nullptr));
    EXPECT_EQ(target->getColor(EGDC_WINDOW), SColor(1, 1, 1, 1));
    attributes->drop();
}
