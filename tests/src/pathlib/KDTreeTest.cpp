/*
 * Checks the k-d tree against small trees worked out by hand and against plain scans over the same
 * points. Helpers make the points and hand them to the tree, and others turn what a walk or search
 * visits into sorted id lists, so that comparisons do not depend on visiting order.
 * KDCheckInvariants goes through the nodes and checks splits and bounds; the node count it gathers
 * also shows whether an element was lost or added. The random tests use fixed seeds, and where
 * they check a search, the points are also kept in a list that a scan goes through for the
 * expected answer.
 */
#include "src/pathlib/KDTree.h"

#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A small record like the meta-link finder's: a point and an id that tells
// elements apart.
struct SKDTestPoint
{
    Vec3 key;
    int id;
};

// The tree reaches its elements through these two functions: GetKey gives the position, AreEqual
// decides identity. AreEqual looks at the id alone, so elements that share a key are still told
// apart, which the removal tests depend on: two points at x = 3 with ids 1 and 2 are different
// elements.
struct SKDTestHelper
{
    static const Vec3& GetKey(const SKDTestPoint& e) { return e.key; }
    static bool AreEqual(const SKDTestPoint& a, const SKDTestPoint& b) { return a.id == b.id; }
};

using KDTestTree = KD::KDTree<SKDTestPoint, SKDTestHelper>;

// Accepting every candidate makes the search a plain nearest-neighbour query, in which distance,
// limit and ties alone decide the result.
struct SKDAcceptAll
{
    bool operator()(const SKDTestPoint&) const { return true; }
};

// Points at x = xs[i], y = z = 0, with ids i + 1.
std::vector<SKDTestPoint> KDPointsOnX(const std::vector<float>& xs)
{
    std::vector<SKDTestPoint> points;
    for (size_t i = 0; i < xs.size(); ++i)
        points.push_back({{xs[i], 0.0f, 0.0f}, int(i) + 1});
    return points;
}

// The list is taken by value, so Build works on a copy and callers can go on using their own
// points in their own order. The copy ends with this function while the tests read the tree
// afterwards, so the tree has to hold elements of its own. An empty list gives a range whose two
// pointers are equal.
void KDBuild(KDTestTree& tree, std::vector<SKDTestPoint> points)
{
    KD::KDEntry<SKDTestPoint> entry{points.data(), points.data() + points.size()};
    tree.Build(entry);
}

std::vector<int> KDSortedIds(std::vector<SKDTestPoint> elements)
{
    std::vector<int> ids;
    for (const SKDTestPoint& e : elements)
        ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <class TNode>
std::vector<int> KDSubtreeIds(const TNode* node)
{
    // A null node counts as an empty subtree, so callers can pass a missing child and get an empty
    // list.
    std::vector<SKDTestPoint> all;
    if (node)
        node->ForEachElement([&all](const SKDTestPoint& e) { all.push_back(e); });
    return KDSortedIds(all);
}

std::vector<int> KDTreeIds(const KDTestTree& tree)
{
    std::vector<SKDTestPoint> all;
    tree.ForEachElement([&all](const SKDTestPoint& e) { all.push_back(e); });
    return KDSortedIds(all);
}

std::vector<int> KDBoxIds(const KDTestTree& tree, const Box& box)
{
    // The result is sorted but not freed of duplicates: an element delivered twice appears twice
    // and fails the comparison. Expected lists have to be in ascending order.
    KD::KDQuery<SKDTestPoint> query;
    query.m_box = box;
    tree.FindIntersectingElements(query);
    return KDSortedIds(std::vector<SKDTestPoint>(query.m_elements.begin(), query.m_elements.end()));
}

// Checks what the searches rely on: each node's split is its own key on its
// axis, every key of a subtree lies in its bounds and on its side of each
// split above it, and a child's bounds are its parent's cut at the split.
template <class TNode>
void KDCheckInvariants(const TNode* node, int& count)
{
    // AXIS is a compile-time constant of the node type. A child splits on another axis and so has
    // another type, which is why this function is a template and its recursion runs through
    // several instantiations.
    constexpr int a = TNode::AXIS;
    ++count;
    const Vec3& key = node->GetElement().key;
    EXPECT_EQ(node->GetSplit(), key[a]);
    EXPECT_TRUE(KD::KDPointInside(key, node->GetBounds())) << "id " << node->GetElement().id;
    for (int side = 0; side < 2; ++side)
    {
        const auto* child = node->GetChild(side);
        if (!child)
            continue;
        EXPECT_EQ(child->GetBounds(), node->ChildBounds(side));
        // The child's whole subtree is compared, not just the child itself, so after the recursion
        // an element has been checked against each split above it. Equality passes on both sides,
        // because keys equal to the split may sit in either child.
        child->ForEachElement(
            [&](const SKDTestPoint& e)
            {
                if (side == 0)
                {
                    EXPECT_LE(e.key[a], node->GetSplit());
                }
                else
                {
                    EXPECT_GE(e.key[a], node->GetSplit());
                }
            });
        KDCheckInvariants(child, count);
    }
}

int KDCheckTree(const KDTestTree& tree)
{
    // An empty tree has no root and gives 0, so callers can compare the result directly with the
    // number of elements they expect.
    int count = 0;
    if (tree.GetRoot())
        KDCheckInvariants(tree.GetRoot(), count);
    return count;
}

// Random points on a coarse grid, so that many keys tie on splits and lie
// on box borders.
std::vector<SKDTestPoint> KDGridPoints(TRandomMersenne& rng, int count, int firstId = 1)
{
    std::vector<SKDTestPoint> points;
    // Braced initialisers are evaluated from left to right, so the draws go to x, y and z in that
    // order whatever the compiler. Two points can share their whole key; the ids, rising by one
    // from firstId, keep them distinct.
    for (int i = 0; i < count; ++i)
        points.push_back(
            {{float(rng.IRandom(-8, 8)), float(rng.IRandom(-8, 8)), float(rng.IRandom(-3, 3))}, firstId + i});
    return points;
}

// The brute-force answer: the accepted element strictly nearest below the
// limit, the first in the list of equals.
template <class TAcceptor>
const SKDTestPoint* KDScanNearest(const std::vector<SKDTestPoint>& points, const Vec3& p, float maxSquared,
                                  TAcceptor accept)
{
    // The result points into the caller's list and is good only while that list is unchanged. Null
    // means that no accepted element lies below the limit.
    const SKDTestPoint* best = nullptr;
    float bestSquared = maxSquared;
    for (const SKDTestPoint& e : points)
    {
        const float d2 = (e.key - p).LengthSq();
        // The strict comparison does two things: it leaves out an element at exactly maxSquared,
        // and it keeps the first of several equals. The tree meets elements in another order and
        // may settle on a different equal, so callers compare distances rather than ids.
        if (d2 < bestSquared && accept(e))
        {
            best = &e;
            bestSquared = d2;
        }
    }
    return best;
}

} // namespace

// Sorted, the keys are 1, 2, 3, 4, 5. The middle one, 3, becomes the root; ids 2 and 5 (x = 1, 2)
// go to child 0 and ids 1 and 3 (x = 4, 5) to child 1. Both children's bounds meet at the split:
// child 0 ends at x = 3 and child 1 starts there.
TEST(KDTree, BuildTakesTheMedianAndSplitsTheRest)
{
    KDTestTree tree;
    KDBuild(tree, KDPointsOnX({4, 1, 5, 3, 2}));
    const auto* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetElement().key.x, 3.0f);
    EXPECT_EQ(root->GetSplit(), 3.0f);
    ASSERT_NE(root->GetChild(0), nullptr);
    ASSERT_NE(root->GetChild(1), nullptr);
    EXPECT_EQ(KDSubtreeIds(root->GetChild(0)), (std::vector<int>{2, 5})); // x = 1, 2
    EXPECT_EQ(KDSubtreeIds(root->GetChild(1)), (std::vector<int>{1, 3})); // x = 4, 5
    EXPECT_EQ(root->GetChild(0)->GetBounds().max.x, 3.0f);
    EXPECT_EQ(root->GetChild(0)->GetBounds().min.x, -KD::FRESH_TREE_EXTENT);
    EXPECT_EQ(root->GetChild(1)->GetBounds().min.x, 3.0f);
    EXPECT_EQ(KDCheckTree(tree), 5);
}

// With an even count the upper of the two middle keys is taken: for -2 and 7 that is 7, at sorted
// index 2 / 2 = 1. What remains lies below it, so a node can have child 0 without child 1.
TEST(KDTree, TwoElementsPutTheLargerAtTheRootWithChildZero)
{
    KDTestTree tree;
    KDBuild(tree, KDPointsOnX({7, -2}));
    const auto* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetElement().key.x, 7.0f);
    ASSERT_NE(root->GetChild(0), nullptr);
    EXPECT_EQ(root->GetChild(0)->GetElement().key.x, -2.0f);
    EXPECT_EQ(root->GetChild(1), nullptr);
    // The child splits on y.
    EXPECT_EQ(root->GetChild(0)->AXIS, 1);
}

TEST(KDTree, ChildrenSplitOnTheNextAxis)
{
    TRandomMersenne rng(7);
    KDTestTree tree;
    KDBuild(tree, KDGridPoints(rng, 300));
    // The axes are tested inside the invariants, where each split must equal the key's component
    // on the node's own axis. Getting 300 back shows that no element was dropped or stored twice.
    EXPECT_EQ(KDCheckTree(tree), 300);
}

TEST(KDTree, EmptyTreeFindsNothing)
{
    KDTestTree tree;
    // The preset id 99 belongs to no element, so finding it unchanged below shows that a failed
    // search does not write to its output.
    SKDTestPoint found{{0, 0, 0}, 99};
    float foundSquared = 1.0f;
    EXPECT_FALSE(tree.NearestNeighbor(Vec3(0, 0, 0), kFloatMax, SKDAcceptAll(), found, foundSquared));
    EXPECT_EQ(found.id, 99);
    EXPECT_TRUE(KDBoxIds(tree, KD::FreshTreeBounds()).empty());
    int visits = 0;
    tree.ForEachElementInArea(KD::FreshTreeBounds(), [&visits](const SKDTestPoint&) { ++visits; });
    EXPECT_EQ(visits, 0);
    // Removing from a tree without a root and building from an empty range are both allowed, and
    // both leave the tree empty.
    tree.RemoveDynamicElement({{0, 0, 0}, 1});
    EXPECT_TRUE(tree.Empty());
    std::vector<SKDTestPoint> none;
    KDBuild(tree, none);
    EXPECT_TRUE(tree.Empty());
}

TEST(KDTree, NearestNeighbourLimitsAndTies)
{
    struct SCase
    {
        const char* what;
        std::vector<float> xs;
        Vec3 point;
        float maxSquared;
        int expectedId; // 0: none
    };
    // Limits are squared distances. In the first case 5 - 3 = 2, and 4 is not below 4; in the
    // second 1.99 squared is 3.9601, which is. For the point (3.8, 0, 1), x = 4 gives 0.04 + 1 =
    // 1.04 and x = 3 gives 0.64 + 1 = 1.64. In the last case the smallest value, 20.5 squared =
    // 420.25, is already over 400.
    const SCase cases[] = {
        {"an element at exactly the limit distance is missed", {5}, {3, 0, 0}, 4.0f, 0},
        {"one just inside the limit is found", {4.99f}, {3, 0, 0}, 4.0f, 1},
        {"a one-element tree answers its element", {5}, {0, 0, 0}, kFloatMax, 1},
        {"the nearest of several", {1, 2, 3, 4, 5}, {3.8f, 0, 1}, kFloatMax, 4},
        // Root x = 1, child 0 x = -1: the search goes to child 0 first.
        {"of two equals the one reached first wins", {1, -1}, {0, 0, 0}, kFloatMax, 2},
        // Root x = 1 with children -1 and 3: from x = 2 child 1 comes first.
        {"the near child is reached before its parent", {-1, 1, 3}, {2, 0, 0}, kFloatMax, 3},
        {"a bound of 400 answers nothing beyond 20", {20.5f, -21, 30}, {0, 0, 0}, 400.0f, 0},
    };
    for (const SCase& c : cases)
    {
        KDTestTree tree;
        KDBuild(tree, KDPointsOnX(c.xs));
        // The points have ids from 1 up, so an id still 0 after the search shows that found was
        // left alone. One expectation on found.id thus serves both the hits and the misses.
        SKDTestPoint found{{0, 0, 0}, 0};
        float foundSquared = -1.0f;
        const bool any = tree.NearestNeighbor(c.point, c.maxSquared, SKDAcceptAll(), found, foundSquared);
        EXPECT_EQ(any, c.expectedId != 0) << c.what;
        EXPECT_EQ(found.id, c.expectedId) << c.what;
        if (any)
        {
            EXPECT_FLOAT_EQ(foundSquared, (found.key - c.point).LengthSq()) << c.what;
        }
    }
}

TEST(KDTree, PointOnASplitSearchesChildZeroFirst)
{
    // Root (1, 5, 0) splits at x = 1; the query point lies on that split, two
    // away from an element on either side: child 0's is reached first.
    KDTestTree tree;
    // The root's y = 5 keeps it out of the contest: its squared distance is 25 against 4 for ids 1
    // and 3, so the order of the children alone decides.
    KDBuild(tree, {{{-1, 0, 0}, 1}, {{1, 5, 0}, 2}, {{3, 0, 0}, 3}});
    ASSERT_EQ(tree.GetRoot()->GetElement().id, 2);
    EXPECT_EQ(tree.NearestNeighbor(Vec3(1, 0, 0), kFloatMax, SKDAcceptAll()).id, 1);
}

TEST(KDTree, AcceptorSeesOnlyCandidatesNearerThanTheBest)
{
    TRandomMersenne rng(11);
    const std::vector<SKDTestPoint> points = KDGridPoints(rng, 400);
    KDTestTree tree;
    KDBuild(tree, points);
    // An acceptor that rejects everything is asked about each element inside
    // the limit exactly once, and about nothing else.
    const Vec3 p(0.5f, 0.25f, 0.0f);
    // A rejected element does not tighten the bound, so 9 stays the limit for the whole search and
    // each element nearer than 3 has to come up.
    const float maxSquared = 9.0f;
    std::vector<int> asked;
    const SKDTestPoint none = tree.NearestNeighbor(p, maxSquared,
                                                   [&asked](const SKDTestPoint& e)
                                                   {
                                                       asked.push_back(e.id);
                                                       return false;
                                                   });
    // With nothing accepted, the overload that returns an element gives id 0, which none of the
    // points has.
    EXPECT_EQ(none.id, 0);
    std::vector<int> inside;
    for (const SKDTestPoint& e : points)
        if ((e.key - p).LengthSq() < maxSquared)
            inside.push_back(e.id);
    // Only asked needs sorting, since inside follows the list and its ids already ascend.
    // Duplicates are kept, so an element asked about twice fails the comparison.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, inside);
    // Two empty lists would be equal as well; this makes sure that the comparison had something to
    // compare.
    EXPECT_FALSE(inside.empty());
}

TEST(KDTree, NearestAcceptedMatchesAScan)
{
    TRandomMersenne rng(3);
    std::vector<SKDTestPoint> points;
    for (int i = 0; i < 500; ++i)
        points.push_back({{rng.Random() * 100 - 50, rng.Random() * 100 - 50, rng.Random() * 10}, i + 1});
    KDTestTree tree;
    KDBuild(tree, points);
    const auto oddOnly = [](const SKDTestPoint& e) { return e.id % 2 == 1; };
    for (int q = 0; q < 200; ++q)
    {
        // The queries reach beyond the cloud of points, so some start outside it. The order in
        // which constructor arguments are evaluated is unspecified, so draws may land on different
        // coordinates with another compiler; the scan gets the same p, so the comparison still
        // holds.
        const Vec3 p(rng.Random() * 120 - 60, rng.Random() * 120 - 60, rng.Random() * 12 - 1);
        // Even queries look less than 8 units far and may find nothing; odd ones have no practical
        // limit, so some element with an odd id is always there to find.
        const float maxSquared = q % 2 ? kFloatMax : 64.0f;
        const SKDTestPoint* expected = KDScanNearest(points, p, maxSquared, oddOnly);
        SKDTestPoint found{{0, 0, 0}, 0};
        float foundSquared = 0.0f;
        const bool any = tree.NearestNeighbor(p, maxSquared, oddOnly, found, foundSquared);
        ASSERT_EQ(any, expected != nullptr) << "query " << q;
        if (any)
        {
            // The floats are compared exactly, so the tree has to work out the squared distance
            // with the same arithmetic as the scan.
            EXPECT_EQ(foundSquared, (expected->key - p).LengthSq()) << "query " << q;
            EXPECT_EQ(found.id % 2, 1);
        }
    }
}

TEST(KDTree, BoxSearchIncludesBordersAndTakesWholeChildren)
{
    KDTestTree tree;
    KDBuild(tree, KDPointsOnX({1, 2, 3, 4, 5}));
    struct SCase
    {
        const char* what;
        Box box;
        std::vector<int> ids;
    };
    // Borders belong to the box: from x = 2 to 4, with no extent in y and z, it still holds the
    // keys 2, 3 and 4. Raising the lower y border to 0.01 loses them all, as each key has y = 0. A
    // box whose min equals its max holds a key at that very point.
    const SCase cases[] = {
        {"a box covering child 0's bounds, the root's key on its border",
         {{-1e4f, -1e4f, -1e4f}, {3, 1e4f, 1e4f}},
         {1, 2, 3}},
        {"a box covering child 1's bounds", {{3, -1e4f, -1e4f}, {1e4f, 1e4f, 1e4f}}, {3, 4, 5}},
        {"borders on every axis", {{2, 0, 0}, {4, 0, 0}}, {2, 3, 4}},
        {"just off on y", {{0, 0.01f, -1}, {10, 1, 1}}, {}},
        {"between keys", {{3.1f, -1, -1}, {3.9f, 1, 1}}, {}},
        {"one point", {{5, 0, 0}, {5, 0, 0}}, {5}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(KDBoxIds(tree, c.box), c.ids) << c.what;
        // The visiting search must agree with the collecting one on each box, including the empty
        // ones, where the visitor must not be called.
        std::vector<SKDTestPoint> visited;
        tree.ForEachElementInArea(c.box, [&visited](const SKDTestPoint& e) { visited.push_back(e); });
        EXPECT_EQ(KDSortedIds(visited), c.ids) << c.what;
    }
}

TEST(KDTree, BoxSearchMatchesAScan)
{
    TRandomMersenne rng(5);
    const std::vector<SKDTestPoint> points = KDGridPoints(rng, 400);
    KDTestTree tree;
    KDBuild(tree, points);
    for (int q = 0; q < 300; ++q)
    {
        Box box;
        for (int a = 0; a < 3; ++a)
        {
            // Whole-number borders often fall exactly on grid keys, and u may equal v, which makes
            // the box flat on that axis. Ordering the two keeps min at or below max.
            const float u = float(rng.IRandom(-9, 9)), v = float(rng.IRandom(-9, 9));
            box.min[a] = std::min(u, v);
            box.max[a] = std::max(u, v);
        }
        std::vector<int> expected;
        for (const SKDTestPoint& e : points)
            if (KD::KDPointInside(e.key, box))
                expected.push_back(e.id);
        EXPECT_EQ(KDBoxIds(tree, box), expected) << "query " << q;
    }
}

TEST(KDTree, InsertionFollowsTheSplitsAndEqualKeysGoToChildZero)
{
    KDTestTree tree;
    KDBuild(tree, KDPointsOnX({1, 2, 3})); // root 2, child 0 x = 1, child 1 x = 3
    tree.AddDynamicElement({{2, 5, 0}, 10});
    const auto* root = tree.GetRoot();
    // x = 2 equals the root's split: child 0; y = 5 is above that child's
    // split y = 0: its child 1.
    const auto* low = root->GetChild(0);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(low->GetChild(1), nullptr);
    EXPECT_EQ(low->GetChild(1)->GetElement().id, 10);
    EXPECT_EQ(low->GetChild(1)->GetSplit(), 0.0f); // its own key on z
    EXPECT_EQ(low->GetChild(1)->GetBounds(), low->ChildBounds(1));
    EXPECT_EQ(KDSubtreeIds(root->GetChild(1)), (std::vector<int>{3}));
    // The new x = 2 sits in child 0 of a split at 2, which the invariants accept because equality
    // is allowed on that side.
    EXPECT_EQ(KDCheckTree(tree), 4);
}

TEST(KDTree, InsertionIntoAnEmptyTreeMakesARoot)
{
    KDTestTree tree;
    // There is no parent whose bounds could be cut, so the new root gets the fresh tree bounds,
    // and later insertions are cut from those.
    tree.AddDynamicElement({{1, 2, 3}, 4});
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetRoot()->GetBounds(), KD::FreshTreeBounds());
    EXPECT_EQ(tree.NearestNeighbor(Vec3(0, 0, 0), kFloatMax, SKDAcceptAll()).id, 4);
}

TEST(KDTree, RemovalRebuildsTheHoldingSubtree)
{
    struct SCase
    {
        const char* what;
        std::vector<float> xs;
        int removeId;
        std::vector<int> left;
    };
    const SCase cases[] = {
        {"the root's element", {1, 2, 3, 4, 5}, 3, {1, 2, 4, 5}},
        {"an inner element", {1, 2, 3, 4, 5}, 2, {1, 3, 4, 5}},
        {"a leaf", {1, 2, 3, 4, 5}, 5, {1, 2, 3, 4}},
        // Three keys on the root's split: the one to remove sits in child 1.
        {"an element on the split held by child 1", {3, 3, 3, 1}, 0, {}},
        {"the only element", {9}, 1, {}},
        {"an absent element", {1, 2, 3, 4, 5}, 42, {1, 2, 3, 4, 5}},
    };
    for (const SCase& c : cases)
    {
        KDTestTree tree;
        std::vector<SKDTestPoint> points = KDPointsOnX(c.xs);
        KDBuild(tree, points);
        int removeId = c.removeId;
        std::vector<int> left = c.left;
        // A removeId of 0 means that the id is known only after the build: which of the three
        // points at x = 3 lands in child 1 is up to Build. The other three ids then form the
        // expected rest. Insertion sends equal keys to child 0, so a removal that went by that
        // rule alone would miss this element.
        if (removeId == 0)
        {
            // Whichever of the split-equal elements child 1 holds.
            ASSERT_NE(tree.GetRoot()->GetChild(1), nullptr);
            removeId = tree.GetRoot()->GetChild(1)->GetElement().id;
            for (const SKDTestPoint& p : points)
                if (p.id != removeId)
                    left.push_back(p.id);
            std::sort(left.begin(), left.end());
        }
        const SKDTestPoint target{{0, 0, 0}, removeId};
        const SKDTestPoint* original = nullptr;
        for (const SKDTestPoint& p : points)
            if (p.id == removeId)
                original = &p;
        // The element is passed with its real key, since the tree is ordered by key. The target
        // with a zero key stands in only when the id is not among the points, as with 42.
        tree.RemoveDynamicElement(original ? *original : target);
        EXPECT_EQ(KDTreeIds(tree), left) << c.what;
        EXPECT_FALSE(tree.Debug_HasElement(target)) << c.what;
        EXPECT_EQ(KDCheckTree(tree), int(left.size())) << c.what;
        EXPECT_EQ(tree.Empty(), left.empty()) << c.what;
        // A second removal changes nothing.
        tree.RemoveDynamicElement(original ? *original : target);
        EXPECT_EQ(KDTreeIds(tree), left) << c.what;
    }
}

TEST(KDTree, AbsentElementLeavesTheTreeAsItWas)
{
    TRandomMersenne rng(13);
    KDTestTree tree;
    KDBuild(tree, KDGridPoints(rng, 50));
    std::vector<SKDTestPoint> before;
    tree.ForEachElement([&before](const SKDTestPoint& e) { before.push_back(e); });
    // The ids built are 1 to 50, so 1000 is absent although its key leads to an element that is
    // there. The lists are compared in visiting order, unsorted, so a rebuild that rearranged the
    // nodes could show even with the same elements left.
    tree.RemoveDynamicElement({before[7].key, 1000}); // same key, other element
    std::vector<SKDTestPoint> after;
    tree.ForEachElement([&after](const SKDTestPoint& e) { after.push_back(e); });
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].id, before[i].id);
}

TEST(KDTree, RootRemovalKeepsFarElementsFindable)
{
    // Elements beyond ±1000 stay inside the rebuilt root's bounds, so box
    // searches still reach them.
    KDTestTree tree;
    std::vector<SKDTestPoint> points = KDPointsOnX({-5000, 0, 5000});
    KDBuild(tree, points);
    ASSERT_EQ(tree.GetRoot()->GetElement().id, 2);
    tree.RemoveDynamicElement(points[1]);
    // With the middle element gone, ids 1 and 3 remain. The root takes the full fresh bounds
    // again, not a box drawn round the two survivors.
    EXPECT_EQ(tree.GetRoot()->GetBounds(), KD::FreshTreeBounds());
    EXPECT_EQ(KDBoxIds(tree, Box({4990, -1, -1}, {5010, 1, 1})), (std::vector<int>{3}));
    EXPECT_EQ(KDBoxIds(tree, Box({-5010, -1, -1}, {-4990, 1, 1})), (std::vector<int>{1}));
}

TEST(KDTree, InsertionsAndRemovalsKeepSearchesRight)
{
    TRandomMersenne rng(17);
    std::vector<SKDTestPoint> live = KDGridPoints(rng, 60);
    KDTestTree tree;
    KDBuild(tree, live);
    // The first elements have ids 1 to 60, so counting on from 1000 keeps every id in the run
    // unique, which removal by id needs.
    int nextId = 1000;
    for (int step = 0; step < 400; ++step)
    {
        // An empty list forces an insertion, as the removal branch would have no index to draw.
        // Otherwise 1 and 2 insert and 0 removes, so the tree tends to grow.
        if (live.empty() || rng.IRandom(0, 2) > 0)
        {
            const SKDTestPoint added = KDGridPoints(rng, 1, nextId++)[0];
            tree.AddDynamicElement(added);
            live.push_back(added);
        }
        else
        {
            const size_t at = size_t(rng.IRandom(0, int(live.size()) - 1));
            tree.RemoveDynamicElement(live[at]);
            live.erase(live.begin() + long(at));
        }
        // The full comparison runs on every twentieth step, from step 0 to step 380; in between,
        // the changes pile up unchecked.
        if (step % 20 != 0)
            continue;
        EXPECT_EQ(KDTreeIds(tree), KDSortedIds(live)) << "step " << step;
        EXPECT_EQ(KDCheckTree(tree), int(live.size())) << "step " << step;
        const Box box({-4, -4, -2}, {float(rng.IRandom(-4, 8)), 5, 2});
        std::vector<SKDTestPoint> inBox;
        for (const SKDTestPoint& e : live)
            if (KD::KDPointInside(e.key, box))
                inBox.push_back(e);
        EXPECT_EQ(KDBoxIds(tree, box), KDSortedIds(inBox)) << "step " << step;
        const Vec3 p(rng.Random() * 16 - 8, rng.Random() * 16 - 8, 0.5f);
        // The pointer leads into live, which does not change again before the next step. Many grid
        // points are equally far from p, so the distance is compared below and not the id.
        const SKDTestPoint* expected = KDScanNearest(live, p, kFloatMax, SKDAcceptAll());
        SKDTestPoint found{{0, 0, 0}, 0};
        float foundSquared = 0.0f;
        ASSERT_EQ(tree.NearestNeighbor(p, kFloatMax, SKDAcceptAll(), found, foundSquared), expected != nullptr);
        if (expected)
        {
            EXPECT_EQ(foundSquared, (expected->key - p).LengthSq()) << "step " << step;
        }
    }
}
