#include "src/pathlib/SearchEngine.h"

#include "src/pathlib/NavigationGraph.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using PathLib::CBrowseData;
using PathLib::CConsistencyCheckData;
using PathLib::CNavigationGraph;
using PathLib::CPathLink;
using PathLib::CPathNode;
using PathLib::CSearchData;
using PathLib::CSearchEngine;
using PathLib::CSearchNode;
using PathLib::TPathNodeList;

namespace
{

constexpr uint32_t SearchTestClear = PathLib::LF_CLEAR;
constexpr uint32_t SearchTestBlocked = PathLib::LF_BLOCKED;

// A link of a test graph; a one-sided link is listed by its node A only.
struct SSearchTestLink
{
    int a;
    int b;
    uint32_t flags;
    bool oneSided = false;
};

// A small graph made in code: static nodes at the given positions joined by
// the given links (costs are the distances unless a test overrides them).
struct SSearchTestGraph
{
    CNavigationGraph graph{nullptr, 0, 1, 0.5f};
    std::vector<CPathLink*> links;

    SSearchTestGraph(std::initializer_list<Vec3> positions, std::initializer_list<SSearchTestLink> linkList)
    {
        graph.ReserveNodes(uint32_t(positions.size()));
        graph.ReserveLinks(uint32_t(linkList.size()));
        for (const Vec3& p : positions)
            graph.CreateNode(p, PathLib::NF_CLEAR);
        for (const SSearchTestLink& l : linkList)
        {
            CPathLink* link = graph.ConnectNodes(Node(l.a), Node(l.b), l.flags);
            if (l.oneSided)
                Node(l.b)->OnUnlink(link);
            links.push_back(link);
        }
    }

    CPathNode* Node(int i) { return &graph.GetStaticNode(uint32_t(i)); }
    CSearchEngine& Engine() { return *graph.GetSearchEngine(); }

    std::vector<int> Indices(const TPathNodeList& list)
    {
        std::vector<int> out;
        for (CPathNode* node : list)
            out.push_back(int(node - Node(0)));
        return out;
    }

    // Runs FindPath; the found path as node indices, or {-1} on failure.
    std::vector<int> Find(int start, int goal, uint32_t required = 0, uint32_t forbidden = 0)
    {
        CSearchData data;
        data.m_start = Node(start);
        data.m_goal = Node(goal);
        data.m_requiredFlags = required;
        data.m_forbiddenFlags = forbidden;
        if (!Engine().FindPath(data))
            return {-1};
        EXPECT_TRUE(Engine().GetOpenList().Empty());
        return Indices(data.m_path);
    }
};

} // namespace

TEST(SearchEngine, FindPathFollowsOnlyTheLinksTheFilterLetsThrough)
{
    struct SCase
    {
        const char* name;
        std::initializer_list<SSearchTestLink> links;
        int start;
        int goal;
        uint32_t required;
        uint32_t forbidden;
        std::vector<int> path;
    };
    // Node 0 at the origin, 1 two units along X, 2 off to the side, 3 alone.
    const SCase cases[] = {
        {"start is goal", {{0, 1, 0}}, 0, 0, 0, 0, {0}},
        {"isolated start is goal", {}, 3, 3, 0, 0, {3}},
        {"direct link", {{0, 1, 0}}, 0, 1, 0, 0, {0, 1}},
        {"two-sided link backwards", {{0, 1, 0}}, 1, 0, 0, 0, {1, 0}},
        {"one-sided link listed by the goal", {{1, 0, 0, true}}, 0, 1, 0, 0, {-1}},
        {"one-sided link from its first node", {{1, 0, 0, true}}, 1, 0, 0, 0, {1, 0}},
        {"forbidden bit on the only way", {{0, 1, SearchTestBlocked}}, 0, 1, 0, SearchTestBlocked, {-1}},
        {"forbidden bit detoured", {{0, 1, 0x108}, {0, 2, 0}, {2, 1, 0}}, 0, 1, 0, 0x100, {0, 2, 1}},
        {"missing required bit", {{0, 1, 0}}, 0, 1, SearchTestClear, 0, {-1}},
        {"one of two required bits missing", {{0, 1, SearchTestClear}}, 0, 1, SearchTestClear | 0x100, 0, {-1}},
        {"required bits with extras",
         {{0, 1, SearchTestClear | 0x100 | 0x20}},
         0,
         1,
         SearchTestClear | 0x100,
         0x08,
         {0, 1}},
        {"shorter of two routes", {{0, 2, 0}, {2, 1, 0}, {0, 3, 0}, {3, 1, 0}}, 0, 1, 0, 0, {0, 2, 1}},
        {"unreachable goal", {{0, 2, 0}}, 0, 3, 0, 0, {-1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSearchTestGraph g({{0, 0, 0}, {2, 0, 0}, {1, 0.5f, 0}, {1, -3, 0}}, c.links);
        EXPECT_EQ(g.Find(c.start, c.goal, c.required, c.forbidden), c.path);
    }
}

TEST(SearchEngine, OpenListTakesAnElementPushedWithTheSmallestFNext)
{
    CSearchNode nodes[6];
    const float fs[] = {1, 3, 2, 5, 4};
    CSearchEngine::TOpenList open;
    for (int i = 0; i < 5; ++i)
    {
        nodes[i].m_f = fs[i];
        open.PushHeap(&nodes[i]);
    }
    // Equal to the root: it rises above it all the way.
    nodes[5].m_f = 1;
    open.PushHeap(&nodes[5]);
    EXPECT_EQ(open.PopHeap(), &nodes[5]);
    EXPECT_EQ(open.PopHeap(), &nodes[0]);

    // A decreased f restores its place.
    nodes[3].m_f = 0.5f;
    open.UpdateHeapElement(uint32_t(open.FindIndex(&nodes[3])));
    EXPECT_EQ(open.PopHeap(), &nodes[3]);
    EXPECT_EQ(open.PopHeap(), &nodes[2]);
}

TEST(SearchEngine, ShorterRouteFoundLaterWinsEvenAfterTheNodeWasTaken)
{
    // Start 0, goal 1, A = 2 on the straight line, B = 3 far to the side.
    // The costs below make A look cheapest first (taken with g 5), then B
    // gives it g 2 after it was taken, so it is reopened; the goal, still
    // open, then gets the shorter g over A's new route.
    SSearchTestGraph g({{0, 0, 0}, {20, 0, 0}, {10, 0, 0}, {0, -10, 0}}, {{0, 2, 0}, {0, 3, 0}, {3, 2, 0}, {2, 1, 0}});
    g.links[0]->m_cost = 5;
    g.links[1]->m_cost = 1;
    g.links[2]->m_cost = 1;
    g.links[3]->m_cost = 20;
    EXPECT_EQ(g.Find(0, 1), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_FLOAT_EQ(g.Node(2)->m_g, 2.0f);
    EXPECT_FLOAT_EQ(g.Node(1)->m_g, 22.0f);
    EXPECT_EQ(g.Node(2)->m_parent, g.Node(3));
}

TEST(SearchEngine, ReopeningOverStepsOfZeroCostStillFindsTheShortestPath)
{
    // Start 0, goal 1; 2 and 3 stand on the same spot, joined at no cost.
    // 2 is taken first over the dear link from 0 and hands 3 on; then 4
    // gives 2 a cheaper g, so 2 and 3, parent and child, are both reopened.
    // No loop has a negative cost, so nothing ends the search early.
    SSearchTestGraph g({{0, 0, 0}, {20, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, -10, 0}},
                       {{0, 2, 0}, {2, 3, 0}, {3, 1, 0}, {0, 4, 0}, {4, 2, 0}});
    const float costs[] = {5, 0, 20, 1, 1};
    for (size_t i = 0; i < g.links.size(); ++i)
        g.links[i]->m_cost = costs[i];
    EXPECT_EQ(g.Find(0, 1), (std::vector<int>{0, 4, 2, 3, 1}));
    EXPECT_FLOAT_EQ(g.Node(1)->m_g, 22.0f);
}

TEST(SearchEngine, LoopOfNegativeCostEndsEveryTraversalWithoutAResult)
{
    // 0-1 is a loop (the link is followed both ways) whose cost goes down
    // on every round; 1-2 leads on to 2 unless the case cuts it.
    struct SCase
    {
        const char* name;
        float cost;
        float marking;
        bool goalReachable;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const SCase cases[] = {
        {"negative cost, goal beyond the loop", -1.0f, 0.0f, true},
        {"negative cost, goal cut off", -1.0f, 0.0f, false},
        {"minus infinity", -infinity, 0.0f, true},
        {"path marking below minus the cost", 1.0f, -3.0f, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSearchTestGraph g({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                           {{0, 1, SearchTestClear}, {1, 2, c.goalReachable ? SearchTestClear : SearchTestBlocked}});
        g.links[0]->m_cost = c.cost;
        g.links[0]->m_pathMarking = c.marking;
        EXPECT_EQ(g.Find(0, 2, SearchTestClear, SearchTestBlocked), (std::vector<int>{-1}));
        EXPECT_TRUE(g.Engine().GetOpenList().Empty());

        TPathNodeList targets;
        targets.PushBack(g.Node(2));
        targets.PushBack(g.Node(0));
        CConsistencyCheckData data(targets);
        EXPECT_FALSE(g.Engine().ConsistencyCheck(data));
        EXPECT_TRUE(g.Engine().GetOpenList().Empty());
    }
}

TEST(SearchEngine, PathMarkingRaisesTheLinkCostUntilTakenOff)
{
    // Two routes from 0 to 1: over 2 (short) and over 3 (longer).
    SSearchTestGraph g({{0, 0, 0}, {2, 0, 0}, {1, 0.5f, 0}, {1, -2, 0}}, {{0, 2, 0}, {2, 1, 0}, {0, 3, 0}, {3, 1, 0}});
    const std::vector<int> shortRoute = {0, 2, 1};
    const std::vector<int> detour = {0, 3, 1};
    EXPECT_EQ(g.Find(0, 1), shortRoute);
    g.links[1]->m_pathMarking = 5;
    EXPECT_EQ(g.Find(0, 1), detour);
    EXPECT_EQ(g.Find(1, 0), (std::vector<int>{1, 3, 0}));
    g.links[1]->m_pathMarking = 0;
    EXPECT_EQ(g.Find(0, 1), shortRoute);
}

TEST(SearchEngine, FindPathReadsOutLongPaths)
{
    // A chain longer than any fixed scratch.
    constexpr uint32_t count = 5000;
    CNavigationGraph graph(nullptr, 0, 1, 0.5f);
    graph.ReserveNodes(count);
    graph.ReserveLinks(count);
    for (uint32_t i = 0; i < count; ++i)
        graph.CreateNode(Vec3(float(i), 0, 0), 0);
    for (uint32_t i = 1; i < count; ++i)
        graph.ConnectNodes(&graph.GetStaticNode(i - 1), &graph.GetStaticNode(i), 0);
    CSearchData data;
    data.m_start = &graph.GetStaticNode(0);
    data.m_goal = &graph.GetStaticNode(count - 1);
    ASSERT_TRUE(graph.GetSearchEngine()->FindPath(data));
    ASSERT_EQ(data.m_path.Count(), count);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(data.m_path[i], &graph.GetStaticNode(i)) << i;
}

TEST(SearchEngine, ConsistencyCheckReportsTheReachableTargets)
{
    // A chain 0-1-2 over clear links; 3 hangs on 2 by a clear but blocked
    // link, 4 by a link that is not clear, 5 is alone.
    struct SCase
    {
        const char* name;
        std::vector<int> targets; // the last one is the start
        bool result;
        std::vector<int> reached;
        std::vector<int> left;
    };
    const SCase cases[] = {
        {"all in the component", {2, 1, 0}, true, {0, 1, 2}, {}},
        {"start in the middle", {0, 2, 1}, true, {1, 2, 0}, {}}, // 2 is nearer the reference point
        {"start only", {1}, true, {1}, {}},
        {"blocked target", {1, 3, 2, 0}, false, {0, 1, 2}, {3}},
        {"unclear and isolated targets", {5, 2, 4, 0}, false, {0, 2}, {5, 4}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSearchTestGraph g(
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {9, 9, 0}},
            {{0, 1, SearchTestClear}, {1, 2, SearchTestClear}, {2, 3, SearchTestClear | SearchTestBlocked}, {2, 4, 0}});
        TPathNodeList targets;
        for (int i : c.targets)
            targets.PushBack(g.Node(i));
        CConsistencyCheckData data(targets);
        data.m_referencePoint = Vec2(5, -5);
        EXPECT_EQ(g.Engine().ConsistencyCheck(data), c.result);
        EXPECT_EQ(g.Indices(data.m_reached), c.reached);
        EXPECT_EQ(g.Indices(data.m_targets), c.left);
        EXPECT_TRUE(g.Engine().GetOpenList().Empty());
        for (size_t i = 1; i < c.reached.size(); ++i)
            EXPECT_EQ(g.Node(c.reached[i])->m_targetMark, uint32_t(-1));
    }
}

TEST(SearchEngine, SearchesIgnoreMarksOfEarlierTraversals)
{
    SSearchTestGraph g({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, SearchTestClear}});
    // A consistency check leaves 2 marked as an unreached target.
    TPathNodeList targets;
    targets.PushBack(g.Node(2));
    targets.PushBack(g.Node(0));
    CConsistencyCheckData data(targets);
    EXPECT_FALSE(g.Engine().ConsistencyCheck(data));
    const uint32_t number = g.Engine().GetSearchNumber();
    EXPECT_EQ(g.Find(0, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(g.Engine().GetSearchNumber(), number + 1);
    EXPECT_EQ(g.Find(0, 2), (std::vector<int>{-1}));
}

TEST(SearchEngine, PaintColorFloodsTheComponentOverTheFilteredLinks)
{
    // 0-1-2 clear; 2-3 clear but blocked; 0-4 not clear; 5 already has the
    // start's colour and stops the flood; 6 lies behind it.
    struct SCase
    {
        const char* name;
        uint32_t required;
        uint32_t forbidden;
        std::vector<int> colours;
    };
    const SCase cases[] = {
        {"clear and unblocked", SearchTestClear, 0x89, {7, 7, 7, 2, 3, 7, 4}},
        {"any link", 0, 0, {7, 7, 7, 7, 7, 7, 4}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSearchTestGraph g({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                           {{0, 1, SearchTestClear},
                            {1, 2, SearchTestClear},
                            {2, 3, SearchTestClear | SearchTestBlocked},
                            {0, 4, 0},
                            {1, 5, SearchTestClear},
                            {5, 6, SearchTestClear}});
        const int16_t before[] = {7, 1, 0, 2, 3, 7, 4};
        for (int i = 0; i < 7; ++i)
            g.Node(i)->m_colour = before[i];
        CBrowseData browse;
        browse.m_start = g.Node(0);
        browse.m_requiredFlags = c.required;
        browse.m_forbiddenFlags = c.forbidden;
        g.Engine().PaintColor(browse);
        std::vector<int> colours;
        for (int i = 0; i < 7; ++i)
            colours.push_back(g.Node(i)->m_colour);
        EXPECT_EQ(colours, c.colours);
        EXPECT_TRUE(g.Engine().GetOpenList().Empty());
    }
}

TEST(SearchEngine, RegainConsistencyPaintsFromEveryNodeOverClearLinks)
{
    // Two components {0, 1} and {2, 3} over clear links, joined by a blocked one.
    SSearchTestGraph g({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                       {{0, 1, SearchTestClear}, {1, 2, SearchTestClear | SearchTestBlocked}, {2, 3, SearchTestClear}});
    g.Node(0)->m_colour = 5;
    g.Node(2)->m_colour = 6;
    TPathNodeList starts;
    starts.PushBack(g.Node(0));
    starts.PushBack(g.Node(2));
    g.Engine().RegainConsistancyCheck(starts);
    EXPECT_EQ(g.Node(1)->m_colour, 5);
    EXPECT_EQ(g.Node(3)->m_colour, 6);
    EXPECT_EQ(g.Node(2)->m_colour, 6);
}
