/*
 * Checks how a navigation graph keeps its arrays, lists and ids in step while elements are looked
 * up, merged, removed, copied or moved. Nodes and links sit in arrays and point at each other, so
 * growing or compacting an array has to correct the link ends, the nodes' link lists, the finder
 * and the dirty set. The fixture builds small graphs without an area, and ExpectGraphCompact
 * compares ids and pointers with the arrays. Pointers taken before such a move are out of date
 * after it, which is why nodes are then fetched again by index.
 */
#include "src/pathlib/NavigationGraph.h"

#include "core/log/Log.h"
#include "src/pathlib/NodeFinder.h"
#include "src/pathlib/NodeSet.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PathLib::CCustomLink;
using PathLib::CNavigationGraph;
using PathLib::CNodeSet;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{

// A graph with room for the given nodes (placed one unit apart on x) and
// links.
struct SGraphFixture
{
    CNavigationGraph graph{nullptr, 1, 7, 0.5f};

    // The node count must not exceed nodeCapacity: CreateNode returns null on a full array, and
    // the surplus nodes would be missing without a warning.
    SGraphFixture(uint32_t nodes, uint32_t nodeCapacity, uint32_t linkCapacity)
    {
        graph.ReserveNodes(nodeCapacity);
        graph.ReserveLinks(linkCapacity);
        for (uint32_t i = 0; i < nodes; ++i)
            graph.CreateNode(Vec3(float(i), 0, 0), 0);
    }

    // Looks the address up at each call, so it stays right after the nodes have moved; the index
    // may then stand for another node.
    CPathNode* N(uint32_t i) { return &graph.GetStaticNode(i); }
    // The returned pointer holds until a further link finds the array full and moves the links to
    // a larger one.
    CPathLink* Link(uint32_t a, uint32_t b) { return graph.ConnectNodes(N(a), N(b), 4); }
};

// Every static id equals its index, every link end and list entry points into
// the graph's own arrays, and the structure agrees with itself.
void ExpectGraphCompact(CNavigationGraph& graph)
{
    // A pointer left over from an earlier array falls outside the bounds built from these
    // addresses. Graphs joined to node sets do not fit this check, as a set's links are stored
    // elsewhere.
    const CPathNode* firstNode = &graph.GetStaticNode(0);
    const CPathLink* firstLink = graph.GetLinkCount() ? &graph.GetStaticLink(0) : nullptr;
    for (uint32_t i = 0; i < graph.GetLinkCount(); ++i)
    {
        const CPathLink& link = graph.GetStaticLink(i);
        EXPECT_EQ(link.m_id, i);
        for (const CPathNode* end : {link.m_nodeA, link.m_nodeB})
        {
            // Leaves this function alone and not the calling test, which goes on after it.
            ASSERT_NE(end, nullptr);
            EXPECT_GE(end, firstNode);
            EXPECT_LT(end, firstNode + graph.GetNodeCount());
        }
    }
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
    {
        const CPathNode& node = graph.GetStaticNode(i);
        EXPECT_EQ(node.m_id, i);
        for (const CPathLink* link : node.m_links)
        {
            EXPECT_GE(link, firstLink);
            EXPECT_LT(link, firstLink + graph.GetLinkCount());
        }
    }
    EXPECT_TRUE(graph.Debug_CheckConsistency());
}

// A custom link that counts its destructions.
class CGraphTestCustomLink : public CCustomLink
{
public:
    // Holds a reference to the counter, so the counter has to outlive the link and the set that
    // deletes it.
    explicit CGraphTestCustomLink(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CGraphTestCustomLink() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

} // namespace

// The upper 16 bits of an id choose the set, with 0 for the graph's own arrays, and the lower 16
// bits are an index. So 0x00030002 is index 2 in set 3, and 5 is static node 5. An unknown set or
// an index past the end gives null.
TEST(Graph, GetNodeAndGetLinkResolveStaticAndNodeSetIds)
{
    SGraphFixture f(6, 8, 8);
    f.Link(0, 5);
    CNodeSet sets[3];
    for (CNodeSet& set : sets)
    {
        set.DynamicAddition(f.graph);
        for (int i = 0; i < 3; ++i)
            set.DynamicAddNode(f.graph, Vec3(0, float(i), 0), 0);
        // Stored with id 0 and put straight into the list. The lookup of 0x00020000 still finds
        // it, which shows that GetLink goes by the position in the set and not by the stored id.
        set.m_links.PushBack(new CPathLink(0, 0, set.m_nodes[0], set.m_nodes[1]));
    }
    // Set ids start at 1 and follow the order of the DynamicAddition calls.
    ASSERT_EQ(sets[2].m_setId, 3);

    const struct
    {
        uint32_t id;
        CPathNode* node;
    } nodeCases[] = {
        {5, f.N(5)},
        {0, f.N(0)},
        {6, nullptr}, // not below the static count
        {0x00030002, sets[2].m_nodes[2]},
        {0x00010000, sets[0].m_nodes[0]},
        {0x00030003, nullptr}, // past the set's nodes
        {0x00040000, nullptr}, // no set 4
    };
    for (const auto& c : nodeCases)
        EXPECT_EQ(f.graph.GetNode(c.id), c.node) << std::hex << c.id;

    EXPECT_EQ(f.graph.GetLink(0), &f.graph.GetStaticLink(0));
    EXPECT_EQ(f.graph.GetLink(1), nullptr);
    EXPECT_EQ(f.graph.GetLink(0x00020000), sets[1].m_links[0]);
    EXPECT_EQ(f.graph.GetLink(0x00020001), nullptr);

    EXPECT_EQ(sets[2].m_nodes[2]->m_id, 0x00030002u);
    // Added by the set itself: the flags passed in were 0.
    EXPECT_TRUE(sets[2].m_nodes[2]->m_flags & PathLib::NF_NODESET);
}

TEST(Graph, GetNodeIsNullWithoutTheSet)
{
    SGraphFixture f(6, 6, 0);
    CNodeSet first, second;
    first.DynamicAddition(f.graph);
    second.DynamicAddition(f.graph);
    for (int i = 0; i < 3; ++i)
        second.DynamicAddNode(f.graph, Vec3(0, 0, 0), 0);
    EXPECT_EQ(f.graph.GetNode(0x00030002), nullptr);
    EXPECT_EQ(f.graph.GetNode(0x00020002), second.m_nodes[2]);
    EXPECT_EQ(f.graph.GetNode(5), f.N(5));
}

// A link of the source stays behind, marked for deletion, if it joins the two nodes, as it would
// become a loop, or if the target already has a live link to the same neighbour. So 0-1 and 0-2
// stay, while 3-0 and 0-4 move to the target.
TEST(Graph, MergingKeepsLinksToTheTargetAndMovesNoDuplicate)
{
    // 0 is merged into 1; 2 is reached by both, 3 only by 0, 4 by 1 over a
    // link already marked for deletion.
    SGraphFixture f(5, 5, 8);
    CPathLink* toTarget = f.Link(0, 1);
    CPathLink* shared = f.Link(0, 2);
    CPathLink* targetShared = f.Link(1, 2);
    CPathLink* moved = f.Link(3, 0);
    CPathLink* deadOfTarget = f.Link(1, 4);
    CPathLink* toFour = f.Link(0, 4);
    // A dead link does not count as a duplicate. If it did, 0-4 would stay behind too and the
    // compaction would cut node 4 off.
    deadOfTarget->m_flags |= PathLib::LF_MARKED_FOR_DELETION;

    f.N(0)->MergeWith(*f.N(1));

    EXPECT_EQ(f.N(0)->m_links.Count(), 2u);
    EXPECT_EQ(f.N(0)->m_links[0], toTarget);
    EXPECT_EQ(f.N(0)->m_links[1], shared);
    EXPECT_EQ(f.N(0)->m_flags & 1u, 1u);
    EXPECT_EQ(toTarget->m_flags & 1u, 1u);
    EXPECT_EQ(shared->m_flags & 1u, 1u);
    EXPECT_EQ(shared->m_nodeA, f.N(0)); // not moved

    // The moved links now end at the target and keep their other end.
    EXPECT_EQ(moved->m_nodeA, f.N(3));
    EXPECT_EQ(moved->m_nodeB, f.N(1));
    EXPECT_EQ(toFour->m_nodeA, f.N(1));
    EXPECT_EQ(toFour->m_nodeB, f.N(4));
    EXPECT_EQ(moved->m_flags & 1u, 0u);
    EXPECT_EQ(toFour->m_flags & 1u, 0u);
    const std::vector<CPathLink*> targetList(f.N(1)->m_links.begin(), f.N(1)->m_links.end());
    // Moved links are appended after the target's own, in the order of the source's list; the dead
    // link stays listed until the compaction.
    EXPECT_EQ(targetList, (std::vector<CPathLink*>{toTarget, targetShared, deadOfTarget, moved, toFour}));

    // Compaction then leaves 1-2, 3-1 and 1-4 over four nodes.
    f.graph.DeleteMarked();
    // Six links less 0-1, 0-2 and the dead 1-4 leave three. The link pointers above are not read
    // from here on, because compaction moves links to other slots.
    ASSERT_EQ(f.graph.GetNodeCount(), 4u);
    ASSERT_EQ(f.graph.GetLinkCount(), 3u);
    ExpectGraphCompact(f.graph);
    EXPECT_EQ(f.N(0)->m_links.Count(), 3u); // the old node 1
    EXPECT_EQ(f.N(0)->m_position.x, 1.0f);
}

// A ring of six nodes loses nodes 1 and 5 and with them links 0-1, 1-2, 4-5 and 0-5. Link 3-4 is
// marked on its own, so 2-3 is left. Nodes 0, 2, 3 and 4 close up to indices 0 to 3, and their x
// values tell which is which.
TEST(Graph, DeleteMarkedCompactsAndRepointsEverything)
{
    SGraphFixture f(6, 6, 8);
    for (uint32_t i = 0; i + 1 < 6; ++i)
        f.Link(i, i + 1);
    f.Link(0, 5);
    f.graph.ComputeNodeFinder();
    // Set by hand instead of painting, because AddDirtyNode records nothing for an unpainted
    // graph.
    f.graph.m_painted = true;
    for (uint32_t i : {0u, 1u, 4u})
        f.graph.AddDirtyNode(f.N(i));
    f.N(1)->MarkForDeletion();
    f.graph.GetStaticLink(3).m_flags |= PathLib::LF_MARKED_FOR_DELETION; // 3-4
    f.N(5)->m_flags |= PathLib::NF_MARKED_FOR_DELETION;                  // links kept: go with it
    f.graph.GetStaticLink(4).m_pathMarking = 2.5f;                       // 4-5

    f.graph.DeleteMarked();

    ASSERT_EQ(f.graph.GetNodeCount(), 4u);
    ASSERT_EQ(f.graph.GetLinkCount(), 1u);
    ExpectGraphCompact(f.graph);
    const float xs[] = {0, 2, 3, 4};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.N(i)->m_position.x, xs[i]);
        EXPECT_TRUE(f.graph.GetNodeFinder()->GetTree().Debug_HasElement(f.N(i))) << i;
    }
    const CPathLink& kept = f.graph.GetStaticLink(0); // old 2-3
    EXPECT_EQ(kept.m_nodeA, f.N(1));
    EXPECT_EQ(kept.m_nodeB, f.N(2));
    EXPECT_EQ(f.N(0)->m_links.Count(), 0u);
    EXPECT_EQ(f.N(3)->m_links.Count(), 0u);

    const std::vector<CPathNode*> dirty(f.graph.m_dirtyNodes.begin(), f.graph.m_dirtyNodes.end());
    // Of the dirty nodes 0, 1 and 4, node 1 is gone and node 4 now has index 3, so the entries had
    // to follow their nodes to new addresses.
    EXPECT_EQ(dirty, (std::vector<CPathNode*>{f.N(0), f.N(3)}));
}

// Two links fit without a warning. The third finds the array full, which logs the warnings,
// doubles the capacity from 2 to 4 and appends at index 2. The first two links have moved by then,
// so the test keeps no pointers to them.
TEST(Graph, ConnectNodesOnAFullArrayWarnsDoublesAndAppends)
{
    SGraphFixture f(3, 3, 2);
    CWarningLog warnings;
    f.Link(0, 1);
    f.Link(1, 2);
    EXPECT_TRUE(warnings.m_lines.empty());

    CPathLink* third = f.Link(2, 0);

    EXPECT_EQ(warnings.Count("OUT OF LINKS ARRAY!"), 1);
    EXPECT_EQ(warnings.Count("src/pathlib/astarpathfinding(1639)"), 1);
    EXPECT_EQ(warnings.Count("PathLib WARNING! Links buffer run out of place"), 1);
    EXPECT_EQ(f.graph.GetLinkCapacity(), 4u);
    ASSERT_EQ(f.graph.GetLinkCount(), 3u);
    EXPECT_EQ(third, &f.graph.GetStaticLink(2));
    EXPECT_EQ(third->m_nodeA, f.N(2));
    EXPECT_EQ(third->m_nodeB, f.N(0));
    EXPECT_FLOAT_EQ(third->m_cost, 2.0f);
    ExpectGraphCompact(f.graph);
    // Node 1 listed this link at its old address; the entry has to lead into the new array.
    EXPECT_EQ(f.N(1)->GetLinkTo(f.N(0)), &f.graph.GetStaticLink(0));
}

// Unlike ConnectNodes, these calls do not grow a full array: they return null and leave counts and
// lists as they were. CreateNode does so without a warning, so a caller learns of it from the
// result alone.
TEST(Graph, FullArraysRefuseOrReport)
{
    SGraphFixture f(2, 2, 1);
    f.graph.ComputeNodeFinder();
    f.Link(0, 1);
    CWarningLog warnings;

    EXPECT_EQ(f.graph.CreateNode(Vec3(9, 0, 0), 0), nullptr);
    EXPECT_TRUE(warnings.m_lines.empty());
    EXPECT_EQ(f.graph.PatchAddNode(Vec3(9, 0, 0), 0), nullptr);
    EXPECT_EQ(warnings.Count("PathLib critical warning! Nodes buffer overflow."), 1);
    EXPECT_EQ(f.graph.PatchAddLink(f.N(0), f.N(1), 0), nullptr);
    EXPECT_EQ(warnings.Count("PathLib critical warning! Links buffer overflow."), 1);
    EXPECT_EQ(f.graph.GetNodeCount(), 2u);
    EXPECT_EQ(f.graph.GetLinkCount(), 1u);
    EXPECT_EQ(f.N(0)->m_links.Count(), 1u);
}

// Nodes enter the finder whichever way they are added. The patch calls leave the dirty set alone,
// so their caller has to add the nodes itself if the colours are to be rechecked.
TEST(Graph, PatchAndCreateFeedTheFinderAndOnlyCreateTheDirtySet)
{
    SGraphFixture f(1, 4, 4);
    f.graph.ComputeNodeFinder();
    f.graph.m_painted = true;
    CPathNode* patched = f.graph.PatchAddNode(Vec3(1, 0, 0), 4);
    PathLib::CPathLink* patchLink = f.graph.PatchAddLink(f.N(0), patched, 4);
    EXPECT_TRUE(f.graph.m_dirtyNodes.Empty());
    ASSERT_NE(patchLink, nullptr);
    CPathNode* created = f.graph.CreateNode(Vec3(2, 0, 0), 4);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_id, 2u);
    // Enters both ends, so the patched node becomes dirty here after all; node 0, joined by the
    // patched link alone, stays out.
    f.graph.ConnectNodes(patched, created, 4);
    const std::vector<CPathNode*> dirty(f.graph.m_dirtyNodes.begin(), f.graph.m_dirtyNodes.end());
    EXPECT_EQ(dirty, (std::vector<CPathNode*>{patched, created})); // by id, once each
    for (CPathNode* n : {f.N(0), patched, created})
        EXPECT_TRUE(f.graph.GetNodeFinder()->GetTree().Debug_HasElement(n));
}

// Growing moves the nodes to an array of twice the size, here from 3 to 6, so link ends and finder
// entries have to change to the new addresses.
TEST(Graph, GrowingNodesRepointsLinksAndTheFinder)
{
    SGraphFixture f(3, 3, 4);
    f.Link(0, 1);
    f.Link(1, 2);
    f.graph.ComputeNodeFinder();
    CWarningLog warnings;

    f.graph.GrowNodesArray();

    EXPECT_EQ(warnings.Count("PathLib WARNING! Nodes buffer run out of place"), 1);
    EXPECT_EQ(f.graph.GetNodeCapacity(), 6u);
    ExpectGraphCompact(f.graph);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(f.graph.GetNodeFinder()->GetTree().Debug_HasElement(f.N(i)));

    // Room for twice the count already: nothing moves.
    const CPathNode* before = f.N(0);
    f.graph.GrowNodesArray();
    EXPECT_EQ(f.N(0), before);
    EXPECT_EQ(f.graph.GetNodeCapacity(), 6u);
    EXPECT_NE(f.graph.CreateNode(Vec3(5, 0, 0), 0), nullptr);
}

// Correcting link ends by walking the nodes' lists would miss the one at node 3, so the second
// ends have to be found through the links themselves.
TEST(Graph, OneSidedLinksFollowTheirSecondNodeWhenTheNodesMoveOrGo)
{
    // Nodes 0 to 3; 1-2 two-sided, 1-3 one-sided (listed by 1 only), so 3's
    // own list cannot tell that it ends the link.
    struct SCase
    {
        const char* name;
        int deleted; // node marked for deletion, -1 for none
        bool grow;
        bool linkKept;
    };
    const SCase cases[] = {
        {"a node before it goes", 0, false, true},
        {"the second node goes", 3, false, false},
        {"the array grows", -1, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SGraphFixture f(4, 4, 2);
        f.Link(1, 2);
        // OnUnlink takes the link out of node 3's list but leaves the link's own end pointing at
        // node 3, which makes it one-sided.
        f.N(3)->OnUnlink(f.Link(1, 3));
        if (c.deleted >= 0)
        {
            f.N(uint32_t(c.deleted))->m_flags |= PathLib::NF_MARKED_FOR_DELETION;
            f.graph.DeleteMarked();
        }
        if (c.grow)
        {
            CWarningLog warnings;
            f.graph.GrowNodesArray();
        }

        ASSERT_EQ(f.graph.GetLinkCount(), c.linkKept ? 2u : 1u);
        ExpectGraphCompact(f.graph);
        // Deleting node 0 shifts the others down by one, so node 1 becomes 0 and node 3 becomes 2.
        // In the other cases node 1 keeps its index.
        const uint32_t first = c.deleted == 0 ? 0 : 1; // node 1's index now
        CPathNode* a = f.N(first);
        ASSERT_EQ(a->m_links.Count(), c.linkKept ? 2u : 1u);
        if (!c.linkKept)
            continue;
        const CPathLink& oneSided = f.graph.GetStaticLink(1);
        EXPECT_EQ(oneSided.m_nodeA, a);
        EXPECT_EQ(oneSided.m_nodeB, f.N(first + 2));
        EXPECT_EQ(f.N(first + 2)->m_links.Count(), 0u);
        EXPECT_EQ(f.N(first + 2)->m_position.x, 3.0f);
    }
}

TEST(Graph, UnlinkingAndReattaching)
{
    SGraphFixture f(4, 4, 4);
    CPathLink* a = f.Link(0, 1);
    CPathLink* b = f.Link(0, 2);
    CPathLink* c = f.Link(2, 1);

    // A link leaves both lists; a node's unlink frees all its links.
    a->Unlink();
    EXPECT_EQ(a->m_nodeA, nullptr);
    EXPECT_EQ(f.N(0)->m_links.Count(), 1u);
    EXPECT_EQ(f.N(1)->m_links[0], c);
    // Node 2 ends both b and c, so this empties the lists of nodes 0 and 1 as well.
    f.N(2)->Unlink();
    EXPECT_TRUE(f.N(2)->m_links.Empty());
    EXPECT_TRUE(f.N(0)->m_links.Empty());
    EXPECT_TRUE(f.N(1)->m_links.Empty());
    EXPECT_EQ(b->m_flags & 1u, 1u);
    EXPECT_EQ(c->m_nodeB, nullptr);

    // Re-attaching takes the new flags, ends and cost.
    f.graph.ConnectNodes(b, f.N(1), f.N(3), 0x08);
    // The flags are replaced and not added to, so the deletion mark left by the unlink is gone.
    EXPECT_EQ(b->m_flags, 0x08u);
    EXPECT_FLOAT_EQ(b->m_cost, 2.0f);
    EXPECT_EQ(f.N(1)->GetLinkTo(f.N(3)), b);
    EXPECT_EQ(f.N(3)->GetLinkTo(f.N(1)), b);
    EXPECT_EQ(f.N(3)->GetLinkTo(f.N(0)), nullptr);
}

// The two graphs have the same size but different links. Pointers cannot be taken over, as they
// lead into the base's arrays, so ends and list entries become the copy's elements with the same
// index: link 0 changes from 0-2 to 0-1.
TEST(Graph, CopyFromTakesTheElementsOfTheOtherGraph)
{
    SGraphFixture base(3, 3, 2);
    base.Link(0, 1)->m_pathMarking = 3.0f;
    base.Link(2, 1);
    base.N(1)->m_colour = 5;
    SGraphFixture copy(3, 3, 2);
    copy.Link(0, 2);
    copy.Link(1, 0);

    for (uint32_t i = 0; i < 2; ++i)
        copy.graph.GetStaticLink(i).CopyFrom(base.graph.GetStaticLink(i), copy.graph);
    copy.N(1)->CopyFrom(*base.N(1), copy.graph);

    const CPathLink& link = copy.graph.GetStaticLink(0);
    EXPECT_EQ(link.m_nodeA, copy.N(0));
    EXPECT_EQ(link.m_nodeB, copy.N(1));
    // The base holds 3.0 here; the marking is not carried over.
    EXPECT_EQ(link.m_pathMarking, 0.0f);
    EXPECT_EQ(copy.N(1)->m_colour, 5);
    ASSERT_EQ(copy.N(1)->m_links.Count(), 2u);
    EXPECT_EQ(copy.N(1)->m_links[0], &copy.graph.GetStaticLink(0));
    EXPECT_EQ(copy.N(1)->m_links[1], &copy.graph.GetStaticLink(1));
}

// A set owns the links in its list and deletes them when it is cleared and when it is destroyed.
// The count of exactly one per custom link shows that the derived destructor runs and does not run
// twice.
TEST(Graph, NodeSetsDeleteCustomLinksThroughTheirDestructor)
{
    int destroyed = 0;
    {
        SGraphFixture f(1, 1, 0);
        CNodeSet set;
        set.DynamicAddition(f.graph);
        CPathNode* a = set.DynamicAddNode(f.graph, Vec3(0, 0, 0), 0);
        auto* custom = new CGraphTestCustomLink(destroyed);
        custom->SetNodes(a, f.N(0));
        EXPECT_TRUE(custom->m_flags & PathLib::LF_CUSTOM);
        set.m_links.PushBack(custom);
        set.m_links.PushBack(new CPathLink(1, 0, a, a));
        f.graph.Clear(); // clears the registered set
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(set.m_nodes.Empty());
        EXPECT_EQ(f.graph.GetNodeCount(), 0u);
        EXPECT_EQ(f.graph.GetNode(0x00010000), nullptr);
        // Added after the clearing, so it is left to the set's destructor at the end of this
        // block.
        set.m_links.PushBack(new CGraphTestCustomLink(destroyed));
    }
    EXPECT_EQ(destroyed, 2); // the set's destructor
}
