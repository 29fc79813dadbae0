// Area triggers and trigger zones over a test world and the real script host:
// the agents manager's ids and lists, membership from the agents' X order
// with the zone flags and heights, the order of ENTERED and LEFT events as
// q_TriggerEvents.Event receives them, flags that let members go, moveable
// zones moved and turned, creatures moving in and out, and handlers that
// destroy the zone whose events they receive.
#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/MoveableTriggerZone.h"
#include "engine/world/TriggerZone.h"
#include "engine/world/TriggerZoneScript.h"
#include "tests/support/ScriptVectorClasses.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// One call of the script's Event, kept as plain ids so that it outlives the zone. Equality by
// value lets a test match a whole sequence, order included, against an expected list.
struct SEvent
{
    unsigned zone;
    int event;
    unsigned agent;
    bool operator==(const SEvent& o) const { return zone == o.zone && event == o.event && agent == o.agent; }
};

// File-wide because the native function that Squirrel calls gets no pointer to the fixture. SetUp
// empties it, and tests clear it between steps so that a comparison covers one step.
std::vector<SEvent> GEvents;
// Run after each event is recorded (a handler's own action).
std::function<void(const SEvent&)> GOnEvent;

SQInteger RecordZoneEvent(HSQUIRRELVM vm)
{
    // Stack slot 1 holds the call's environment, so the three arguments start at slot 2.
    SQInteger zone = 0, event = 0, agent = 0;
    sq_getinteger(vm, 2, &zone);
    sq_getinteger(vm, 3, &event);
    sq_getinteger(vm, 4, &agent);
    const SEvent recorded{static_cast<unsigned>(zone), static_cast<int>(event), static_cast<unsigned>(agent)};
    // Stored before the hook runs, so an event whose handler destroys its zone is still on record.
    GEvents.push_back(recorded);
    if (GOnEvent)
        GOnEvent(recorded);
    // Zero tells Squirrel that no value is returned to the script.
    return 0;
}

// The leading :: looks the native function up in the root table, where SetUp registers it under
// this name.
const char* const TriggerEventsScript = R"SQ(
q_TriggerEvents <- { function Event(zone, event, agent) { ::RecordZoneEvent(zone, event, agent); } };
)SQ";

constexpr int ENTERED = static_cast<int>(ETriggerEvents::ENTERED);
constexpr int LEFT = static_cast<int>(ETriggerEvents::LEFT);
constexpr unsigned CREATURE = COLLISION_IS_CREATURE;
// Carries both bits. COLLISION_IS_PLAYER alone is used below for an agent that zones must ignore,
// since it lacks the creature bit.
constexpr unsigned PLAYER = COLLISION_IS_CREATURE | COLLISION_IS_PLAYER;

// An agent with a creature behaviour, in the world and the agents manager.
struct STestAgent
{
    // Declared before the agent that points to it: members are destroyed in reverse order, so the
    // behaviour outlives the agent.
    CCreatureMoveBehavior behavior;
    CMoveAgent agent;
};

// Gives each test a script host with a recording event handler, a world, and helpers that note
// what they create, so that Reset can undo it even when a test stops at a failed ASSERT.
class TriggerZones : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        // The allocator in use before is kept, because TearDown has to hand it to CloseScriptHost.
        m_previousAllocator = OpenScriptHost();
        // The root table is pushed, held through a handle and popped again, which leaves the VM's
        // stack as it was.
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        // The "iii" mask matches the three integers that RecordZoneEvent reads from its slots.
        SquirrelVM::CreateFunctionGlobal(&RecordZoneEvent, "RecordZoneEvent", "iii");
        ASSERT_TRUE(GSquirrel.RunCode(TriggerEventsScript));
        GEvents.clear();
        GOnEvent = nullptr;
    }

    void TearDown() override
    {
        // The hook may capture locals of a test body that has already ended, so it goes before
        // anything here can raise an event.
        GOnEvent = nullptr;
        // Has to come before the world is released, because RemoveAgent detaches agents through
        // m_world.
        Reset();
        m_world.reset();
        // The handle to the root table is replaced with an empty object while the VM it belongs to
        // is still open.
        SetScriptHostRootTable(CScriptObject());
        CloseScriptHost(m_previousAllocator);
        CGlobalStateTest::TearDown();
    }

    // Destroys the zones and takes the agents away.
    void Reset()
    {
        // Works by id and not by pointer: a handler may already have destroyed a zone that is
        // still noted here, and destroying an unknown id does nothing.
        for (unsigned id : m_zones)
            GAgentsManager.DestroyTriggerZone(id);
        m_zones.clear();
        // Agents that a test took out itself are skipped by the check in RemoveAgent.
        for (auto& agent : m_agents)
            RemoveAgent(agent->agent);
        m_agents.clear();
    }

    // Lists an agent without testing zones: it becomes a member through a zone's update or through
    // a move. Id, position and flags are set before InsertAgent because the manager files agents
    // by X. The reference stays valid until Reset.
    CMoveAgent& AddAgent(int id, const Vec3& position, unsigned flags = CREATURE, float verticalOffset = 0.0f)
    {
        // Held through a pointer, so growth of the vector does not move agents that the world and
        // the manager point to.
        m_agents.push_back(std::make_unique<STestAgent>());
        CMoveAgent& agent = m_agents.back()->agent;
        agent.m_id = id;
        agent.m_behavior = &m_agents.back()->behavior;
        agent.m_position = position;
        agent.m_collisionFlags = flags;
        agent.SetCollisionVerticalOffset(verticalOffset);
        (*m_world)->AttachAgent(&agent);
        GAgentsManager.InsertAgent(&agent);
        return agent;
    }
    // Puts the agent at position without telling its zones (it leaves the
    // manager's X order and comes back).
    static void Place(CMoveAgent& agent, const Vec3& position)
    {
        // The manager keeps its list sorted by X, so the position changes while the agent is off
        // the list. Changing it in place would leave the agent filed under its old X.
        GAgentsManager.RemoveAgent(&agent);
        agent.m_position = position;
        GAgentsManager.InsertAgent(&agent);
    }
    // Out of the manager and the world: the agent no longer exists.
    void RemoveAgent(CMoveAgent& agent)
    {
        // Lets a test remove an agent and Reset come across it again. The object itself lives on
        // in m_agents until then.
        if (!agent.m_listed)
            return;
        GAgentsManager.RemoveAgent(&agent);
        (*m_world)->DetachAgent(&agent);
    }

    // A zone of type over the square [x0, x1] × [y0, y1] from z 0 up to height.
    template <class TZone = CTriggerZone>
    TZone& MakeZone(float x0, float y0, float x1, float y1, float height = 2.0f,
                    ETriggerType type = ETriggerType::DEFAULT)
    {
        // Zones made here share the script id 40, so tests that look a zone up by script id create
        // theirs directly.
        CAreaTrigger* zone = GAgentsManager.CreateNewTriggerZone(static_cast<int>(type), 40);
        m_zones.push_back(zone->GetId());
        zone->AddPoint(Vec3(x0, y0, 0.0f));
        zone->AddPoint(Vec3(x1, y0, 0.0f));
        zone->AddPoint(Vec3(x1, y1, 0.0f));
        zone->AddPoint(Vec3(x0, y1, 0.0f));
        zone->SetHeight(height);
        // The cast is unchecked: TZone must suit the type passed, which is why a PASSIVE trigger
        // is asked for as CAreaTrigger.
        return *static_cast<TZone*>(zone);
    }

    // Returns a copy in the zone's own order, so a snapshot taken during an event does not change
    // afterwards. Tests compare it with ascending ids.
    static std::vector<int> Members(const CTriggerZone& zone)
    {
        return std::vector<int>(zone.GetObjectsInside().begin(), zone.GetObjectsInside().end());
    }
    // The agent's side of membership. Zone and agent each keep the other's id, so tests check both
    // to catch a link that was dropped on one side.
    static std::vector<unsigned> ZonesOf(const CMoveAgent& agent)
    {
        const auto& zones = agent.GetBehavior()->AsTriggerable()->GetZones();
        return std::vector<unsigned>(zones.begin(), zones.end());
    }

    std::unique_ptr<CTestWorld> m_world = std::make_unique<CTestWorld>();
    std::vector<std::unique_ptr<STestAgent>> m_agents;
    std::vector<unsigned> m_zones;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

// --- The agents manager's zones ---

TEST_F(TriggerZones, TypesGetTheirClassIdBitsAndList)
{
    struct SCase
    {
        ETriggerType type;
        unsigned topBits;
        bool isZone;     // found by GetTriggerZone
        bool isMoveable; // AsMoveable answers the zone
    };
    // The two top bits of an id tell the passive kinds apart from the zones. Type 7 is no named
    // type and is expected to behave as DEFAULT.
    const SCase cases[] = {
        {ETriggerType::DEFAULT, 0, true, false},
        {ETriggerType::MOVEABLE, 0, true, true},
        {ETriggerType::PASSIVE, 0x80000000u, false, false},
        {ETriggerType::FLYER, 0xC0000000u, false, false},
        {static_cast<ETriggerType>(7), 0, true, false},
    };
    // Starts at 0, so the first key has to be above 0 as well.
    unsigned previousKey = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        CAreaTrigger* zone =
            GAgentsManager.CreateNewTriggerZone(static_cast<int>(c.type), 90 + static_cast<int>(c.type));
        const unsigned id = zone->GetId();
        m_zones.push_back(id);
        // An id splits into kind bits and a 24-bit key: 0x80000005, for example, is a passive
        // trigger with key 5.
        EXPECT_EQ(id & 0xC0000000u, c.topBits);
        EXPECT_GT(id & 0x00FFFFFFu, previousKey); // one counter for every kind
        previousKey = id & 0x00FFFFFFu;
        EXPECT_EQ(zone->GetScriptId(), 90 + static_cast<int>(c.type));
        EXPECT_EQ(GAgentsManager.GetAreaTrigger(id), zone);
        // For the passive kinds the lookup must not answer the trigger, although GetAreaTrigger
        // finds it under the same id.
        EXPECT_EQ(GAgentsManager.GetTriggerZone(id) == zone, c.isZone);
        EXPECT_EQ(zone->AsMoveable(), c.isMoveable ? zone : nullptr);
        EXPECT_EQ(GAgentsManager.GetAreaTriggerByScriptId(zone->GetScriptId()), id);
        // The dynamic cast shows that a flyer is built as a kind of passive trigger and not merely
        // given other id bits.
        if (c.type == ETriggerType::FLYER)
        {
            EXPECT_NE(dynamic_cast<CPassiveTrigger*>(zone), nullptr);
        }
    }
    EXPECT_EQ(GAgentsManager.GetAreaTriggerByScriptId(12345), CAreaTrigger::INVALID_ID);
}

TEST_F(TriggerZones, DestroyForgetsTheZoneAndUnknownIdsFindNothing)
{
    CLogRecorder log;
    GLogSystem.TraceLog(&log);
    // Neither id goes into m_zones, since the test destroys both itself.
    const unsigned passive = GAgentsManager.CreateNewTriggerZone(2, 5)->GetId();
    const unsigned zone = GAgentsManager.CreateNewTriggerZone(0, 6)->GetId();
    GAgentsManager.DestroyTriggerZone(passive);
    GAgentsManager.DestroyTriggerZone(zone);
    GAgentsManager.DestroyTriggerZone(zone);                  // again: nothing
    GAgentsManager.DestroyTriggerZone(passive & 0x00FFFFFFu); // the key alone names no zone
    EXPECT_EQ(GAgentsManager.GetAreaTrigger(passive), nullptr);
    EXPECT_EQ(GAgentsManager.GetTriggerZone(zone), nullptr);
    EXPECT_EQ(GAgentsManager.GetAreaTriggerByScriptId(5), CAreaTrigger::INVALID_ID);
    char expected[32];
    // The longest text is 18 characters, 8 hex digits, the line break and the terminator: 28 of
    // the 32 bytes.
    std::snprintf(expected, sizeof(expected), "Area trigger null %x\n", passive);
    // One lookup of the destroyed passive id logs the message once. The repeated destroys and the
    // search by script id must not add the same line.
    EXPECT_EQ(log.Count(expected), 1);
    // The recorder is a local, so the log system has to let go of it before the test returns.
    GLogSystem.UnTraceLog(&log);
}

TEST_F(TriggerZones, ObjectInsideAnswersMinusOnePastTheCount)
{
    CTriggerZone& zone = MakeZone(0, 0, 4, 4);
    AddAgent(3, {1, 1, 0});
    AddAgent(8, {2, 2, 0});
    zone.UpdateObjectsInside();
    // Covers the same square as the zone, yet a passive trigger reports no agents although two
    // stand in it.
    CAreaTrigger& passive = MakeZone<CAreaTrigger>(0, 0, 4, 4, 2, ETriggerType::PASSIVE);
    EXPECT_EQ(zone.GetObjectsInsideCount(), 2u);
    EXPECT_EQ(zone.GetObjectInside(0), 3);
    EXPECT_EQ(zone.GetObjectInside(1), 8);
    EXPECT_EQ(zone.GetObjectInside(2), -1);
    // The largest unsigned index would become -1 if it were treated as signed and could then slip
    // past a check against the count.
    EXPECT_EQ(zone.GetObjectInside(0xFFFFFFFFu), -1);
    EXPECT_EQ(passive.GetObjectsInsideCount(), 0u);
    EXPECT_EQ(passive.GetObjectInside(0), -1);
}

TEST_F(TriggerZones, OccluderOfTheZoneIsTheManagersWithItsPolygonAndHeights)
{
    // The global manager is left without an area, as found.
    struct SUnload
    {
        // Done in a destructor so that the area is unloaded even when an ASSERT leaves the test
        // early.
        ~SUnload() { GPathfindManager.UnloadArea(); }
    } unload;
    // Occluders live in the navmesh's map, so an area has to exist before one can be spawned.
    GPathfindManager.CreateEmptyArea();
    CAreaTrigger& zone = MakeZone(1, 1, 3, 3, 2.0f);
    const int persistent = zone.SpawnOccluder(true, 0x4);
    const int dynamic = zone.SpawnOccluder(false, 0);
    EXPECT_GT(persistent, 0);
    // Persistent and dynamic occluders draw their ids from one sequence.
    EXPECT_EQ(dynamic, persistent + 1);

    PathLib::COccludersMap& occluders = GPathfindManager.GetNavmesh()->GetOccludersMap();
    PathLib::COccluder* occluder = occluders.GetOccluder(persistent);
    ASSERT_NE(occluder, nullptr);
    EXPECT_TRUE(occluder->GetIsPersistant());
    EXPECT_FALSE(occluders.GetOccluder(dynamic)->GetIsPersistant());
    EXPECT_EQ(occluder->m_groupFlags, 0x4u);
    EXPECT_EQ(occluder->m_bbox.min, Vec3(1.0f, 1.0f, 0.0f));
    // The square gives X and Y, and the zone's height of 2 above its bottom at 0 gives the upper
    // Z.
    EXPECT_EQ(occluder->m_bbox.max, Vec3(3.0f, 3.0f, 2.0f));
    ASSERT_NE(occluder->AsConvexOccluder(), nullptr);
    EXPECT_EQ(occluder->AsConvexOccluder()->m_vertices.Count(), 4u);
}

// --- Membership and events ---

TEST_F(TriggerZones, UpdateTakesCreaturesInsideThePolygonBetweenBottomAndTop)
{
    struct SCase
    {
        const char* what;
        Vec3 position;
        unsigned flags;
        float verticalOffset;
        unsigned zoneFlags;
        bool inside;
    };
    // An agent's top is its Z plus its vertical offset. 0 + 2.0 just reaches the zone's top at 2.0
    // and counts as inside, while 0.5 + 1.6 = 2.1 does not. Flag 1 admits creatures, 2 players
    // alone and 0 no one. The creature bit is needed even with flags 3.
    const SCase cases[] = {
        {"a creature inside", {1, 1, 0.5f}, CREATURE, 1.0f, 1, true},
        {"standing on the bottom, its top at the zone's", {1, 1, 0}, CREATURE, 2.0f, 1, true},
        {"not a creature", {1, 1, 0.5f}, COLLISION_IS_PLAYER, 0, 3, false},
        {"the player in a player-only zone", {1, 1, 0.5f}, PLAYER, 0, 2, true},
        {"a creature in a player-only zone", {1, 1, 0.5f}, CREATURE, 0, 2, false},
        {"a disabled zone", {1, 1, 0.5f}, PLAYER, 0, 0, false},
        {"its top lifted above the zone's", {1, 1, 0.5f}, CREATURE, 1.6f, 1, false},
        {"standing below the bottom", {1, 1, -0.1f}, CREATURE, 0.5f, 1, false},
        {"in the bounds, outside the polygon", {3.5f, 3.5f, 0.5f}, CREATURE, 0, 1, false},
        {"beyond the X range", {4.5f, 1, 0.5f}, CREATURE, 0, 1, false},
        {"before the X range", {-0.5f, 1, 0.5f}, CREATURE, 0, 1, false},
    };
    // A triangle: (3.5, 3.5) lies in its bounds but not inside it.
    CTriggerZone& zone = *static_cast<CTriggerZone*>(GAgentsManager.CreateNewTriggerZone(0, 1));
    m_zones.push_back(zone.GetId());
    zone.AddPoint({0, 0, 0});
    zone.AddPoint({4, 0, 0});
    zone.AddPoint({0, 4, 0});
    zone.SetHeight(2.0f);
    int id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMoveAgent& agent = AddAgent(id, c.position, c.flags, c.verticalOffset);
        // Set before the update, because new flags by themselves let no one in.
        zone.ScriptsSetFlags(c.zoneFlags);
        zone.UpdateObjectsInside();
        EXPECT_EQ(Members(zone), c.inside ? std::vector<int>{id} : std::vector<int>{});
        EXPECT_EQ(ZonesOf(agent), c.inside ? std::vector<unsigned>{zone.GetId()} : std::vector<unsigned>{});
        RemoveAgent(agent);
        // The agent is gone from the manager, so this update drops its id and the next case starts
        // with an empty zone.
        zone.UpdateObjectsInside();
        EXPECT_TRUE(Members(zone).empty());
        ++id;
    }
}

TEST_F(TriggerZones, EventsComeInAscendingIdsWhileTheZoneHoldsTheOldMembers)
{
    CTriggerZone& zone = MakeZone(0, 0, 10, 10);
    CMoveAgent& five = AddAgent(5, {1, 1, 0});
    CMoveAgent& nine = AddAgent(9, {2, 1, 0});
    CMoveAgent& three = AddAgent(3, {20, 1, 0});
    CMoveAgent& one = AddAgent(1, {21, 1, 0});
    zone.UpdateObjectsInside();
    ASSERT_EQ(Members(zone), (std::vector<int>{5, 9}));
    GEvents.clear();

    // During the events the zone still holds the old members.
    std::vector<std::vector<int>> seen;
    // Reads the zone from inside each event, which shows what a script handler would see if it
    // queried the members at that moment.
    GOnEvent = [&](const SEvent&) { seen.push_back(Members(zone)); };
    for (CMoveAgent* agent : {&five, &nine})
        Place(*agent, {30, 1, 0});
    for (CMoveAgent* agent : {&three, &one})
        Place(*agent, {3, 3, 0});
    zone.UpdateObjectsInside();
    const unsigned z = zone.GetId();
    // Entering and leaving agents are merged into one sequence by id. Agents 3 and 1 were placed
    // in that order at the same X, and 1 is still reported first.
    EXPECT_EQ(GEvents, (std::vector<SEvent>{{z, ENTERED, 1}, {z, ENTERED, 3}, {z, LEFT, 5}, {z, LEFT, 9}}));
    for (const auto& members : seen)
        EXPECT_EQ(members, (std::vector<int>{5, 9}));
    // The new list takes effect once the events have been sent.
    EXPECT_EQ(Members(zone), (std::vector<int>{1, 3}));
    EXPECT_EQ(ZonesOf(three), std::vector<unsigned>{z});
    EXPECT_TRUE(ZonesOf(five).empty());

    // Nothing changed: nothing is raised.
    GEvents.clear();
    zone.UpdateObjectsInside();
    EXPECT_TRUE(GEvents.empty());

    // A lower id leaving comes before a higher one entering.
    Place(one, {30, 1, 0});
    Place(nine, {3, 3, 0});
    zone.UpdateObjectsInside();
    // Agent 3 stays inside throughout, so it raises nothing here.
    EXPECT_EQ(GEvents, (std::vector<SEvent>{{z, LEFT, 1}, {z, ENTERED, 9}}));
}

TEST_F(TriggerZones, FlagsLetGoOfExistingAgentsOnlyAndEnterNoOne)
{
    CTriggerZone& zone = MakeZone(0, 0, 10, 10);
    CMoveAgent& player = AddAgent(4, {1, 1, 0}, PLAYER);
    CMoveAgent& creature = AddAgent(2, {2, 2, 0});
    CMoveAgent& gone = AddAgent(7, {3, 3, 0});
    CMoveAgent& other = AddAgent(6, {4, 4, 0});
    zone.UpdateObjectsInside();
    // The zone is not updated after this, so it still lists id 7 although no such agent exists. A
    // change of flags leaves that id in place and raises no LEFT for it.
    RemoveAgent(gone);
    const unsigned z = zone.GetId();
    struct SCase
    {
        unsigned flags;
        std::vector<SEvent> events;
        std::vector<int> members;
    };
    // The cases run in order on one zone, each starting from the members the last one left.
    // PLAYER_ONLY drops creatures 2 and 6, DEFAULT does not bring them back, and DISABLED drops
    // the player, leaving the stale 7.
    const SCase cases[] = {
        {static_cast<unsigned>(ETriggerFlags::PLAYER_ONLY), {{z, LEFT, 2}, {z, LEFT, 6}}, {4, 7}},
        {static_cast<unsigned>(ETriggerFlags::DEFAULT), {}, {4, 7}}, // the creatures come back only by an update
        {static_cast<unsigned>(ETriggerFlags::DISABLED), {{z, LEFT, 4}}, {7}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        GEvents.clear();
        zone.ScriptsSetFlags(c.flags);
        EXPECT_EQ(zone.GetFlags(), c.flags);
        EXPECT_EQ(GEvents, c.events);
        EXPECT_EQ(Members(zone), c.members);
    }
    EXPECT_TRUE(ZonesOf(player).empty());
    EXPECT_TRUE(ZonesOf(creature).empty());
    EXPECT_TRUE(ZonesOf(other).empty());
}

TEST_F(TriggerZones, CreaturesMovingInAndOutTellTheirZones)
{
    // The first two squares overlap between X 3 and 4, so an agent at 3.5 belongs to both. The
    // thin zone is 0.2 wide and lies between the stops at X 9 and 11.
    CTriggerZone& left = MakeZone(0, 0, 4, 4);
    CTriggerZone& right = MakeZone(3, 0, 7, 4);
    CTriggerZone& thin = MakeZone(10, 0, 10.2f, 4);
    CMoveAgent& agent = AddAgent(11, {-5, 1, 0});
    // Makes the same moves as the creature, so an event or a membership caused by it would show up
    // as a mismatch.
    CMoveAgent& notCreature = AddAgent(12, {-5, 2, 0}, COLLISION_IS_PLAYER);
    const unsigned l = left.GetId(), r = right.GetId(), t = thin.GetId();
    struct SCase
    {
        Vec3 to;
        // False tests the end point alone; true tests the stretch from the old position as well.
        bool continuous;
        std::vector<SEvent> events;
        std::vector<unsigned> zones;
    };
    // Each move starts where the last one ended. The step from 9 to 11 misses the zone at 10 to
    // 10.2, while the continuous step back to 9 meets it and makes the agent a member, although it
    // ends outside the zone.
    const SCase cases[] = {
        {{1, 1, 0}, false, {{l, ENTERED, 11}}, {l}},
        {{1.5f, 1, 0}, false, {}, {l}}, // standing in: no second ENTERED
        {{3.5f, 1, 0}, false, {{r, ENTERED, 11}}, {l, r}},
        {{6, 1, 0}, false, {{l, LEFT, 11}}, {r}},
        {{9, 1, 0}, false, {{r, LEFT, 11}}, {}},
        {{11, 1, 0}, false, {}, {}},                // jumped over the thin zone
        {{9, 1, 0}, true, {{t, ENTERED, 11}}, {t}}, // swept through it
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.to.x);
        GEvents.clear();
        for (CMoveAgent* moved : {&agent, &notCreature})
        {
            // Unlike Place, this changes the position while the agent is listed and then has
            // UpdatePosition file it anew and tell the zones.
            moved->m_position = c.to;
            moved->UpdatePosition(c.continuous); // as a behaviour's move
        }
        EXPECT_EQ(GEvents, c.events);
        EXPECT_EQ(ZonesOf(agent), c.zones);
        EXPECT_TRUE(ZonesOf(notCreature).empty());
        for (CTriggerZone* zone : {&left, &right, &thin})
        {
            // Checks the zone's side against the list expected on the agent's side. At most one
            // agent can be a member, because the other is no creature.
            const bool member = zone->GetObjectsInside().Count() == 1;
            bool listed = false;
            for (unsigned id : c.zones)
                listed |= id == zone->GetId();
            EXPECT_EQ(member, listed);
        }
    }
}

TEST_F(TriggerZones, AgentsStaySortedByXAsTheyMove)
{
    CMoveAgent& a = AddAgent(1, {5, 0, 0});
    CMoveAgent& b = AddAgent(2, {1, 0, 0});
    CMoveAgent& c = AddAgent(3, {3, 0, 0});
    unsigned count = 0;
    // The sorted X values are 1, 3 and 5, so the first agent not left of 2 is at index 1. The
    // count reports all listed agents, not those from that index on.
    EXPECT_EQ(GAgentsManager.GetFirstIndex(2.0f, count), 1u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(GAgentsManager.GetListedAgent(1), &c);
    // Going from X 1 to 9 takes the agent from the front of the list to the back: 3, 5, 9.
    b.SetPosition({9, 0, 0});
    EXPECT_EQ(GAgentsManager.GetListedAgent(0), &c);
    EXPECT_EQ(GAgentsManager.GetListedAgent(1), &a);
    EXPECT_EQ(GAgentsManager.GetListedAgent(2), &b);
    // With no agent that far out, the answer is the count, which works as an end index.
    EXPECT_EQ(GAgentsManager.GetFirstIndex(100.0f, count), 3u);
}

// --- Moveable zones ---

TEST(MoveableTriggerZone, OnlyTheTurnAboutZCounts)
{
    // Cosine and sine of 45 degrees, the half angle that a quaternion uses for a quarter turn.
    const float h = std::sqrt(0.5f);
    struct SCase
    {
        const char* what;
        Quaternion in;
        Quaternion out;
    };
    // Components are in the order w, x, y, z. A tilt about X or Y leaves no turn and gives the
    // identity, while a turn about Z comes back unchanged.
    const SCase cases[] = {
        {"90 degrees about X", {h, h, 0, 0}, {1, 0, 0, 0}},
        {"90 degrees about Z", {h, 0, 0, h}, {h, 0, 0, h}},
        {"identity", {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"90 degrees about Y (straight up, no turn)", {h, 0, h, 0}, {1, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Quaternion q = CMoveableTriggerZone::GetOnlyRollRotation(c.in.w, c.in.x, c.in.y, c.in.z);
        EXPECT_NEAR(q.w, c.out.w, 1e-6f);
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_NEAR(q.z, c.out.z, 1e-6f);
    }
}

TEST_F(TriggerZones, MoveableZoneKeepsALocalPolygonAndMovesItsBounds)
{
    auto& zone = *static_cast<CMoveableTriggerZone*>(GAgentsManager.CreateNewTriggerZone(1, 0));
    m_zones.push_back(zone.GetId());
    zone.SetHeight(2.0f);
    // For a moveable zone these are offsets from its position, not world points.
    for (const Vec3& local : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0)})
        zone.ComputePoint(local);
    // Y reaches down to -1 although no point lies below 0: the bounds extend equally on both sides
    // of the origin, so a turn need not change them.
    EXPECT_EQ(zone.GetLocalBounds(), Box(Vec3(-1, -1, 0), Vec3(1, 1, 2)));

    zone.SetPosition(10, 0, 0);
    // The local bounds shifted by the position: -1 + 10 = 9 and 1 + 10 = 11.
    EXPECT_EQ(zone.GetBounds().min, Vec3(9, -1, 0));
    EXPECT_EQ(zone.GetBounds().max, Vec3(11, 1, 2));
    ASSERT_EQ(zone.GetPoints().Count(), 3u);
    EXPECT_EQ(zone.GetPoints()[0], Vec2(11, 0));
    EXPECT_EQ(zone.GetPoints()[1], Vec2(10, 1));
    EXPECT_EQ(zone.GetPoints()[2], Vec2(9, 0));

    // A quarter turn: local (lx, ly) lands at (px + ly, py − lx); the bounds stay.
    const float h = std::sqrt(0.5f);
    zone.SetOrientation(h, 0, 0, h);
    // With the position at (10, 0), local (1, 0) lands at (10 + 0, 0 - 1) = (10, -1), (0, 1) at
    // (11, 0) and (-1, 0) at (10, 1).
    const Vec2 expected[] = {{10, -1}, {11, 0}, {10, 1}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(zone.GetPoints()[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(zone.GetPoints()[i].y, expected[i].y, 1e-5f);
    }
    EXPECT_EQ(zone.GetBounds().max, Vec3(11, 1, 2));

    zone.ResetPoints();
    EXPECT_EQ(zone.GetLocalPoints().Count(), 0u);
    EXPECT_EQ(zone.GetLocalBounds(), Box::Empty());
}

TEST_F(TriggerZones, MovingAndTurningUpdateTheAgentsOnlyWhenSomethingChanges)
{
    auto& zone = *static_cast<CMoveableTriggerZone*>(GAgentsManager.CreateNewTriggerZone(1, 0));
    m_zones.push_back(zone.GetId());
    zone.SetHeight(2.0f);
    // A wedge to the +X side of the position: turning it sweeps agents.
    for (const Vec3& local : {Vec3(0, 0, 0), Vec3(4, -1, 0), Vec3(4, 1, 0)})
        zone.ComputePoint(local);
    // At X 3 the wedge is 0.75 wide to either side of its axis, so this agent is inside until the
    // wedge turns away.
    AddAgent(1, {3, 0, 0});  // +X of the origin
    AddAgent(2, {0, -3, 0}); // −Y: a quarter turn (x → −y) brings the wedge here
    const float h = std::sqrt(0.5f);
    const unsigned z = zone.GetId();
    struct SCase
    {
        const char* what;
        std::function<void()> action;
        std::vector<SEvent> events;
        std::vector<int> members;
    };
    // The cases build on one another. After the quarter turn the wedge points to -Y, so agent 1
    // leaves and agent 2 enters, reported by id and not by kind. Negating all four components of a
    // quaternion gives the same rotation, so that case raises nothing.
    const SCase cases[] = {
        {"a new position", [&] { zone.SetPosition(0.001f, 0, 0); }, {{z, ENTERED, 1}}, {1}},
        {"the same position", [&] { zone.SetPosition(0.001f, 0, 0); }, {}, {1}},
        {"a quarter turn and the same position",
         [&] { zone.SetTransformation(0.001f, 0, 0, h, 0, 0, h); },
         {{z, LEFT, 1}, {z, ENTERED, 2}},
         {2}},
        {"the negated turn", [&] { zone.SetOrientation(-h, 0, 0, -h); }, {}, {2}},
        {"the same position and turn", [&] { zone.SetTransformation(0.001f, 0, 0, h, 0, 0, h); }, {}, {2}},
        {"back to no turn", [&] { zone.SetOrientation(1, 0, 0, 0); }, {{z, ENTERED, 1}, {z, LEFT, 2}}, {1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GEvents.clear();
        c.action();
        EXPECT_EQ(GEvents, c.events);
        EXPECT_EQ(Members(zone), c.members);
    }
}

// --- Handlers that destroy the zone ---

TEST_F(TriggerZones, AHandlerMayDestroyTheZoneWhoseEventsItReceives)
{
    struct SCase
    {
        const char* what;
        bool membersFirst; // the agents are inside before the delivery
        std::function<void(CTriggerZone&, CMoveAgent&)> deliver;
        // An update or new flags concern the one zone, so its neighbour hears nothing. A moving
        // agent is tested against both squares, so the neighbour must still get its event after
        // the first zone is gone.
        int otherEvents; // what the zone beside it hears
    };
    // For an update and for new flags two agents are due an event, so the second would still
    // arrive if delivery went on after the destruction.
    const SCase cases[] = {
        {"an update", false, [](CTriggerZone& zone, CMoveAgent&) { zone.UpdateObjectsInside(); }, 0},
        {"new flags", true, [](CTriggerZone& zone, CMoveAgent&) { zone.ScriptsSetFlags(0); }, 0},
        {"an agent moving out", true,
         [](CTriggerZone&, CMoveAgent& agent) {
             agent.SetPosition({40, 40, 0});
         },
         1},
        {"an agent moving in", false,
         [](CTriggerZone&, CMoveAgent& agent) {
             agent.SetPosition({3, 3, 0});
         },
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTriggerZone& zone = MakeZone(0, 0, 10, 10);
        CTriggerZone& other = MakeZone(0, 0, 10, 10);
        CMoveAgent& first = AddAgent(1, {1, 1, 0});
        CMoveAgent& second = AddAgent(2, {2, 2, 0});
        if (c.membersFirst) // filed where they were listed: only a move tests the zones
            for (CMoveAgent* agent : {&first, &second})
                GAgentsManager.AgentMoved(agent, agent->GetPosition(), false);
        // Taken before delivery, because the zone reference is dead once the handler has run. The
        // checks that follow go by this id.
        const unsigned id = zone.GetId();
        // Drops the ENTERED events that filing the members has just raised.
        GEvents.clear();
        // Captures the id by value, and checks it so that events of the other zone destroy
        // nothing.
        GOnEvent = [id](const SEvent& event)
        {
            if (event.zone == id)
                GAgentsManager.DestroyTriggerZone(id);
        };
        c.deliver(zone, first);
        GOnEvent = nullptr;

        // One event of the destroyed zone and none after it; the other zone
        // heard its own; no agent keeps the id.
        int ofZone = 0, ofOther = 0;
        for (const SEvent& event : GEvents)
        {
            ofZone += event.zone == id;
            ofOther += event.zone == other.GetId();
        }
        // The move inside the square from (1, 1) to (3, 3) also gives one event, since the agent
        // had been listed but never entered as a member.
        EXPECT_EQ(ofZone, 1);
        EXPECT_EQ(ofOther, c.otherEvents);
        EXPECT_EQ(GAgentsManager.GetTriggerZone(id), nullptr);
        for (const CMoveAgent* agent : {&first, &second})
            for (unsigned zoneId : ZonesOf(*agent))
                EXPECT_NE(zoneId, id);
        // Clears the neighbour and both agents, so the next case can use the same agent ids again.
        Reset();
    }
}
// --- The script classes ---

TEST_F(TriggerZones, ScriptsMakeFillQueryAndDestroyZones)
{
    TriggerZoneScript::RegisterClasses();
    // The script reads fields such as X from the points that zone methods return, so the vector
    // classes must be known to the VM.
    RegisterScriptVectorClasses();
    sq_pushconsttable(SquirrelVM::_VM);
    // Holds the constant table itself, so what is exported through it can be seen by scripts
    // compiled later. The script below uses ETriggerType and must therefore run after the export.
    CExporterImplRuntime constants(CScriptObject::CopyFromStack(-1));
    sq_poptop(SquirrelVM::_VM);
    TriggerZoneScript::ExportConstants(constants);
    AddAgent(3, {1, 1, 0});
    AddAgent(4, {2, 2, 0});
    // A fixed seed makes the random point asked for in the script the same on each run.
    GRand.RandomInit(7);
    // The handler destroys the zone whose event it receives.
    ASSERT_TRUE(GSquirrel.RunCode(R"SQ(
q_TriggerEvents <- {
    function Event(zone, event, agent) { ::RecordZoneEvent(zone, event, agent); CTriggerZone.Destroy(zone); }
};
local z = CTriggerZone.CreateNew(ETriggerType.DEFAULT, 77);
foreach (p in [{X = 0, Y = 0, Z = 0}, {X = 4, Y = 0, Z = 0}, {X = 4, Y = 4, Z = 0}, {X = 0, Y = 4, Z = 0}])
    z.ComputePoint({X = 0, Y = 0, Z = 0}, {W = 1, X = 0, Y = 0, Z = 0}, p);
z.SetHeight(2.0);
local m = CTriggerZone.CreateNew(ETriggerType.MOVEABLE, 78).AsMoveable();
foreach (p in [{X = 1, Y = 0, Z = 0}, {X = 0, Y = 1, Z = 0}, {X = -1, Y = 0, Z = 0}])
    m.ComputePoint(p);
m.SetHeight(1.0);
m.SetPosition(10, 0, 0);
::found <- [z.GetAgentId(), z.IsInside(1, 1, -0.4), z.IsInside(1, 1, -0.6), z.PointDistance(7, 0, 0),
    CTriggerZone.GetAreaTriggerByScriptId(77) == z.GetId(), CTriggerZone.GetById(z.GetId()).GetAgentId(),
    z.AsMoveable().IsNull(), m.IsNull(), m.IsInside(10, 0.5, 0.5), m.IsInside(10, -0.5, 0.5),
    z.GetObjectsInsideCount(), z.CalculateNearestPoint(5, 1).X, z.CalculateRandomPoint(1).Z <= 2.0];
// The static forms take the zone or null.
::found.extend([CTriggerZone.IsNull(z), CTriggerZone.IsNull(null), CMoveableTriggerZone.IsNull(m),
    CMoveableTriggerZone.IsNull(z.AsMoveable()), CMoveableTriggerZone.IsNull(null)]);
::zone <- z.GetId();
z.UpdateObjectsInside();
::found.append(CTriggerZone.GetById(::zone).IsNull());
CTriggerZone.Destroy(m.GetId());
)SQ"));
    // The indices follow the script: 0 to 12 from the first array, 13 to 17 from the static IsNull
    // calls, and 18 from the lookup after the update.
    CScriptObject found = GSquirrel.m_rootTable.GetSubElement("found");
    ASSERT_EQ(found.GetSize(), 19);
    // GetAgentId answers the script id given at creation, not the id that GetId returns and
    // Destroy takes.
    EXPECT_EQ(found.GetSubElement(0).GetInt(), 77);
    // A point 0.4 below the bottom still counts as inside and one 0.6 below does not, so the query
    // has some tolerance there.
    EXPECT_TRUE(found.GetSubElement(1).GetBool());
    EXPECT_FALSE(found.GetSubElement(2).GetBool());
    // From (7, 0) to the square's edge at X 4 is 3.
    EXPECT_FLOAT_EQ(found.GetSubElement(3).GetFloat(), 3.0f);
    EXPECT_TRUE(found.GetSubElement(4).GetBool());
    EXPECT_EQ(found.GetSubElement(5).GetInt(), 77);
    // Asking a plain zone for its moveable form yields an object that can still be called and
    // reports itself as null.
    EXPECT_TRUE(found.GetSubElement(6).GetBool());
    EXPECT_FALSE(found.GetSubElement(7).GetBool());
    // The moved triangle has its corners at (11, 0), (10, 1) and (9, 0). The point (10, 0.5) is
    // inside it, while (10, -0.5) lies on the far side of its base.
    EXPECT_TRUE(found.GetSubElement(8).GetBool());
    EXPECT_FALSE(found.GetSubElement(9).GetBool());
    // Both agents stand in the square, but the count is read before the first update.
    EXPECT_EQ(found.GetSubElement(10).GetInt(), 0);
    // The nearest point to (5, 1) is (4, 1) on the square's edge.
    EXPECT_FLOAT_EQ(found.GetSubElement(11).GetFloat(), 4.0f);
    EXPECT_TRUE(found.GetSubElement(12).GetBool());
    for (const auto& [index, isNull] :
         {std::pair{13, false}, std::pair{14, true}, std::pair{15, false}, std::pair{16, true}, std::pair{17, true}})
        EXPECT_EQ(found.GetSubElement(index).GetBool(), isNull) << index;
    EXPECT_TRUE(found.GetSubElement(18).GetBool()); // destroyed by its handler
    // The id passed through a signed script integer, so it is cast back before being compared.
    const unsigned zone = static_cast<unsigned>(GSquirrel.m_rootTable.GetSubElement("zone").GetInt());
    // Agent 4 is inside as well, but the handler destroyed the zone on agent 3's event, so no
    // second event follows.
    EXPECT_EQ(GEvents, (std::vector<SEvent>{{zone, ENTERED, 3}}));
}
} // namespace
