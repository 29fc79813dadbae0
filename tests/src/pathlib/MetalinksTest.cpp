/*
 * Exercises meta-links, one-way connections between two points that can carry a script, in a small
 * area lent to the pathfind manager. A definition is stored under its index when added, but enters
 * the navigation graphs and the start-point finder only while the area's meta-links are populated.
 * So a test usually repopulates first, adds links, and then looks at three places that have to
 * agree: the definition, the link in the graph and the finder. The later tests let agents plan and
 * follow paths over a link, which reserves it, tells the agent its script and releases it when the
 * script is done.
 */
#include "src/pathlib/Metalinks.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace PathLib;

namespace
{

// The find flag puts a meta-link into the graphs, where planning can use it; the follow flag puts
// it into the finder that FindMetalinkAt asks. The two are independent and can be combined.
constexpr uint16_t MetalinksTestFind = CMetalinkDefinition::APPLY_ON_PATHFIND;
constexpr uint16_t MetalinksTestFollow = CMetalinkDefinition::APPLY_ON_PATHFOLLOW;
constexpr uint16_t MetalinksTestBoth = MetalinksTestFind | MetalinksTestFollow;
constexpr uint32_t MetalinksTestNone = CMetalinksManager::NO_METALINK;
constexpr uint32_t MetalinksTestNoScript = CMetalinkDefinition::NO_SCRIPT;
constexpr uint32_t MetalinksTestNoGroup = CMetalinkDefinition::NO_GROUP;

// A 10 × 10 plane of unit cells with graphs for agents of 0.5 and 1.0 (or,
// holed, one graph of 0.5 and no cell (4, 4)), lent to GPathfindManager.
// Its meta-links are not populated until the test says so.
struct SMetalinksWorld : SPathlibTestArea
{
    // The area lives in the base class, so it exists before this member lends it and outlives the
    // loan when the world is destroyed.
    SPathlibLentArea m_lent{area};

    explicit SMetalinksWorld(bool holed = false)
        : SPathlibTestArea(holed ? NavmeshWriter::MakePlaneWithHole(10, 10, 1.0f, 0.0f, 4, 4)
                                 : NavmeshWriter::MakePlane(10, 10, 1.0f, 0.0f))
    {
        area.GetOccludersMap().Initialize();
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failure here is reported and the set-up goes on.
        EXPECT_TRUE(area.GeneratePathfindData(holed ? PathlibTestInput({0.5f}) : PathlibTestInput({0.5f, 1.0f})));
        area.PaintGraphs();
        // From here on a definition that is added just waits: its node sets stay null and the
        // finder does not know it until RepopulateArea is called.
        Metalinks().DepopulateArea();
    }
    CMetalinksManager& Metalinks() { return area.GetMetalinksManager(); }
    // The pointer is dereferenced unchecked, so the index has to be one that Add returned and the
    // area must not have been unloaded since.
    CMetalinkDefinition& Definition(uint32_t index) { return *Metalinks().GetDefinition(index); }
    // The defaults describe a link with a script, a negative cost, which means its length is used,
    // no group, and bit 0 alone in the graph mask, so it belongs to graph 0. The definition's
    // constructor takes the graphs and the script before the flags, unlike this helper.
    uint32_t Add(const Vec3& from, const Vec3& to, uint16_t flags, uint32_t script = 5, float cost = -1.0f,
                 uint32_t group = MetalinksTestNoGroup, uint32_t graphs = 0x1)
    {
        return Metalinks().AddMetalink(CMetalinkDefinition(from, to, graphs, script, flags, cost, group));
    }
    // The meta-link's link in graph i as the graph resolves it; null when
    // it has none there.
    CPathLink* GraphLink(uint32_t index, uint32_t graph)
    {
        const CMetalinkNodeSet* set = Definition(index).m_nodeSets[graph];
        if (!set)
            return nullptr;
        // A link id has the set's id in its upper 16 bits; the zero below them picks the set's
        // first link, so set 3 gives 0x30000. Asking the graph instead of reading the set shows
        // whether the graph really knows the link.
        return area.GetGraph(graph)->GetLink(uint32_t(set->m_setId) << 16);
    }
};

// An agent on the world's mesh that records the scripts it is told of.
struct SMetalinksMover
{
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 GetPosition() const { return m_position; }
};

// The base class reads the position through m_agent, which points at this object's own mover, so a
// test moves the agent by writing m_mover.m_position. Scripts are recorded in the order they are
// announced, which lets a test check both when and how often that happens.
class CMetalinksAgent : public TPathfindAgent<SMetalinksMover>
{
public:
    CMetalinksAgent() { m_agent = &m_mover; }
    void NoticeExternalScript(unsigned scriptId) override { m_scripts.push_back(scriptId); }

    SMetalinksMover m_mover;
    std::vector<unsigned> m_scripts;
};

} // namespace

TEST(Metalinks, AddedBeforePopulationEntersGraphsAndFinderAtRepopulate)
{
    SMetalinksWorld world;
    const Vec3 from(2.5f, 2.5f, 0.0f), to(6.5f, 2.5f, 0.0f);
    // Graph bit 2 names a graph the area does not have.
    const uint32_t index = world.Add(from, to, MetalinksTestBoth, 5, -1.0f, MetalinksTestNoGroup, 0x7);
    EXPECT_FALSE(world.Metalinks().IsInitialised());
    for (const CMetalinkNodeSet* set : world.Definition(index).m_nodeSets)
        EXPECT_EQ(set, nullptr);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x1), MetalinksTestNone);

    // The second round repeats everything after a depopulation, so the definition alone must be
    // enough to build the nodes, the links and the finder entry again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        world.area.RepopulateArea();
        EXPECT_TRUE(world.Metalinks().IsInitialised());
        EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x2), index);
        const CMetalinkDefinition& definition = world.Definition(index);
        for (uint32_t graph = 0; graph < 2; ++graph)
        {
            SCOPED_TRACE(graph);
            const CMetalinkNodeSet* set = definition.m_nodeSets[graph];
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(set->m_index, index);
            ASSERT_EQ(set->m_nodes.Count(), 2u);
            // The link first, then the ends' links to the surrounding graph.
            ASSERT_GE(set->m_links.Count(), 3u);
            const CPathNode* start = set->m_nodes[0];
            const CPathNode* end = set->m_nodes[1];
            EXPECT_EQ(start->GetPosition(), from);
            EXPECT_EQ(end->GetPosition(), to);
            EXPECT_EQ(start->m_flags, uint32_t(NF_CLEAR | NF_NODESET | NF_METACONNECTION_END));
            EXPECT_EQ(end->m_flags, start->m_flags);

            CPathLink* link = world.GraphLink(index, graph);
            ASSERT_EQ(link, set->m_links[0]);
            EXPECT_EQ(static_cast<CPathLink*>(set->m_link), link);
            EXPECT_EQ(set->m_link->m_index, index);
            EXPECT_EQ(link->m_flags, 0x174u);
            EXPECT_EQ(link->m_nodeA, start);
            EXPECT_EQ(link->m_nodeB, end);
            // One-sided, and both ends joined to the surrounding graph.
            EXPECT_EQ(start->GetLinkTo(end), link);
            EXPECT_EQ(end->GetLinkTo(start), nullptr);
            EXPECT_GT(start->GetLinks().Count(), 1u);
            EXPECT_GT(end->GetLinks().Count(), 0u);
            EXPECT_LE(end->GetLinks().Count(), 4u);
        }
        EXPECT_EQ(definition.m_nodeSets[2], nullptr);

        // Depopulated: out of graphs and finder, the definition kept.
        const uint32_t linkId = uint32_t(definition.m_nodeSets[0]->m_setId) << 16;
        world.area.DepopulateArea();
        EXPECT_EQ(world.area.GetGraph(0)->GetLink(linkId), nullptr);
        EXPECT_EQ(definition.m_nodeSets[0], nullptr);
        EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x1), MetalinksTestNone);
        EXPECT_EQ(world.Metalinks().GetDefinitionCount(), 1u);
    }
}

TEST(Metalinks, FlagsChooseGraphsOrFinderAndScriptChoosesTheLinkKind)
{
    struct SCase
    {
        const char* name;
        uint16_t flags;
        uint32_t script;
        bool inGraphs;
        bool found;
        uint32_t nodeFlags;
        uint32_t linkFlags;
    };
    // The first row is found but is in no graph, the second is in a graph but not found, and the
    // last is both. Compared with the second row, the third differs in the script alone, yet both
    // its node flags and its link flags change.
    const SCase cases[] = {
        {"follow only", MetalinksTestFollow, 5, false, true, 0, 0},
        {"find only", MetalinksTestFind, 5, true, false, 0x54, 0x174},
        {"plain link", MetalinksTestFind, MetalinksTestNoScript, true, false, 0x14, 0x34},
        {"both", MetalinksTestBoth, 5, true, true, 0x54, 0x174},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SMetalinksWorld world;
        // Populating before the Add below means that the new link must enter the graphs and the
        // finder at once, without another repopulation.
        world.Metalinks().RepopulateArea();
        const Vec3 from(3.5f, 3.5f, 0.0f);
        const uint32_t index = world.Add(from, Vec3(6.5f, 3.5f, 0.0f), c.flags, c.script);
        EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x1), c.found ? index : MetalinksTestNone);
        const CMetalinkNodeSet* set = world.Definition(index).m_nodeSets[0];
        ASSERT_EQ(set != nullptr, c.inGraphs);
        if (!set)
            continue;
        EXPECT_EQ(set->m_nodes[0]->m_flags, c.nodeFlags);
        ASSERT_NE(world.GraphLink(index, 0), nullptr);
        EXPECT_EQ(world.GraphLink(index, 0)->m_flags, c.linkFlags);
        // A link without a script still exists in the graph, but the set's m_link stays null, so
        // code that uses m_link has to check it.
        EXPECT_EQ(set->m_link != nullptr, c.script != MetalinksTestNoScript);
        // A plain link takes no reservation mark.
        world.Metalinks().ReserveMetalink(index);
        EXPECT_EQ(world.GraphLink(index, 0)->m_flags & LF_RESERVED_METALINK,
                  c.script != MetalinksTestNoScript ? uint32_t(LF_RESERVED_METALINK) : 0u);
    }
}

TEST(Metalinks, NegativeOrNaNCostIsTheDistanceOtherwiseFixed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        float cost;
        float expected;
    };
    // Each link spans 3 in x and 4 in y, so its length is 5. NaN fails every ordered comparison,
    // so a plain test for cost < 0 would let it through; it has to be caught as well. Zero is a
    // real cost and is kept, not replaced by the length.
    const SCase cases[] = {{-1.0f, 5.0f}, {nan, 5.0f}, {0.0f, 0.0f}, {2.5f, 2.5f}};
    SMetalinksWorld world;
    world.Metalinks().RepopulateArea();
    float y = 1.5f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.cost);
        const uint32_t index = world.Add(Vec3(1.5f, y, 0.0f), Vec3(4.5f, y + 4.0f, 0.0f), MetalinksTestFind, 5, c.cost);
        // Moving each link up by one keeps the starts apart; the last runs from y = 4.5 to 8.5,
        // still on the plane.
        y += 1.0f;
        ASSERT_NE(world.GraphLink(index, 0), nullptr);
        EXPECT_FLOAT_EQ(world.GraphLink(index, 0)->m_cost, c.expected);
    }
}

TEST(Metalinks, GroupIsReservedAndReleasedTogether)
{
    SMetalinksWorld world;
    world.Metalinks().RepopulateArea();
    const Vec3 a(2.5f, 2.5f, 0.0f), b(2.5f, 6.5f, 0.0f), c(6.5f, 2.5f, 0.0f);
    // The link of group 3 is added between the two of group 7, so the members do not have
    // neighbouring indices and a group has to be matched by its number.
    const uint32_t first = world.Add(a, Vec3(4.5f, 2.5f, 0.0f), MetalinksTestBoth, 5, -1.0f, 7);
    const uint32_t other = world.Add(c, Vec3(8.5f, 2.5f, 0.0f), MetalinksTestBoth, 5, -1.0f, 3);
    const uint32_t second = world.Add(b, Vec3(4.5f, 6.5f, 0.0f), MetalinksTestBoth, 5, -1.0f, 7);
    // The definition's mark and the graph link's flag are two records of one state, and this
    // checks that they agree before it returns the mark. It needs the link to be in graph 0, so
    // after the removal below the mark of second is read directly.
    const auto reserved = [&](uint32_t index)
    {
        const bool mark = world.Definition(index).m_reserved;
        const bool flag = (world.GraphLink(index, 0)->m_flags & LF_RESERVED_METALINK) != 0;
        EXPECT_EQ(mark, flag) << index;
        return mark;
    };

    // The group is reserved through its later member and released through its earlier one, so
    // either member must act for both. While they are reserved, the finder passes over them but
    // still offers the link of group 3.
    world.Metalinks().ReserveMetalink(second);
    EXPECT_TRUE(reserved(first));
    EXPECT_TRUE(reserved(second));
    EXPECT_FALSE(reserved(other));
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(a, 1.0f, 0x1), MetalinksTestNone);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(b, 1.0f, 0x1), MetalinksTestNone);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(c, 1.0f, 0x1), other);

    world.Metalinks().UnReserveMetalink(first);
    EXPECT_FALSE(reserved(first));
    EXPECT_FALSE(reserved(second));
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(a, 1.0f, 0x1), first);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(b, 1.0f, 0x1), second);

    // The removed member leaves the group.
    world.Metalinks().RemoveMetalink(second);
    world.Metalinks().ReserveMetalink(first);
    EXPECT_TRUE(reserved(first));
    EXPECT_FALSE(world.Definition(second).m_reserved);
    EXPECT_FALSE(reserved(other));

    // Marks survive depopulation; the graph flag comes back with the next
    // reservation.
    world.area.DepopulateArea();
    world.area.RepopulateArea();
    EXPECT_TRUE(world.Definition(first).m_reserved);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(a, 1.0f, 0x1), MetalinksTestNone);
    world.Metalinks().ReserveMetalink(first);
    EXPECT_TRUE(reserved(first));
}

TEST(Metalinks, FinderTakesTheNearestAcceptableStartStrictlyInsideTheRadius)
{
    SMetalinksWorld world;
    // Both before population and with no links at all, the answer is NO_METALINK, even with a
    // radius that covers the whole plane.
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(Vec3(0.0f, 0.0f, 0.0f), 100.0f, 0x3), MetalinksTestNone);
    world.Metalinks().RepopulateArea();
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(Vec3(0.0f, 0.0f, 0.0f), 100.0f, 0x3), MetalinksTestNone);

    const Vec3 p(5.0f, 5.0f, 0.0f);
    // The three starts lie 1.25, 1.3 and 1.1 from p. They are follow-only, so the finder alone
    // knows them; second belongs to graph 1 and the others to graph 0.
    const uint32_t exact = world.Add(Vec3(6.25f, 5.0f, 0.0f), Vec3(9.0f, 5.0f, 0.0f), MetalinksTestFollow);
    const uint32_t farther = world.Add(Vec3(5.0f, 3.7f, 0.0f), Vec3(5.0f, 1.0f, 0.0f), MetalinksTestFollow);
    const uint32_t second = world.Add(Vec3(3.9f, 5.0f, 0.0f), Vec3(1.0f, 5.0f, 0.0f), MetalinksTestFollow, 5, -1.0f,
                                      MetalinksTestNoGroup, 0x2);
    struct SCase
    {
        float radius;
        uint32_t graphs;
        uint32_t expected;
    };
    // A link is acceptable when its graphs share a bit with the mask. With 0x1 the nearest is
    // exact at 1.25, although second is closer; adding bit 1 lets second win at 1.1. No link has
    // bit 2, so 0x4 finds nothing. The values 5, 6.25 and 1.25 are exact in binary, so the first
    // row tests the border without rounding.
    const SCase cases[] = {
        {1.25f, 0x1, MetalinksTestNone}, // exactly 1.25 away
        {1.26f, 0x1, exact},
        {1.4f, 0x1, exact},
        {1.4f, 0x3, second},
        {1.4f, 0x2, second},
        {1.0f, 0x3, MetalinksTestNone},
        {1.4f, 0x4, MetalinksTestNone},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.graphs);
        EXPECT_EQ(world.Metalinks().FindMetalinkAt(p, c.radius, c.graphs), c.expected);
    }
    // With second reserved, the search falls back to exact at 1.25, and once that is removed, to
    // farther at 1.3: an unusable link must not hide the next best one.
    world.Metalinks().ReserveMetalink(second);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(p, 1.4f, 0x3), exact);
    world.Metalinks().RemoveMetalink(exact);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(p, 1.4f, 0x3), farther);
}

TEST(Metalinks, RemovalKeepsIndicesAndRefusesUnknownOrRemovedOnes)
{
    SMetalinksWorld world;
    world.Metalinks().RepopulateArea();
    const Vec3 from(2.5f, 2.5f, 0.0f);
    const uint32_t first = world.Add(from, Vec3(6.5f, 2.5f, 0.0f), MetalinksTestBoth, 5, -1.0f, 7);
    const uint32_t second = world.Add(Vec3(2.5f, 6.5f, 0.0f), Vec3(6.5f, 6.5f, 0.0f), MetalinksTestBoth, 9, -1.0f, 7);
    const uint32_t linkId = uint32_t(world.Definition(first).m_nodeSets[0]->m_setId) << 16;
    // Reserving first gives the removal a mark to clear, which the check on m_reserved below
    // relies on.
    world.Metalinks().ReserveMetalink(first);

    world.Metalinks().RemoveMetalink(first);
    // The slot stays and is blanked: no flags, graphs, script or group, while m_from keeps its
    // value. Keeping the slot means that second is still reached by its old index.
    const CMetalinkDefinition& removed = world.Definition(first);
    EXPECT_EQ(world.area.GetGraph(0)->GetLink(linkId), nullptr);
    EXPECT_EQ(removed.m_nodeSets[0], nullptr);
    EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x1), MetalinksTestNone);
    EXPECT_FALSE(removed.m_reserved);
    EXPECT_EQ(removed.m_flags, 0u);
    EXPECT_EQ(removed.m_graphs, 0u);
    EXPECT_EQ(removed.m_script, MetalinksTestNoScript);
    EXPECT_EQ(removed.m_group, MetalinksTestNoGroup);
    EXPECT_EQ(removed.m_from, from);
    EXPECT_EQ(world.Metalinks().GetDefinitionCount(), 2u);
    EXPECT_EQ(world.Definition(second).m_script, 9u);
    // A removed index is not handed out again: with slots 0 and 1 taken, the new link gets 2
    // although 0 is blank. An index kept by someone else thus cannot come to mean another link.
    EXPECT_EQ(world.Add(from, Vec3(6.5f, 2.5f, 0.0f), MetalinksTestFollow), 2u);

    // Again, and never handed out: logged, nothing changes.
    world.Metalinks().ReserveMetalink(second);
    // The three values are an index already removed, the one just past the last slot, and the
    // largest possible. The log is created anew in each pass, so each refusal must write exactly
    // one line.
    for (uint32_t index : {first, 3u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        CWarningLog log;
        world.Metalinks().RemoveMetalink(index);
        EXPECT_EQ(log.m_lines.size(), 1u);
        EXPECT_EQ(world.Metalinks().GetDefinitionCount(), 3u);
        EXPECT_TRUE(world.Definition(second).m_reserved);
        EXPECT_EQ(world.Metalinks().FindMetalinkAt(from, 1.0f, 0x1), 2u);
    }
    {
        CWarningLog log;
        GPathfindManager.DestroyMetaConnection(first);
        EXPECT_EQ(log.m_lines.size(), 1u);
    }

    // Unlike depopulation, unloading drops the definitions too, so indices from before it no
    // longer mean anything.
    world.area.UnloadArea();
    EXPECT_EQ(world.Metalinks().GetDefinitionCount(), 0u);
    EXPECT_FALSE(world.Metalinks().IsInitialised());
}

TEST(Metalinks, AgentPlanningOverAMetaConnectionReservesItAndIsToldItsScript)
{
    // The hole blocks the straight way from y = 1.5 to the goal. The link crosses it at cost 0, so
    // whether an agent takes it depends on whether it may, not on a close call between lengths.
    SMetalinksWorld world(true);
    world.Metalinks().RepopulateArea();
    // Across the hole at cell (4, 4), free, against a walk round it; the
    // goal is its end.
    const Vec3 from(4.5f, 3.0f, 0.0f), to(4.5f, 6.0f, 0.0f), goal = to;
    const uint32_t index = world.Add(from, to, MetalinksTestBoth, 42, 0.0f, 7);
    const uint32_t partner =
        world.Add(Vec3(8.5f, 1.5f, 0.0f), Vec3(8.5f, 8.5f, 0.0f), MetalinksTestFollow, 43, -1.0f, 7);
    const uint32_t spare = world.Add(Vec3(1.5f, 1.5f, 0.0f), Vec3(1.5f, 8.5f, 0.0f), MetalinksTestFollow, 44);

    {
        // Without meta-connections the walk round is taken.
        CMetalinksAgent walker;
        walker.m_mover.m_position = Vec3(4.5f, 1.5f, 0.0f);
        ASSERT_EQ(walker.FindPath(goal, 0.3f, false, 0.0f), 1);
        EXPECT_FALSE(world.Definition(index).m_reserved);
    }

    CMetalinksAgent agent;
    // Meta-connections have to be enabled before the path is planned; without this call the agent
    // would walk round as the one above did.
    agent.EnableMetaconnections();
    agent.m_mover.m_position = Vec3(4.5f, 1.5f, 0.0f);
    ASSERT_EQ(agent.FindPath(goal, 0.3f, false, 0.0f), 1);
    // Planning alone already reserves the link and with it the group, so that nobody else plans
    // over it while the agent is on its way. The script is announced only when the agent gets
    // there.
    EXPECT_TRUE(agent.m_pathFlags & CPathfindData::PATH_HOLDS_METALINK);
    EXPECT_TRUE(world.Definition(index).m_reserved);
    EXPECT_TRUE(world.Definition(partner).m_reserved);
    EXPECT_TRUE(world.GraphLink(index, 0)->m_flags & LF_RESERVED_METALINK);
    EXPECT_TRUE(agent.m_scripts.empty());
    {
        // Reserved: another agent walks round.
        CMetalinksAgent other;
        other.EnableMetaconnections();
        other.m_mover.m_position = Vec3(4.5f, 1.5f, 0.0f);
        ASSERT_EQ(other.FindPath(goal, 0.3f, false, 0.0f), 1);
        EXPECT_FALSE(other.m_pathFlags & CPathfindData::PATH_HOLDS_METALINK);
    }

    // Follows until it reaches the link.
    Vec3 target;
    // Each step puts the agent straight onto the target it was given, so it goes from one path
    // point to the next. The limit of 20 ends the loop if the link is never reached, and the check
    // on m_scripts below then fails.
    for (int step = 0; step < 20 && agent.m_scripts.empty(); ++step)
    {
        ASSERT_TRUE(agent.FollowPath(target));
        agent.m_mover.m_position = target;
    }
    EXPECT_EQ(agent.m_scripts, std::vector<unsigned>{42});
    EXPECT_EQ(agent.m_reservedMetalink, int32_t(index));
    EXPECT_TRUE(world.Definition(index).m_reserved);

    // A second run while it is still held.
    {
        CWarningLog log;
        // Running another meta-link while one is held writes a warning and then switches: the old
        // link and its partner are released, the spare is reserved and its script 44 is announced.
        // A reservation therefore does not leak.
        agent.RunDynamicMetalink(spare);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"Warning: old metalink def still reserved! 0\n"});
    }
    EXPECT_FALSE(world.Definition(index).m_reserved);
    EXPECT_FALSE(world.Definition(partner).m_reserved);
    EXPECT_TRUE(world.Definition(spare).m_reserved);
    EXPECT_EQ(agent.m_scripts, (std::vector<unsigned>{42, 44}));

    agent.OnExternalScriptCompleted();
    EXPECT_FALSE(world.Definition(spare).m_reserved);
    // The value -1 means that no meta-link is held. It differs from every index, since 0 is a real
    // one.
    EXPECT_EQ(agent.m_reservedMetalink, -1);
}

TEST(Metalinks, ScriptCompletionReleasesTheVisitedMetaConnection)
{
    SMetalinksWorld world(true);
    world.Metalinks().RepopulateArea();
    const uint32_t index = world.Add(Vec3(4.5f, 3.0f, 0.0f), Vec3(4.5f, 6.0f, 0.0f), MetalinksTestFind, 42, 0.0f);
    CMetalinksAgent agent;
    agent.EnableMetaconnections();
    // Starting on the link's start: visited at once.
    agent.m_mover.m_position = Vec3(4.5f, 3.0f, 0.0f);
    ASSERT_EQ(agent.FindPath(Vec3(4.5f, 7.5f, 0.0f), 0.3f, false, 0.0f), 1);
    EXPECT_EQ(agent.m_scripts, std::vector<unsigned>{42});
    EXPECT_TRUE(world.Definition(index).m_reserved);
    // Completion must clear both records, the definition's mark and the flag on the graph link; if
    // the flag stayed, the two would contradict each other.
    agent.OnExternalScriptCompleted();
    EXPECT_FALSE(world.Definition(index).m_reserved);
    EXPECT_EQ(world.GraphLink(index, 0)->m_flags & LF_RESERVED_METALINK, 0u);
}

TEST(Metalinks, GraphsRemadeWhilePopulatedAreLeftAloneByDepopulation)
{
    SMetalinksWorld world;
    world.Metalinks().RepopulateArea();
    const uint32_t index = world.Add(Vec3(2.5f, 2.5f, 0.0f), Vec3(6.5f, 2.5f, 0.0f), MetalinksTestFind, 5, -1.0f);
    // Making the graphs again while the meta-links are populated leaves the definition with node
    // sets that date from the graphs before.
    ASSERT_TRUE(world.area.GeneratePathfindData(PathlibTestInput({0.5f, 1.0f})));
    world.area.PaintGraphs();
    const uint32_t nodes = world.area.GetGraph(0)->GetNodeCount();

    // Reserving and releasing are called while the node sets still come from the earlier graphs,
    // so both have to cope with that.
    world.Metalinks().ReserveMetalink(index);
    world.Metalinks().UnReserveMetalink(index);
    world.area.DepopulateArea();
    // The depopulation must forget the old node set but take no nodes out of the new graph, whose
    // count was read after it was made. The next population then enters the link there, with its
    // start at the defined point.
    EXPECT_EQ(world.Definition(index).m_nodeSets[0], nullptr);
    EXPECT_EQ(world.area.GetGraph(0)->GetNodeCount(), nodes);
    world.area.RepopulateArea();
    ASSERT_NE(world.GraphLink(index, 0), nullptr);
    EXPECT_EQ(world.GraphLink(index, 0)->m_nodeA->GetPosition(), Vec3(2.5f, 2.5f, 0.0f));
}
