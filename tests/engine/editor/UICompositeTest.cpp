// The composite frame, over the composites built so far: class names and
// control types, one single control that never expands whatever its
// children answer, the focused child as the control with the focus, input
// reaching the children of a read-only composite, and the tear-down.
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIContainerGrid.h"
#include "game/GlobalNames.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using UIComposite = UICompositeFixture;

// Builds line-edit-with-slider composites, puts them in a grid or draws them alone, and checks
// focus, input and tear-down from the outer grid's side and from the children's. A table pairs the
// expected names with a factory and an accessor for the child that takes the focus, so one loop
// can check a composite without naming its type. The remaining tests build the control directly
// because they read its slider, line edit and bound value. Where a click is aimed, a frame must be
// drawn first, since the track's place and length come from the layout.
struct SComposite
{
    const char* className;
    const char* controlType;
    std::function<Ptr<CUIControl>()> make;
    // The child that takes the focus first.
    std::function<Ptr<CUIItem>(CUIControl&)> firstChild;
};

std::vector<SComposite> Composites()
{
    return {
        {"CUIControlLineEditWithSlider", "controlLineEditWithSlider",
         []
         {
             return Ptr<CUIControl>(new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_FLOAT, 0.5f, 0.0f, 1.0f,
                                                                     false, -1, -1, false));
         },
         [](CUIControl& composite)
         { return Ptr<CUIItem>(dynamic_cast<CUIControlLineEditWithSlider&>(composite).m_lineEdit); }},
    };
}

TEST_F(UIComposite, EachIsOneSingleControlThatNeverExpands)
{
    // The temporary vector lives until the loop ends, so the reference c stays valid throughout.
    for (const SComposite& c : Composites())
    {
        SCOPED_TRACE(c.className);
        Ptr<CUIControl> composite = c.make();
        EXPECT_STREQ(composite->GetClassName(), c.className);
        EXPECT_EQ(composite->GetControlType(), String(c.controlType));
        Ptr<CUIContainerGrid> grid(new CUIContainerGrid());
        ASSERT_TRUE(grid->Add(Ptr<CUIItem>(composite), 0, 0, UniString(L"Row"), -1));
        EXPECT_TRUE(composite->IsSingleControl());
        EXPECT_FALSE(composite->IsExpandable());

        // The accessor casts by reference, so a row whose factory and accessor disagree on the
        // type throws std::bad_cast instead of handing back null.
        Ptr<CUIItem> child = c.firstChild(*composite);
        ASSERT_TRUE(child->SetGlobalFocus());
        EXPECT_EQ(composite->GetControlWithFocus().Get(), child.Get()) << "the focused child, not the composite";
        EXPECT_EQ(grid->GetControlWithFocus().Get(), static_cast<CUIItem*>(composite.Get()))
            << "outside, the composite is the single control";
        grid->Destroy();
    }
}

TEST_F(UIComposite, ASliderChildAloneWouldExpand)
{
    Ptr<CUIControlLineEditWithSlider> composite(
        new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_FLOAT, 0.5f, 0.0f, 1.0f, false, -1, -1, false));
    // The child's own answer is yes, so the composite's no on the next line cannot simply be
    // passed on from its children.
    EXPECT_TRUE(composite->m_slider->IsExpandable());
    EXPECT_FALSE(composite->IsExpandable());
    composite->Destroy();
}

TEST_F(UIComposite, AReadOnlyLineEditWithSliderLetsTheMouseReachItsSliderWhichRefuses)
{
    Ptr<CUIControlLineEditWithSlider> composite(
        new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_FLOAT, 0.25f, 0.0f, 1.0f, false, -1, -1, false));
    composite->SetObserver(&m_counter);
    composite->SetReadOnly(true);
    Frame(*composite);
    const CUIControlSlider& slider = *composite->m_slider;
    // Without a track length the three-quarter point below would fall together with the track's
    // start and prove nothing.
    ASSERT_GT(slider.m_trackLength, 0.0f);
    // The track starts half a button in from the slider's edge, so this point stands for 0 + 0.75
    // x (1 - 0) = 0.75, well away from the starting 0.25.
    const Vec2 onTrack = InParent(*composite, slider,
                                  Vec2(slider.m_buttonSize / 2 + 0.75f * slider.m_trackLength, slider.m_clickTop + 1));
    Hold(KeyMouseLeft);
    EXPECT_TRUE(composite->OnMouseClicked(onTrack, true));
    EXPECT_EQ(composite->m_pressedChild.Get(), static_cast<CUIItem*>(composite->m_slider.Get()))
        << "the click went on to the slider";
    EXPECT_FLOAT_EQ(*composite->m_floatValue, 0.25f) << "which refused it";
    EXPECT_EQ(m_counter.m_changes, 0);

    composite->SetReadOnly(false);
    Frame(*composite);
    // The same point now sets 0.75, which shows that it was on the track all along and that
    // read-only alone stopped the first click.
    EXPECT_TRUE(composite->OnMouseClicked(onTrack, true));
    EXPECT_FLOAT_EQ(*composite->m_floatValue, 0.75f) << "writable again";
    composite->Destroy();
}

TEST_F(UIComposite, DestroyTearsDownTheGridTheItemAndTheChildren)
{
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid());
    // The local pointers keep the composite and the grid alive after Destroy, so their members can
    // still be read below.
    Ptr<CUIControlLineEditWithSlider> composite(
        new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_INT, 3.0f, 0.0f, 9.0f, true, -1, -1, false));
    ASSERT_TRUE(grid->Add(Ptr<CUIItem>(composite), 0, 0, UniString(), -1));
    composite->SetObserver(&m_counter);
    composite->Destroy();
    EXPECT_TRUE(composite->CUIItem::m_destroyed);
    EXPECT_FALSE(composite->m_parent);
    EXPECT_TRUE(grid->m_children.Empty());
    EXPECT_TRUE(composite->m_childInfo.Empty());
    EXPECT_TRUE(composite->m_children.Empty());
    // The composite still holds its two child pointers after Destroy; the children are marked
    // destroyed and cut from their parent, not set to null.
    EXPECT_TRUE(composite->m_slider->CUIItem::m_destroyed);
    EXPECT_TRUE(composite->m_lineEdit->CUIItem::m_destroyed);
    EXPECT_FALSE(composite->m_slider->m_parent);
    EXPECT_FALSE(composite->m_lineEdit->m_parent);
    composite->Destroy(); // a second call does nothing
    grid->Destroy();
}

} // namespace
