// Flyer zones and the zone graph, made as scripts make them: containment up
// to the top face, the closest-zone query, line tests through neighbour
// chains, regrouping, the flyer list; neighbours, doors, colours and the
// door search (to a zone, to itself round a cycle, to an acceptor).
#include "core/log/Log.h"
#include "tests/engine/movement/FlyerZoneTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using FlyerZones = CFlyerZonesTest;
using ZoneAstar::CAstar;

// --- Zones ---

TEST_F(FlyerZones, ContainsPointsUpToTheTopFaceAndAnswersTheFirstContainingZone)
{
    // The level is started before any zone is made so that each posted zone joins the graph at
    // once; one posted earlier has no doors and no colour until the start.
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(5, 0, 15, 10);
    EXPECT_TRUE(a.Contains(Vec3(5, 5, 10))) << "a point on the top face is inside";
    EXPECT_FALSE(a.Contains(Vec3(5, 5, 10.01f)));
    // x 7 lies in both boxes, a over 0 to 10 and b over 5 to 15, so order decides and a, made
    // first, is answered. At x 12 only b is left.
    EXPECT_EQ(GFlyerZonesManager.IsInsideFlyerZone(Vec3(7, 5, 5), String("air")), &a) << "the group's first";
    EXPECT_EQ(GFlyerZonesManager.IsInsideFlyerZone(Vec3(12, 5, 5), String("air")), &b);
    EXPECT_EQ(GFlyerZonesManager.IsInsideFlyerZone(Vec3(7, 5, 5), String("sea")), nullptr) << "unknown group";
    ExpectVec3Near(a.GetCentre(), Vec3(5, 5, 5), "the outline's mean at the middle height");
}

TEST_F(FlyerZones, ClosestZoneIsAContainingOneAtOnceElseTheNearestBelowTheLimit)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(5, 0, 15, 10);
    CFlyerZone& far = Zone(40, 0, 50, 10, "air");
    // The limit is a squared distance. From x 18 the nearest wall of b is at x 15, so the distance
    // is 3 and its square 9: a limit of 9 finds nothing, while 1e30 finds b.
    const struct
    {
        Vec3 p;
        float maxSq;
        uint32_t colour;
        CFlyerZone* expected;
    } cases[] = {
        {Vec3(7, 5, 5), 1e30f, CFlyerZonesManager::ANY_COLOR, &a},      // both at 0: the first
        {Vec3(18, 5, 5), 1e30f, CFlyerZonesManager::ANY_COLOR, &b},     // 3 from b
        {Vec3(18, 5, 5), 9.0f, CFlyerZonesManager::ANY_COLOR, nullptr}, // strictly below the limit
        {Vec3(18, 5, 5), 1e30f, far.GetColor(), &far},                  // of far's colour only
    };
    for (const auto& c : cases)
        EXPECT_EQ(GFlyerZonesManager.GetClosestFlyerZone(c.p, String("air"), c.maxSq, c.colour), c.expected)
            << c.p.x << " limit " << c.maxSq;
    EXPECT_EQ(GFlyerZonesManager.GetClosestFlyerZone(Vec3(7, 5, 5), String("sea"), 1e30f, ~0u), nullptr);
}

TEST_F(FlyerZones, LinesPassIntoNeighboursOnlyAndReportWhereTheyLeave)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    Zone(18, 0, 30, 10);
    ASSERT_EQ(a.GetNeighbours().Count(), 1u) << "c does not touch a";
    ASSERT_EQ(b.GetNeighbours().Count(), 2u);
    // The start value lies outside all three zones, so the checks of exit can only pass once a
    // failed line test has written it.
    Vec3 exit(-1, -1, -1);
    // The line runs along y 5 from x 5 to 25. It leaves a at x 10, where b already holds it, and b
    // at x 20, where the third zone does, so no piece of it is outside.
    EXPECT_TRUE(a.ExtendedLineInsideTest(Vec3(5, 5, 5), Vec3(25, 5, 5), exit)) << "through b into c";
    EXPECT_FALSE(a.ExtendedLineInsideTest(Vec3(5, 5, 5), Vec3(5, 15, 5), exit)) << "out through a's side";
    ExpectVec3Near(exit, Vec3(5, 10, 5), "the exit through a's wall");
    // Nothing adjoins the third zone at x 30, so the line is lost there, two zones away from the
    // one that was asked.
    EXPECT_FALSE(a.ExtendedLineInsideTest(Vec3(5, 5, 5), Vec3(35, 5, 5), exit)) << "past c's end";
    ExpectVec3Near(exit, Vec3(30, 5, 5), "the exit through c's far wall");
    const Vec3 traced = a.ScriptsTraceLineInside(5, 5, 5, 5, 15, 5);
    ExpectVec3Near(traced, Vec3(5, 10, 5), "the scripts' trace stops at the exit");
    EXPECT_TRUE(a.ScriptsIsLineInside(5, 5, 5, 25, 5, 5));
}

TEST_F(FlyerZones, RegroupingARegisteredZoneMovesItBetweenRegions)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10, "a");
    CFlyerZone& other = Zone(5, 0, 15, 10, "a");
    // a overlaps both others, and these two overlap each other as well; the group alone decides
    // which of the pairs are connected.
    CFlyerZone& inB = Zone(5, 5, 15, 15, "b");
    ASSERT_TRUE(a.IsConnected(&other));
    a.SetTriggerGroupId("b");
    const TDynArray<CFlyerZone*>* groupA = GFlyerZonesManager.GetGroup(String("a"));
    const TDynArray<CFlyerZone*>* groupB = GFlyerZonesManager.GetGroup(String("b"));
    ASSERT_TRUE(groupA && groupB);
    EXPECT_FALSE(groupA->Contains(&a));
    EXPECT_TRUE(groupB->Contains(&a));
    EXPECT_FALSE(a.IsConnected(&other));
    EXPECT_FALSE(other.IsConnected(&a)) << "the old neighbour lost its door";
    EXPECT_TRUE(a.IsConnected(&inB));
    EXPECT_EQ(a.GetColor(), inB.GetColor());
    EXPECT_NE(a.GetColor(), other.GetColor());
}

TEST_F(FlyerZones, UnregisteringAFlyerMovesTheLastIntoItsSlot)
{
    CFlyerZone& zone = Zone(0, 0, 10, 10);
    CFlyerMovementBehavior& f0 = Flyer(Vec3(1, 1, 1));
    CFlyerMovementBehavior& f1 = Flyer(Vec3(3, 1, 1));
    CFlyerMovementBehavior& f2 = Flyer(Vec3(5, 4, 1));
    for (CFlyerMovementBehavior* f : {&f0, &f1, &f2})
        zone.RegisterFlyer(f);
    // (1 + 3 + 5) / 3 gives 3 and (1 + 1 + 4) / 3 gives 2. This call also fixes the mean for the
    // current game time.
    ExpectVec3Near(zone.GetFlyersCenterOfMass(), Vec3(3, 2, 1), "the flyers' mean");

    zone.UnregisterFlyer(&f2); // the last: the list only shortens
    ASSERT_EQ(zone.GetFlyers().Count(), 2u);
    EXPECT_EQ(zone.GetFlyers()[0], &f0);
    EXPECT_EQ(zone.GetFlyers()[1], &f1);
    EXPECT_EQ(f2.m_indexInZone, 2) << "the leaving flyer's index stays";

    // f0 leaves slot 0 and f1, now the last, is put there. Its stored index must change from 1 to
    // 0 with it, or it would no longer name f1's place in the list.
    zone.UnregisterFlyer(&f0);
    ASSERT_EQ(zone.GetFlyers().Count(), 1u);
    EXPECT_EQ(zone.GetFlyers()[0], &f1);
    EXPECT_EQ(f1.m_indexInZone, 0);
    // Only f1 at (3, 1, 1) remains, yet the answer is still the mean of three, because the clock
    // has not moved since it was computed.
    ExpectVec3Near(zone.GetFlyersCenterOfMass(), Vec3(3, 2, 1), "computed once per game time");
    m_clock.m_gameTime += 0.1f;
    ExpectVec3Near(zone.GetFlyersCenterOfMass(), Vec3(3, 1, 1), "recomputed at a later time");
}

TEST_F(FlyerZones, AnIdOfAnyOtherAreaTriggerIsNoFlyerZone)
{
    CFlyerZone& zone = Zone(0, 0, 10, 10);
    CAreaTrigger* plain = GAgentsManager.CreateNewTriggerZone(static_cast<int>(ETriggerType::DEFAULT), -1);
    CAreaTrigger* passive = GAgentsManager.CreateNewTriggerZone(static_cast<int>(ETriggerType::PASSIVE), -1);
    m_zones.push_back(plain->GetId());
    m_zones.push_back(passive->GetId());
    EXPECT_EQ(GFlyerZonesManager.GetFlyerZone(zone.GetId()), &zone);
    // The id exists but names a trigger of another type, so the lookup has to check the type
    // before it answers with a CFlyerZone.
    EXPECT_EQ(GFlyerZonesManager.GetFlyerZone(plain->GetId()), nullptr);
    EXPECT_EQ(GFlyerZonesManager.GetFlyerZone(passive->GetId()), nullptr);
}

// --- Graph ---

TEST_F(FlyerZones, OverlappingZonesOfDifferentGroupsAreApartAndNeverSearched)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10, "a");
    CFlyerZone& b = Zone(5, 0, 15, 10, "b");
    EXPECT_TRUE(a.GetNeighbours().Empty());
    EXPECT_TRUE(a.GetConnections().m_doors.Empty());
    EXPECT_NE(a.GetColor(), b.GetColor());
    const uint32_t searches = GFlyerZonesManager.GetSearch().GetSearchCount();
    TDynArray<CAstar::COutputNode> path;
    EXPECT_FALSE(GFlyerZonesManager.FindPath(&a, &b, Vec3(5, 5, 5), path));
    EXPECT_EQ(GFlyerZonesManager.GetSearch().GetSearchCount(), searches) << "refused without searching";
}

TEST_F(FlyerZones, ZonesMadeBeforeTheLevelStartsGetDoorsAndColoursOnlyThen)
{
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    Zone(40, 0, 50, 10, ""); // no group: stays out of the graph
    EXPECT_TRUE(a.GetNeighbours().Empty());
    // ~0u stands for no colour yet. Both zones hold it without being connected, so equal colours
    // tell of a route only once the level has started.
    EXPECT_EQ(a.GetColor(), ~0u);
    EXPECT_EQ(b.GetColor(), ~0u);
    GFlyerZonesManager.StartLevel();
    ASSERT_EQ(a.GetConnections().m_doors.Count(), 1u);
    // The overlap spans x 8 to 10 and y and z 0 to 10, so its centre is (9, 5, 5).
    ExpectVec3Near(a.GetConnections().m_doors[0].m_point, Vec3(9, 5, 5), "the door at the overlap's centre");
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_NE(a.GetColor(), ~0u);
    EXPECT_EQ(GFlyerZonesManager.GetNodes().Count(), 2u);
}

TEST_F(FlyerZones, RemovingTheMiddleOfAChainRepaintsBothEnds)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    CFlyerZone& c = Zone(18, 0, 30, 10);
    const uint32_t before = a.GetColor();
    ASSERT_EQ(c.GetColor(), before);
    GAgentsManager.DestroyTriggerZone(b.GetId());
    // Neither end keeps the old colour, so a colour remembered from before the removal matches no
    // part of the broken chain.
    EXPECT_NE(a.GetColor(), before);
    EXPECT_NE(c.GetColor(), before);
    EXPECT_NE(a.GetColor(), c.GetColor());
    EXPECT_TRUE(a.GetNeighbours().Empty());
    EXPECT_TRUE(c.GetConnections().m_doors.Empty());
}

// The door a route leaves by is closed behind it, so the start is entered
// again only by a route through two other zones; on one line the way round
// costs what the start's own door to the last zone costs, and the search
// node pushed last is looked at first.
TEST_F(FlyerZones, ASearchFromAZoneToItselfNeedsACycleOfThree)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10, "chain");
    Zone(8, 0, 20, 10, "chain");
    CFlyerZone& alone = Zone(100, 0, 110, 10, "chain");
    // The ring zones overlap over x 8 to 21, 20 to 21 and 20 to 26, hence the doors at 14.5, 20.5
    // and 23. They overlap the chain zones too, but the group keeps the two sets apart.
    CFlyerZone& p = Zone(0, 0, 30, 10, "ring");
    CFlyerZone& q = Zone(8, 0, 21, 10, "ring");  // door with p at x 14.5
    CFlyerZone& r = Zone(20, 0, 26, 10, "ring"); // doors at x 20.5 with q, 23 with p
    ASSERT_TRUE(p.IsConnected(&q) && q.IsConnected(&r) && r.IsConnected(&p));
    TDynArray<CAstar::COutputNode> path;
    EXPECT_FALSE(GFlyerZonesManager.FindPath(&a, &a, Vec3(5, 5, 5), path)) << "a chain has no way back in";
    EXPECT_FALSE(GFlyerZonesManager.FindPath(&alone, &alone, Vec3(105, 5, 5), path)) << "no neighbours";
    // From x 2 the route through q and r is 12.5 + 6 + 2.5 = 21 long, as long as going straight to
    // the door at 23. The opposite way round would be 21 + 2.5 + 6 = 29.5.
    ASSERT_TRUE(GFlyerZonesManager.FindPath(&p, &p, Vec3(2, 5, 5), path));
    ASSERT_EQ(path.Count(), 4u) << "start, then round the three zones";
    const uint32_t zones[] = {p.GetId(), q.GetId(), r.GetId(), p.GetId()};
    const float xs[] = {2.0f, 14.5f, 20.5f, 23.0f};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(path[i].m_zoneId, zones[i]) << i;
        EXPECT_FLOAT_EQ(path[i].m_point.x, xs[i]) << i;
    }
}

TEST_F(FlyerZones, APathListsTheStartAndEachDoorWithTheZoneEntered)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& a = Zone(0, 0, 10, 10);
    CFlyerZone& b = Zone(8, 0, 20, 10);
    CFlyerZone& c = Zone(18, 0, 30, 10);
    TDynArray<CAstar::COutputNode> path;
    ASSERT_TRUE(GFlyerZonesManager.FindPath(&a, &c, Vec3(2, 5, 5), path));
    ASSERT_EQ(path.Count(), 3u);
    ExpectVec3Near(path[0].m_point, Vec3(2, 5, 5), "the start");
    EXPECT_EQ(path[0].m_zoneId, a.GetId());
    ExpectVec3Near(path[1].m_point, Vec3(9, 5, 5), "the door into b");
    EXPECT_EQ(path[1].m_zoneId, b.GetId());
    ExpectVec3Near(path[2].m_point, Vec3(19, 5, 5), "the door into c");
    EXPECT_EQ(path[2].m_zoneId, c.GetId());
}

// Accepts whatever zone it is offered and counts the offers, so a search with it can end at the
// first zone it reaches.
class CAcceptEvery final : public CAstar::CAcceptor
{
public:
    bool Accept(ZoneAstar::CNode*) override
    {
        ++m_asked;
        return true;
    }
    int m_asked = 0;
};

TEST_F(FlyerZones, AnAllAcceptingAcceptorGivesTheTwoNodePathToTheNearestDoor)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& hub = Zone(0, 0, 20, 10);
    Zone(-2, 0, 1, 10);                       // door at x -0.5: 8.5 from the start
    CFlyerZone& near = Zone(15, 0, 30, 10);   // door at x 17.5: 9.5 from the start... nearer on y below
    CFlyerZone& nearest = Zone(5, -3, 12, 1); // door at (8.5, 0.5): the nearest
    (void)near;
    CAcceptEvery every;
    TDynArray<CAstar::COutputNode> path;
    ASSERT_TRUE(GFlyerZonesManager.FindPath(&hub, &every, Vec3(8, 2, 5), path));
    ASSERT_EQ(path.Count(), 2u);
    ExpectVec3Near(path[0].m_point, Vec3(8, 2, 5), "the start");
    EXPECT_EQ(path[1].m_zoneId, nearest.GetId());
    // One question is enough, because the first zone offered is accepted; a higher count would
    // mean that the search went on after that.
    EXPECT_EQ(every.m_asked, 1) << "the start zone is never offered";
}

TEST_F(FlyerZones, DoorDistancesSitInTheTriangularTable)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& hub = Zone(0, 0, 20, 20);
    Zone(-5, 0, 2, 20);
    Zone(18, 0, 25, 20);
    Zone(0, 18, 20, 25);
    Zone(0, -5, 20, 2);
    const ZoneAstar::CConnectionsArray& c = hub.GetConnections();
    const uint32_t n = c.m_doors.Count();
    ASSERT_EQ(n, 4u);
    // Four doors need 10 entries: 6 for the pairs of doors and 4 for the distances from the
    // centre.
    ASSERT_EQ(c.m_distances.Count(), n * (n + 1) / 2);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(c.CentreDistance(i), (hub.GetCentre() - c.m_doors[i].m_point).Length(), 1e-4f);
        for (uint32_t j = 0; j < n; ++j)
        {
            if (i == j)
                continue;
            // Doors count from 1 here, the larger first, so both orders of a pair reach one slot.
            // Doors 0 and 1 give h 2, l 1 and slot 2; doors 2 and 3 give h 4, l 3 and slot 9, the
            // last of the ten.
            const uint32_t h = std::max(i, j) + 1, l = std::min(i, j) + 1;
            const float expected = (c.m_doors[i].m_point - c.m_doors[j].m_point).Length();
            EXPECT_NEAR(c.m_distances[(h - 1) * h / 2 + l], expected, 1e-4f) << i << "-" << j;
            EXPECT_NEAR(c.Distance(i, j), expected, 1e-4f);
        }
    }
}

TEST_F(FlyerZones, ASearchExpandsZonesOfMoreThanSixtyFourDoors)
{
    GFlyerZonesManager.StartLevel();
    CFlyerZone& hub = Zone(0, 0, 1000, 10);
    CFlyerZone* last = nullptr;
    // The spurs are 4 wide and start 12 apart, so gaps of 8 keep them from touching each other,
    // while each overlaps the hub over y 8 to 10 and gives it one door.
    for (int i = 0; i < 80; ++i)
        last = &Zone(float(i * 12), 8, float(i * 12 + 4), 20);
    CFlyerZone& beyond = Zone(float(79 * 12), 18, float(79 * 12 + 4), 30);
    ASSERT_EQ(hub.GetConnections().m_doors.Count(), 80u);
    ASSERT_TRUE(last->IsConnected(&beyond));
    TDynArray<CAstar::COutputNode> path;
    // Entering the hub from the first spur expands all its other doors.
    CFlyerZone& first = *GFlyerZonesManager.GetFlyerZone(m_zones[1]);
    // The hub was made first, so m_zones[1] is the first spur. The route is first spur, hub, last
    // spur, beyond, which makes the four entries.
    ASSERT_TRUE(GFlyerZonesManager.FindPath(&first, &beyond, Vec3(2, 15, 5), path));
    ASSERT_EQ(path.Count(), 4u);
    EXPECT_EQ(path[3].m_zoneId, beyond.GetId());
}
} // namespace
