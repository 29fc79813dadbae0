// The check box on the line renderer without a device and the test font
// (20 high): the box centred in a wider area and clicks beside it, toggling
// by the accept characters, SetValue's answers, the custom colour and the
// plain outline and mark of a skin without check box styles.
#include "engine/ui/UIControlCheckBox.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds its own boxes through Box, which attaches the shared change counter, acts on
// them with clicks, characters or SetValue, and then reads the box's fields or the drawing strings
// that Draw returns. Positions given to Render are global, while clicks are measured from the
// control's own corner. The box's place inside its area is worked out when it is drawn, so the
// click test draws first.
class UIControlCheckBox : public UIValueControlFixture
{
protected:
    // The box: the font's 20 and twice the padding of 4.
    static constexpr float X = 100, Y = 100, Side = 28;

    Ptr<CUIControlCheckBox> Box(bool value)
    {
        Ptr<CUIControlCheckBox> box(new CUIControlCheckBox(value));
        box->SetObserver(&m_counter);
        box->PrecalculateSize();
        return box;
    }
    std::vector<std::string> Draw(CUIControlCheckBox& box, Vec2 size)
    {
        StartFrame();
        box.Render(Vec2(X, Y), size, nullptr);
        return Drawings();
    }
};

TEST_F(UIControlCheckBox, AWideAreaCentresTheBoxAndAClickBesideItDoesNotToggle)
{
    Ptr<CUIControlCheckBox> box = Box(false);
    EXPECT_EQ(box->m_preferredSize, Vec2(Side, Side));
    EXPECT_EQ(box->m_maxSize, Vec2(Side, -1));
    // The area is 100 wide and the box 28, so (100 - 28) / 2 = 36 is left on either side. An
    // unchecked box gives just the outline, hence one drawing.
    const std::vector<std::string> drawn = Draw(*box, Vec2(100, Side));
    EXPECT_EQ(box->m_boxOffset, Vec2(36, 0));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "rect FFFFFFFF " + At(X + 36, Y) + " " + At(X + 36 + Side, Y + Side));

    // x = 10 lies left of the box, which spans 36 to 64. The click is still answered with true, so
    // handled does not mean toggled.
    EXPECT_TRUE(box->OnMouseClicked(Vec2(10, 14), true)) << "handled";
    EXPECT_FALSE(box->m_ownBool);
    EXPECT_EQ(m_counter.m_changes, 0);
    EXPECT_TRUE(box->OnMouseClicked(Vec2(10, 14), false));
    EXPECT_TRUE(box->OnMouseClicked(Vec2(36, 0), true)) << "the box's corner counts";
    EXPECT_TRUE(box->m_ownBool);
    // (64, 28) is the far corner, and it counts like the near one. This second toggle brings the
    // value back to false and the counter to 2.
    EXPECT_TRUE(box->OnMouseClicked(Vec2(36 + Side, Side), true));
    EXPECT_FALSE(box->m_ownBool);
    EXPECT_EQ(m_counter.m_changes, 2);
}

TEST_F(UIControlCheckBox, AcceptCharactersToggleAndOthersGoOn)
{
    struct SCase
    {
        int character;
        bool toggles;
    };
    const SCase cases[] = {{13, true}, {32, true}, {182, true}, {'x', false}, {27, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.character);
        // The counter belongs to the fixture and is shared by the cases, so it starts again from
        // zero here.
        m_counter.m_changes = 0;
        Ptr<CUIControlCheckBox> box = Box(false);
        bool bound = false;
        box->Bind(&bound);
        EXPECT_EQ(box->OnCharEvent(c.character), c.toggles);
        EXPECT_EQ(bound, c.toggles) << "the bound bool is the value";
        EXPECT_EQ(box->OnCharEvent(c.character), c.toggles);
        EXPECT_FALSE(bound) << "back again";
        EXPECT_EQ(m_counter.m_changes, c.toggles ? 2 : 0);
    }
    Ptr<CUIControlCheckBox> box = Box(false);
    box->SetReadOnly(true);
    // A read-only box answers false to both events, unlike an editable one, which answers true
    // even to a click beside the box.
    EXPECT_FALSE(box->OnCharEvent(32));
    EXPECT_FALSE(box->OnMouseClicked(Vec2(40, 10), true));
    EXPECT_FALSE(box->m_ownBool);
    EXPECT_FALSE(box->AllowFocus());
}

TEST_F(UIControlCheckBox, SetValueAnswersWhetherItChangedTheBox)
{
    Ptr<CUIControlCheckBox> box = Box(true);
    // It has to start as 1: with 0 the binding would turn the box false, and SetValue(true) below
    // would then be a change.
    int32_t mirror = 1; // binding pulls the value from it
    box->Bind(&mirror);
    EXPECT_FALSE(box->SetValue(true));
    EXPECT_EQ(m_counter.m_changes, 0);
    EXPECT_TRUE(box->SetValue(false));
    EXPECT_EQ(m_counter.m_changes, 1);
    EXPECT_FALSE(box->m_ownBool);
    EXPECT_EQ(mirror, 0);
    box->SetReadOnly(true);
    // The box is false at this point, so true would be a real change; read-only refuses it and the
    // old value stays.
    EXPECT_FALSE(box->SetValue(true));
    EXPECT_FALSE(box->m_ownBool);
}

TEST_F(UIControlCheckBox, ColoursAndThePlainMarkWithoutStyles)
{
    struct SCase
    {
        const char* what;
        bool readOnly, custom, focused;
        unsigned colour;
    };
    // The last two rows differ only in the custom flag and show that the custom colour wins over
    // the read-only one.
    const SCase cases[] = {
        {"plain", false, false, false, Primary},
        {"focused", false, false, true, PrimaryFocus},
        {"read-only", true, false, false, PrimaryRO},
        {"read-only in its own colour", true, true, false, 0xFF11AA22u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlCheckBox> box = Box(true);
        box->m_customColor = c.custom;
        // Set in each case, so the first three also show that m_color has no effect while
        // m_customColor is off.
        box->m_color = 0xFF11AA22u;
        box->m_hasFocus = c.focused;
        box->SetReadOnly(c.readOnly);
        const std::vector<std::string> drawn = Draw(*box, Vec2(Side, Side));
        const std::string hex = Hex(c.colour);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0], "rect " + hex + " " + At(X, Y) + " " + At(X + Side, Y + Side));
        // The mark starts 4 in from the top left and ends 3 in from the bottom right: 104 to 125
        // on both axes.
        EXPECT_EQ(drawn[1], "quad " + hex + " " + At(X + 4, Y + 4) + " " + At(X + Side - 3, Y + Side - 3));
    }
}
} // namespace
