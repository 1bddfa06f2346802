// The spin box: reading its text, decimal places, the range and the changes it reports.
#include "GUIFixture.h"
#include "ostrel/gui/CGUISpinBox.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEditBox.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class Kinds : public IGUIElement
{
public:
    // Spans 320 x 480 under the root with id -1, so it is large enough to contain every spin box
    // the tests create.
    explicit Kinds(IGUIEnvironment* env)
        : IGUIElement(EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 320, 480))
    {
    }
    bool onEvent(const SEvent& e) override
    {
        // Only the GUI event kind is kept, in arrival order, so a test can compare the exact
        // sequence a child reported.
        if (e.EventType == EET_GUI_EVENT) kinds.push_back(e.GUIEvent.EventType);
        // Returning false leaves each event unhandled, so recording never changes how an event
        // travels.
        return false;
    }
    std::vector<s32> kinds;
};

class GUISpinBox : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        parent = new Kinds(env);
        // The pointer is still used after the drop, so the element must stay held by the root it
        // was attached to in the constructor.
        parent->drop();
    }
    CGUISpinBox* spin(const wchar_t* text)
    {
        // Every spin box is made a child of the recorder, so its change reports reach the kinds
        // list.
        return static_cast<CGUISpinBox*>(env->addSpinBox(text, core::rect<s32>(0, 0, 100, 20), parent));
    }
    // Fakes a GUI event sent by the given caller. The default kind is a button click, which is how
    // the up and down buttons are imitated.
    static SEvent clicked(IGUIElement* caller, s32 kind = EGET_BUTTON_CLICKED)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = caller;
        e.GUIEvent.EventType = kind;
        return e;
    }
    Kinds* parent = nullptr;
};
} // namespace

TEST_F(GUISpinBox, ReadsNumbersAsItsTextHoldsThem)
{
    struct
    {
        const wchar_t* text;
        f32 value;
    } cases[] = {{L"1e5", 1.f},
                 {L"1.5e2", 150.f},
                 {L" 7", 0.f},
                 {L"+3", 0.f},
                 {L"-2.25", -2.25f},
                 {L"12abc", 12.f},
                 {L"", 0.f},
                 {L"2.5e-1", 0.25f},
                 {L"-", 0.f},
                 {L"0.1234567890123456789", 0.12345679f},
                 {L"1.0e99999999", INFINITY},
                 {L"4294967296", 4294967296.f},
                 {L"2\u0131", 2.f}};
    // Exponents are read only after a fraction ("1e5" gives 1, "1.5e2" gives 150). A leading space
    // or plus gives 0, and reading stops at the first foreign character ("12abc" gives 12).
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CGUISpinBox::parse(c.text), c.value) << c.text;
}

TEST_F(GUISpinBox, ButtonsDecimalPlacesAndRange)
{
    CGUISpinBox* s = spin(L"0");
    EXPECT_EQ(s->getType(), EGUIET_SPIN_BOX);
    EXPECT_TRUE(s->getUpButton()->isSubElement());
    EXPECT_TRUE(s->getEditBox()->isSubElement());
    // The up button ends at x 100, the spin box's own width, so it sits flush with the right edge.
    EXPECT_EQ(s->getUpButton()->getRelativeRect().LowerRightCorner.X, 100);

    // A click on the up button is consumed and adds 1 to 0. Without decimal places set, the text
    // shows six of them.
    EXPECT_TRUE(s->onEvent(clicked(s->getUpButton())));
    EXPECT_STREQ(s->getText(), L"1.000000");
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_SPINBOX_CHANGED});

    s->setValue(3.14159f);
    s->setDecimalPlaces(2);
    EXPECT_STREQ(s->getText(), L"3.14");
    s->setDecimalPlaces(-1);
    // Two places stored the value as "3.14", so returning to the default shows 3.140000, not
    // 3.141590.
    EXPECT_STREQ(s->getText(), L"3.140000");

    s->setDecimalPlaces(0);
    s->setText(L"12");
    // The range clamps the current value: 12 becomes 10.
    s->setRange(0, 10);
    EXPECT_STREQ(s->getText(), L"10");
    s->setText(L"-3");
    EXPECT_STREQ(s->getText(), L"0");
    // The down button at the minimum: set back, and reported all the same.
    parent->kinds.clear();
    s->onEvent(clicked(s->getDownButton()));
    EXPECT_STREQ(s->getText(), L"0");
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_SPINBOX_CHANGED});

    // Return in the edit box checks the range and reports.
    s->getEditBox()->setText(L"99");
    parent->kinds.clear();
    // Return applies the range to the edit box text, so 99 becomes 10, and it is reported once.
    EXPECT_TRUE(s->onEvent(clicked(s->getEditBox(), EGET_EDITBOX_ENTER)));
    EXPECT_STREQ(s->getText(), L"10");
    EXPECT_EQ(parent->kinds.size(), 1u);

    // A range given upside down is kept in order, so the value settles.
    s->setRange(5, -5);
    EXPECT_FLOAT_EQ(s->getMin(), -5.f);
    EXPECT_FLOAT_EQ(s->getMax(), 5.f);
    // The range is reordered to -5..5, and the current 10 clamps to 5.
    EXPECT_STREQ(s->getText(), L"5");

    // Other events go on; the factory makes one with "0.0".
    EXPECT_FALSE(s->onEvent(clicked(s, EGET_CHECKBOX_CHANGED)));
    IGUIElement* made = env->addGUIElement("spinBox");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getText(), L"0.0");
}
