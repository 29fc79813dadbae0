// The line edit with slider: the initial value by type (truncated toward
// zero, an unsigned one clamped), the first drawing of both children, the
// children bound to a bound property with no copy made, SetRange's quiet
// change, types without children bound, one notice per child change with
// the composite as the control, and the hint and read-only flags passed on.
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using UIControlLineEditWithSlider = UICompositeFixture;
using EValueType = CUIControl::EValueType;
// Short names for the case tables below. Int, UInt and Float are stored as numbers the children
// can share; Text and Bool are the types for which neither child is bound.
constexpr EValueType Text = CUIControl::VALUE_TYPE_STRING, Int = CUIControl::VALUE_TYPE_INT,
                     UInt = CUIControl::VALUE_TYPE_UINT, Float = CUIControl::VALUE_TYPE_FLOAT,
                     Bool = CUIControl::VALUE_TYPE_BOOL;

// The value is passed as a float whatever the type, so any conversion to the stored type happens
// in the constructor. Only the last flag, readOnly, varies between tests; the three arguments
// before it stay fixed.
Ptr<CUIControlLineEditWithSlider> Make(EValueType type, float value, float minimum, float maximum,
                                       bool readOnly = false)
{
    return Ptr<CUIControlLineEditWithSlider>(
        new CUIControlLineEditWithSlider(type, value, minimum, maximum, false, -1, -1, readOnly));
}

TEST_F(UIControlLineEditWithSlider, TheInitialValueIsStoredInTheSharedStorageByType)
{
    struct SCase
    {
        const char* what;
        EValueType type;
        float value;
        const wchar_t* shown; // the line edit's text after the first drawing
    };
    // The range given below is -10 to 1e10, wide enough that it limits none of these values: what
    // changes them is the conversion alone. -2.7 gives -2, where rounding down would give -3. -3
    // lies inside the range but below what an unsigned can hold, so it becomes 0, and 1e10 becomes
    // the largest 32-bit value. C++ leaves a direct cast of either unsigned case undefined, hence
    // the clamp.
    const SCase cases[] = {
        {"float", Float, 0.5f, L"0.5"},
        {"signed, truncated", Int, 2.7f, L"2"},
        {"signed negative, toward zero", Int, -2.7f, L"-2"},
        {"unsigned, truncated", UInt, 7.9f, L"7"},
        {"unsigned negative, clamped", UInt, -3.0f, L"0"},
        {"unsigned too large, clamped", UInt, 1e10f, L"4294967295"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlLineEditWithSlider> composite = Make(c.type, c.value, -10.0f, 1e10f);
        // The line edit's text is expected only after a drawing, so a frame must come before the
        // comparisons.
        Frame(*composite);
        EXPECT_EQ(composite->m_lineEdit->GetAsString(), UniString(c.shown));
        EXPECT_EQ(composite->GetAsString(), UniString(c.shown));
        composite->Destroy();
    }
}

// The first checks compare pointers, not numbers: both children must point at the composite's own
// storage before anything is drawn.
TEST_F(UIControlLineEditWithSlider, TheFirstDrawingShowsTheValueInBothChildren)
{
    Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(composite->m_lineEdit->m_floatValue, composite->m_floatValue) << "one storage";
    EXPECT_EQ(composite->m_slider->m_floatValue, composite->m_floatValue);
    EXPECT_EQ(composite->m_lineEdit->m_min, 0.0f);
    EXPECT_EQ(composite->m_lineEdit->m_max, 1.0f);
    Frame(*composite);
    const CUIControlSlider& slider = *composite->m_slider;
    // The track gets its length from the layout. With a length of zero the check of the button's
    // centre would hold for any value.
    ASSERT_GT(slider.m_trackLength, 0.0f);
    EXPECT_FLOAT_EQ(slider.m_buttonCentre, slider.m_buttonSize / 2 + slider.m_trackLength / 2) << "half its track";
    EXPECT_EQ(composite->m_lineEdit->GetAsString(), UniString(L"0.5"));
    EXPECT_LT(composite->m_lineEdit->m_renderPosition.x, slider.m_renderPosition.x) << "the line edit first";
    composite->Destroy();
}

// The composite starts with 0 in its own storage and is then bound to a property holding 0.25, so
// the two stay distinguishable all through the test.
TEST_F(UIControlLineEditWithSlider, ABoundFloatIsDraggedItselfWithNoCopy)
{
    float property = 0.25f;
    Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 0.0f, 0.0f, 1.0f);
    composite->Bind(&property); // the property grid's binding: then OnBind(3)
    CNoticeRecorder recorder;
    composite->SetObserver(&recorder);
    Frame(*composite);
    EXPECT_EQ(composite->m_lineEdit->GetAsString(), UniString(L"0.25"));
    const CUIControlSlider& slider = *composite->m_slider;
    Hold(KeyMouseLeft);
    // The click is placed three quarters along the track. The centre of the button travels from
    // half a button size to that plus the track length, so this x stands for 0.75 in the range 0
    // to 1. InParent turns the point from the slider's frame into the composite's, which is the
    // one OnMouseClicked takes.
    ASSERT_TRUE(composite->OnMouseClicked(
        InParent(*composite, slider,
                 Vec2(slider.m_buttonSize / 2 + 0.75f * slider.m_trackLength, slider.m_clickTop + 1)),
        true));
    EXPECT_FLOAT_EQ(property, 0.75f);
    // The composite's own float still holds the initial 0, so the drag wrote straight through the
    // bound pointer.
    EXPECT_EQ(composite->m_ownFloat, 0.0f) << "no copy";
    // Without this check the loop below would pass on an empty list. The number of notices is left
    // open here; only their sender matters.
    ASSERT_FALSE(recorder.m_controls.empty());
    for (const CUIControl* control : recorder.m_controls)
        EXPECT_EQ(control, static_cast<const CUIControl*>(composite.Get()));
    Frame(*composite);
    EXPECT_EQ(composite->m_lineEdit->GetAsString(), UniString(L"0.75")) << "the line edit follows at its drawing";

    composite->UnBind(true); // back to its own storage, the children with it
    // Both children must point at m_ownFloat again. One left on the property would go on reading
    // and writing a variable its owner has taken back.
    EXPECT_EQ(composite->m_slider->m_floatValue, &composite->m_ownFloat);
    EXPECT_EQ(composite->m_lineEdit->m_floatValue, &composite->m_ownFloat);
    composite->Destroy();
}

// All three controls hold the address of the same integer, so a change typed into the line edit is
// in the variable at once, with no frame between. The slider works on it as a float through
// CurrentValue.
TEST_F(UIControlLineEditWithSlider, AnIntegerCompositeBindsTheSlidersMirror)
{
    int32_t bound = 4;
    Ptr<CUIControlLineEditWithSlider> composite = Make(Int, 0.0f, 0.0f, 8.0f);
    composite->Bind(&bound);
    EXPECT_EQ(composite->m_slider->m_intValue, &bound);
    EXPECT_EQ(composite->m_lineEdit->m_intValue, &bound);
    Frame(*composite);
    EXPECT_EQ(composite->m_lineEdit->GetAsString(), UniString(L"4"));
    EXPECT_FLOAT_EQ(composite->m_slider->CurrentValue(), 4.0f);
    composite->m_lineEdit->SetValue(UniString(L"6"));
    EXPECT_EQ(bound, 6);
    composite->Destroy();
}

// The value 5 is outside the new range 0 to 1 and must stay 5. The observer is set before
// SetRange, so a notice from clamping would be counted.
TEST_F(UIControlLineEditWithSlider, SetRangeLeavesTheValueAndTellsNobody)
{
    Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 5.0f, 0.0f, 10.0f);
    composite->SetObserver(&m_counter);
    composite->SetRange(0.0f, 1.0f);
    EXPECT_EQ(*composite->m_floatValue, 5.0f);
    EXPECT_EQ(composite->m_slider->m_min, 0.0f);
    EXPECT_EQ(composite->m_slider->m_max, 1.0f);
    EXPECT_EQ(composite->m_lineEdit->m_min, 0.0f);
    EXPECT_EQ(composite->m_lineEdit->m_max, 1.0f);
    EXPECT_EQ(m_counter.m_changes, 0);
    composite->Destroy();
}

// The two children end up differently: the slider falls back on its own float, while the line edit
// has no storage at all. The initial 3 is dropped, so the string stays empty and the bool stays
// false.
TEST_F(UIControlLineEditWithSlider, TypesWithoutANumberBindNoChildAndWriteNothing)
{
    for (EValueType type : {Text, Bool})
    {
        SCOPED_TRACE(type);
        Ptr<CUIControlLineEditWithSlider> composite = Make(type, 3.0f, 0.0f, 10.0f);
        const CUIControlSlider& slider = *composite->m_slider;
        const CUIControlLineEdit& edit = *composite->m_lineEdit;
        EXPECT_EQ(slider.m_floatValue, &slider.m_ownFloat);
        EXPECT_FALSE(slider.m_intValue || slider.m_uintValue || slider.m_boolValue);
        EXPECT_FALSE(edit.m_floatValue || edit.m_intValue || edit.m_uintValue || edit.m_boolValue);
        EXPECT_TRUE(composite->m_ownString.IsEmpty());
        EXPECT_FALSE(composite->m_ownBool);
        // Calling OnBind by hand with such a type must not give the slider another pointer.
        composite->OnBind(type); // leaves them alone
        EXPECT_EQ(slider.m_floatValue, &slider.m_ownFloat);
        composite->Destroy();
    }
}

// Comparing with a list of exactly one element checks two things together: that one notice came,
// and that its control was the composite and not the child that changed.
TEST_F(UIControlLineEditWithSlider, EachChildChangeReachesEveryObserverOnceAsTheComposite)
{
    Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 0.0f, 0.0f, 1.0f);
    CNoticeRecorder first, second;
    composite->SetObserver(&first);
    composite->SetObserver(&second);
    const CUIControl* self = composite.Get();

    composite->m_lineEdit->SetValue(UniString(L"0.5"));
    EXPECT_EQ(first.m_controls, std::vector<const CUIControl*>{self});
    EXPECT_EQ(second.m_controls, std::vector<const CUIControl*>{self});
    EXPECT_FLOAT_EQ(*composite->m_floatValue, 0.5f);

    // Cleared so that the next comparison sees the slider's notice alone.
    first.m_controls.clear();
    second.m_controls.clear();
    // The qualified name calls the CUIControl version directly, without virtual dispatch.
    composite->m_slider->CUIControl::SetValue(0.25f);
    EXPECT_EQ(first.m_controls, std::vector<const CUIControl*>{self});
    EXPECT_EQ(second.m_controls, std::vector<const CUIControl*>{self});
    EXPECT_FLOAT_EQ(*composite->m_floatValue, 0.25f);
    composite->Destroy();
}

TEST_F(UIControlLineEditWithSlider, TheHintReachesBothChildren)
{
    Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 0.0f, 0.0f, 1.0f);
    composite->m_hint = UniString(L"Speed");
    composite->OnHintSet();
    EXPECT_EQ(composite->m_slider->m_hint, UniString(L"Speed"));
    EXPECT_EQ(composite->m_lineEdit->m_hint, UniString(L"Speed"));
    composite->Destroy();
}

// The constructor's flag touches only the line edit, while SetReadOnly reaches both children. The
// inner loop ends with false, so a line edit built read-only becomes writable: its initial flag is
// not remembered.
TEST_F(UIControlLineEditWithSlider, ReadOnlyReachesBothAndTheLineEditFollowsTheComposite)
{
    for (bool editReadOnly : {false, true})
    {
        SCOPED_TRACE(editReadOnly);
        Ptr<CUIControlLineEditWithSlider> composite = Make(Float, 0.0f, 0.0f, 1.0f, editReadOnly);
        EXPECT_EQ(composite->m_lineEdit->m_readOnly, editReadOnly) << "the line edit's alone";
        EXPECT_FALSE(composite->m_slider->m_readOnly);
        EXPECT_FALSE(composite->CUIItem::m_readOnly);
        for (bool readOnly : {true, false})
        {
            composite->SetReadOnly(readOnly);
            EXPECT_EQ(composite->m_slider->m_readOnly, readOnly);
            EXPECT_EQ(composite->m_lineEdit->m_readOnly, readOnly);
        }
        composite->Destroy();
    }
}

} // namespace
