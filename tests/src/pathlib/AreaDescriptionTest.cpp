// The area description over the navigation mesh writer's shapes and
// in-memory files: the ".waypoints" file's layout, what a save and load
// keeps, the files the reader and the writer refuse, the line tests, the
// safe-spot search and the steps of an area's lifecycle.
#include "src/pathlib/AreaDescription.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/SearchEngine.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CNavigationGraph;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{
using SAreaFileBytes = SPathlibWaypointsBytes;

// Saves the area's graphs to a fresh in-memory file name + ".waypoints".
bool AreaTestSave(CAreaDescription& area, const std::string& name)
{
    // SavePathfindData takes the complete path, while LoadPathfindData is given the name without
    // its extension. Adding ".waypoints" here lets a test pass one name to both.
    const std::string path = name + ".waypoints";
    PathlibTestFreshFile(path);
    return area.SavePathfindData(path.c_str());
}

// An area over a 10 × 10 plane of unit cells with a hole at cell (4, 4).
struct SAreaTestPlane : SPathlibTestArea
{
    // The hole takes x and y from 4 to 5. The line and safe-spot cases below are measured from its
    // edge at y = 4, so moving the hole or changing the cell size changes what they expect.
    SAreaTestPlane()
        : SPathlibTestArea(NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4))
    {
    }
};

// Two nodes and one link, each node listing it: the smallest graph block.
SAreaFileBytes AreaTestTwoNodes(uint8_t graphs = 1)
{
    // Each graph gets the same block: nodes at (1, 1) and (3, 1), a link of cost 2 between them
    // and a change counter of 7. The refusal tests alter one detail of this layout at a time.
    SAreaFileBytes bytes;
    bytes.Header(graphs);
    for (uint8_t i = 0; i < graphs; ++i)
        bytes.Counts(2, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Link(4, 2.0f, 0, 1).Put(uint32_t(7));
    return bytes;
}
} // namespace

// The graph set up before each load shows how far the reader got. A bad or cut version leaves that
// graph in place, while a good header with a graph count of 0 drops it even when a surplus byte
// then fails the load.
TEST(AreaDescription, HeaderWithoutGraphsLoadsOnlyWhenNothingFollowsAndVersionIsThree)
{
    struct SCase
    {
        const char* m_name;
        std::string m_bytes;
        bool m_loads;
        uint32_t m_graphsAfter;
    };
    // The lengths are given because the bytes contain zeros: built from the bare literal,
    // "\x03\x00\x00" would end at its first zero and hold one byte instead of three.
    const SCase cases[] = {
        {"no graphs", std::string("\x03\x00\x00", 3), true, 0},
        {"one byte more", std::string("\x03\x00\x00\x00", 4), false, 0},
        // Refused on its version: the graph the area held stays.
        {"version 2", std::string("\x02\x00\x00", 3), false, 1},
        {"version only", std::string("\x02\x00", 2), false, 1},
        {"short version", std::string("\x03", 1), false, 1},
    };
    for (const SCase& c : cases)
    {
        CAreaDescription area;
        const float size = 0.5f;
        area.InitializeNavigationGraphs(1, &size);
        PathlibTestSetFile("areatest\\header.waypoints", c.m_bytes);
        EXPECT_EQ(area.LoadPathfindData("areatest\\header"), c.m_loads) << c.m_name;
        EXPECT_EQ(area.GetGraphCount(), c.m_graphsAfter) << c.m_name;
    }
}

// A false return here means nothing was replaced. That differs from a refusal inside a graph
// block, after which the area holds the file's graphs, some of them empty.
TEST(AreaDescription, MissingWaypointsFileKeepsTheGraphs)
{
    CAreaDescription area;
    const float size = 0.5f;
    area.InitializeNavigationGraphs(1, &size);
    EXPECT_FALSE(area.LoadPathfindData("areatest\\nowhere"));
    EXPECT_EQ(area.GetGraphCount(), 1u);
}

// Graph 0 stays empty on purpose: its block is still written, as two zero counts and a zero change
// counter, and the sizes of both graphs stand together in the header ahead of the first block.
TEST(AreaDescription, WriterLaysOutHeaderBlocksAndRecordsInOrder)
{
    CAreaDescription area;
    const float sizes[] = {0.25f, 0.5f};
    area.InitializeNavigationGraphs(2, sizes);
    CNavigationGraph& graph = *area.GetGraph(1);
    graph.ReserveNodes(2);
    CPathNode* a = graph.CreateNode(Vec3(1.0f, 1.0f, 0.0f), 4);
    CPathNode* b = graph.CreateNode(Vec3(3.0f, 1.0f, 0.0f), 4);
    // The nodes are 2 apart, so a cost of 2.5 can reach the file only from the link's own field,
    // not from a distance worked out while saving.
    graph.ConnectNodes(a, b, 4)->m_cost = 2.5f;
    graph.m_changeCounter = 7;

    ASSERT_TRUE(AreaTestSave(area, "areatest\\layout"));
    SAreaFileBytes expected;
    // The header is spelled out field by field, as a 16-bit version, an 8-bit graph count and one
    // float per graph, so that the layout is pinned down here.
    expected.Put(uint16_t(3)).Put(uint8_t(2)).Put(0.25f).Put(0.5f);
    expected.Counts(0, 0).Put(uint32_t(0));
    expected.Counts(2, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Link(4, 2.5f, 0, 1).Put(uint32_t(7));
    EXPECT_EQ(PathlibTestReadFile("areatest\\layout.waypoints"), expected.m_bytes);
}

TEST(AreaDescription, OneSidedLinkRoundTripsAndIsFollowedFromItsFirstNodeOnly)
{
    // Graph 0: 0-1 two-sided, 1-2 one-sided (listed by 1 only); graph 1
    // beside it, which a refused graph 0 would take down with it.
    CAreaDescription area;
    const float sizes[] = {0.25f, 0.5f};
    area.InitializeNavigationGraphs(2, sizes);
    CNavigationGraph& graph = *area.GetGraph(0);
    graph.ReserveNodes(3);
    for (float x : {1.0f, 3.0f, 5.0f})
        graph.CreateNode(Vec3(x, 1.0f, 0.0f), 4);
    graph.ConnectNodes(&graph.GetStaticNode(0), &graph.GetStaticNode(1), 4);
    // ConnectNodes lists the new link at both ends. Unlinking it from node 2 alone leaves it in
    // the graph and in node 1's list, which makes it one-sided.
    graph.GetStaticNode(2).OnUnlink(graph.ConnectNodes(&graph.GetStaticNode(1), &graph.GetStaticNode(2), 4));
    CNavigationGraph& other = *area.GetGraph(1);
    other.ReserveNodes(2);
    CPathNode* const otherA = other.CreateNode(Vec3(1.0f, 1.0f, 0.0f), 4);
    other.ConnectNodes(otherA, other.CreateNode(Vec3(3.0f, 1.0f, 0.0f), 4), 4);
    ASSERT_TRUE(AreaTestSave(area, "areatest\\onesided"));
    const std::string bytes = PathlibTestReadFile("areatest\\onesided.waypoints");
    // The link lists become {0}, {0, 1} and {}: node 2 lists nothing although link 1 still names
    // it as its second end. Both costs are 2, the distance between neighbouring nodes.
    SAreaFileBytes expected;
    expected.Put(uint16_t(3)).Put(uint8_t(2)).Put(0.25f).Put(0.5f);
    expected.Counts(3, 2).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0, 1}).Node(4, 5.0f, 1.0f, {});
    expected.Link(4, 2.0f, 0, 1).Link(4, 2.0f, 1, 2).Put(uint32_t(0));
    expected.Counts(2, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Link(4, 2.0f, 0, 1).Put(uint32_t(0));
    EXPECT_EQ(bytes, expected.m_bytes);

    CAreaDescription loaded;
    ASSERT_TRUE(loaded.LoadPathfindData("areatest\\onesided"));
    ASSERT_EQ(loaded.GetGraphCount(), 2u);
    CNavigationGraph& back = *loaded.GetGraph(0);
    ASSERT_EQ(back.GetNodeCount(), 3u);
    EXPECT_TRUE(back.StaticLinksAreSound());
    EXPECT_EQ(loaded.GetGraph(1)->GetNodeCount(), 2u);
    // From node 0 the path runs 0, 1, 2, hence three entries. After the swap the search starts at
    // node 2, whose list is empty, so it has no link to leave by.
    PathLib::CSearchData search;
    search.m_start = &back.GetStaticNode(0);
    search.m_goal = &back.GetStaticNode(2);
    EXPECT_TRUE(back.GetSearchEngine()->FindPath(search));
    EXPECT_EQ(search.m_path.Count(), 3u);
    std::swap(search.m_start, search.m_goal);
    EXPECT_FALSE(back.GetSearchEngine()->FindPath(search));
    // Saving the loaded graphs must give the same bytes again, which shows that loading did not
    // quietly add the link to node 2's list.
    ASSERT_TRUE(AreaTestSave(loaded, "areatest\\onesided"));
    EXPECT_EQ(PathlibTestReadFile("areatest\\onesided.waypoints"), bytes);

    // Listed by neither end, the link is refused by the writer as by the
    // reader.
    back.GetStaticNode(1).OnUnlink(&back.GetStaticLink(1));
    CWarningLog log;
    EXPECT_FALSE(AreaTestSave(loaded, "areatest\\onesided"));
    EXPECT_TRUE(log.Has("Waypoint graph 0: a link has lost an end, joins a node to itself or is not listed by its "
                        "first node"));
}

// Both areas are walked record by record. Flags, positions, costs, link order and change counters
// must survive the file; paint must not, so the painted mark and the node colours are expected to
// be clear after loading.
TEST(AreaDescription, SavedGeneratedGraphsLoadWithTheirRecordsAndFreshIds)
{
    SAreaTestPlane saved;
    ASSERT_TRUE(saved.area.GeneratePathfindData(PathlibTestInput({0.75f, 0.25f})));
    saved.area.PaintGraphs();
    CNavigationGraph& first = *saved.area.GetGraph(0);
    // Link 1 is changed next and read again at the end, so the graph must have enough links for
    // that index to exist.
    ASSERT_GT(first.GetLinkCount(), 2u);
    // Costs are taken as stored, not recomputed from the positions.
    first.GetStaticLink(1).m_cost = 123.5f;
    // Four different non-zero bytes: a counter stored or read with fewer than 32 bits would not
    // compare equal.
    first.m_changeCounter = 0x01020304;
    ASSERT_TRUE(AreaTestSave(saved.area, "areatest\\generated"));

    SAreaTestPlane loaded;
    ASSERT_TRUE(loaded.area.LoadPathfindData("areatest\\generated"));
    ASSERT_EQ(loaded.area.GetGraphCount(), 2u);
    for (uint32_t g = 0; g < 2; ++g)
    {
        CNavigationGraph& before = *saved.area.GetGraph(g);
        CNavigationGraph& after = *loaded.area.GetGraph(g);
        EXPECT_EQ(after.GetAgentSize(), before.GetAgentSize());
        EXPECT_EQ(after.GetGraphIndex(), g);
        EXPECT_EQ(after.m_changeCounter, before.m_changeCounter);
        EXPECT_FALSE(after.m_painted);
        EXPECT_NE(after.GetNodeFinder(), nullptr);
        ASSERT_EQ(after.GetNodeCount(), before.GetNodeCount());
        ASSERT_EQ(after.GetLinkCount(), before.GetLinkCount());
        // The reader knows the counts before the records, so it is expected to reserve exactly
        // that many nodes and leave no spare room.
        EXPECT_EQ(after.GetNodeCapacity(), after.GetNodeCount());
        for (uint32_t j = 0; j < after.GetNodeCount(); ++j)
        {
            const CPathNode& was = before.GetStaticNode(j);
            const CPathNode& is = after.GetStaticNode(j);
            // The file holds no ids. A record's id is its place in the block, and the indices in
            // the link lists and link ends rely on that.
            EXPECT_EQ(is.m_id, j);
            EXPECT_EQ(is.m_flags, was.m_flags);
            EXPECT_EQ(is.m_position, was.m_position);
            EXPECT_EQ(is.m_colour, 0);
            // This has to stop the test on a mismatch, because the loop below indexes both lists
            // with one count.
            ASSERT_EQ(is.m_links.Count(), was.m_links.Count());
            for (uint32_t i = 0; i < is.m_links.Count(); ++i)
                EXPECT_EQ(is.m_links[i], &after.GetStaticLink(was.m_links[i]->m_id)) << g << " node " << j;
        }
        // The ends are compared as addresses in the loaded graph's own node storage, found through
        // the saved node's id. An end that points to the wrong node or outside that graph fails.
        for (uint32_t k = 0; k < after.GetLinkCount(); ++k)
        {
            const CPathLink& was = before.GetStaticLink(k);
            const CPathLink& is = after.GetStaticLink(k);
            EXPECT_EQ(is.m_id, k);
            EXPECT_EQ(is.m_flags, was.m_flags);
            EXPECT_EQ(is.m_cost, was.m_cost);
            EXPECT_EQ(is.m_nodeA, &after.GetStaticNode(was.m_nodeA->m_id));
            EXPECT_EQ(is.m_nodeB, &after.GetStaticNode(was.m_nodeB->m_id));
        }
        EXPECT_TRUE(after.Debug_CheckConsistency()) << g;
    }
    // The loop above shows that both graphs agree; comparing with the literal shows that the value
    // they agree on is the one set before saving.
    EXPECT_EQ(loaded.area.GetGraph(0)->GetStaticLink(1).m_cost, 123.5f);
}

// Each file has one fault, and the logged text tells which check refused it. Without the text, a
// file turned down for some other reason would pass the test unnoticed.
TEST(AreaDescription, MalformedFilesAreRefusedWithALogAndLeaveTheGraphEmpty)
{
    struct SCase
    {
        const char* m_name;
        std::string m_bytes;
        const char* m_logged;
        // Graphs in the area after the refusal (it held one before).
        uint32_t m_graphsAfter;
    };
    // One graph more than the four an area can hold. This is refused before the area's graphs are
    // replaced, so the one graph left is the old one; in the other cases it is the file's single
    // graph, emptied.
    SAreaFileBytes fiveGraphs = AreaTestTwoNodes(5);
    // One node is present where 1000 are claimed. A node takes at least 17 bytes (flags, three
    // floats and a link count), so the claim can be refused from the bytes left, before any record
    // is read.
    SAreaFileBytes manyNodes;
    manyNodes.Header(1).Counts(1000, 0).Node(4, 1.0f, 1.0f, {}).Put(uint32_t(0));
    SAreaFileBytes manyLinks;
    manyLinks.Header(1).Counts(2, 40).Node(4, 1.0f, 1.0f, {}).Node(4, 3.0f, 1.0f, {}).Put(uint32_t(0));
    // With one link in the block, 0 is the sole valid link index, and node 1 lists 1.
    SAreaFileBytes badLinkIndex;
    badLinkIndex.Header(1)
        .Counts(2, 1)
        .Node(4, 1.0f, 1.0f, {0})
        .Node(4, 3.0f, 1.0f, {1})
        .Link(4, 2.0f, 0, 1)
        .Put(uint32_t(0));
    // Two nodes allow the indices 0 and 1, and the link names 2 as its second end.
    SAreaFileBytes badNodeIndex;
    badNodeIndex.Header(1)
        .Counts(2, 1)
        .Node(4, 1.0f, 1.0f, {0})
        .Node(4, 3.0f, 1.0f, {0})
        .Link(4, 2.0f, 0, 2)
        .Put(uint32_t(0));
    SAreaFileBytes unlisted;
    unlisted.Header(1).Counts(2, 1).Node(4, 1.0f, 1.0f, {}).Node(4, 3.0f, 1.0f, {});
    unlisted.Link(4, 2.0f, 0, 1).Put(uint32_t(0));
    // The mirror image of the one-sided link that loads: a link may be missing from its second
    // node's list, but not from its first node's.
    SAreaFileBytes secondEndOnly;
    secondEndOnly.Header(1).Counts(2, 1).Node(4, 1.0f, 1.0f, {}).Node(4, 3.0f, 1.0f, {0});
    secondEndOnly.Link(4, 2.0f, 0, 1).Put(uint32_t(0));
    // Node 0 lists the link twice, once for each end, so the lists agree with the link and the
    // loop itself is what gets refused.
    SAreaFileBytes toItself;
    toItself.Header(1)
        .Counts(2, 1)
        .Node(4, 1.0f, 1.0f, {0, 0})
        .Node(4, 3.0f, 1.0f, {})
        .Link(4, 2.0f, 0, 0)
        .Put(uint32_t(0));
    // Link 0 joins nodes 0 and 1 and both list it correctly; the extra entry at node 2 is the
    // fault.
    SAreaFileBytes foreign;
    foreign.Header(1).Counts(3, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Node(4, 5.0f, 1.0f, {0});
    foreign.Link(4, 2.0f, 0, 1).Put(uint32_t(0));
    // Costs no search can order by; a negative one makes the link a loop
    // that lowers a search's costs for ever.
    const auto withCost = [](float cost)
    {
        SAreaFileBytes bytes;
        bytes.Header(1).Counts(3, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Node(4, 5.0f, 1.0f, {});
        bytes.Link(4, cost, 0, 1).Put(uint32_t(0));
        return bytes;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The counts fit the smallest records, but the node's list of ten links
    // runs past the end.
    SAreaFileBytes truncated;
    // The node announces ten link indices, 20 bytes, and eight of them, 16 bytes, follow before
    // the file ends.
    truncated.Header(1).Counts(1, 1).Put(uint32_t(4)).Put(1.0f).Put(1.0f).Put(0.0f).Put(uint8_t(10));
    for (int i = 0; i < 8; ++i)
        truncated.Put(uint16_t(0));
    // Version and graph count take 3 bytes and two sizes need 8. Keeping 6 of those cuts the
    // second size in half.
    std::string shortSizes = AreaTestTwoNodes(2).m_bytes.substr(0, 3 + 6);

    // The not-a-number case looks for a shorter text than the infinities do, because the printed
    // form of such a value differs between C libraries, for example in its sign.
    const SCase cases[] = {
        {"five graphs", fiveGraphs.m_bytes, "holds 5 graphs", 1},
        {"nodes beyond the bytes left", manyNodes.m_bytes, "1000 nodes and 0 links do not fit", 1},
        {"links beyond the bytes left", manyLinks.m_bytes, "2 nodes and 40 links do not fit", 1},
        {"link index", badLinkIndex.m_bytes, "node 1 lists link 1 of 1", 1},
        {"node index", badNodeIndex.m_bytes, "link 0 joins nodes 0 and 2 of 2", 1},
        {"link listed by neither end", unlisted.m_bytes, "is not listed by its first node", 1},
        {"link listed by its second end only", secondEndOnly.m_bytes, "is not listed by its first node", 1},
        {"link to itself", toItself.m_bytes, "joins a node to itself", 1},
        {"node lists a link it is not an end of", foreign.m_bytes, "a node lists a link it is not an end of", 1},
        {"truncated link list", truncated.m_bytes, "is truncated", 1},
        {"negative cost", withCost(-1.0f).m_bytes, "Waypoint graph 0: link 0 costs -1,", 1},
        {"minus infinity", withCost(-infinity).m_bytes, "Waypoint graph 0: link 0 costs -inf,", 1},
        {"infinity", withCost(infinity).m_bytes, "Waypoint graph 0: link 0 costs inf,", 1},
        {"not a number", withCost(std::numeric_limits<float>::quiet_NaN()).m_bytes, "link 0 costs", 1},
    };
    for (const SCase& c : cases)
    {
        CWarningLog log;
        CAreaDescription area;
        const float size = 0.25f;
        area.InitializeNavigationGraphs(1, &size);
        PathlibTestSetFile("areatest\\malformed.waypoints", c.m_bytes);
        EXPECT_FALSE(area.LoadPathfindData("areatest\\malformed")) << c.m_name;
        EXPECT_TRUE(log.Has(c.m_logged)) << c.m_name;
        // A wrong count must end the test here, since GetGraph gives a null pointer for an index
        // past the last graph and the next line dereferences it.
        ASSERT_EQ(area.GetGraphCount(), c.m_graphsAfter) << c.m_name;
        CNavigationGraph& graph = *area.GetGraph(0);
        EXPECT_EQ(graph.GetNodeCount(), 0u) << c.m_name;
        EXPECT_EQ(graph.GetLinkCount(), 0u) << c.m_name;
    }

    // Sizes cut short: refused before the area's graphs are touched.
    CAreaDescription area;
    const float size = 0.25f;
    area.InitializeNavigationGraphs(1, &size);
    PathlibTestSetFile("areatest\\malformed.waypoints", shortSizes);
    EXPECT_FALSE(area.LoadPathfindData("areatest\\malformed"));
    EXPECT_EQ(area.GetGraphCount(), 1u);
    EXPECT_EQ(area.GetGraph(0)->GetAgentSize(), 0.25f);
}

// A false return does not mean an empty area. Both graphs exist because they are set up from the
// header first; graph 0 is complete, and graph 1, where reading stopped, is empty.
TEST(AreaDescription, FailedGraphKeepsTheGraphsLoadedBeforeIt)
{
    // The second block lacks its change counter.
    SAreaFileBytes bytes;
    bytes.Header(2).Counts(2, 1).Node(4, 1.0f, 1.0f, {0}).Node(4, 3.0f, 1.0f, {0}).Link(4, 2.0f, 0, 1);
    bytes.Put(uint32_t(7)).Counts(0, 0);
    CAreaDescription area;
    PathlibTestSetFile("areatest\\second.waypoints", bytes.m_bytes);
    EXPECT_FALSE(area.LoadPathfindData("areatest\\second"));
    ASSERT_EQ(area.GetGraphCount(), 2u);
    EXPECT_EQ(area.GetGraph(0)->GetNodeCount(), 2u);
    EXPECT_EQ(area.GetGraph(0)->m_changeCounter, 7u);
    EXPECT_EQ(area.GetGraph(1)->GetNodeCount(), 0u);
}

// The limits come from the file's field widths: 16 bits for the node and link counts, so at most
// 65535 of each, and 8 bits for the length of a node's link list, so at most 255.
TEST(AreaDescription, WriterRefusesGraphsTheCountsCannotHold)
{
    struct SCase
    {
        const char* m_name;
        uint32_t m_nodes;
        // Node i is linked to nodes i + 1 to i + fan (modulo the node count);
        // with star, node 0 is linked to every other node instead.
        uint32_t m_fan;
        bool m_star;
        const char* m_logged;
    };
    // In the fan case 600 × 110 = 66000 links exceed 65535, while each node lists 110 links going
    // out and 110 coming in. That is 220, below 255, so the list limit cannot be what refuses it.
    // The star cases sit on either side of that limit: 257 nodes give node 0 256 links, and 256
    // nodes give it 255.
    const SCase cases[] = {
        {"65536 nodes", 65536, 0, false, "65536 nodes and 0 links do not fit"},
        {"65536 links or more", 600, 110, false, "600 nodes and 66000 links do not fit"},
        {"256 links at a node", 257, 0, true, "node 0 has 256 links"},
        {"255 links at a node", 256, 0, true, nullptr},
    };
    for (const SCase& c : cases)
    {
        CWarningLog log;
        CAreaDescription area;
        const float size = 0.5f;
        area.InitializeNavigationGraphs(1, &size);
        CNavigationGraph& graph = *area.GetGraph(0);
        graph.ReserveNodes(c.m_nodes);
        graph.ReserveLinks(c.m_star ? c.m_nodes : c.m_nodes * c.m_fan);
        // Nodes are laid out in rows of 256 so that no two share a position: node 257 stands at
        // (1, 1).
        for (uint32_t i = 0; i < c.m_nodes; ++i)
            graph.CreateNode(Vec3(float(i % 256), float(i / 256), 0.0f), 4);
        // The modulo closes the ring, so node 599 with f = 1 links to node 0. As 600 is more than
        // twice the fan of 110, no pair of nodes is linked twice.
        for (uint32_t i = 0; i < c.m_nodes; ++i)
            for (uint32_t f = 1; f <= c.m_fan; ++f)
                graph.ConnectNodes(&graph.GetStaticNode(i), &graph.GetStaticNode((i + f) % c.m_nodes), 4);
        for (uint32_t i = 1; c.m_star && i < c.m_nodes; ++i)
            graph.ConnectNodes(&graph.GetStaticNode(0), &graph.GetStaticNode(i), 4);

        // A case without a logged text is one that must save, and it goes on to the load below.
        const bool refused = c.m_logged != nullptr;
        EXPECT_EQ(AreaTestSave(area, "areatest\\large"), !refused) << c.m_name;
        if (refused)
        {
            EXPECT_TRUE(log.Has(c.m_logged)) << c.m_name;
            continue;
        }
        CAreaDescription loaded;
        ASSERT_TRUE(loaded.LoadPathfindData("areatest\\large")) << c.m_name;
        // All 255 entries must come back, so the largest value of the 8-bit length is an ordinary
        // count to the reader too.
        EXPECT_EQ(loaded.GetGraph(0)->GetStaticNode(0).m_links.Count(), c.m_nodes - 1) << c.m_name;
    }
}

// The path goes through /dev/null, which is a device and not a directory, so nothing can be opened
// beneath it. SavePathfindData is called directly because AreaTestSave would first set up an
// in-memory file of that name.
TEST(AreaDescription, FileThatDoesNotOpenForWritingIsLogged)
{
    CWarningLog log;
    CAreaDescription area;
    EXPECT_FALSE(area.SavePathfindData("/dev/null/areatest.waypoints"));
    EXPECT_TRUE(log.Has("Couldn't open /dev/null/areatest.waypoints"));
}

TEST(AreaDescription, TestLineUsesTheMeshFormOfItsRadius)
{
    // The occluders of an area without them pass everything, so what shows is
    // the mesh: a line 0.2 beside the hole's edge passes without a radius and
    // fails with 0.5; an end above the floor needs NO_ENDPOINT. Skipping the
    // occluders changes none of it.
    struct SCase
    {
        const char* m_name;
        Vec3 m_a, m_b;
        float m_radius;
        unsigned m_flags;
        bool m_passes;
    };
    // Both ends lie at y = 3.8 and the hole's edge at y = 4, a gap of 0.2. A radius of 0.1 fits
    // through it and one of 0.5 does not.
    const Vec3 nearHoleA(1.0f, 3.8f, 0.0f), nearHoleB(8.0f, 3.8f, 0.0f);
    const Vec3 low(1.0f, 1.0f, 0.0f), high(3.0f, 1.0f, 5.0f);
    const SCase cases[] = {
        {"beside the hole, no radius", nearHoleA, nearHoleB, 0.0f, 0, true},
        {"beside the hole, radius 0.5", nearHoleA, nearHoleB, 0.5f, 0, false},
        {"beside the hole, radius 0.1", nearHoleA, nearHoleB, 0.1f, 0, true},
        {"end above the floor", low, high, 0.0f, 0, false},
        {"end above the floor, no end point", low, high, 0.0f, PathLib::NO_ENDPOINT, true},
    };
    SAreaTestPlane plane;
    for (const SCase& c : cases)
    {
        for (unsigned skip : {0u, unsigned(CAreaDescription::SKIP_OCCLUDERS)})
            EXPECT_EQ(plane.area.TestLine(c.m_a, c.m_b, c.m_radius, c.m_flags | skip | 0x100), c.m_passes)
                << c.m_name << " " << skip;
    }
}

// A caller may keep an earlier position in the result and rely on it after a false return, since a
// failed search must not write to it.
TEST(AreaDescription, SafeSpotFailsWithoutFloorAndLeavesTheResult)
{
    SAreaTestPlane plane;
    // A point off the plane that no search from these starts would return, so any write to the
    // result shows up.
    const Vec3 untouched(-7.0f, -7.0f, -7.0f);
    // Beside the plane beyond the range, and under it deeper than a step.
    for (const Vec3& from : {Vec3(-5.0f, 5.0f, 0.0f), Vec3(2.0f, 2.0f, -5.0f)})
    {
        Vec3 out = untouched;
        EXPECT_FALSE(plane.area.GetClosestSafeSpot(from, 0.5f, 2.0f, out, 0)) << from.x;
        EXPECT_EQ(out, untouched);
    }
}

// A found spot must satisfy the area's other queries as well: TestLocation accepts it with the
// same radius, and the mesh reports no wall within that radius.
TEST(AreaDescription, SafeSpotStandsClearOfWallsAndOnTheFloor)
{
    struct SCase
    {
        const char* m_name;
        Vec3 m_from;
        // The spot lies within this distance of the start in the plane.
        float m_within;
    };
    // The limits leave some slack over the shortest move that gives 0.5 clearance. From (4.5, 3.9)
    // that is 0.4, back to y = 3.5; from the corner at (0.1, 0.1) it is about 0.57, to (0.5, 0.5);
    // from x = -0.5 it is 1, to x = 0.5. The first start is clear already and may not move
    // sideways at all.
    const SCase cases[] = {
        {"in the open, above the floor", Vec3(2.0f, 2.0f, 0.5f), 0.0f},
        {"in the open, high above the floor", Vec3(2.0f, 2.0f, 5.0f), 2.0f},
        {"against the hole's edge", Vec3(4.5f, 3.9f, 0.0f), 1.0f},
        {"in a corner of the plane", Vec3(0.1f, 0.1f, 0.0f), 1.0f},
        {"off the plane within range", Vec3(-0.5f, 5.0f, 0.3f), 2.0f},
    };
    SAreaTestPlane plane;
    const float radius = 0.5f;
    for (const SCase& c : cases)
    {
        Vec3 out(-7.0f, -7.0f, -7.0f);
        ASSERT_TRUE(plane.area.GetClosestSafeSpot(c.m_from, radius, 3.0f, out, 0)) << c.m_name;
        EXPECT_TRUE(plane.area.TestLocation(out, radius, 0)) << c.m_name;
        EXPECT_EQ(out.z, 0.0f) << c.m_name;
        // Height is left out of the distance, so the drop to the floor does not count; the small
        // tolerance absorbs float rounding.
        EXPECT_LE((Vec2(out.x, out.y) - Vec2(c.m_from.x, c.m_from.y)).Length(), c.m_within + 1e-4f) << c.m_name;
        Vec3 wall = out;
        // FLT_MAX is the answer for no wall in range, not a measured distance.
        EXPECT_EQ(plane.area.GetNavmesh().GetWallInRange(out, radius, wall), FLT_MAX) << c.m_name;
    }
}

// One area goes through its states in order: failed load, loaded mesh, refused names, unloaded and
// finally the empty area's own mesh.
TEST(AreaDescription, AreaLoadsItsMeshOrStaysEmpty)
{
    CWarningLog log;
    CAreaDescription area;
    EXPECT_FALSE(area.LoadArea("areatest\\nomesh"));
    EXPECT_FALSE(area.GetNavmesh().IsNavmeshLoaded());

    GFileSystem.SetVirtualFile("areatest\\plane.navmesh", nullptr, 0);
    ASSERT_TRUE(NavmeshWriter::WriteShape(NavmeshWriter::MakePlane(2, 3, 1.0f, 0.0f), "areatest\\plane.navmesh"));
    ASSERT_TRUE(area.LoadArea("areatest\\plane"));
    // 2 × 3 cells with two triangles each make 12.
    EXPECT_EQ(area.GetNavmesh().GetTriangleCount(), 12u);

    // A name the 512-character path cannot hold is refused, not cut.
    const std::string longName(CAreaDescription::PATH_BUFFER_SIZE - 8, 'a');
    EXPECT_FALSE(area.LoadArea(longName.c_str()));
    EXPECT_FALSE(area.LoadPathfindData(longName.c_str()));
    EXPECT_TRUE(log.Has("too long"));

    area.UnloadArea();
    EXPECT_FALSE(area.GetNavmesh().IsNavmeshLoaded());
    // An empty area is not one without a mesh: it gets a floor of two triangles that includes the
    // origin, so location tests work on it.
    area.CreateEmptyArea();
    EXPECT_EQ(area.GetNavmesh().GetTriangleCount(), 2u);
    EXPECT_TRUE(area.TestLocation(Vec3(0.0f, 0.0f, 0.0f), 0.5f, 0));
}

// Sizes are given out of order and the graphs come out ascending, so a graph's index follows its
// size and not its place in the input. Serials start at 1 for this new area, so the count must not
// be shared with areas made by other tests in the same process.
TEST(AreaDescription, GenerationMakesOneGraphPerSizeWithIncreasingSerials)
{
    SAreaTestPlane plane;
    ASSERT_TRUE(plane.area.GeneratePathfindData(PathlibTestInput({1.0f, 0.25f, 0.5f})));
    ASSERT_EQ(plane.area.GetGraphCount(), 3u);
    const float expected[] = {0.25f, 0.5f, 1.0f};
    for (uint32_t g = 0; g < 3; ++g)
    {
        CNavigationGraph& graph = *plane.area.GetGraph(g);
        EXPECT_EQ(graph.GetAgentSize(), expected[g]);
        EXPECT_EQ(graph.GetGraphIndex(), g);
        EXPECT_EQ(graph.GetSerial(), g + 1);
        EXPECT_GT(graph.GetNodeCount(), 0u);
        EXPECT_TRUE(graph.Debug_CheckConsistency()) << g;
    }
    // A second generation replaces the graphs under new serials.
    ASSERT_TRUE(plane.area.GeneratePathfindData(PathlibTestInput({0.5f})));
    ASSERT_EQ(plane.area.GetGraphCount(), 1u);
    EXPECT_EQ(plane.area.GetGraph(0)->GetSerial(), 4u);
    EXPECT_EQ(plane.area.GetGraph(1), nullptr);

    plane.area.PaintGraphs();
    EXPECT_TRUE(plane.area.GetGraph(0)->m_painted);
    EXPECT_TRUE(plane.area.OptimizePathfindData());
    EXPECT_TRUE(plane.area.GetGraph(0)->Debug_CheckConsistency());

    // Dropping the graphs leaves the mesh loaded, so graphs can be generated again without loading
    // the area.
    plane.area.UnloadPathfindData();
    EXPECT_EQ(plane.area.GetGraphCount(), 0u);
    EXPECT_TRUE(plane.area.GetNavmesh().IsNavmeshLoaded());
}

// Too many sizes are logged but are not a failure: generation returns true, the graphs for 0.25 to
// 1.0 fill the four slots and 1.25 gets none. The log is the one sign a caller has that a size was
// left out.
TEST(AreaDescription, GenerationForMoreSizesThanSlotsKeepsFourGraphs)
{
    CWarningLog log;
    SAreaTestPlane plane;
    ASSERT_TRUE(plane.area.GeneratePathfindData(PathlibTestInput({0.25f, 0.5f, 0.75f, 1.0f, 1.25f})));
    EXPECT_EQ(plane.area.GetGraphCount(), CAreaDescription::MAX_GRAPHS);
    EXPECT_EQ(plane.area.GetGraph(3)->GetAgentSize(), 1.0f);
    EXPECT_TRUE(log.Has("5 agent sizes"));
}

TEST(AreaDescription, LoadingFlagSpansTheAreaLoad)
{
    CAreaDescription area;
    EXPECT_FALSE(area.IsLoading());
    // Announced twice and ended once: the state is a flag and not a counter, so a single
    // OnAreaLoaded clears it however often loading was announced.
    area.OnAreaLoading();
    area.OnAreaLoading();
    EXPECT_TRUE(area.IsLoading());
    area.OnAreaLoaded();
    EXPECT_FALSE(area.IsLoading());
}
