// The tab container: header sizes from the widest glyph, the scrolling
// strip and its arrows, the current page through removals, clicks and focus
// moves, and the page frame that opens into the current header.
#include "engine/shell/System.h"
#include "engine/ui/UIContainerTab.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using UIContainerTab = TUIFixture<LineRenderFixture>;

constexpr float Margin = 4.0f; // the skin's spacing: the header margin
constexpr float Glyph = 10.0f; // widest glyph of the test font
// Passed to the tab container's constructor; below it appears as a gap on all four sides of the
// page cell, separate from the header margin taken from the skin.
constexpr float Spacing = 2.0f;
// Comes to 28, so a page cell starts 28 + 2 = 30 below the container's top.
constexpr float HeaderHeight = 2.0f * Margin + 20.0f;

struct STabs
{
    // The tab container keys its records by item address, so their order need not be the order of
    // adding. The vector beside it keeps the pages in caption order, and pages[1] is the page of
    // the second caption.
    Ptr<CUIContainerTab> tab;
    std::vector<Ptr<CCountingItem>> pages;
};

STabs MakeTabs(std::initializer_list<const wchar_t*> captions)
{
    // The container's records are read by the tests through this same pointer, so the pages must
    // be added to it before any pass runs.
    STabs tabs{Ptr<CUIContainerTab>(new CUIContainerTab(Spacing)), {}};
    for (const wchar_t* caption : captions)
    {
        Ptr<CCountingItem> page(new CCountingItem);
        // EXPECT rather than ASSERT: the ASSERT macros return from the function without a value,
        // which a function returning STabs can't do.
        EXPECT_TRUE(tabs.tab->Add(page, UniString(caption)));
        tabs.pages.push_back(page);
    }
    return tabs;
}

class TabTest : public UIContainerTab
{
protected:
    void SetUp() override
    {
        UIContainerTab::SetUp();
        // Set after the base SetUp() and before any tab container exists, so the margin is in
        // place for the first size pass.
        DefaultSkin().m_spacing = Margin;
        m_savedDelta = GSystem.m_engineDelta;
    }
    void TearDown() override
    {
        // GSystem is global and outlives the test. Without this the 0.5 seconds set by the
        // scrolling test would still be there for the tests that run after it.
        GSystem.m_engineDelta = m_savedDelta;
        UIContainerTab::TearDown();
    }
    float m_savedDelta = 0.0f;
};

TEST_F(TabTest, HeadersCountEveryCharacterAsTheWidestGlyph)
{
    struct SCase
    {
        const wchar_t* caption;
        float width;
    };
    // Ten narrow and ten wide letters both give 10 * 10 + 2 * 4 = 108, and an empty caption still
    // gets its two margins, 8.
    const SCase cases[] = {
        {L"iiiiiiiiii", 10 * Glyph + 2 * Margin},
        {L"WWWWWWWWWW", 10 * Glyph + 2 * Margin},
        {L"", 2 * Margin},
    };
    for (const SCase& c : cases)
    {
        STabs tabs = MakeTabs({L"ab", c.caption});
        ASSERT_TRUE(tabs.tab->PrecalculateSize());
        const CUIContainerTab::CChildExtraInfo& second = tabs.tab->m_pages.Find(tabs.pages[1])->second;
        EXPECT_EQ(second.m_headerSize, Vec2(c.width, HeaderHeight)) << c.width;
        // The header "ab" in front is 2 * 10 + 8 = 28 wide, so the second starts at 28 with no gap
        // between; with a width of 108 the headers sum to 136.
        EXPECT_EQ(second.m_headerPosition, Vec2(2 * Glyph + 2 * Margin, 0));
        EXPECT_EQ(tabs.tab->m_headersWidth, 2 * Glyph + 2 * Margin + c.width);
        tabs.tab->Destroy();
    }
}

TEST_F(TabTest, WideHeadersScrollBehindArrowsHeldForHalfASecond)
{
    // Five headers of 10 glyphs: 540 wide in an area of 300.
    STabs tabs = MakeTabs({L"aaaaaaaaaa", L"bbbbbbbbbb", L"cccccccccc", L"dddddddddd", L"eeeeeeeeee"});
    const Vec2 area(300, 200);
    Rect clip{0, 0, 1280, 720};
    tabs.tab->PrecalculateSize();
    tabs.tab->Render(Vec2(0, 0), area, &clip); // the first page becomes current
    // What is left for the headers beside two arrows: 300 - 20 - 20 = 260. The farthest scroll is
    // then 540 - 260 + 4 = 284.
    const float strip = 300 - 2 * Glyph - 5 * Margin;
    EXPECT_TRUE(tabs.tab->m_scrolling);
    EXPECT_EQ(tabs.tab->m_stripWidth, strip);
    EXPECT_EQ(tabs.tab->m_maxScroll, 540 - strip + Margin);

    struct SCase
    {
        float startScroll, expected;
    };
    // Half a second moves the strip by 200. From 0 it reaches 200; from 200 it would reach 400 and
    // is held at the limit of 284.
    const SCase cases[] = {{0, 200}, {200, tabs.tab->m_maxScroll}};
    for (const SCase& c : cases)
    {
        tabs.tab->m_scroll = c.startScroll;
        // A press on the right arrow (box 2).
        tabs.tab->OnMouseClicked(Vec2(strip + 3 * Margin + 1.5f * Glyph, 5), true);
        EXPECT_EQ(tabs.tab->m_scrollDirection, 1);
        // The press only sets the direction. The strip moves in Render(), by the engine's delta,
        // so the delta must be set before it.
        GSystem.m_engineDelta = 0.5f;
        tabs.tab->Render(Vec2(0, 0), area, &clip);
        EXPECT_FLOAT_EQ(tabs.tab->m_scroll, c.expected);
        // The release, at the same point x = 260 + 12 + 15 = 287, stops the scroll; otherwise the
        // next case would start with the arrow still held.
        tabs.tab->OnMouseClicked(Vec2(strip + 3 * Margin + 1.5f * Glyph, 5), false);
        EXPECT_EQ(tabs.tab->m_scrollDirection, 0);
    }
    tabs.tab->Destroy();
}

TEST_F(TabTest, RemovingTheCurrentPageHandsOverUntilNoneIsLeft)
{
    STabs tabs = MakeTabs({L"one", L"two"});
    // The page is chosen by hand, since which one would be current by default depends on the
    // addresses of the items.
    tabs.tab->SetCurrent(tabs.pages[1]);
    EXPECT_EQ(tabs.tab->GetCurrentCaption(), UniString(L"two"));
    ASSERT_TRUE(tabs.tab->Remove(tabs.pages[1]));
    EXPECT_EQ(tabs.tab->m_current, Ptr<CUIItem>(tabs.pages[0]));
    // The page is already gone, so the second removal is refused and the current page stays as it
    // was.
    EXPECT_FALSE(tabs.tab->Remove(tabs.pages[1]));
    ASSERT_TRUE(tabs.tab->Remove(tabs.pages[0]));
    // With no page to hand over to, the current pointer is null and the caption is an empty
    // string, so a caller may ask for the caption without testing for a page.
    EXPECT_FALSE(tabs.tab->m_current);
    EXPECT_EQ(tabs.tab->GetCurrentCaption(), UniString());
    tabs.tab->Destroy();
}

TEST_F(TabTest, FocusInsideAnotherPageSwitchesToIt)
{
    STabs tabs = MakeTabs({L"one"});
    Ptr<CUIContainer> page(new CUIContainer);
    Ptr<CCountingItem> control(new CCountingItem);
    // The control sits one level below the page, so the tab container has to find which of its
    // pages the focused item belongs to; the item is not one of its own children.
    page->AddChild(control, 0);
    ASSERT_TRUE(tabs.tab->Add(page, UniString(L"two")));
    // The first page in record (address) order is current at the focus.
    tabs.tab->SetFocus(true, true);
    tabs.tab->SetCurrent(tabs.pages[0]);
    ASSERT_TRUE(tabs.pages[0]->m_hasFocus);

    // The focus is asked for on the control alone. The page switch, the loss of focus on the old
    // page and the gain on the control all have to follow from this one call.
    control->SetGlobalFocus();
    EXPECT_EQ(tabs.tab->m_current, Ptr<CUIItem>(page));
    EXPECT_EQ(tabs.tab->GetCurrentCaption(), UniString(L"two"));
    EXPECT_FALSE(tabs.pages[0]->m_hasFocus);
    EXPECT_TRUE(control->m_hasFocus);
    tabs.tab->Destroy();
}

TEST_F(TabTest, SetCurrentOfTheCurrentPageChangesNothing)
{
    STabs tabs = MakeTabs({L"one", L"two"});
    tabs.tab->SetFocus(true, true);
    tabs.tab->SetCurrent(tabs.pages[0]);
    ASSERT_TRUE(tabs.pages[0]->m_hasFocus);
    std::vector<std::string> record;
    CRecordingObserver observer("page", record);
    tabs.pages[0]->m_id = String("one");
    // Attached only after the page has its focus, so the record holds nothing from the setup. The
    // observer is passed by address and is declared after tabs, so it dies first; Destroy() runs
    // while it still lives.
    tabs.pages[0]->SetObserver(&observer);
    tabs.tab->SetCurrent(tabs.pages[0]);
    EXPECT_TRUE(record.empty());
    tabs.tab->SetCurrent(tabs.pages[1]);
    // One entry only: the page that gains the focus has no observer of its own. A needless loss
    // and gain on the call before would have shown as entries too.
    EXPECT_EQ(record, std::vector<std::string>{"page lost one"});
    tabs.tab->Destroy();
}

TEST_F(TabTest, HeaderClickSelectsItsPage)
{
    STabs tabs = MakeTabs({L"one", L"two"});
    tabs.tab->PrecalculateSize();
    // Header positions and the area must be known before a click can be matched to a header.
    tabs.tab->Precalculate(Vec2(400, 200));
    // Header two starts at 3 glyphs + 2 margins.
    EXPECT_TRUE(tabs.tab->OnMouseClicked(Vec2(3 * Glyph + 2 * Margin + 1, 5), true));
    EXPECT_EQ(tabs.tab->m_current, Ptr<CUIItem>(tabs.pages[1]));
    // The test runs no placement pass after the click, so a click that changes the page must leave
    // the cells placed: (2, 30) with 396 x 168 for the shown page, and a zero size for the other.
    const CUIContainer::CChildInfo& shown = tabs.tab->m_childInfo.Find(tabs.pages[1])->second;
    EXPECT_EQ(shown.m_cellPosition, Vec2(Spacing, HeaderHeight + Spacing));
    EXPECT_EQ(shown.m_cellSize, Vec2(400 - 2 * Spacing, 200 - 2 * Spacing - HeaderHeight));
    EXPECT_EQ(tabs.tab->m_childInfo.Find(tabs.pages[0])->second.m_cellSize, Vec2(0, 0));
    tabs.tab->Destroy();
}

// The first fragment's segment i as viewport points.
std::pair<Vec2, Vec2> Segment(const UtilVertex* v, int i)
{
    // A line list holds two vertices for each segment, so segment 3 is made of vertices 6 and 7.
    return {Vec2(v[2 * i].m_pos.x, v[2 * i].m_pos.y), Vec2(v[2 * i + 1].m_pos.x, v[2 * i + 1].m_pos.y)};
}

TEST_F(TabTest, FrameOpensIntoTheCurrentHeader)
{
    STabs tabs = MakeTabs({L"one", L"two"});
    DefaultSkin().m_colors.Insert(String("Primary"), 0xFF00FF00u);
    tabs.tab->SetCurrent(tabs.pages[1]);
    Rect clip{0, 0, 1280, 720};
    tabs.tab->PrecalculateSize();
    tabs.tab->Render(Vec2(100, 100), Vec2(400, 200), &clip);
    // Fragment(0) is read next, so the test has to stop here if nothing was drawn.
    ASSERT_GE(FragmentCount(), 1u);
    const UtilVertex* v = Vertices(Fragment(0));
    // The first header takes 0 to 38 and the current one 38 to 76, so l = 38 and r = 76. The frame
    // leaves the line under the headers there and runs around the header's top.
    const float l = 3 * Glyph + 2 * Margin;
    const float r = l + 3 * Glyph + 2 * Margin;
    // Moves a point of the container to the place it is rendered at, (100, 100), then to viewport
    // units, in which the vertices are stored.
    const auto at = [](float x, float y) { return CUIForms::GlobalToViewportPosition(Vec2(100 + x, 100 + y), true); };
    // (size.x, H) -> (r, H) -> (r, 0) -> (l, 0) -> (l, H) -> (0, H).
    EXPECT_EQ(Segment(v, 3), std::make_pair(at(400, HeaderHeight), at(r, HeaderHeight)));
    EXPECT_EQ(Segment(v, 4), std::make_pair(at(r, HeaderHeight), at(r, 0)));
    EXPECT_EQ(Segment(v, 5), std::make_pair(at(r, 0), at(l, 0)));
    EXPECT_EQ(Segment(v, 7), std::make_pair(at(l, HeaderHeight), at(0, HeaderHeight)));
    tabs.tab->Destroy();
}

TEST_F(TabTest, ArrowsAreReadOnlyAtTheEndsOfTheScroll)
{
    STabs tabs = MakeTabs({L"aaaaaaaaaa", L"bbbbbbbbbb", L"cccccccccc", L"dddddddddd", L"eeeeeeeeee"});
    DefaultSkin().m_colors.Insert(String("Primary"), 0xFF00FF00u);
    DefaultSkin().m_colors.Insert(String("PrimaryRO"), 0xFF0000FFu);
    struct SCase
    {
        bool atEnd;
        unsigned right, left;
    };
    // At scroll 0 only the right arrow can move the strip, at the far end only the left one; the
    // arrow that can't takes the read-only colour.
    const SCase cases[] = {{false, 0xFF00FF00u, 0xFF0000FFu}, {true, 0xFF0000FFu, 0xFF00FF00u}};
    Rect clip{0, 0, 1280, 720};
    tabs.tab->PrecalculateSize();
    // This first render works out m_maxScroll, which the second case uses as its scroll.
    tabs.tab->Render(Vec2(0, 0), Vec2(300, 200), &clip);
    for (const SCase& c : cases)
    {
        // Starts an empty list of fragments, so the search below sees only what this render drew.
        NewFrame();
        tabs.tab->m_scroll = c.atEnd ? tabs.tab->m_maxScroll : 0.0f;
        tabs.tab->Render(Vec2(0, 0), Vec2(300, 200), &clip);
        // The triangles are the last two line batches: three segments each.
        std::vector<unsigned> colours;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            // Three segments are six vertices. Other batches may have that count too, which is why
            // only the last two matches are read: the right arrow, then the left.
            if (f.m_primType == PT_LINE_LIST && f.m_count == 6)
                colours.push_back(Vertices(f)[0].m_color);
        }
        ASSERT_GE(colours.size(), 2u);
        EXPECT_EQ(colours[colours.size() - 2], c.right) << c.atEnd;
        EXPECT_EQ(colours[colours.size() - 1], c.left) << c.atEnd;
    }
    tabs.tab->Destroy();
}

TEST_F(TabTest, EachFrameDrawsTheCurrentPagePlacedInTheAreaItIsDrawnAt)
{
    // Frames of two pages with changes between: the page drawn has run both
    // passes of its version in the area it is drawn at.
    STabs tabs = MakeTabs({L"one", L"two"});
    tabs.tab->SetCurrent(tabs.pages[0]);
    Rect clip{0, 0, 1280, 720};
    struct SFrame
    {
        const char* what;
        std::function<void()> change;
        Vec2 size;
        int page;
    };
    // The frames run in turn on one container, so each starts from what the one before left
    // behind. A page that was hidden must catch up with an area that changed meanwhile.
    const SFrame frames[] = {
        {"the first", [] {}, Vec2(400, 200), 0},
        {"the same", [] {}, Vec2(400, 200), 0},
        {"a larger area", [] {}, Vec2(500, 260), 0},
        {"the other page", [&] { tabs.tab->SetCurrent(tabs.pages[1]); }, Vec2(500, 260), 1},
        {"back to the first", [&] { tabs.tab->SetCurrent(tabs.pages[0]); }, Vec2(500, 260), 0},
        {"a change mark on the page", [&] { tabs.pages[0]->SetNewVersion(); }, Vec2(500, 260), 0},
        {"a smaller area", [] {}, Vec2(300, 150), 0},
    };
    for (const SFrame& frame : frames)
    {
        SCOPED_TRACE(frame.what);
        frame.change();
        tabs.tab->PrecalculateSize();
        tabs.tab->Render(Vec2(100, 100), frame.size, &clip);
        const CUIItem& page = *tabs.pages[frame.page];
        // Both passes store the version they last ran for, so equality with m_version means that
        // neither is behind. The area must match too: 400 x 200 leaves 396 x 168 for the page.
        EXPECT_EQ(page.m_sizeVersion, page.m_version);
        EXPECT_EQ(page.m_layoutVersion, page.m_version);
        EXPECT_EQ(page.m_precalculatedSize,
                  Vec2(frame.size.x - 2 * Spacing, frame.size.y - HeaderHeight - 2 * Spacing));
    }
    tabs.tab->Destroy();
}

TEST_F(TabTest, ATabContainerNamesItsOwnClass)
{
    Ptr<CUIItem> tab(new CUIContainerTab);
    // Asked through a pointer to the base class, so the answer has to come from the object's own
    // type. EXPECT_STREQ compares the characters, not the addresses.
    EXPECT_STREQ(tab->GetClassName(), "CUIContainerTab");
    tab->Destroy();
}

} // namespace
