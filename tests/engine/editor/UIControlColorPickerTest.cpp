// The colour pickers: the channels shown for a colour, the colour from an
// edit of each kind of child (the alpha kept where the edit has none), the
// HDR swatch, the grid placement with and without the alpha and intensity
// rows, a colour written from outside reaching the rows at the next frame,
// read-only and the hints passed on, and the simple picker's layouts and
// alpha slider.
#include "engine/editor/UIControlColorPicker.h"
#include "engine/ui/UIForms.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Picker = CUIControlColorPicker;

// Builds colour pickers, edits them through their children or through a bound variable, and
// compares the packed alpha-red-green-blue value with what the rows, html field, circle and swatch
// show. An edit of a child reports to the picker, which works out the new colour and tells its
// observer, the counter shared by all pickers of a test. A colour written from outside takes
// another path: the children pick it up when the next frame is drawn. Tests that type into a row
// therefore draw a frame first, and those that count notices over several cases allow for the
// shared counter.
class UIControlColorPicker : public UICompositeFixture
{
protected:
    // gtest calls this even when an ASSERT has left the test early, so a picker listed in
    // m_pickers is destroyed either way. The pickers go before the base fixture is torn down.
    void TearDown() override
    {
        for (const Ptr<CUIControl>& picker : m_pickers)
            picker->Destroy();
        m_pickers.clear();
        UICompositeFixture::TearDown();
    }
    Ptr<Picker> Make(bool alpha, bool hdr, unsigned colour, float intensity = 1.0f)
    {
        Ptr<Picker> picker(new Picker(alpha, hdr, ColorHDR(colour, intensity)));
        picker->SetObserver(&m_counter);
        m_pickers.push_back(Ptr<CUIControl>(picker));
        return picker;
    }
    // The intensity is fixed at 3, so a swatch that still shows the plain colour proves that this
    // picker does not scale it. A null extra asks for the layout without the additional item.
    Ptr<CUIControlColorPickerSimple> MakeSimple(unsigned colour, Ptr<CUIItem> extra)
    {
        Ptr<CUIControlColorPickerSimple> picker(new CUIControlColorPickerSimple(ColorHDR(colour, 3.0f), extra));
        picker->SetObserver(&m_counter);
        m_pickers.push_back(Ptr<CUIControl>(picker));
        return picker;
    }
    // Types the text into the child's line edit, as the user does (the
    // line edit shows the value once drawn).
    static void Type(CUIControlLineEditWithSlider& row, const wchar_t* text)
    {
        // The change starts at the inner line edit and climbs through the row to the picker, so
        // the whole chain of notices is exercised, not just the picker's handler.
        row.m_lineEdit->SetValue(UniString(text));
    }
    static std::string Html(Picker& picker) { return picker.m_html->GetAsSimpleString().c_str(); }
    static std::vector<unsigned> Channels(const Picker& picker)
    {
        // The seven entries run red, green, blue, hue, saturation, lightness, alpha, each from 0
        // to 255. The intensity is a float held in m_intensity and is not among them.
        return std::vector<unsigned>(picker.m_channels, picker.m_channels + 7);
    }
    // Row, column, row span, column span and label of a child's cell.
    static std::string Cell(CUIContainerGrid& grid, const Ptr<CUIItem>& item)
    {
        // Rows that the options leave out are null pointers and reach this lookup too; they are
        // reported as "none" before the cell is read.
        if (!grid.m_childExtraInfo.Find(item))
            return "none";
        const CUIContainerGrid::CChildExtraInfo& cell = grid.m_childExtraInfo[item];
        // The html field in row 5, column 1, covering a single cell, reads "5,1 1x1 'Html'".
        return std::to_string(cell.m_row) + "," + std::to_string(cell.m_column) + " " + std::to_string(cell.m_rowSpan) +
               "x" + std::to_string(cell.m_columnSpan) + " '" + String::FromLocString(cell.m_label).c_str() + "'";
    }

    std::vector<Ptr<CUIControl>> m_pickers;
};

TEST_F(UIControlColorPicker, AColourShowsItsChannelsHtmlAndHueSaturationLightness)
{
    struct SCase
    {
        unsigned colour;
        std::vector<unsigned> channels; // red, green, blue, hue, saturation, lightness, alpha
        const char* html;
    };
    // Lightness here is the largest of red, green and blue, so pure red gives 255 and not 128.
    // Green's hue is a third of the circle, 255 / 3 = 85. Grey and black have no hue of their own
    // and show the middle, 128, with saturation 0.
    const SCase cases[] = {
        {0x80FF0000u, {255, 0, 0, 255, 255, 255, 128}, "#FF0000"}, // pure red has hue 1
        {0xFF808080u, {128, 128, 128, 128, 0, 128, 255}, "#808080"},
        {0xFF00FF00u, {0, 255, 0, 85, 255, 255, 255}, "#00FF00"},
        {0x00000000u, {0, 0, 0, 128, 0, 0, 0}, "#000000"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.html);
        Ptr<Picker> picker = Make(true, false, c.colour);
        EXPECT_EQ(Channels(*picker), c.channels);
        EXPECT_EQ(Html(*picker), c.html);
        EXPECT_EQ(picker->Value(), c.colour);
        EXPECT_EQ(picker->m_swatch->m_backgroundColor, c.colour);
        EXPECT_TRUE(picker->m_swatch->m_drawBackground);
        EXPECT_EQ(picker->m_circle->Value(), c.colour) << "the circle shares the value";
    }
    EXPECT_EQ(m_counter.m_changes, 0) << "building tells nobody";
}

TEST_F(UIControlColorPicker, EveryEditSetsTheColourAndKeepsTheAlphaWhereItHasNone)
{
    struct SCase
    {
        const char* what;
        unsigned start;
        bool alphaRow;
        int child;            // a row, or -1 for the html field
        const wchar_t* typed; // null: the row reports its unchanged value
        unsigned expected;
    };
    // Rows take decimal text, so 40 becomes 0x28. The html field sets just the low 24 bits: from
    // #FF00FF00 the leading FF is dropped and the old alpha 0x80 stays, and empty text counts as
    // black. The unchanged hue 85 must turn back into exactly the same green, with no rounding
    // drift.
    const SCase cases[] = {
        {"red", 0x80FF0000u, true, Picker::Red, L"40", 0x80280000u},
        {"red without the alpha row", 0x80FF0000u, false, Picker::Red, L"40", 0x80280000u},
        {"blue", 0xFF102030u, false, Picker::Blue, L"255", 0xFF1020FFu},
        {"alpha", 0x80FF0000u, true, Picker::Alpha, L"255", 0xFFFF0000u},
        {"the same hue again", 0xFF00FF00u, true, Picker::Hue, nullptr, 0xFF00FF00u},
        {"hue to red", 0x4000FF00u, false, Picker::Hue, L"0", 0x40FF0000u},
        {"lightness", 0xFFFF0000u, false, Picker::Lightness, L"0", 0xFF000000u},
        {"html", 0x80FF0000u, true, -1, L"#00ff00", 0x8000FF00u},
        {"html without #", 0x80FF0000u, true, -1, L"123456", 0x80123456u},
        {"a longer html keeps the alpha", 0x80FF0000u, true, -1, L"#FF00FF00", 0x8000FF00u},
        {"empty html", 0x80FF0000u, true, -1, L"", 0x80000000u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The counter carries over from case to case, so it is cleared before each picker is
        // built.
        m_counter.m_changes = 0;
        Ptr<Picker> picker = Make(c.alphaRow, false, c.start);
        Frame(*picker, Vec2(600, 300)); // the rows show the colour
        if (c.child < 0)
            picker->m_html->SetValue(UniString(c.typed));
        else if (c.typed)
            Type(*picker->m_rows[c.child], c.typed);
        else
            picker->OnControlValueChanged(Ptr<CUIControl>(picker->m_rows[c.child]));
        EXPECT_EQ(picker->Value(), c.expected);
        EXPECT_EQ(m_counter.m_changes, 1) << "one notice per edit";
        Frame(*picker, Vec2(600, 300));
        // The shift leaves the top byte, the alpha. The channel is kept up to date even in the
        // cases that have no alpha row to show it.
        EXPECT_EQ(picker->m_channels[Picker::Alpha], c.expected >> 24) << "the rows caught up";
        EXPECT_EQ(picker->m_swatch->m_backgroundColor, c.expected);
        EXPECT_EQ(m_counter.m_changes, 1) << "catching up is no edit";
    }
}

// A slider reports its press and its release: the second report finds the
// value it saw already, yet every child shows the colour afterwards.
TEST_F(UIControlColorPicker, AnEditReportedTwiceStillBringsEveryChildIntoStep)
{
    struct SCase
    {
        int child; // a row, or -1 for the html field
        unsigned start;
        const wchar_t* typed;
    };
    // The three edits all end at red 0x40, green 0x80, blue 0: by blue set to 0, by red set to 64,
    // or by the html text. The expected results can therefore be shared.
    const SCase cases[] = {
        {Picker::Blue, 0xC04080FFu, L"0"}, {Picker::Red, 0xC0FF8000u, L"64"}, {-1, 0xC04080FFu, L"#408000"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.child);
        Ptr<Picker> picker = Make(true, false, c.start);
        Frame(*picker, Vec2(600, 300));
        const Ptr<CUIControl> from =
            c.child < 0 ? Ptr<CUIControl>(picker->m_html) : Ptr<CUIControl>(picker->m_rows[c.child]);
        if (c.child < 0)
            picker->m_html->SetValue(UniString(c.typed));
        else
            Type(*picker->m_rows[c.child], c.typed);
        // Typing has already sent the first report; this is the second, made while the value
        // already equals the edit. If the picker skipped its refresh because nothing changed, the
        // other children would keep the old colour.
        picker->OnControlValueChanged(from);
        Frame(*picker, Vec2(600, 300));
        EXPECT_EQ(picker->Value(), 0xC0408000u);
        EXPECT_EQ(Html(*picker), "#408000");
        // Hue for 0x408000: green is largest, so (2 + (0 - 64) / 128) / 6 = 0.25, and 0.25 x 255 =
        // 63.75 rounds to 64. Saturation is 128 / 128, hence 255, and lightness is the largest
        // channel, 128.
        EXPECT_EQ(Channels(*picker), (std::vector<unsigned>{0x40, 0x80, 0x00, 64, 255, 128, 0xC0}));
        EXPECT_EQ(picker->m_swatch->m_backgroundColor, 0xC0408000u);
    }
}

TEST_F(UIControlColorPicker, ACirclePickTakesTheCirclesColour)
{
    Ptr<Picker> picker = Make(true, false, 0x80FF0000u);
    float h = 0, s = 0, l = 0;
    // The circle takes the packed colour together with its hue, saturation and lightness, so the
    // three must be worked out from that same colour.
    CUIForms::RGB2HSL(0x8000FF00u, h, s, l);
    picker->m_circle->SetColorHSL(0x8000FF00u, h, s, l);
    EXPECT_EQ(picker->Value(), 0x8000FF00u);
    // No frame is drawn in this test: a pick in the circle updates the html text and the channels
    // within the call, unlike a write to a bound variable.
    EXPECT_EQ(Html(*picker), "#00FF00");
    EXPECT_EQ(picker->m_channels[Picker::Hue], 85u);
    EXPECT_EQ(m_counter.m_changes, 1);
}

TEST_F(UIControlColorPicker, TheHdrSwatchShowsTheScaledColourAndTheValueStays)
{
    Ptr<Picker> picker = Make(false, true, 0xFF804020u, 2.0f);
    // Each channel is doubled: 0x80 becomes 256 and is held at 0xFF, 0x40 becomes 0x80 and 0x20
    // becomes 0x40. Only the swatch shows this; the value keeps the unscaled colour, so the
    // clamping loses nothing.
    EXPECT_EQ(picker->m_swatch->m_backgroundColor, 0xFFFF8040u); // red clamped
    EXPECT_EQ(picker->Value(), 0xFF804020u);
    EXPECT_EQ(picker->ColorPair().m_intensity, 2.0f);

    Frame(*picker, Vec2(600, 300));
    Type(*picker->m_rows[Picker::Intensity], L"1");
    EXPECT_EQ(picker->m_intensity, 1.0f);
    EXPECT_EQ(picker->m_swatch->m_backgroundColor, 0xFF804020u);
    EXPECT_EQ(picker->Value(), 0xFF804020u);
    // An intensity edit sends a notice although the packed colour is the same before and after.
    EXPECT_EQ(m_counter.m_changes, 1);

    // 0.5 x 255 = 127.5: the tie goes to the even 128.
    Ptr<Picker> half = Make(false, true, 0xFFFF0000u, 0.5f);
    // The alpha stays 0xFF at half intensity, so the scaling touches the colour channels alone.
    EXPECT_EQ(half->m_swatch->m_backgroundColor, 0xFF800000u);
}

TEST_F(UIControlColorPicker, TheGridPlacesTheAlphaAndIntensityRowsByTheOptions)
{
    struct SCase
    {
        bool alpha, hdr;
        const char* html;
        const char* alphaCell;
        const char* intensity;
        const char* circle;
    };
    // The alpha row takes row 4 and pushes the html field down to row 5. The intensity goes beside
    // the html field in column 2, whichever row that is. The circle spans the rows above the html
    // field, so its row span equals that field's row number.
    const SCase cases[] = {
        {false, false, "4,1 1x1 'Html'", "none", "none", "0,0 4x1 ''"},
        {true, false, "5,1 1x1 'Html'", "4,1 1x1 'Alpha'", "none", "0,0 5x1 ''"},
        {false, true, "4,1 1x1 'Html'", "none", "4,2 1x1 'Intensity'", "0,0 4x1 ''"},
        {true, true, "5,1 1x1 'Html'", "4,1 1x1 'Alpha'", "5,2 1x1 'Intensity'", "0,0 5x1 ''"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.alpha ? "alpha" : "-") + (c.hdr ? " hdr" : " -"));
        Ptr<Picker> picker = Make(c.alpha, c.hdr, 0xFF336699u);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_swatch)), "0,1 1x2 ''");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Red])), "1,1 1x1 'Red'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Green])), "2,1 1x1 'Green'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Blue])), "3,1 1x1 'Blue'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Hue])), "1,2 1x1 'Hue'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Saturation])), "2,2 1x1 'Saturation'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Lightness])), "3,2 1x1 'Lightness'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_html)), c.html);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Alpha])), c.alphaCell);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_rows[Picker::Intensity])), c.intensity);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_circle)), c.circle);
        // The entry must exist before its value means anything: a missing one would say that no
        // rule was set for the row.
        ASSERT_TRUE(picker->m_rowExpand.Find(0));
        EXPECT_FALSE(picker->m_rowExpand[0]) << "the swatch row does not grow";
        EXPECT_EQ(picker->m_swatch->m_margin, 5.0f);
        EXPECT_TRUE(picker->m_swatch->m_checkerBackground);
        // The simple picker answers with the same class name and control type, so these two
        // strings cannot tell the pickers apart.
        EXPECT_STREQ(picker->GetClassName(), "CUIControlColor");
        EXPECT_EQ(picker->GetControlType(), String("controlColorPicker"));
    }
}

TEST_F(UIControlColorPicker, AColourWrittenFromOutsideReachesTheRowsAtTheNextFrame)
{
    uint32_t bound = 0xFF000000u;
    Ptr<Picker> picker = Make(true, false, 0xFFFFFFFFu);
    picker->Bind(&bound);
    // Compares addresses, not colours: the circle must point at the caller's variable, or its
    // picks would go to the old storage.
    EXPECT_EQ(picker->m_circle->m_uintValue, &bound) << "the circle follows the binding";
    Frame(*picker, Vec2(600, 300));
    EXPECT_EQ(Html(*picker), "#000000");
    // A plain write to the variable notifies nobody, so the picker can notice it only by comparing
    // when it is next drawn.
    bound = 0x40123456u;
    EXPECT_EQ(Html(*picker), "#000000") << "not before the frame";
    Frame(*picker, Vec2(600, 300));
    EXPECT_EQ(Html(*picker), "#123456");
    // Hue for 0x123456: blue is largest, so (4 + (18 - 52) / 68) / 6 = 0.5833, times 255 gives
    // 149. Saturation is 68 / 86 x 255, or 202, and lightness is the blue 0x56.
    EXPECT_EQ(Channels(*picker), (std::vector<unsigned>{0x12, 0x34, 0x56, 149, 202, 0x56, 0x40}));
    EXPECT_EQ(m_counter.m_changes, 0);
    Type(*picker->m_rows[Picker::Green], L"0");
    // Only the green byte 0x34 is cleared; the alpha 0x40 that came from outside survives the
    // edit.
    EXPECT_EQ(bound, 0x40120056u) << "an edit writes the bound variable";
}

TEST_F(UIControlColorPicker, ReadOnlyAndTheHintReachEveryChildShown)
{
    Ptr<Picker> full = Make(true, true, 0xFF000000u);
    // One picker has all the optional rows and the other none, so passing read-only on is also
    // tried with null entries in m_rows.
    Ptr<Picker> plain = Make(false, false, 0xFF000000u);
    for (Picker* picker : {full.Get(), plain.Get()})
    {
        picker->SetReadOnly(true);
        for (const Ptr<CUIControlLineEditWithSlider>& row : picker->m_rows)
            if (row)
            {
                EXPECT_TRUE(row->m_readOnly);
            }
        EXPECT_TRUE(picker->m_html->m_readOnly);
        EXPECT_TRUE(picker->m_circle->m_readOnly);
        // A press on the circle is swallowed.
        Frame(*picker, Vec2(600, 300));
        const CUIControlColorCircle& circle = *picker->m_circle;
        // The centre and radius are known once the circle has been laid out, hence the frame
        // before. The point lies straight along y from the centre at 0.85 of the radius, then
        // moves from the circle's frame into the picker's, where the click is given.
        const Vec2 ring = InParent(*picker, circle, circle.m_center + Vec2(0, 0.85f * circle.m_radius));
        picker->OnMouseClicked(ring, true);
        // The release completes the click, so the next steps do not start with the button still
        // down on the circle.
        picker->OnMouseClicked(ring, false);
        EXPECT_EQ(picker->Value(), 0xFF000000u);
        EXPECT_EQ(m_counter.m_changes, 0);
        picker->SetReadOnly(false);
        EXPECT_FALSE(picker->m_circle->m_readOnly);
    }

    // The text is stored first because OnHintSet builds the children's hints from it, adding the
    // channel's name in brackets.
    full->m_hint = UniString(L"Tint");
    full->OnHintSet();
    const std::pair<CUIControl*, const char*> hints[] = {
        {full->m_rows[Picker::Red].Get(), "Tint (red channel)"},
        {full->m_rows[Picker::Green].Get(), "Tint (green channel)"},
        {full->m_rows[Picker::Blue].Get(), "Tint (blue channel)"},
        {full->m_rows[Picker::Hue].Get(), "Tint (hue)"},
        {full->m_rows[Picker::Saturation].Get(), "Tint (saturation)"},
        {full->m_rows[Picker::Lightness].Get(), "Tint (lightness)"},
        {full->m_html.Get(), "Tint (html)"},
        {full->m_rows[Picker::Alpha].Get(), "Tint (alpha)"},
        {full->m_rows[Picker::Intensity].Get(), "Tint (intensity)"},
    };
    for (const auto& [child, hint] : hints)
    {
        EXPECT_EQ(String::FromLocString(child->m_hint), String(hint));
        // The html field is not a row, so the cast gives null and the check of an inner line edit
        // is skipped for it.
        auto* row = dynamic_cast<CUIControlLineEditWithSlider*>(child);
        if (row)
        {
            EXPECT_EQ(row->m_lineEdit->m_hint, child->m_hint) << "passed on inside the row";
        }
    }
}

TEST_F(UIControlColorPicker, AChangeFromAnyOtherChildStillTellsTheObservers)
{
    Ptr<Picker> picker = Make(false, false, 0xFF102030u);
    // This label was never added to the first picker, so its report matches none of the known
    // children: the value stays, but the observer is still told.
    Ptr<CUIControlLabel> stranger(new CUIControlLabel(UniString(L"x"), 0u, 1, -1, true));
    picker->OnControlValueChanged(Ptr<CUIControl>(stranger));
    EXPECT_EQ(m_counter.m_changes, 1);
    EXPECT_EQ(picker->Value(), 0xFF102030u);

    Ptr<CUIControlColorPickerSimple> simple = MakeSimple(0xFF102030u, Ptr<CUIItem>(stranger));
    simple->OnControlValueChanged(Ptr<CUIControl>(stranger));
    // The count runs on from the first picker, one notice from each.
    EXPECT_EQ(m_counter.m_changes, 2);
    EXPECT_EQ(simple->Value(), 0xFF102030u);
}

TEST_F(UIControlColorPicker, TheSimplePickerHasTwoLayoutsAndItsSliderSetsTheAlpha)
{
    struct SCase
    {
        bool extra;
        const char* circle;
        int circleAlign, swatchAlign, sliderAlign;
        bool rowsFixed;
    };
    // The grid stores alignments in normalised form, so the expected ones go through the same
    // function before they are compared.
    const int fill = CUIContainerGrid::NormaliseAlign(-1);
    const int top = CUIContainerGrid::NormaliseAlign(EUA_Top);
    const int bottom = CUIContainerGrid::NormaliseAlign(EUA_Bottom);
    // With an extra item the circle spans three rows and keeps to the top while the swatch and
    // slider fill their cells. Without it the circle fills two rows, with the swatch at the top
    // and the slider at the bottom beside it.
    const SCase cases[] = {
        {false, "0,0 2x1 ''", fill, top, bottom, false},
        {true, "0,0 3x1 ''", top, fill, fill, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.extra);
        Ptr<CUIControlLabel> extra(new CUIControlLabel(UniString(L"extra"), 0u, 1, -1, true));
        Ptr<CUIControlColorPickerSimple> picker = MakeSimple(0x80102030u, c.extra ? Ptr<CUIItem>(extra) : nullptr);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_circle)), c.circle);
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_swatch)), "0,1 1x1 ''");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(picker->m_alphaSlider)), "1,1 1x1 'Alpha'");
        EXPECT_EQ(Cell(*picker, Ptr<CUIItem>(extra)), c.extra ? "2,1 1x1 ''" : "none");
        EXPECT_EQ(picker->m_childExtraInfo[Ptr<CUIItem>(picker->m_circle)].m_align, c.circleAlign);
        EXPECT_EQ(picker->m_childExtraInfo[Ptr<CUIItem>(picker->m_swatch)].m_align, c.swatchAlign);
        EXPECT_EQ(picker->m_childExtraInfo[Ptr<CUIItem>(picker->m_alphaSlider)].m_align, c.sliderAlign);
        if (c.extra)
        {
            EXPECT_EQ(picker->m_childExtraInfo[Ptr<CUIItem>(extra)].m_align, bottom);
        }
        EXPECT_FALSE(picker->m_columnExpand[0]);
        // True only if the row has an entry and that entry forbids growth. Find comes first, so a
        // row without an entry counts as not fixed and is not looked up.
        EXPECT_EQ(picker->m_rowExpand.Find(0) != nullptr && !picker->m_rowExpand[0], c.rowsFixed);
        EXPECT_EQ(picker->m_rowExpand.Find(1) != nullptr && !picker->m_rowExpand[1], c.rowsFixed);
        EXPECT_STREQ(picker->GetClassName(), "CUIControlColor");
        EXPECT_EQ(picker->GetControlType(), String("controlColorPicker"));

        EXPECT_EQ(picker->m_alphaSlider->GetAsString(), UniString(L"128"));
        // Scaling by the intensity of 3 would have turned the red 0x10 into 0x30; the simple
        // picker's swatch shows the plain colour.
        EXPECT_EQ(picker->m_swatch->m_backgroundColor, 0x80102030u);
        // Cleared here so that the check below counts the slider's edit alone and not the previous
        // layout's.
        m_counter.m_changes = 0;
        picker->m_alphaSlider->SetValueToInt(255);
        // Alpha 128 becomes 255, so the top byte goes from 0x80 to 0xFF while 0x102030 is
        // untouched.
        EXPECT_EQ(picker->Value(), 0xFF102030u);
        EXPECT_EQ(picker->m_swatch->m_backgroundColor, 0xFF102030u);
        EXPECT_EQ(m_counter.m_changes, 1);

        picker->SetReadOnly(true);
        EXPECT_TRUE(picker->m_alphaSlider->m_readOnly);
        EXPECT_TRUE(picker->m_circle->m_readOnly);
    }
}
} // namespace
