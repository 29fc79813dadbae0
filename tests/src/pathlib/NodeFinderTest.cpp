/*
 * Exercises the node finder's cube, box and nearest-neighbour queries, then single insertions and
 * removals, and a rebuild. Each test builds a fixture that owns the nodes and gives the finder
 * pointers to them, so results are checked by node identity, not by position. Cube and box results
 * are sorted before comparing, which keeps the tests independent of the tree's visiting order.
 * Nearest-neighbour queries go straight to the tree and take their bound as a squared distance.
 */
#include "src/pathlib/NodeFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

using PathLib::CNodeFinder;
using PathLib::CPathNode;

namespace
{

// Plain node records at fixed addresses, and a finder built over them.
struct SNodeFinderFixture
{
    // Growing a deque at its end never moves its elements, so the pointers given to the finder
    // stay valid. Declared before the finder, the nodes are also destroyed after it.
    std::deque<CPathNode> nodes;
    CNodeFinder finder;

    explicit SNodeFinderFixture(std::initializer_list<Vec3> positions)
    {
        for (const Vec3& p : positions)
            nodes.emplace_back(0, p, 0);
        TDynArray<CPathNode*> list;
        for (CPathNode& n : nodes)
            list.PushBack(&n);
        finder.Build(list);
    }

    CPathNode* Node(size_t i) { return &nodes[i]; }
};

// Orders by address, which is arbitrary but the same for both sides of a comparison. Duplicates
// are kept, so a node reported twice makes the comparison fail.
std::vector<CPathNode*> NodeFinderSorted(const TDynArray<CPathNode*>& list)
{
    std::vector<CPathNode*> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(NodeFinder, RangeIsACubeWithItsFacesIncluded)
{
    // Node 0 is about 3.29 from the origin, so a sphere of radius 2 would miss it while the cube
    // holds it. Nodes 1 and 3 lie exactly on faces; nodes 2 and 4 exceed the half-size on one
    // axis.
    SNodeFinderFixture f({{1.9f, 1.9f, 1.9f}, {2, 0, 0}, {2.01f, 0, 0}, {0, -2, 2}, {0, 0, -2.5f}, {-1, 1, 0}});
    TDynArray<CPathNode*> out;
    out.PushBack(nullptr); // replaced, not appended to
    f.finder.FindNodesInRange(Vec3(0, 0, 0), 2.0f, out);
    std::vector<CPathNode*> expected = {f.Node(0), f.Node(1), f.Node(3), f.Node(5)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NodeFinderSorted(out), expected);
}

TEST(NodeFinder, RectangleFindsTheNodesInsideTheBox)
{
    // Node 1 sits on the box's maximum corner and counts as inside; node 2 passes it by 0.001 in y
    // alone, and node 3 is below the minimum x.
    SNodeFinderFixture f({{0, 0, 0}, {10, 5, 1}, {10, 5.001f, 1}, {-3, 4, 0}});
    TDynArray<CPathNode*> out;
    f.finder.FindNodesInRectangle(Box({-1, -1, -1}, {10, 5, 1}), out);
    std::vector<CPathNode*> expected = {f.Node(0), f.Node(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NodeFinderSorted(out), expected);
}

TEST(NodeFinder, NearestNodeWithAcceptAll)
{
    SNodeFinderFixture f({{30, 0, 0}, {0, 19.9f, 0}, {-5, -5, 5}});
    const CNodeFinder::Tree& tree = f.finder.GetTree();
    // The squared distances are 900, 396.01 and 75, so node 2 wins. From (0, 10, 0) they become
    // 1000, 98.01 and 275, and node 1 wins.
    EXPECT_EQ(tree.NearestNeighbor(Vec3(0, 0, 0), 400.0f, CNodeFinder::AcceptAll()), f.Node(2));
    EXPECT_EQ(tree.NearestNeighbor(Vec3(0, 10, 0), 400.0f, CNodeFinder::AcceptAll()), f.Node(1));
    // Nothing within 20 of (60, 0, 0): a bound of 400 answers none rather
    // than the node 30 away.
    EXPECT_EQ(tree.NearestNeighbor(Vec3(60, 0, 0), 400.0f, CNodeFinder::AcceptAll()), nullptr);
    EXPECT_EQ(tree.NearestNeighbor(Vec3(60, 0, 0), kFloatMax, CNodeFinder::AcceptAll()), f.Node(0));
}

TEST(NodeFinder, BoundOf400NeverAnswersBeyond20)
{
    // The only accepted node lies 20.5 away.
    SNodeFinderFixture f({{1, 0, 0}, {20.5f, 0, 0}});
    CPathNode* rejected = f.Node(0);
    CPathNode* found = nullptr;
    float foundSquared = 0.0f;
    // Node 0 is nearer but the predicate turns it down, and node 1 has a squared distance of
    // 420.25, above the bound.
    const bool any = f.finder.GetTree().NearestNeighbor(
        Vec3(0, 0, 0), 400.0f, [rejected](CPathNode* n) { return n != rejected; }, found, foundSquared);
    EXPECT_FALSE(any);
    EXPECT_EQ(found, nullptr);
}

TEST(NodeFinder, OneNodeIsAnsweredForAnyPointWithinTheBound)
{
    SNodeFinderFixture f({{3, 4, 0}});
    // The squared distances are 0, 169, about 399.6 and 392, all just or well under 400.
    for (const Vec3& p : {Vec3(3, 4, 0), Vec3(-10, 4, 0), Vec3(3, 4, 19.99f), Vec3(3 + 14, 4 + 14, 0)})
    {
        CPathNode* found = nullptr;
        // No squared distance is negative, so the first point, whose answer is 0, still shows that
        // the result was written.
        float foundSquared = -1.0f;
        EXPECT_TRUE(f.finder.GetTree().NearestNeighbor(p, 400.0f, CNodeFinder::AcceptAll(), found, foundSquared));
        EXPECT_EQ(found, f.Node(0));
        EXPECT_FLOAT_EQ(foundSquared, (p - Vec3(3, 4, 0)).LengthSq());
    }
}

TEST(NodeFinder, EmptyFinderFindsNothing)
{
    SNodeFinderFixture f({});
    TDynArray<CPathNode*> out;
    // A stale entry shows that the output is emptied even when there is nothing to find.
    out.PushBack(nullptr);
    f.finder.FindNodesInRange(Vec3(0, 0, 0), 100.0f, out);
    EXPECT_TRUE(out.Empty());
    f.finder.FindNodesInRectangle(KD::FreshTreeBounds(), out);
    EXPECT_TRUE(out.Empty());
    EXPECT_EQ(f.finder.GetTree().NearestNeighbor(Vec3(0, 0, 0), kFloatMax, CNodeFinder::AcceptAll()), nullptr);
}

TEST(NodeFinder, NodesAddedAndRemovedOneByOne)
{
    SNodeFinderFixture f({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
    CPathNode extra(0, Vec3(4, 1, 0), 0);
    CNodeFinder::Tree& tree = f.finder.GetTree();
    tree.AddDynamicElement(&extra);
    TDynArray<CPathNode*> out;
    // The cube spans x 3 to 5 and y -0.5 to 1.5, taking in both nodes near x = 4 but not those at
    // 0 and 8.
    f.finder.FindNodesInRange(Vec3(4, 0.5f, 0), 1.0f, out);
    std::vector<CPathNode*> expected = {f.Node(1), &extra};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NodeFinderSorted(out), expected);

    // Removal goes by pointer: another node at the same place stays.
    CPathNode twin(0, Vec3(4, 0, 0), 0);
    tree.RemoveDynamicElement(&twin);
    // The half-size of 0.5 leaves out the extra node, which is 1 away in y.
    f.finder.FindNodesInRange(Vec3(4, 0, 0), 0.5f, out);
    EXPECT_EQ(NodeFinderSorted(out), std::vector<CPathNode*>{f.Node(1)});
    tree.RemoveDynamicElement(f.Node(1));
    f.finder.FindNodesInRange(Vec3(4, 0, 0), 0.5f, out);
    EXPECT_TRUE(out.Empty());
    // The removed node would win at distance 0 if it were still reachable; the extra node is next
    // at 1, ahead of the two at 4.
    EXPECT_EQ(tree.NearestNeighbor(Vec3(4, 0, 0), kFloatMax, CNodeFinder::AcceptAll()), &extra);
}

TEST(NodeFinder, RebuildReplacesTheTree)
{
    SNodeFinderFixture f({{0, 0, 0}, {1, 0, 0}});
    CPathNode other(0, Vec3(50, 0, 0), 0);
    TDynArray<CPathNode*> list;
    list.PushBack(&other);
    // The first two nodes are still alive in the fixture, so any left in the tree would show up as
    // additional results.
    f.finder.Build(list);
    TDynArray<CPathNode*> out;
    f.finder.FindNodesInRectangle(KD::FreshTreeBounds(), out);
    EXPECT_EQ(NodeFinderSorted(out), std::vector<CPathNode*>{&other});
}
