/*
 * Drives changes to a live navigation graph and checks which links, node flags and colours follow
 * from them. The fixture owns a plane with one missing cell and a graph over it. A test creates
 * static nodes and links, calls Finish to build the finder and perhaps the colours, then adds or
 * removes node sets, revises links under a box, or edits flags by hand. Touched nodes collect in
 * the graph's dirty set, and RecheckConsistency empties that set while recolouring what needs it.
 * The order matters: an unpainted graph records no dirty nodes.
 */
#include "src/pathlib/NavigationGraph.h"

#include "core/math/Box.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CNodeSet;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{

constexpr uint32_t DynamicTestClear = PathLib::LF_CLEAR;

// A 20 × 20 plane of unit cells without the cell [10, 11] × [10, 11], and a
// graph of agent size 0.5 on it. Lines at y = 10.5 crossing x = 10.5 run
// through the hole and fail; lines kept a unit away from it pass.
struct SDynamicArea : SPathlibTestArea
{
    // Takes the address of the base's area, which is built before this member and destroyed after
    // it, so the pointer is valid for the graph's whole life.
    CNavigationGraph graph{&area, 0, 1, 0.5f};

    SDynamicArea()
        : SPathlibTestArea(NavmeshWriter::MakePlaneWithHole(20, 20, 1.0f, 0.0f, 10, 10))
    {
        // More room than the tests here use. A full link array is replaced by a larger one, which
        // would leave the CPathLink pointers held by a test pointing into the old one.
        graph.ReserveNodes(32);
        graph.ReserveLinks(32);
    }

    // Ids follow the order of creation: the first call in a test makes N(0), the second N(1).
    CPathNode* Node(float x, float y, uint32_t flags = PathLib::NF_CLEAR)
    {
        return graph.CreateNode(Vec3(x, y, 0.0f), flags);
    }
    CPathNode* N(uint32_t i) { return &graph.GetStaticNode(i); }
    // Joins two nodes by index without testing the line between them, so a test can give a link
    // across the hole the clear flag, or one over open ground none, and see whether a revision
    // corrects it.
    CPathLink* Link(uint32_t a, uint32_t b, uint32_t flags = DynamicTestClear)
    {
        return graph.ConnectNodes(N(a), N(b), flags);
    }
    // The finder over the static nodes, then the colours.
    void Finish(bool paint)
    {
        // Collects the static nodes made so far; nodes added later, by the graph or by a set,
        // enter the finder on their own.
        graph.ComputeNodeFinder();
        if (paint)
            graph.PaintGraph();
    }
    bool Dirty(CPathNode* node) { return graph.m_dirtyNodes.Find(node) != graph.m_dirtyNodes.end(); }
    std::vector<CPathNode*> Found(const Vec3& centre, float range)
    {
        TDynArray<CPathNode*> out;
        graph.GetNodeFinder()->FindNodesInRange(centre, range, out);
        return std::vector<CPathNode*>(out.begin(), out.end());
    }
};

// The box of the hole's cell, at the given heights.
Box DynamicTestHoleBox(float minZ = 0.0f, float maxZ = 1.0f)
{
    // x and y match the missing cell exactly; the heights vary so that a test can place the box
    // above or below nodes at height 0.
    return Box(Vec3(10.0f, 10.0f, minZ), Vec3(11.0f, 11.0f, maxZ));
}

} // namespace

// Runs the same additions on an unpainted and a painted graph. Links and lookups must come out
// alike; the dirty set differs, because it lists nodes whose colours need a recheck and an
// unpainted graph has no colours yet.
TEST(GraphDynamic, SetElementsEnterTheDirtySetOnlyOfAPaintedGraph)
{
    for (const bool painted : {false, true})
    {
        SCOPED_TRACE(painted);
        SDynamicArea fixture;
        CPathNode* stat = fixture.Node(3.0f, 3.0f);
        fixture.Finish(painted);
        // Declared after the fixture and so destroyed before it: the set goes while the graph it
        // is registered in still exists.
        CNodeSet set;
        set.DynamicAddition(fixture.graph);
        CPathNode* a = set.DynamicAddNode(fixture.graph, Vec3(4.0f, 3.0f, 0.0f), PathLib::NF_CLEAR);
        CPathNode* b = set.DynamicAddNode(fixture.graph, Vec3(5.0f, 3.0f, 0.0f), PathLib::NF_CLEAR);
        EXPECT_EQ(fixture.Dirty(a), painted);
        // Adding the nodes has already filled the dirty set of a painted graph; emptying it makes
        // the later count measure the two link calls alone.
        fixture.graph.m_dirtyNodes.Clear();

        // Two-sided from a set node to a static one, one-sided between the
        // set's nodes: listed by a only, both ends dirty all the same.
        CPathLink* both = new CPathLink((uint32_t(set.m_setId) << 16) | 0, DynamicTestClear, a, stat);
        CPathLink* one = new CPathLink((uint32_t(set.m_setId) << 16) | 1, DynamicTestClear, a, b);
        // A link id holds the set's id in its upper 16 bits and the index in the set's link list
        // in the lower ones. For set 1 these are 0x00010000 and 0x00010001, so the links have to
        // be added in this order for GetLink to find them.
        set.DynamicAddLink(fixture.graph, a, stat, both);
        set.DynamicAddLink1Sided(fixture.graph, a, b, one);
        EXPECT_EQ(fixture.graph.GetLink(both->m_id), both);
        EXPECT_EQ(fixture.graph.GetLink(one->m_id), one);
        EXPECT_EQ(stat->GetLinkTo(a), both);
        EXPECT_EQ(a->GetLinkTo(b), one);
        EXPECT_EQ(b->m_links.Count(), 0u);
        // The three entries are a, stat and b; a is touched by both calls but held once.
        EXPECT_EQ(fixture.graph.m_dirtyNodes.Count(), painted ? 3u : 0u);
        EXPECT_EQ(fixture.Dirty(stat), painted);
        EXPECT_EQ(fixture.Dirty(b), painted);
    }
}

// The set's node sits at (6, 10.5) and searches 10 units around itself. Five candidates pass:
// static nodes 0 to 3 at distances 4, 3.5, 3.5 and 3, and the other set's node at about 1.8. Node
// 4, at distance 8, is lost to the hole and node 5, at 11, to the range. A limit of 0 means no
// limit; 4 and 2 cut the five down to that number.
TEST(GraphDynamic, ConnectNodeToGraphLinksClearNeighboursInRangeButNotItsOwnSet)
{
    struct SCase
    {
        uint32_t maxLinks;
        uint32_t expected;
    };
    for (const SCase& c : {SCase{0, 5}, SCase{4, 4}, SCase{2, 2}})
    {
        SCOPED_TRACE(c.maxLinks);
        SDynamicArea fixture;
        // Clear and within 10: 0 to 3; across the hole: 4; out of range: 5.
        for (const Vec2 at : {Vec2(2.0f, 10.5f), Vec2(6.0f, 14.0f), Vec2(6.0f, 7.0f), Vec2(9.0f, 10.5f),
                              Vec2(14.0f, 10.5f), Vec2(17.0f, 10.5f)})
            fixture.Node(at.x, at.y);
        fixture.Finish(false);
        CNodeSet other;
        other.DynamicAddition(fixture.graph);
        CPathNode* foreign = other.DynamicAddNode(fixture.graph, Vec3(5.0f, 12.0f, 0.0f), PathLib::NF_CLEAR);
        CNodeSet set;
        set.DynamicAddition(fixture.graph);
        CPathNode* node = set.DynamicAddNode(fixture.graph, Vec3(6.0f, 10.5f, 0.0f), PathLib::NF_CLEAR);
        // As close as the foreign node, about 1.8 away, and with a free line, so belonging to the
        // same set is the reason left for skipping it.
        CPathNode* sibling = set.DynamicAddNode(fixture.graph, Vec3(7.0f, 12.0f, 0.0f), PathLib::NF_CLEAR);

        set.ConnectNodeToGraph(fixture.area, fixture.graph, node, c.maxLinks);

        // Another set's node counts like a static one: five candidates pass.
        const uint32_t expected = c.expected;
        // Fatal checks, because the loop below indexes the lists up to this count.
        ASSERT_EQ(node->m_links.Count(), expected);
        ASSERT_EQ(set.m_links.Count(), expected);
        for (uint32_t i = 0; i < expected; ++i)
        {
            const CPathLink* link = set.m_links[i];
            EXPECT_EQ(node->m_links[i], link);
            EXPECT_EQ(link->m_id, (uint32_t(set.m_setId) << 16) | i);
            EXPECT_EQ(link->m_flags, 0x14u);
            EXPECT_EQ(link->m_nodeA, node);
            EXPECT_FLOAT_EQ(link->m_cost, (link->m_nodeB->m_position - node->m_position).Length());
            // The link is two-sided: its far end lists it too, even when that end is static or
            // belongs to another set.
            EXPECT_EQ(link->m_nodeB->GetLinkTo(node), link);
            EXPECT_NE(link->m_nodeB, sibling);
            EXPECT_NE(link->m_nodeB, node);
            EXPECT_NE(link->m_nodeB, fixture.N(4));
            EXPECT_NE(link->m_nodeB, fixture.N(5));
        }
        // With a limit, the test leaves open which candidates are kept, so the foreign node is
        // required in the unlimited case alone.
        if (c.maxLinks == 0)
        {
            EXPECT_NE(node->GetLinkTo(foreign), nullptr);
        }
        EXPECT_EQ(sibling->m_links.Count(), 0u);
    }
}

// Detaching and freeing are separate steps. DynamicRemoval takes the set's elements out of the
// graph's lookup, the finder, the dirty set and the lists of foreign nodes, yet the set keeps its
// node and three links, so the pointers read afterwards are still valid.
TEST(GraphDynamic, DynamicRemovalDetachesTheSetAndASecondRemovalOnlyCounts)
{
    SDynamicArea fixture;
    fixture.Node(4.0f, 4.0f);
    fixture.Node(6.0f, 4.0f);
    fixture.Link(0, 1);
    fixture.Finish(true);
    CNodeSet kept;
    kept.DynamicAddition(fixture.graph);
    CPathNode* keptNode = kept.DynamicAddNode(fixture.graph, Vec3(2.0f, 2.0f, 0.0f), PathLib::NF_CLEAR);
    CNodeSet set;
    set.DynamicAddition(fixture.graph);
    CPathNode* node = set.DynamicAddNode(fixture.graph, Vec3(5.0f, 6.0f, 0.0f), PathLib::NF_CLEAR);
    set.ConnectNodeToGraph(fixture.area, fixture.graph, node, 0);
    // Static nodes 0 and 1 and the other set's node lie within 10 units of (5, 6) with a free
    // line: three links.
    ASSERT_EQ(set.m_links.Count(), 3u);
    // Gives the set's node a colour and empties the dirty set, so that it then holds just the two
    // nodes added below.
    fixture.graph.RecheckConsistency();
    const int16_t colour = node->m_colour;
    ASSERT_GT(colour, 0);
    // A pending change on the set's node: the set may be freed before the
    // colours are rechecked, so detaching takes it out of the dirty set.
    fixture.graph.AddDirtyNode(node);
    fixture.graph.AddDirtyNode(fixture.N(0));
    const uint32_t nodeId = node->m_id;
    const uint32_t counter = fixture.graph.m_changeCounter;

    set.DynamicRemoval(fixture.graph);

    EXPECT_EQ(fixture.graph.m_changeCounter, counter + 1);
    EXPECT_EQ(fixture.graph.GetNode(nodeId), nullptr);
    EXPECT_EQ(fixture.graph.GetNode(keptNode->m_id), keptNode);
    EXPECT_EQ(node->m_links.Count(), 0u);
    for (const CPathLink* link : set.m_links)
    {
        EXPECT_EQ(link->m_flags & PathLib::LF_MARKED_FOR_DELETION, PathLib::LF_MARKED_FOR_DELETION);
        EXPECT_EQ(link->m_nodeA, nullptr);
        EXPECT_EQ(link->m_nodeB, nullptr);
    }
    // What remains is the static link between nodes 0 and 1.
    EXPECT_EQ(fixture.N(0)->m_links.Count(), 1u);
    EXPECT_EQ(fixture.N(1)->m_links.Count(), 1u);
    EXPECT_EQ(keptNode->m_links.Count(), 0u);
    const std::vector<CPathNode*> found = fixture.Found(Vec3(5.0f, 5.0f, 0.0f), 10.0f);
    EXPECT_EQ(std::count(found.begin(), found.end(), node), 0);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_FALSE(fixture.Dirty(node));
    EXPECT_TRUE(fixture.Dirty(fixture.N(0)));
    EXPECT_EQ(node->m_colour, colour);
    EXPECT_EQ(set.m_nodes.Count(), 1u);
    EXPECT_EQ(set.m_links.Count(), 3u);

    // The second removal goes through the graph. The set is no longer registered, so the number of
    // sets stays the same, but the change counter still rises: a higher counter does not prove
    // that something changed.
    const uint32_t sets = fixture.graph.m_nodeSets.Count();
    fixture.graph.RemoveNodeSet(&set);
    EXPECT_EQ(fixture.graph.m_changeCounter, counter + 2);
    EXPECT_EQ(fixture.graph.m_nodeSets.Count(), sets);
    EXPECT_EQ(fixture.graph.GetNode(keptNode->m_id), keptNode);
    EXPECT_EQ(fixture.graph.m_dirtyNodes.Count(), 1u);
}

// The link across the hole carries a clear flag that the area contradicts. Losing the flag shows
// that the link was tested again; keeping it shows that the link was passed over.
TEST(GraphDynamic, ReviseLinksRetestsOnlyLinksMeetingTheGrownBox)
{
    struct SCase
    {
        const char* name;
        Box box;
        bool retested;
    };
    // Both nodes lie at height 0. A box starting at 1.5 and grown by the agent size 0.5 would
    // reach down to 1.0 and no further, so the second case passes only if heights get more room
    // than that. The third, ending at -1, shows that this room does not stretch to boxes
    // underneath.
    const SCase cases[] = {
        {"hole cell", DynamicTestHoleBox(), true},
        {"reaching down to the link", DynamicTestHoleBox(1.5f, 3.0f), true},
        {"below the link", DynamicTestHoleBox(-3.0f, -1.0f), false},
        // Grown by the agent size it ends at y = 11.5, short of the link.
        {"beside the link", Box(Vec3(10.0f, 12.0f, 0.0f), Vec3(11.0f, 13.0f, 1.0f)), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDynamicArea fixture;
        fixture.Node(8.0f, 10.5f);
        fixture.Node(13.0f, 10.5f);
        // Across the hole, flagged clear as if an earlier test had passed.
        CPathLink* across = fixture.Link(0, 1);
        // Also across, but custom links keep their clearance.
        CPathLink* custom = fixture.Link(0, 1, DynamicTestClear | PathLib::LF_CUSTOM);
        fixture.Finish(true);
        const uint32_t counter = fixture.graph.m_changeCounter;

        fixture.graph.ReviseLinks(c.box);

        EXPECT_EQ((across->m_flags & DynamicTestClear) == 0, c.retested);
        EXPECT_EQ(custom->m_flags & DynamicTestClear, DynamicTestClear);
        EXPECT_EQ(fixture.Dirty(fixture.N(0)), c.retested);
        EXPECT_EQ(fixture.Dirty(fixture.N(1)), c.retested);
        // Rises once per call, also in the cases that test nothing again.
        EXPECT_EQ(fixture.graph.m_changeCounter, counter + 1);
    }
}

// Separates two effects of a changed link: the near end has its clear flag worked out again from
// its links, while the far end is entered in the dirty set and keeps its flags. The first box
// covers the lost links at the hole, the second the links among nodes 5 to 8.
TEST(GraphDynamic, ReviseLinksSetsNodeFlagsOnlyWhenALinkChanged)
{
    SDynamicArea fixture;
    const uint32_t moved = PathLib::NF_MOVED;
    fixture.Node(8.0f, 10.5f);       // 0: only a link across the hole
    fixture.Node(13.0f, 10.5f);      // 1
    fixture.Node(8.0f, 10.2f);       // 2: across, and clear away from the box
    fixture.Node(13.0f, 10.2f);      // 3
    fixture.Node(5.0f, 10.2f);       // 4
    fixture.Node(3.0f, 3.0f, 0);     // 5: its clear link stays clear
    fixture.Node(5.0f, 3.0f, moved); // 6
    fixture.Node(3.0f, 6.0f, moved); // 7: its link becomes clear
    fixture.Node(5.0f, 6.0f, moved); // 8
    CPathLink* across = fixture.Link(0, 1);
    CPathLink* acrossToo = fixture.Link(2, 3);
    CPathLink* away = fixture.Link(2, 4);
    CPathLink* unchanged = fixture.Link(5, 6);
    // Starts without the clear flag over open ground, so the new test has something to give back.
    CPathLink* regained = fixture.Link(7, 8, 0);
    fixture.Finish(true);
    // Far ends the finder does not know, so that the near end is the one
    // that sees the change.
    for (const uint32_t i : {1u, 3u, 6u, 8u})
        fixture.graph.GetNodeFinder()->GetTree().RemoveDynamicElement(fixture.N(i));

    // Grown to x from 9.5 to 11.5, the box meets links 0-1 and 2-3 but not 2-4, which ends at x =
    // 8.
    fixture.graph.ReviseLinks(DynamicTestHoleBox());
    fixture.graph.ReviseLinks(Box(Vec3(3.5f, 2.0f, 0.0f), Vec3(4.5f, 7.0f, 1.0f)));

    EXPECT_EQ(across->m_flags & DynamicTestClear, 0u);
    EXPECT_EQ(acrossToo->m_flags & DynamicTestClear, 0u);
    EXPECT_EQ(away->m_flags & DynamicTestClear, DynamicTestClear);
    EXPECT_EQ(unchanged->m_flags & DynamicTestClear, DynamicTestClear);
    EXPECT_EQ(regained->m_flags & DynamicTestClear, DynamicTestClear);
    EXPECT_EQ(fixture.N(0)->m_flags, 0u);
    // The link left alone still counts: the node stays usable.
    EXPECT_EQ(fixture.N(2)->m_flags, PathLib::NF_CLEAR);
    EXPECT_EQ(fixture.N(4)->m_flags, PathLib::NF_CLEAR);
    // No change: flags kept even where they disagree with the links.
    EXPECT_EQ(fixture.N(5)->m_flags, 0u);
    // The clear flag is added and NF_MOVED survives, so a revision must not overwrite the flags as
    // a whole.
    EXPECT_EQ(fixture.N(7)->m_flags, PathLib::NF_CLEAR | moved);
    // The far end only enters the dirty set.
    EXPECT_EQ(fixture.N(8)->m_flags, moved);
    for (const uint32_t i : {0u, 1u, 2u, 3u, 7u, 8u})
        EXPECT_TRUE(fixture.Dirty(fixture.N(i))) << i;
    // Node 4 hangs on the link left alone; 5 and 6 share one that was tested again with the same
    // result, which does not count as a change.
    for (const uint32_t i : {4u, 5u, 6u})
        EXPECT_FALSE(fixture.Dirty(fixture.N(i))) << i;
}

// One clear link is enough to make the node clear. In the first round 0-1 fails at the hole and
// 0-2 passes, so the flag is set. In the second round 0-2 carries the deletion mark and no clear
// flag, so the outcome hangs on whether the custom link is there.
TEST(GraphDynamic, ReviseNodeRetestsItsLinksAndCountsEveryLink)
{
    for (const bool withCustom : {false, true})
    {
        SCOPED_TRACE(withCustom);
        SDynamicArea fixture;
        fixture.Node(8.0f, 10.5f, PathLib::NF_MOVED);
        fixture.Node(13.0f, 10.5f);
        fixture.Node(8.0f, 14.0f);
        CPathLink* across = fixture.Link(0, 1);
        CPathLink* regained = fixture.Link(0, 2, 0);
        if (withCustom)
            fixture.Link(0, 1, DynamicTestClear | PathLib::LF_CUSTOM);
        fixture.Finish(false);

        fixture.graph.ReviseNode(fixture.N(0));
        EXPECT_EQ(across->m_flags & DynamicTestClear, 0u);
        EXPECT_EQ(regained->m_flags & DynamicTestClear, DynamicTestClear);
        EXPECT_EQ(fixture.N(0)->m_flags, PathLib::NF_CLEAR | PathLib::NF_MOVED);

        // A link marked for deletion is not re-tested and counts as it is.
        regained->m_flags = PathLib::LF_MARKED_FOR_DELETION;
        fixture.graph.ReviseNode(fixture.N(0));
        EXPECT_EQ(regained->m_flags, PathLib::LF_MARKED_FOR_DELETION);
        EXPECT_EQ(fixture.N(0)->m_flags, (withCustom ? PathLib::NF_CLEAR : 0u) | PathLib::NF_MOVED);
    }
}

// Painting spreads a colour over links that are clear and not blocked. Components get colours
// above 0, while 0 means not coloured yet and -1 marks an unusable node. Counting on from 20,
// nodes 0 to 2 get 21 and nodes 3 and 4 get 22.
TEST(GraphDynamic, PaintGraphColoursComponentsOnce)
{
    SDynamicArea fixture;
    for (uint32_t i = 0; i < 6; ++i)
        fixture.Node(2.0f + 2.0f * float(i), 3.0f);
    fixture.Node(2.0f, 6.0f, 0);                        // 6: not usable
    fixture.Node(4.0f, 6.0f, PathLib::NF_CLEAR | 0x08); // 7: not usable
    fixture.Link(0, 1);
    fixture.Link(1, 2);
    fixture.Link(2, 3, DynamicTestClear | PathLib::LF_BLOCKED); // cuts 0-2 from 3-4
    fixture.Link(3, 4);
    fixture.Link(4, 5, 0); // not clear: cuts 5 off
    fixture.Link(0, 6);
    // A node that already has a colour is skipped: it keeps 9 and uses up no number, so the last
    // colour ends at 22 and not 23.
    fixture.N(5)->m_colour = 9;
    fixture.graph.m_lastColour = 20;
    fixture.Finish(true);

    const int16_t first = fixture.N(0)->m_colour;
    const int16_t second = fixture.N(3)->m_colour;
    EXPECT_EQ(first, 21);
    EXPECT_EQ(fixture.N(1)->m_colour, first);
    EXPECT_EQ(fixture.N(2)->m_colour, first);
    EXPECT_EQ(second, 22);
    EXPECT_EQ(fixture.N(4)->m_colour, second);
    EXPECT_EQ(fixture.N(5)->m_colour, 9);
    EXPECT_EQ(fixture.N(6)->m_colour, -1);
    EXPECT_EQ(fixture.N(7)->m_colour, -1);
    EXPECT_TRUE(fixture.graph.m_painted);

    // A second walk would colour node 1 and turn node 0 to -1. A graph already marked as painted
    // is left alone, so neither happens.
    fixture.N(1)->m_colour = 0;
    fixture.N(0)->m_flags = 0;
    fixture.graph.PaintGraph();
    EXPECT_EQ(fixture.N(0)->m_colour, first);
    EXPECT_EQ(fixture.N(1)->m_colour, 0);
    EXPECT_EQ(fixture.graph.m_lastColour, 22);
}

// Nodes 1 and 2 lose the link between them and go dirty; the colours are stale until
// RecheckConsistency runs. It spreads new colours from the dirty nodes, so 0 and 3, which are not
// dirty themselves, change along with their halves.
TEST(GraphDynamic, RecheckConsistencySplitsACutComponentIntoTwoNewColours)
{
    SDynamicArea fixture;
    fixture.Node(5.0f, 10.5f);
    fixture.Node(8.0f, 10.5f);
    fixture.Node(13.0f, 10.5f);
    fixture.Node(16.0f, 10.5f);
    fixture.Link(0, 1);
    fixture.Link(1, 2); // across the hole
    fixture.Link(2, 3);
    fixture.Finish(true);
    const int16_t before = fixture.N(0)->m_colour;
    ASSERT_EQ(fixture.N(3)->m_colour, before);

    fixture.graph.ReviseLinks(DynamicTestHoleBox());
    ASSERT_EQ(fixture.graph.m_dirtyNodes.Count(), 2u);
    fixture.graph.RecheckConsistency();

    const int16_t left = fixture.N(0)->m_colour;
    const int16_t right = fixture.N(3)->m_colour;
    EXPECT_EQ(fixture.N(1)->m_colour, left);
    EXPECT_EQ(fixture.N(2)->m_colour, right);
    EXPECT_NE(left, right);
    // Both halves get a new colour, so one remembered from before the cut matches neither.
    EXPECT_NE(left, before);
    EXPECT_NE(right, before);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_TRUE(fixture.graph.m_dirtyNodes.Empty());
}

// The gap runs from x = 4 to x = 8. A set's node at x = 6 reaches the four static nodes at
// distances 4, 2, 2 and 4, so the two components become one and need a common colour.
TEST(GraphDynamic, RecheckConsistencyJoinsComponentsBridgedByASet)
{
    SDynamicArea fixture;
    fixture.Node(2.0f, 3.0f);
    fixture.Node(4.0f, 3.0f);
    fixture.Node(8.0f, 3.0f);
    fixture.Node(10.0f, 3.0f);
    fixture.Link(0, 1);
    fixture.Link(2, 3);
    fixture.Finish(true);
    ASSERT_NE(fixture.N(0)->m_colour, fixture.N(3)->m_colour);
    const int16_t right = fixture.N(3)->m_colour;

    CNodeSet set;
    set.DynamicAddition(fixture.graph);
    CPathNode* bridge = set.DynamicAddNode(fixture.graph, Vec3(6.0f, 3.0f, 0.0f), PathLib::NF_CLEAR);
    set.ConnectNodeToGraph(fixture.area, fixture.graph, bridge, 0);
    ASSERT_EQ(bridge->m_links.Count(), 4u);
    fixture.graph.RecheckConsistency();

    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(fixture.N(i)->m_colour, bridge->m_colour) << i;
    // The right component was painted last, so a higher value is a newly issued colour and not one
    // of the two old ones.
    EXPECT_GT(bridge->m_colour, right);
    EXPECT_TRUE(fixture.graph.m_dirtyNodes.Empty());
}

TEST(GraphDynamic, RecheckConsistencyWithNoneOrOneDirtyNode)
{
    SDynamicArea fixture;
    fixture.Node(2.0f, 3.0f);
    fixture.Node(4.0f, 3.0f);
    fixture.Node(6.0f, 3.0f);
    fixture.Link(0, 1);
    fixture.Finish(true);
    const int16_t before = fixture.N(0)->m_colour;
    // Node 2 is the second component and got the last colour, so last + 1 is the next to be
    // issued.
    const uint16_t last = fixture.graph.m_lastColour;

    fixture.graph.RecheckConsistency();
    EXPECT_EQ(fixture.N(0)->m_colour, before);
    EXPECT_EQ(fixture.N(2)->m_colour, last);
    EXPECT_EQ(fixture.graph.m_lastColour, last);

    // A usable node without a colour gives its component a new one.
    fixture.graph.PatchAddLink(fixture.N(1), fixture.N(2), DynamicTestClear);
    fixture.N(2)->m_colour = 0;
    // PatchAddLink leaves the dirty set alone, so this is the one entry. The new colour starts at
    // node 2 and runs over the patched link to nodes 1 and 0, replacing the colour they had.
    fixture.graph.AddDirtyNode(fixture.N(2));
    fixture.graph.RecheckConsistency();
    EXPECT_EQ(fixture.N(2)->m_colour, int16_t(last + 1));
    EXPECT_EQ(fixture.N(0)->m_colour, int16_t(last + 1));
    EXPECT_EQ(fixture.N(1)->m_colour, int16_t(last + 1));
    EXPECT_TRUE(fixture.graph.m_dirtyNodes.Empty());

    // One coloured node is left as it is; an unusable one loses its colour.
    fixture.graph.AddDirtyNode(fixture.N(0));
    fixture.graph.RecheckConsistency();
    EXPECT_EQ(fixture.N(0)->m_colour, int16_t(last + 1));
    fixture.N(1)->m_flags = 0;
    fixture.graph.AddDirtyNode(fixture.N(1));
    fixture.graph.AddDirtyNode(fixture.N(0));
    fixture.graph.RecheckConsistency();
    EXPECT_EQ(fixture.N(1)->m_colour, -1);
    EXPECT_EQ(fixture.N(0)->m_colour, int16_t(last + 1));
    // With node 1 dropped as unusable, node 0 is the one coloured node left to check, so no new
    // number is issued.
    EXPECT_EQ(fixture.graph.m_lastColour, last + 1);
    EXPECT_TRUE(fixture.graph.m_dirtyNodes.Empty());
}
