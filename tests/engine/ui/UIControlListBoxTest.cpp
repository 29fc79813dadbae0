// The list box on the line renderer without a device and the test font (20
// high, glyphs 10 wide; the default skin's padding 4 makes the margin 4 and
// the row pitch 24): size hints, the wrapping arrows, choosing by mouse,
// the wheel, the thumb and the track, scrolling into view after a list
// change, Escape in drop-down mode, descriptions, swatches and the scissor
// Render leaves.
#include "engine/input/Client.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CListValueCounter : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl>) override { ++m_values; }
    int m_values = 0;
};

class UIControlListBox : public UIFrameFixture
{
protected:
    static constexpr float X = 100, Y = 100, W = 200, H = 100; // 4 rows fit; inner height 92
    static constexpr int KeyMouseLeft = 164;

    void TearDown() override
    {
        GClient.m_keyStates[KeyMouseLeft].m_down = false;
        UIFrameFixture::TearDown();
    }

    // Values v0, v1, ... each its own caption.
    Ptr<CUIControlListBox> List(int count, const wchar_t* value = L"")
    {
        TDynArray<UniString> values;
        for (int i = 0; i < count; ++i)
            values.PushBack(UniString::PrintfToString(L"v%d", i));
        Ptr<CUIControlListBox> list(new CUIControlListBox(values, UniString(value)));
        list->SetObserver(&m_counter);
        list->PrecalculateSize();
        return list;
    }
    void Frame(CUIControlListBox& list, Vec2 size = Vec2(W, H))
    {
        StartFrame();
        list.Render(Vec2(X, Y), size, &m_screen);
    }
    // A press and its release at a point relative to the list.
    static void Click(CUIControlListBox& list, float x, float y)
    {
        list.OnMouseClicked(Vec2(x, y), true);
        list.OnMouseClicked(Vec2(x, y), false);
    }
    // The middle of row i, relative to the list, unscrolled.
    static float RowY(int i) { return 4.0f + 24.0f * static_cast<float>(i) + 10.0f; }
    static UniString V(int i) { return UniString::PrintfToString(L"v%d", i); }

    CListValueCounter m_counter;
    Rect m_screen{0, 0, 1279, 719};
};

TEST_F(UIControlListBox, TheScrollBarSpaceComesWithTheFifthEntryAndTheMinimumRowsHoldTheHeight)
{
    struct SCase
    {
        int entries;
        Vec2 minimum, preferred;
    };
    // Captions narrower than 6 glyphs: 60 + 3 margins; a bar adds 4 + 16 + 4.
    const SCase cases[] = {
        {4, Vec2(72, 56), Vec2(72, 4 * 24 + 8 - 4)},
        {5, Vec2(96, 56), Vec2(96, 4 * 24 + 8 - 4)},
        // Two rows at least: 2 x 24 + 2 x 4, above one row's 24 + 8 - 4.
        {1, Vec2(72, 56), Vec2(72, 56)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.entries);
        Ptr<CUIControlListBox> list = List(c.entries);
        EXPECT_EQ(list->m_minSize, c.minimum);
        EXPECT_EQ(list->m_preferredSize, c.preferred);
    }
}

TEST_F(UIControlListBox, ArrowsWrapOverEnabledRowsAndEndWhenNoneIsChoosable)
{
    struct SCase
    {
        const char* what;
        std::vector<const wchar_t*> values;
        std::vector<const wchar_t*> disabled;
        const wchar_t* from;
        bool forward;
        const wchar_t* to;
    };
    const SCase cases[] = {
        {"down from the last enabled", {L"a", L"b", L"c", L"d"}, {L"a", L"d"}, L"c", true, L"b"},
        {"up from the first enabled", {L"a", L"b", L"c", L"d"}, {L"a", L"d"}, L"b", false, L"c"},
        {"down from a value no row has", {L"a", L"b"}, {}, L"x", true, L"a"},
        {"up from a value no row has", {L"a", L"b"}, {}, L"x", false, L"b"},
        {"every value disabled", {L"a", L"b"}, {L"a", L"b"}, L"a", true, L"a"},
        // The counts differ: the search ends after one cycle.
        {"a disabled value rows share", {L"a", L"a", L"b"}, {L"a", L"b"}, L"a", true, L"a"},
        {"a disabled value no row has", {L"a", L"b"}, {L"a", L"b", L"z"}, L"b", false, L"b"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TDynArray<UniString> values = UniStrings(c.values);
        Ptr<CUIControlListBox> list(new CUIControlListBox(values, UniString(c.from)));
        for (const wchar_t* v : c.disabled)
            list->m_disabledValues.Insert(UniString(v));
        EXPECT_TRUE(list->OnKeyEvent(c.forward ? 133 : 132, true));
        EXPECT_EQ(list->GetAsString(), UniString(c.to));
    }
}

TEST_F(UIControlListBox, ChoosingTheCurrentValueNotifiesOnlyWhenAsked)
{
    for (bool notifySame : {false, true})
    {
        SCOPED_TRACE(notifySame);
        m_counter.m_values = 0;
        Ptr<CUIControlListBox> list = List(3, L"v1");
        list->m_notifySameValue = notifySame;
        Frame(*list);
        Click(*list, 20, RowY(1));
        EXPECT_EQ(m_counter.m_values, notifySame ? 1 : 0);
        Click(*list, 20, RowY(2));
        EXPECT_EQ(list->GetAsString(), V(2));
        EXPECT_EQ(m_counter.m_values, notifySame ? 2 : 1);
    }
}

TEST_F(UIControlListBox, OfRepeatedValuesOnlyTheLastRowAnswersAndDisabledRowsNone)
{
    TUIValueCaptions entries;
    for (const wchar_t* v : {L"a", L"b", L"a", L"c"})
        entries.PushBack(TPair<UniString, UniString>{UniString(v), UniString(v)});
    Ptr<CUIControlListBox> list(new CUIControlListBox(entries, UniString(L"c")));
    list->m_disabledValues.Insert(UniString(L"b"));
    list->PrecalculateSize();
    Frame(*list);
    Click(*list, 20, RowY(0));
    EXPECT_EQ(list->GetAsString(), UniString(L"c")) << "the first row of a";
    Click(*list, 20, RowY(1));
    EXPECT_EQ(list->GetAsString(), UniString(L"c")) << "disabled";
    Click(*list, 20, RowY(2));
    EXPECT_EQ(list->GetAsString(), UniString(L"a"));
}

TEST_F(UIControlListBox, TheWheelStepsByTwoRowsShareAndAFittingListNeverScrollsItsClicks)
{
    Ptr<CUIControlListBox> list = List(10);
    Frame(*list);
    list->OnKeyEvent(170, true);
    EXPECT_FLOAT_EQ(list->m_scrollFraction, 0.2f);
    for (int i = 0; i < 6; ++i)
        list->OnKeyEvent(170, true);
    EXPECT_EQ(list->m_scrollFraction, 1.0f) << "clamped";
    list->OnKeyEvent(171, true);
    EXPECT_FLOAT_EQ(list->m_scrollFraction, 0.8f);

    Ptr<CUIControlListBox> fits = List(3);
    Frame(*fits);
    fits->OnKeyEvent(170, true);
    fits->OnMouseClicked(Vec2(W + 5, 60), true); // right of the rows: a jump
    EXPECT_GT(fits->m_scrollFraction, 0.0f);
    Frame(*fits);
    Click(*fits, 20, RowY(1));
    EXPECT_EQ(fits->GetAsString(), V(1));
}

TEST_F(UIControlListBox, TheThumbDragsByTheOffsetOverItsTravelAndTheTrackJumpsClamped)
{
    Ptr<CUIControlListBox> list = List(10);
    Frame(*list);
    // Four rows of ten: the thumb half 92 x 0.5 x 4 / 10 = 18.4, its centre
    // at 2 + 18.4; the rows end at 16 glyphs + 2 margins + the gap, 172.
    ASSERT_FLOAT_EQ(list->m_thumbHalf, 18.4f);
    const float barX = 185;
    GClient.m_keyStates[KeyMouseLeft].m_down = true;
    list->OnMouseClicked(Vec2(barX, 20), true);
    ASSERT_TRUE(list->m_draggingThumb);
    EXPECT_TRUE(list->OnMouseMove(Vec2(barX, 30), Vec2(0, 10)));
    EXPECT_FLOAT_EQ(list->m_scrollFraction, 10.0f / (92 - 2 * 18.4f - 4));
    EXPECT_TRUE(list->OnMouseMove(Vec2(barX, 300), Vec2(0, 280)));
    EXPECT_EQ(list->m_scrollFraction, 1.0f);
    list->OnMouseClicked(Vec2(barX, 300), false);
    EXPECT_FALSE(list->m_draggingThumb);

    struct SCase
    {
        float y, fraction;
    };
    const SCase cases[] = {{46, 0.5f}, {150, 1.0f}, {-20, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.y);
        list->m_scrollFraction = 0.0f;
        list->OnMouseClicked(Vec2(barX, c.y), true);
        EXPECT_FALSE(list->m_draggingThumb);
        EXPECT_FLOAT_EQ(list->m_scrollFraction, c.fraction);
    }
}

TEST_F(UIControlListBox, AValueSetBeforeTheFirstRenderAfterAListChangeScrollsThereafter)
{
    Ptr<CUIControlListBox> list = List(5);
    list->SetFocus(true, false);
    Frame(*list);
    TDynArray<UniString> values;
    for (int i = 0; i < 10; ++i)
        values.PushBack(V(i));
    list->SetValuesList(values);
    list->m_ensureVisiblePending = false;
    list->SetValue(V(8));
    EXPECT_TRUE(list->m_ensureVisiblePending) << "the offsets are the old list's";
    EXPECT_EQ(list->m_scrollFraction, 0.0f);
    Frame(*list);
    Frame(*list);
    // Row 8 at 4 + 8 x 24 = 196, its bottom 216; four rows of 24 show 96.
    EXPECT_FLOAT_EQ(list->m_scrollFraction, (216.0f - 96.0f) / (24.0f * 6));
}

TEST_F(UIControlListBox, EscapeClosesOnlyTheDropDownsWindow)
{
    for (int key : {27, 183})
    {
        for (bool dropDown : {false, true})
        {
            SCOPED_TRACE(std::to_string(key) + (dropDown ? " drop-down" : " plain"));
            Ptr<CTestWindow> window = MakeWindow("list");
            Ptr<CUIControlListBox> list = List(3);
            list->m_dropDown = dropDown;
            static_cast<CUIContainerOrder&>(*window->m_container).Add(Ptr<CUIItem>(list), UniString(), -1, true);
            EXPECT_EQ(list->OnCharEvent(key), dropDown);
            EXPECT_EQ(window->IsDestroyLater(), dropDown);
            window->Destroy();
            CUIItem::PerformDestroy();
        }
    }
}

TEST_F(UIControlListBox, ADescriptionTooWideIsNotDrawnAndTheCaptionKeepsTheWidth)
{
    DefaultSkin().m_font2 = String("generic");
    struct SCase
    {
        const wchar_t* description;
        std::vector<std::string> printed;
    };
    // One row, no bar: the content 200 - 2 x 4 = 192 wide; a 40-wide
    // description leaves 192 - 2 x 20 - 40 = 112 for the caption.
    const SCase cases[] = {
        {L"desc", {"abcdefghijk", "desc"}},
        {L"a description far wider than the row", {"abcdefghijklmnopqrs"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(String::FromLocString(c.description).c_str());
        TDynArray<UniString> values;
        values.PushBack(UniString(L"abcdefghijklmnopqrstuvwxyz"));
        Ptr<CUIControlListBox> list(new CUIControlListBox(values, UniString()));
        list->SetValueDesc(values[0], UniString(c.description));
        list->PrecalculateSize();
        Frame(*list); // the first frame still reserves the bar's space
        Frame(*list);
        EXPECT_EQ(Printed(), c.printed);
    }
}

TEST_F(UIControlListBox, RenderLeavesTheScissorAtTheClipItWasGiven)
{
    Ptr<CUIControlListBox> list = List(10);
    Rect clip{50, 60, 400, 500};
    StartFrame();
    list->Render(Vec2(X, Y), Vec2(W, H), &clip);
    const Rect after = GLineRender.m_scissorRect;
    CUIContainer::SetScissor(clip);
    EXPECT_EQ(after, GLineRender.m_scissorRect);
    EXPECT_TRUE(GLineRender.m_scissorEnabled);
}

TEST_F(UIControlListBox, ASwatchCaptionThatIsNoNumberIsOpaqueBlack)
{
    TDynArray<UniString> values;
    values.PushBack(UniString(L"FF8000"));
    values.PushBack(UniString(L"none"));
    Ptr<CUIControlListBox> list(new CUIControlListBox(values, UniString()));
    list->m_colorSwatches = true;
    list->PrecalculateSize();
    Frame(*list); // the first frame still reserves the bar's space
    Frame(*list);
    std::vector<std::string> swatches;
    for (const std::string& drawn : Drawings())
    {
        if (drawn.rfind("quad", 0) == 0)
            swatches.push_back(drawn);
    }
    // Rows from 106 (margin and half a margin), inset 2; 192 wide less the
    // insets and half a margin.
    EXPECT_EQ(swatches, (std::vector<std::string>{"quad FFFF8000 108,108 292,124", "quad FF000000 108,132 292,148"}));
}
} // namespace
