// The value control each reflected value gets from its property's flags,
// and its binding to the value.
#include "core/files/FileSystem.h"
#include "engine/editor/UIControlFileChooser.h"
#include "engine/editor/UIControlVector.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIPropertyValueControls.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "tests/engine/ui/PropertyGridTestSupport.h"

namespace
{
using PropertyValueControls = PropertyGridFixture;

// A float member with limits and one without take the same path through CreateControl, and the
// pair is repeated for integers. Each control is bound straight to a probe member, so GetAsString
// shows what the member holds and SetValue is checked by reading the member back.
TEST_F(PropertyValueControls, NumbersGetASliderExactlyWithTheRangeFlag)
{
    const CProperty& ranged = m_properties[uint32_t(Index("ranged"))];
    const CProperty& plain = m_properties[uint32_t(Index("float"))];
    Ptr<CUIControl> withSlider = CreateControl(ranged, &m_probe.m_rangedFloat);
    auto* composite = dynamic_cast<CUIControlLineEditWithSlider*>(withSlider.Get());
    // Asserted rather than expected, because the lines below dereference the cast's result and a
    // null would end the whole run instead of this one test.
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->m_valueType, CUIControl::VALUE_TYPE_FLOAT);
    EXPECT_EQ(composite->m_slider->m_min, 0.0f);
    EXPECT_EQ(composite->m_slider->m_max, 5.0f);
    EXPECT_FALSE(composite->m_vertical);
    EXPECT_FALSE(composite->m_readOnly);
    EXPECT_EQ(withSlider->GetAsString(), UniString(L"2")) << "bound: shows the member";

    Ptr<CUIControl> edit = CreateControl(plain, &m_probe.m_float);
    EXPECT_STREQ(edit->GetClassName(), "CUIControlLineEdit");
    EXPECT_EQ(edit->GetAsString(), UniString(L"1.5"));
    edit->SetValue(UniString(L"-2"));
    // Nothing is called between SetValue and this read, so the text has to be parsed and stored in
    // the member at once.
    EXPECT_EQ(m_probe.m_float, -2.0f) << "and writes it";

    // The int and unsigned forms, ranged and plain.
    CProperty rangedInt;
    // The flags argument is 0, yet a slider is expected below: handing over ranges is enough to
    // make the property ranged. The member's -3 lies inside -4 to 4, so the limits cannot change
    // the text shown.
    rangedInt.Set(GClassManager.FindType(String("Int")), String("i"), 0, CProperty::Ranges(0, -4, 4), 0);
    Ptr<CUIControl> intSlider = CreateControl(rangedInt, &m_probe.m_int);
    ASSERT_STREQ(intSlider->GetClassName(), "CUIControlLineEditWithSlider");
    EXPECT_EQ(intSlider->m_valueType, CUIControl::VALUE_TYPE_INT);
    EXPECT_EQ(intSlider->GetAsString(), UniString(L"-3"));
    Ptr<CUIControl> uintEdit = CreateControl(m_properties[uint32_t(Index("uint"))], &m_probe.m_uint);
    EXPECT_STREQ(uintEdit->GetClassName(), "CUIControlLineEdit");
    EXPECT_EQ(uintEdit->GetAsString(), UniString(L"7"));
    // The composites' children hold them until they are destroyed.
    withSlider->Destroy();
    intSlider->Destroy();
}

// The Vec2 property has limits and the Vec3 one has none, so the two halves differ in width as
// well as in sliders.
TEST_F(PropertyValueControls, AVectorGetsAnEditPerComponentWithSlidersWhenRanged)
{
    Ptr<CUIControl> control = CreateControl(m_properties[uint32_t(Index("vec2"))], &m_probe.m_vec2);
    auto* vector = dynamic_cast<CUIControlVector*>(control.Get());
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->m_count, 2);
    // One class serves all three widths: only the pointer for the bound width is set, and it must
    // be the member's own address, not that of a copy.
    EXPECT_EQ(vector->m_vec2, &m_probe.m_vec2);
    EXPECT_EQ(vector->m_vec3, nullptr);
    EXPECT_EQ(vector->m_vec4, nullptr);
    EXPECT_TRUE(vector->m_copyButton);
    EXPECT_TRUE(vector->m_pasteButton);
    // The loop indexes the sliders by component, so a wrong count has to stop the test here.
    ASSERT_EQ(vector->m_sliders.Count(), 2u);
    // The components differ in sign, so an x and y swapped in the binding would fail. Both lie
    // within the limits of -1.5 and 1.5.
    const float shown[] = {0.5f, -0.5f};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(vector->m_edits[i]->m_widthChars, 6);
        EXPECT_EQ(vector->m_sliders[i]->m_min, -1.5f);
        EXPECT_EQ(vector->m_sliders[i]->m_max, 1.5f);
        // %g drops trailing zeros, so 0.5 is compared as "0.5" and not "0.500000".
        EXPECT_EQ(vector->m_edits[i]->GetAsString(), UniString::PrintfToString(L"%g", double(shown[i])));
    }
    // 1.25 is inside the limits and exact in binary, so the member can be compared without a
    // tolerance.
    vector->m_edits[1]->SetValue(UniString(L"1.25"));
    EXPECT_EQ(m_probe.m_vec2.y, 1.25f);
    control->Destroy();

    Ptr<CUIControl> plain = CreateControl(m_properties[uint32_t(Index("vec3"))], &m_probe.m_vec3);
    auto* three = dynamic_cast<CUIControlVector*>(plain.Get());
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->m_count, 3);
    // Without limits the array stays empty rather than holding null entries, so m_sliders must not
    // be indexed by component here. The edits are still there, one for each component.
    EXPECT_TRUE(three->m_sliders.Empty());
    EXPECT_EQ(three->m_edits[2]->GetAsString(), UniString(L"3"));
    plain->Destroy();
}

// The cases cross three or four components with limits or none. Limits turn a plain vector's edits
// into edits with sliders, but must not do so once the colour flag is set.
TEST_F(PropertyValueControls, AColourGetsASwatchWithAlphaForFourComponentsWhateverTheRange)
{
    struct SCase
    {
        const char* m_name;
        unsigned m_flags;
        // Both input and expectation: it picks Vec4 and m_color4 over Vec3 and m_color3, and is
        // then compared with the swatch's own alpha setting.
        bool m_alpha;
    };
    for (const SCase& c : {SCase{"Vec3 colour", PROPERTY_COLOR, false}, SCase{"Vec4 colour", PROPERTY_COLOR, true},
                           SCase{"ranged Vec3 colour", PROPERTY_COLOR | PROPERTY_RANGED, false},
                           SCase{"ranged Vec4 colour", PROPERTY_COLOR | PROPERTY_RANGED, true}})
    {
        SCOPED_TRACE(c.m_name);
        CProperty property;
        // Ranges are built only when the flag is set, so the pointer and the flag always agree.
        const bool ranged = (c.m_flags & PROPERTY_RANGED) != 0;
        Ptr<CUIControl> control;
        if (c.m_alpha)
        {
            property.Set(GClassManager.FindType(String("Vec4")), String("c"), 0,
                         ranged ? CProperty::Ranges(Vec4(), 0, 0, 0, 0, 1, 1, 1, 1) : nullptr, c.m_flags);
            control = CreateControl(property, &m_probe.m_color4);
        }
        else
        {
            property.Set(GClassManager.FindType(String("Vec3")), String("c"), 0,
                         ranged ? CProperty::Ranges(Vec3(), 0, 0, 0, 1, 1, 1) : nullptr, c.m_flags);
            control = CreateControl(property, &m_probe.m_color3);
        }
        auto* swatch = dynamic_cast<CUIControlColor*>(control.Get());
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->m_alpha, c.m_alpha);
        // Expected in all four cases, so limits of 0 to 1 do not turn HDR off.
        EXPECT_TRUE(swatch->m_hdr);
        EXPECT_EQ(swatch->m_widthChars, -1);
        EXPECT_EQ(swatch->m_boundVec3, c.m_alpha ? nullptr : &m_probe.m_color3);
        EXPECT_EQ(swatch->m_boundVec4, c.m_alpha ? &m_probe.m_color4 : nullptr);
    }
}

TEST_F(PropertyValueControls, AFileStringGetsAChooserOverTheDataFolder)
{
    Ptr<CUIControl> control = CreateControl(m_properties[uint32_t(Index("file"))], &m_probe.m_file);
    auto* chooser = dynamic_cast<CUIControlFileChooser*>(control.Get());
    ASSERT_NE(chooser, nullptr);
    EXPECT_STREQ(chooser->m_mask.c_str(), "*");
    EXPECT_STREQ(chooser->m_historyVariable.c_str(), "e_material_texture_last");
    ASSERT_EQ(chooser->m_roots.Count(), 1u);
    // The root ends in a backslash, while the value checked below stays relative to it and keeps
    // its forward slash.
    EXPECT_EQ(chooser->m_roots[0], GFileSystem.GetDataFolder() + "\\");
    EXPECT_TRUE(chooser->m_lockDirectories);
    EXPECT_TRUE(chooser->m_hideLockedPart);
    EXPECT_FALSE(chooser->m_allowNewName);
    EXPECT_TRUE(chooser->m_clearWanted);
    EXPECT_TRUE(chooser->m_clearButton);
    EXPECT_FALSE(chooser->m_openButton);
    EXPECT_EQ(control->GetAsString(), UniString(L"textures/grass.dds"));
    // A composite: its children and it hold each other until Destroy.
    control->Destroy();

    // Also a string, but without the file flag: it falls back to the plain line edit.
    Ptr<CUIControl> edit = CreateControl(m_properties[uint32_t(Index("string"))], &m_probe.m_string);
    EXPECT_STREQ(edit->GetClassName(), "CUIControlLineEdit");
    edit->SetValue(UniString(L"other"));
    EXPECT_STREQ(m_probe.m_string.c_str(), "other");
}

// The flag sets are none, then together the three that choose another control for other types,
// then read-only alone. The check box must come out the same each time.
TEST_F(PropertyValueControls, ABoolIgnoresEveryFlag)
{
    for (unsigned flags :
         {0u, unsigned(PROPERTY_COLOR | PROPERTY_FILE | PROPERTY_RANGED), unsigned(PROPERTY_READ_ONLY)})
    {
        SCOPED_TRACE(flags);
        CProperty property;
        property.Set(GClassManager.FindType(String("Bool")), String("b"), 0,
                     (flags & PROPERTY_RANGED) ? CProperty::Ranges(0.0f, 0.0f, 1.0f) : nullptr, flags);
        Ptr<CUIControl> control = CreateControl(property, &m_probe.m_bool);
        EXPECT_STREQ(control->GetClassName(), "CUIControlCheckBox");
        EXPECT_FALSE(control->m_readOnly) << "read-only is the grid's to apply";
        // Starts as the opposite of the member's value, so the last check passes only if
        // GetValueToBool really wrote true.
        bool shown = false;
        ASSERT_TRUE(control->GetValueToBool(shown, false));
        EXPECT_TRUE(shown);
    }
}
} // namespace
