// The graph canvas over a small graph of labelled test blocks, with the test
// font (glyphs 10 wide): selecting by clicks and ctrl, connect and delete
// requests, double clicks into and out of sub-graphs, the wheel, fitting,
// dragging, which graphs the control deletes, and the replaced graph's
// selection never reached again. Then the plain items' hit tests and
// drawing: block sizes by label, a connection's radius, the arrow's size at
// small zooms and blocks drawn over connections.
#include "engine/ui/GraphCanvas.h"

#include "core/messaging/EngineTime.h"
#include "engine/reflection/Graph.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The time the canvas reads as engine time in these tests. It outlives a single test, so SetUp
// puts it back to 10 each time.
float GNow = 0.0f;
float TestNow() { return GNow; }

// A block whose label, deletability and sub-graph the test chooses. It owns the sub-graph, so
// giving m_sub a new graph deletes the one before, which the canvas must not be showing at that
// moment.
class CTestBlock final : public CGraphBlock
{
public:
    CTestBlock(Vec2 position, const char* label, bool deletable = true)
        : m_label(label)
        , m_deletable(deletable)
    {
        m_position = position;
    }
    String GetLabel() const override { return m_label; }
    CGraph* GetSubGraph() const override { return m_sub.get(); }
    bool AllowDelete() const override { return m_deletable; }
    // An opaque colour used for nothing else in these tests. The drawing test looks for its digits
    // in the recorded drawings to tell blocks from connections.
    uint32_t GetBodyColor() const override { return 0xFF123456; }

    String m_label;
    bool m_deletable;
    std::unique_ptr<CGraph> m_sub;
};

// Counts its own destruction in a number that belongs to the test. That number is held by
// reference, so it must be declared before the graph and outlive it.
class CCountedGraph final : public CGraph
{
public:
    explicit CCountedGraph(int& deleted)
        : m_deleted(deleted)
    {
    }
    ~CCountedGraph() override { ++m_deleted; }
    int& m_deleted;
};

// Records the canvas's requests without carrying them out: no connection is made and no item is
// deleted. The graph therefore stays as it was, and the block pointers can still be compared after
// a request.
class CGraphNotes : public CUIItemObserver
{
public:
    void OnGraphSelectionChanged(Ptr<CUIControl>, unsigned count) override { m_selections.push_back(count); }
    void OnGraphCreateConnection(Ptr<CUIControl>, CGraphBlock* from, CGraphBlock* to) override
    {
        m_connections.emplace_back(from, to);
    }
    void OnGraphDeleteItems(Ptr<CUIControl>, const TDynArray<CGraphItem*>& items) override
    {
        m_deletions.emplace_back(items.begin(), items.end());
    }
    std::vector<unsigned> m_selections;
    std::vector<std::pair<CGraphBlock*, CGraphBlock*>> m_connections;
    std::vector<std::vector<CGraphItem*>> m_deletions;
};

class GraphCanvas : public UIValueControlFixture
{
protected:
    static constexpr int KeyWheelDown = 170, KeyWheelUp = 171, KeyC = 99;

    // The blocks are added before the canvas gets the graph. It gets it as not owned, because
    // m_graph is a member of the fixture and the canvas must not delete it.
    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        m_a = Add(Vec2(0, 0), "A");
        m_b = Add(Vec2(100, 0), "B", false);
        m_canvas = new CUIControlGraphCanvas;
        m_canvas->SetGraph(&m_graph, false);
        m_canvas->SetObserver(&m_notes);
        GEngineTimeSource.Install(TestNow);
        SetNow(10.0f);
    }
    // The clock is uninstalled and the canvas released before the base fixture shuts down what the
    // control was built on.
    void TearDown() override
    {
        GEngineTimeSource.Uninstall(TestNow);
        m_canvas = nullptr;
        UIValueControlFixture::TearDown();
    }

    static void SetNow(float seconds) { GNow = seconds; }
    // The new block goes into the given graph, or into m_graph when none is given. The returned
    // pointer is for comparing and changing only; the tests never delete a block themselves.
    CTestBlock* Add(Vec2 position, const char* label, bool deletable = true, CGraph* graph = nullptr)
    {
        auto* block = new CTestBlock(position, label, deletable);
        (graph ? graph : &m_graph)->m_blocks.PushBack(block);
        return block;
    }
    // A press and release at a control position (zoom 1, no pan: canvas
    // units), the release at the given engine time.
    void Click(Vec2 at, float releaseTime = 10.0f)
    {
        m_canvas->OnMouseClicked(at, true);
        // The clock moves between press and release because double clicks are measured from
        // release to release.
        SetNow(releaseTime);
        m_canvas->OnMouseClicked(at, false);
    }
    std::vector<CGraphItem*> Selection() const
    {
        // Keeps the canvas's own order, so comparing with a list also checks the order in which
        // the items were selected.
        return std::vector<CGraphItem*>(m_canvas->m_selection.begin(), m_canvas->m_selection.end());
    }

    CGraph m_graph;
    CTestBlock* m_a = nullptr;
    CTestBlock* m_b = nullptr;
    CGraphNotes m_notes;
    Ptr<CUIControlGraphCanvas> m_canvas;
};

TEST_F(GraphCanvas, ReportsItsNamesAndShowsTheGivenGraph)
{
    EXPECT_STREQ(m_canvas->GetClassName(), "CUIControlGraphCanvas");
    EXPECT_EQ(m_canvas->GetControlType(), GUIControlTypeGraphCanvas);
    EXPECT_EQ(m_canvas->GetGraph(), &m_graph);
    EXPECT_FALSE(m_canvas->IsGraphOwned());
}

TEST_F(GraphCanvas, APlainClickKeepsOnlyTheClickedItemAndCtrlTogglesIt)
{
    // The clicks in this test all release at the default time of 10 seconds, close enough to pair
    // as double clicks. That changes nothing here, since A and B have no sub-graph and the root
    // graph has no parent to go back to.
    Click(Vec2(0, 0));
    Hold(KeyCtrl);
    Click(Vec2(100, 0));
    EXPECT_EQ(Selection(), (std::vector<CGraphItem*>{m_a, m_b}));

    Click(Vec2(0, 0)); // ctrl held: a selected block is deselected, the rest kept
    EXPECT_EQ(Selection(), (std::vector<CGraphItem*>{m_b}));
    EXPECT_EQ(m_a->m_flags & CGraphItem::FLAG_SELECTED, 0);

    // With ctrl still held this selects A again, so the plain click that follows starts from two
    // selected blocks and has one to drop.
    Click(Vec2(0, 0));
    Hold(KeyCtrl, false);
    Click(Vec2(100, 0)); // plain: only the clicked one
    EXPECT_EQ(Selection(), (std::vector<CGraphItem*>{m_b}));
    EXPECT_EQ(m_a->m_flags & CGraphItem::FLAG_SELECTED, 0);
    EXPECT_EQ(m_notes.m_selections.back(), 1u);

    Click(Vec2(50, 200)); // on nothing: nothing selected
    EXPECT_TRUE(Selection().empty());
}

TEST_F(GraphCanvas, CAndAClickAsksForAConnectionFromTheSelectedBlockOnly)
{
    // The connection starts at the selected block, so A is selected first with a plain click. The
    // click on B while C is held then names the target, and the selection stays on A.
    Click(Vec2(0, 0));
    Hold(KeyC);
    Click(Vec2(100, 0));
    ASSERT_EQ(m_notes.m_connections.size(), 1u);
    EXPECT_EQ(m_notes.m_connections[0].first, m_a);
    EXPECT_EQ(m_notes.m_connections[0].second, m_b);
    EXPECT_EQ(Selection(), (std::vector<CGraphItem*>{m_a}));

    Click(Vec2(0, 0)); // the selected block itself
    Click(Vec2(50, 200));
    EXPECT_EQ(m_notes.m_connections.size(), 1u);
    EXPECT_EQ(Selection(), (std::vector<CGraphItem*>{m_a}));
}

TEST_F(GraphCanvas, DelAsksToDeleteTheDeletableSelectedItemsAndEmptiesTheSelection)
{
    Click(Vec2(0, 0));
    Hold(KeyCtrl);
    Click(Vec2(100, 0));
    // Forgets the counts of the two clicks, so that what is left below comes from the Del key
    // alone.
    m_notes.m_selections.clear();
    m_canvas->OnKeyEvent(KeyDel, true);
    ASSERT_EQ(m_notes.m_deletions.size(), 1u);
    // B was made not deletable in SetUp, so it is left out of the request, yet it loses its
    // selection and its flag like A.
    EXPECT_EQ(m_notes.m_deletions[0], (std::vector<CGraphItem*>{m_a}));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_a->m_flags | m_b->m_flags, 0);
    // One notice for the whole selection, not one for each item dropped.
    EXPECT_EQ(m_notes.m_selections, (std::vector<unsigned>{0}));

    m_canvas->OnKeyEvent(KeyDel, true); // nothing selected: no request
    EXPECT_EQ(m_notes.m_deletions.size(), 1u);
}

TEST_F(GraphCanvas, TwoReleasesBelowThreeTenthsOfASecondEnterTheSelectedBlocksSubGraph)
{
    struct SCase
    {
        float secondRelease;
        bool enters;
    };
    // The first release is at 0.5, so the gaps are 0.29 and 0.3 seconds. The limit itself no
    // longer counts as a double click.
    for (const SCase& c : {SCase{0.79f, true}, SCase{0.8f, false}})
    {
        SCOPED_TRACE(c.secondRelease);
        // Brings the canvas back to the root after the case that entered the sub-graph. This must
        // come before m_sub is replaced, because that deletes the graph the canvas was showing.
        m_canvas->SetGraph(&m_graph, false);
        // Without this the second case's first release, at 0.5, would be compared with the first
        // case's last one, at 0.79. The gap would be negative, hence below the limit, and a single
        // click would enter.
        m_canvas->m_lastReleaseTime = -100.0f;
        m_a->m_sub = std::make_unique<CGraph>();
        Add(Vec2(7, 7), "inner", true, m_a->m_sub.get());
        Click(Vec2(0, 0), 0.5f);
        Click(Vec2(0, 0), c.secondRelease);
        // The root takes the first place in the stack, so being inside one sub-graph makes two.
        EXPECT_EQ(m_canvas->m_stack.Count(), c.enters ? 2u : 1u);
        EXPECT_EQ(m_canvas->GetGraph(), c.enters ? m_a->m_sub.get() : &m_graph);
        if (c.enters)
        {
            EXPECT_EQ(m_canvas->m_stack.Back().m_owner, m_a);
            EXPECT_TRUE(Selection().empty());
            EXPECT_EQ(m_canvas->m_zoom, 1.0f); // fitted to the one inner block
        }
    }
}

TEST_F(GraphCanvas, ADoubleClickOnEmptySpaceLeavesTheSubGraphAndRestoresItsView)
{
    m_a->m_sub = std::make_unique<CGraph>();
    // An unusual zoom and pan, so that the view found after leaving can only be the one kept on
    // entering, not a default or a fitted one.
    m_canvas->m_zoom = 0.5f;
    m_canvas->m_pan = Vec2(3, 4);
    ASSERT_TRUE(m_canvas->TryEnterSubGraph(m_a));
    // The sub-graph has no blocks, so any point in it is empty space. Times of 20.0 and 20.1 pair
    // these two releases with each other.
    Click(Vec2(300, 300), 20.0f);
    Click(Vec2(300, 300), 20.1f);
    EXPECT_EQ(m_canvas->GetGraph(), &m_graph);
    EXPECT_EQ(m_canvas->m_zoom, 0.5f);
    EXPECT_EQ(m_canvas->m_pan, Vec2(3, 4));
    // Back at the root there is no graph to return to, so leaving again is refused.
    EXPECT_FALSE(m_canvas->TryExitSubGraph());
    EXPECT_FALSE(m_canvas->TryEnterSubGraph(m_b)); // no sub-graph
}

TEST_F(GraphCanvas, TheWheelZoomsByAQuarterUpToOne)
{
    struct SCase
    {
        float from;
        int key;
        float to;
    };
    // Up multiplies by 1.25 and down divides by it. 0.9 would become 1.125 and is held at 1, while
    // 1.0 / 1.25 gives 0.8. The last case shows that zooming out is not stopped even at 0.01.
    for (const SCase& c : {SCase{0.9f, KeyWheelUp, 1.0f}, SCase{1.0f, KeyWheelDown, 0.8f},
                           SCase{0.4f, KeyWheelUp, 0.5f}, SCase{0.01f, KeyWheelDown, 0.008f}})
    {
        SCOPED_TRACE(c.from);
        m_canvas->m_zoom = c.from;
        m_canvas->OnKeyEvent(c.key, true);
        EXPECT_FLOAT_EQ(m_canvas->m_zoom, c.to);
    }
}

TEST_F(GraphCanvas, FittingCentresTheItemsAndAnEmptyGraphGoesBackToTheStart)
{
    m_b->m_position = Vec2(100, 50);
    m_canvas->m_size = Vec2(400, 300);
    m_canvas->ZoomAll();
    EXPECT_EQ(m_canvas->m_zoom, 1.0f);
    // The block positions span (0, 0) to (100, 50), with their middle at (50, 25). Half the
    // control is (200, 150), and the difference is the pan that puts one on the other.
    EXPECT_EQ(m_canvas->m_pan, Vec2(150, 125));

    m_canvas->m_size = Vec2(50, 300); // narrower than the items: min ratio x 0.85
    m_canvas->OnKeyEvent(KeyHome, true);
    // The ratios are 50 / 100 = 0.5 across and 300 / 50 = 6 down, and 0.5 x 0.85 = 0.425. The
    // width is that of the positions alone, 100, without the blocks' own sizes.
    EXPECT_FLOAT_EQ(m_canvas->m_zoom, 0.425f);

    CGraph empty;
    m_canvas->SetGraph(&empty, false);
    m_canvas->m_pan = Vec2(7, 7);
    m_canvas->ZoomAll();
    EXPECT_EQ(m_canvas->m_zoom, 1.0f);
    EXPECT_EQ(m_canvas->m_pan, Vec2(0, 0));
    // The empty graph is a local that ends with this test, while the canvas lives until TearDown,
    // so the canvas has to let go of it here.
    m_canvas->SetGraph(&m_graph, false);
}

TEST_F(GraphCanvas, AFitAskedBeforeTheFirstDrawingIsDoneAgainWithTheDrawnSize)
{
    m_b->m_position = Vec2(100, 50);
    m_canvas->ZoomAll(); // the size is not known yet
    StartFrame();
    // The drawing brings the size, and the pending fit is done with it. The origin (20, 10) has no
    // part in the result: the pan is the same (150, 125) as for a control of this size fitted
    // directly.
    m_canvas->Render(Vec2(20, 10), Vec2(400, 300), nullptr);
    EXPECT_EQ(m_canvas->m_zoom, 1.0f);
    EXPECT_EQ(m_canvas->m_pan, Vec2(150, 125));

    m_canvas->m_pan = Vec2(1, 2); // later drawings keep the view
    m_canvas->Render(Vec2(20, 10), Vec2(400, 300), nullptr);
    EXPECT_EQ(m_canvas->m_pan, Vec2(1, 2));
}

TEST_F(GraphCanvas, ZoomFlaggedFitsOnlyTheItemsSharingABit)
{
    m_b->m_flags = 4;
    m_canvas->m_size = Vec2(400, 300);
    m_canvas->ZoomFlagged(4);
    // Only B, at (100, 0), carries bit 4, so it alone is centred. Had A been counted too, the
    // middle would be at 50 and the pan 150 across.
    EXPECT_EQ(m_canvas->m_pan, Vec2(200 - 100, 150));
    Vec2 minimum, maximum;
    // No item has bit 8, so there is no extent to give and the answer is false.
    EXPECT_FALSE(m_canvas->GetItemsExtent(minimum, maximum, 8));
}

TEST_F(GraphCanvas, DraggingPansWithNothingSelectedAndMovesTheSelectionOtherwise)
{
    m_canvas->m_zoom = 0.5f;
    m_canvas->OnMouseClicked(Vec2(10, 300), true); // empty space
    // The mouse moves 10 pixels, which at zoom 0.5 are 20 canvas units. The pan is kept in canvas
    // units.
    m_canvas->OnMouseMove(Vec2(20, 300), Vec2(10, 0));
    EXPECT_EQ(m_canvas->m_pan, Vec2(20, 0));
    m_canvas->OnMouseClicked(Vec2(20, 300), false);
    m_canvas->OnMouseMove(Vec2(40, 300), Vec2()); // released: no drag
    EXPECT_EQ(m_canvas->m_pan, Vec2(20, 0));

    // With the pan back at zero, the control position (0, 0) is again the middle of A, so the
    // press below hits it.
    m_canvas->m_pan = Vec2(0, 0);
    m_canvas->OnMouseClicked(Vec2(0, 0), true); // on A
    // The press alone has selected A, without waiting for a release. The move of (5, 10) pixels
    // becomes (10, 20) units at zoom 0.5, and B, not selected, stays in place.
    m_canvas->OnMouseMove(Vec2(5, 10), Vec2(5, 10));
    EXPECT_EQ(m_a->m_position, Vec2(10, 20));
    EXPECT_EQ(m_b->m_position, Vec2(100, 0));
}

TEST_F(GraphCanvas, OnlyAnOwnedRootIsDeletedOnReplacementAndDestruction)
{
    int deleted = 0;
    auto* owned = new CCountedGraph(deleted);
    m_canvas->SetGraph(owned, true);
    EXPECT_TRUE(m_canvas->IsGraphOwned());
    // Replacing deletes an owned graph, so the canvas must notice that the new graph is the old
    // one. Otherwise it would go on showing a deleted graph.
    m_canvas->SetGraph(owned, true); // shown again: not deleted first
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(m_canvas->GetGraph(), owned);
    m_canvas->SetGraph(&m_graph, false);
    EXPECT_EQ(deleted, 1);

    // Not owned, so replacing it leaves the count at 1. It adds its own destruction only when the
    // test ends, after the last check of the count.
    CCountedGraph kept(deleted);
    m_canvas->SetGraph(&kept, false);
    m_canvas->SetGraph(new CCountedGraph(deleted), true);
    EXPECT_EQ(deleted, 1);
    // Drops the last reference, which destroys the control and with it the owned graph it was
    // showing.
    m_canvas = nullptr;
    EXPECT_EQ(deleted, 2);

    m_canvas = new CUIControlGraphCanvas; // an empty graph of its own
    EXPECT_TRUE(m_canvas->IsGraphOwned());
    EXPECT_TRUE(m_canvas->GetGraph()->m_blocks.Empty());
}

TEST_F(GraphCanvas, AReplacedGraphsSelectionIsNeverReachedAgain)
{
    auto old = std::make_unique<CGraph>();
    Add(Vec2(0, 0), "old", true, old.get());
    m_canvas->SetGraph(old.get(), false);
    Click(Vec2(0, 0));
    // Makes sure that something was selected; with an empty selection the rest of the test would
    // prove nothing.
    ASSERT_EQ(m_canvas->m_selection.Count(), 1u);

    m_canvas->SetGraph(&m_graph, false);
    old.reset(); // its owner deleted it
    EXPECT_TRUE(Selection().empty());
    // Del, a press and a drag each go through the selection. The old block's memory is gone by
    // now, so a pointer kept from the old graph would be followed here.
    m_canvas->OnKeyEvent(KeyDel, true);
    m_canvas->OnMouseClicked(Vec2(300, 300), true);
    m_canvas->OnMouseMove(Vec2(310, 300), Vec2(10, 0));
    EXPECT_TRUE(m_notes.m_deletions.empty());
}

// --- The plain items' hit tests and drawing ---

TEST_F(GraphCanvas, ABlockIsSixtyByFortyGrowingWithItsLabel)
{
    struct SCase
    {
        const char* label;
        Vec2 point;
        bool inside;
    };
    // Seven glyphs of 10 make 70, and the block is 80 wide, so the label has 5 on each side and
    // the half width is 40. An empty label keeps the least width of 60, half of it 30. The height
    // stays 40, and points on the edge are inside.
    const SCase cases[] = {
        {"", Vec2(30, 20), true},           {"", Vec2(-30, -20), true},     {"", Vec2(30.5f, 0), false},
        {"", Vec2(0, 20.5f), false},        {"seven77", Vec2(40, 0), true}, {"seven77", Vec2(-40, 20), true},
        {"seven77", Vec2(40.5f, 0), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        CTestBlock block(Vec2(0, 0), c.label);
        EXPECT_EQ(block.IsPointInside(*m_canvas, c.point), c.inside);
    }
}

TEST_F(GraphCanvas, AConnectionHoldsThePointsWithinTwentyOfItsMiddle)
{
    CGraphConnection connection;
    connection.m_position = Vec2(10, 10);
    // Exactly 20 away still counts as inside, as does the point straight above or below; 20.01
    // away does not.
    EXPECT_TRUE(connection.IsPointInside(*m_canvas, Vec2(30, 10)));
    EXPECT_TRUE(connection.IsPointInside(*m_canvas, Vec2(10, -10)));
    EXPECT_FALSE(connection.IsPointInside(*m_canvas, Vec2(30.01f, 10)));
    EXPECT_EQ(m_canvas->m_selection.Count(), 0u);
}

TEST_F(GraphCanvas, TheArrowKeepsItsScreenSizeDownToAnEighthZoom)
{
    struct SCase
    {
        float zoom;
        Vec2 arrow;
    };
    // The size in canvas units is (6, 10) divided by the zoom, which keeps it constant on screen.
    // The divisor stops at 0.125, giving 6 / 0.125 = 48 and 10 / 0.125 = 80, so at zoom 0.05 the
    // arrow shrinks on screen.
    for (const SCase& c :
         {SCase{1.0f, Vec2(6, 10)}, SCase{2.0f, Vec2(3, 5)}, SCase{0.125f, Vec2(48, 80)}, SCase{0.05f, Vec2(48, 80)}})
    {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(CGraphConnection::ArrowSizeAt(c.zoom), c.arrow);
    }
}

TEST_F(GraphCanvas, BlocksAreDrawnOverConnectionsWithTheirLabels)
{
    auto* connection = new CGraphConnection;
    connection->m_from = m_a;
    connection->m_to = m_b;
    // Works from both ends, so m_from and m_to must be set first.
    connection->SetPositionMiddle();
    m_graph.m_connections.PushBack(connection);
    // The flag is set directly, without a click. Drawing goes by the flag, so A's label is
    // expected in the selected colour.
    m_a->m_flags = CGraphItem::FLAG_SELECTED;
    m_canvas->m_pan = Vec2(100, 100);
    StartFrame();
    m_canvas->Render(Vec2(0, 0), Vec2(400, 300), nullptr);
    const std::vector<std::string> drawn = Drawings();
    // The last drawing of a connection is compared with the first one of a block. If that order
    // holds, every connection drawing comes before every block drawing.
    int lastConnection = -1, firstBlock = -1;
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i)
    {
        if (drawn[i].find("7F7F7F") != std::string::npos)
            lastConnection = i;
        if (firstBlock < 0 && drawn[i].find("FF123456") != std::string::npos)
            firstBlock = i;
    }
    ASSERT_GE(lastConnection, 0);
    EXPECT_GT(firstBlock, lastConnection);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"", "A", "B"}));
    // The selected block's label in white, the other's in grey.
    bool whiteA = false, greyB = false;
    for (const std::string& d : drawn)
    {
        // A prefix test: rfind from position 0 can only match at the start. The text and its
        // colour are checked together, and one matching drawing is enough.
        whiteA |= d.rfind("print 'A' FFFFFFFF", 0) == 0;
        greyB |= d.rfind("print 'B' FFA0A0A0", 0) == 0;
    }
    EXPECT_TRUE(whiteA);
    EXPECT_TRUE(greyB);
}
} // namespace
