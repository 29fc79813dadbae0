// Move agents, the movement behaviour base and the agents manager over a test
// world and the real script host, whose root table records AgentEvent and
// whose world object answers GetById and records its qm_User's creature
// notices: the spawn table, the agent's flags, shape, placement and events,
// the attachment registry, the manager's line and location tests, the
// listed order, the creature registry, the zones a move reports and the
// physics-system and physics-trigger ids it does not know.
#include "core/log/Log.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/PhysicalBehavior.h"
#include "engine/movement/StaticMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldFoliage.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// A behaviour that records what the agent tells it.
class CRecordingBehavior : public CMovementBehavior
{
public:
    using CMovementBehavior::CMovementBehavior;
    void OnSetRadius() override { m_calls.push_back("OnSetRadius"); }
    void OnSetHeight(float) override { m_calls.push_back("OnSetHeight"); }
    // Taking an entity and losing it are recorded under different names, so a test can check the
    // order of the two.
    void OnEntitySet(CEntity* entity) override { m_calls.push_back(entity ? "OnEntitySet" : "OnEntitySet null"); }
    std::vector<std::string> m_calls;
};

// --- Spawn table ---

TEST_F(Movement, SpawnGivesTheTablesBehaviourForEachTypeAndNullForAnyOther)
{
    struct SCase
    {
        unsigned type;
        const std::type_info* behavior; // null: nothing spawned
        // What the behaviour itself answers as its type. It can differ from the type asked for:
        // 560 spawns a behaviour that says 48.
        unsigned ownType;
        unsigned flags;
        bool updateable;
    };
    const SCase cases[] = {
        {0, nullptr, 0, 0, false},
        {1, nullptr, 0, 0, false},
        {2, nullptr, 0, 0, false},
        {3, &typeid(CPlayerMoveBehavior), 3, 0x1113, true},
        {5, &typeid(CNPCMoveBehavior), 5, 0x1135, true},
        {8, &typeid(CCustomMoveBehavior), 8, 0, true},
        {16, &typeid(CStaticMoveBehavior), 16, 0, false},
        {48, &typeid(CStaticAnimableBehavior), 48, 0, false}, // no blend tree yet
        {64, &typeid(CPhysicalBehavior), 64, 0, true},
        {192, &typeid(CRagdollMoveBehavior), 192, 0, true},
        {257, &typeid(CFlyerMovementBehavior), 257, 0x135, true},
        {560, &typeid(CAnimableBehaviorWithCol), 48, 0x4100, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        CMoveAgent agent;
        // The caller owns what Spawn returns, hence the unique_ptr. The behaviour is only told of
        // the agent here and is not installed in it.
        std::unique_ptr<CMovementBehavior> behavior(
            CMovementBehavior::Spawn(&agent, static_cast<CMovementBehavior::eType>(c.type)));
        if (!c.behavior)
        {
            EXPECT_EQ(behavior, nullptr);
            continue;
        }
        ASSERT_NE(behavior, nullptr);
        // typeid gives the dynamic type only for an expression of a polymorphic class, so it is
        // applied to a reference and not to the pointer.
        const CMovementBehavior& spawned = *behavior;
        EXPECT_EQ(typeid(spawned), *c.behavior);
        EXPECT_EQ(behavior->GetAgent(), &agent);
        EXPECT_EQ(behavior->GetType(), c.ownType);
        EXPECT_EQ(behavior->GetCollisionFlags(), c.flags);
        EXPECT_EQ(behavior->GetIsUpdateable(), c.updateable);
    }

    // A flyer is a creature, but neither an NPC nor the player.
    EXPECT_TRUE(CMovementBehavior::IsCreature(257));
    EXPECT_FALSE(CMovementBehavior::IsNPC(257));
    EXPECT_FALSE(CMovementBehavior::IsPlayer(257));
    EXPECT_TRUE(CMovementBehavior::IsAnimable(560));
}

TEST_F(Movement, AnAgentWhoseTypeSpawnsNothingAnswersNeutrallyAndIsNeverTicked)
{
    // Type 1 has no behaviour in the spawn table, so each call below meets an agent whose
    // behaviour is null and has to cope with that.
    CMoveAgent& agent = Spawned(9, 1);
    EXPECT_EQ(agent.GetBehavior(), nullptr);
    EXPECT_FALSE(agent.GetIsUpdateable());
    EXPECT_EQ(agent.GetCollisionFlags(), 0u);
    EXPECT_EQ(agent.GetBehaviorType(), 0u);
    agent.Attach(m_world->Get());
    agent.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    agent.SetRadius(2.0f);
    agent.SetHeight(1.0f);
    agent.SetMass(10.0f);
    agent.PrePhysicsTick();
    agent.PostPhysicsTick();
    EXPECT_EQ(agent.GetYaw(), 0.0f);
    EXPECT_EQ((*m_world)->GetAgent(9), &agent);
    // Attaching files the agent in the world under its id, but the list of agents to tick takes
    // only those that are updateable, and without a behaviour this one is not.
    EXPECT_TRUE((*m_world)->m_updateableAgents.Empty());
    agent.Detach(m_world->Get());
}

// --- The agent ---

TEST_F(Movement, AgentKeepsItsFlagsShapePlacementAndAttachments)
{
    // Each case is a lambda that captures the fixture, so it can spawn agents and reach the world.
    // The loop at the end clears the recorded calls before a case and the spawned agents after it.
    const struct
    {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a new player agent is listed",
         [&]
         {
             CMoveAgent& player = Spawned(1, 3);
             // The player's own flags are 0x1113; the extra 8 goes with being in the manager's
             // list, as the pickable prop below shows.
             EXPECT_EQ(player.GetCollisionFlags(), 0x111Bu);
             EXPECT_EQ(Listed(), std::vector<CMoveAgent*>{&player});
         }},
        {"the radius tells only of a change, the height always",
         [&]
         {
             CMoveAgent agent;
             CRecordingBehavior behavior(&agent);
             agent.m_behavior = &behavior;
             // Setting the radius to its present value is silent, while the same done to the
             // height is reported. The real change of radius comes last, which explains the order
             // of the two records.
             agent.SetRadius(agent.GetRadius());
             agent.SetHeight(agent.GetHeight());
             agent.SetRadius(0.7f);
             EXPECT_EQ(behavior.m_calls, (std::vector<std::string>{"OnSetHeight", "OnSetRadius"}));
             EXPECT_EQ(agent.GetRadius(), 0.7f);
         }},
        {"continuous movement blocks nest",
         [&]
         {
             CMoveAgent agent;
             const auto blocked = [&] { return (agent.GetCollisionFlags() & 0x8000) != 0; };
             // Two blocks need two releases: after the first release one block is left and the bit
             // stays set, and the second release clears it.
             agent.SetContinuosMovement(false);
             agent.SetContinuosMovement(false);
             agent.SetContinuosMovement(true);
             EXPECT_TRUE(blocked());
             agent.SetContinuosMovement(true);
             EXPECT_FALSE(blocked());
             // Were the count to drop to -1 here, the next block would only bring it back to 0 and
             // the bit would stay clear.
             agent.SetContinuosMovement(true); // the count stays 0
             agent.SetContinuosMovement(false);
             EXPECT_TRUE(blocked());
             agent.SetContinuosMovement(true);
             EXPECT_FALSE(blocked());
         }},
        {"a prop no longer pickable leaves the list",
         [&]
         {
             CMoveAgent& prop = Spawned(2, 16);
             EXPECT_TRUE(Listed().empty());
             prop.SetPickable();
             // 128 marks the agent as pickable and 8 goes with its place in the list.
             // SetNonPickable takes both away, since a static prop has no other reason to be
             // listed.
             EXPECT_EQ(prop.GetCollisionFlags(), 128u | 8u);
             EXPECT_EQ(Listed(), std::vector<CMoveAgent*>{&prop});
             prop.SetNonPickable();
             EXPECT_EQ(prop.GetCollisionFlags(), 0u);
             EXPECT_TRUE(Listed().empty());
         }},
        {"a new behaviour keeps the agent's own bits",
         [&]
         {
             CMoveAgent& agent = Spawned(3, 5);
             agent.SetUseable(true);
             agent.SetPickable();
             agent.SetParented();
             agent.UnlinkEntity(true);
             CMovementBehavior* npc = agent.GetBehavior();
             agent.ChangeBehavior(5);
             EXPECT_EQ(agent.GetBehavior(), npc) << "the same type changes nothing";
             agent.ChangeBehavior(3);
             EXPECT_EQ(agent.GetBehaviorType(), 3u);
             // 0x1113 comes from the player behaviour and the other bits from the agent. Of the
             // NPC's 0x1135 the bits 0x20 and 4, which the player's flags lack, are gone, so a
             // change clears the old behaviour's bits before it adds the new ones.
             EXPECT_EQ(agent.GetCollisionFlags(), 0x1113u | 64u | 128u | 0x200u | 0x2000u | 8u);
             agent.ChangeBehavior(16); // the player bit is not the behaviour's to clear
             // The static behaviour brings no flags, so 0x1111 of the player's 0x1113 goes and 2
             // stays beside the agent's own bits.
             EXPECT_EQ(agent.GetCollisionFlags(), 2u | 64u | 128u | 0x200u | 0x2000u | 8u);
             EXPECT_FALSE(agent.GetIsUpdateable());
         }},
        {"an attached agent lets its entity go",
         [&]
         {
             CMoveAgent agent;
             agent.m_id = 4;
             CRecordingBehavior behavior(&agent);
             agent.m_behavior = &behavior;
             CEntity entity(CEntity::TYPE_DUMMY);
             agent.Attach(m_world->Get());
             // Control writes the agent's id into the entity, and giving it up writes -1 back. The
             // entity is a local of this case, so the agent has to let it go before the case ends.
             agent.ControlEntity(&entity);
             EXPECT_EQ(entity.GetAgent(), 4);
             agent.ControlEntity(nullptr);
             EXPECT_EQ(entity.GetAgent(), -1);
             EXPECT_EQ(behavior.m_calls, (std::vector<std::string>{"OnEntitySet", "OnEntitySet null"}));
             agent.Detach(m_world->Get());
         }},
        {"a new id re-keys an attached agent only",
         [&]
         {
             CMoveAgent& attached = Spawned(14, 5);
             CMoveAgent& loose = Spawned(15, 5);
             CEntity entity(CEntity::TYPE_DUMMY);
             attached.Attach(m_world->Get());
             attached.ControlEntity(&entity);
             // A new id has to reach three places: the agent, the world's lookup and the entity
             // under control. The entry under 14 must go, or the world would answer the agent to
             // both ids.
             attached.ChangeId(16);
             loose.ChangeId(17);
             EXPECT_EQ((*m_world)->GetAgent(14), nullptr);
             EXPECT_EQ((*m_world)->GetAgent(16), &attached);
             EXPECT_EQ((*m_world)->GetAgent(17), nullptr) << "not attached, not in the world";
             EXPECT_EQ(entity.GetAgent(), 16);
             // The agent stays in the update list once; a second entry would have it ticked twice.
             EXPECT_EQ((*m_world)->m_updateableAgents.Count(), 1u);
             attached.ControlEntity(nullptr);
             attached.Detach(m_world->Get());
         }},
        {"an unlinked agent moves without its entity",
         [&]
         {
             CMoveAgent agent;
             CEntity entity(CEntity::TYPE_DUMMY);
             entity.Attach(m_world->Get());
             agent.ControlEntity(&entity);
             // Being pickable puts the agent in the manager's list, without which there would be
             // no listed position to follow the move.
             agent.SetPickable();
             agent.UnlinkEntity(true);
             agent.SetPosition(Vec3(3.0f, 1.0f, 0.0f));
             EXPECT_EQ(agent.GetPosition().x, 3.0f);
             EXPECT_EQ(agent.m_listedPosition.x, 3.0f) << "the list follows";
             EXPECT_EQ(entity.GetLocalPosition().x, 0.0f);
             agent.UnlinkEntity(false);
             // This move brings the entity from x 0 to x 4, the agent's own position, so the move
             // to 3 made while unlinked leaves no lasting offset between them.
             agent.SetPosition(Vec3(4.0f, 1.0f, 0.0f));
             EXPECT_EQ(entity.GetLocalPosition().x, 4.0f);
             agent.ControlEntity(nullptr);
             agent.SetNonPickable();
             entity.Detach(m_world->Get());
         }},
        {"a script event without arguments is still delivered",
         [&]
         {
             CMoveAgent agent;
             agent.m_id = 12;
             agent.ScriptEvent(GAMEPLAY);
             // The static form takes a bare id, and no agent 13 exists in this test. The number
             // after the plus is the count of arguments the script function received, here the one
             // added by Argument.
             CMoveAgent::ScriptEvent(13, MOVE_COMPLETED).Argument(5);
             EXPECT_EQ(GCalls, (std::vector<std::string>{"AgentEvent 12 19 +0", "AgentEvent 13 2 +1"}));
             EXPECT_EQ(agent.GetScriptObject().GetInt("Id"), 12);
         }},
        {"the vertical offset is filtered and limited",
         [&]
         {
             CMoveAgent agent;
             CMoveAgent::s_frameTimeStep = 0.05f;
             // The step is the speed times the frame time, 10 * 0.05 = 0.5 of the way to the
             // target. From 0 towards 1 that gives 0.5, which the last argument limits to 0.3.
             agent.SetVerticalOffsetFiltered(1.0f, 10.0f, 0.3f);
             EXPECT_FLOAT_EQ(agent.GetVerticalOffset(), 0.3f);
             agent.SetVerticalOffset(0.0f);
             // Half the way from 0 to 0.4 is 0.2, inside the limit of 1, so the filter alone shows
             // here.
             agent.SetVerticalOffsetFiltered(0.4f, 10.0f, 1.0f);
             EXPECT_FLOAT_EQ(agent.GetVerticalOffset(), 0.2f);
             // 100 * 0.05 would be 5, which would overshoot the target. Held to 1 it lands on -5,
             // and the limit, which works on both signs, makes that -1.
             agent.SetVerticalOffsetFiltered(-5.0f, 100.0f, 1.0f); // k is at most 1
             EXPECT_FLOAT_EQ(agent.GetVerticalOffset(), -1.0f);
         }},
        {"the base yaw is the turn about the vertical axis",
         [&]
         {
             CMoveAgent agent;
             CMovementBehavior behavior(&agent);
             for (float angle : {0.0f, 0.5f, -1.2f, 2.5f, -3.0f})
             {
                 // A turn by an angle about z has the half angle's cosine as its scalar part and
                 // the sine as its z part. The angles stay between minus pi and pi, where the yaw
                 // has one value.
                 agent.m_orientation = Quaternion(std::cos(angle / 2), 0.0f, 0.0f, std::sin(angle / 2));
                 EXPECT_NEAR(behavior.GetYaw(), angle, 1e-5f) << angle;
             }
         }},
        {"a name registered twice answers its first agent",
         [&]
         {
             CMovementBehavior behavior;
             EXPECT_EQ(behavior.GetRegisteredAttachment(String("gun")), -1);
             behavior.RegisterAttachment(String("gun"), 7);
             behavior.RegisterAttachment(String("gun"), 9);
             behavior.RegisterAttachment(String("axe"), 9);
             behavior.RegisterAttachment(String("axe"), 2);
             EXPECT_EQ(behavior.GetRegisteredAttachment(String("gun")), 7);
             EXPECT_EQ(behavior.GetRegisteredAttachment(String("axe")), 9);
             // A repeated name adds an entry and replaces none, so the four calls leave four
             // entries and the lookup answers the earliest one.
             EXPECT_EQ(behavior.GetRegisteredAttachments().Count(), 4u);
         }},
        {"a behaviour without a blend tree answers the wrappers neutrally",
         [&]
         {
             CMovementBehavior behavior;
             EXPECT_EQ(behavior.ScriptGetBlendTreePrivateValueId("speed"), -1);
             // The id -1, which the lookup above gives for a missing value, can be passed straight
             // on; without a blend tree the call has nothing to set.
             behavior.ScriptSetBlendTreePrivateValue(-1, 1.0f);
             EXPECT_EQ(behavior.ScriptGetAnimationLength("walk"), 0.0f);
             const Vec3 transposition = behavior.ScriptGetAnimationTransposition("walk");
             EXPECT_EQ(transposition.x + transposition.y + transposition.z, 0.0f);
         }},
        {"the player's position reaches the instance renderer after its tick",
         [&]
         {
             CMoveAgent& player = Spawned(5, 3, Vec3(2.0f, 3.0f, 4.0f));
             CMoveAgent& npc = Spawned(6, 5, Vec3(7.0f, 7.0f, 7.0f));
             // The counter belongs to a global object that other tests may have used, so only its
             // growth is checked. Both agents are ticked, but it grows by one, for the player.
             const int before = GWorldFoliageNone.m_playerPositionSets;
             player.PostPhysicsTick();
             npc.PostPhysicsTick();
             EXPECT_EQ(GWorldFoliageNone.m_playerPositionSets, before + 1);
             EXPECT_EQ(GWorldFoliageNone.m_playerPosition.y, 3.0f);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GCalls.clear();
        c.run();
        m_agents.clear();
        // An agent left in the global list by one case would disturb the next, so this is checked
        // after each case and not just at the end.
        EXPECT_TRUE(Listed().empty());
    }
}

// --- The agents manager ---

TEST_F(Movement, TestsAgainstAgentsFindOnlyTheAgentsThatBlock)
{
    EXPECT_TRUE(GAgentsManager.TestLocation(Vec3(0.0f, 0.0f, 0.0f), 1.0f, -1));
    EXPECT_TRUE(GAgentsManager.TestLine(Vec3(-5.0f, 0.0f, 0.0f), Vec3(5.0f, 0.0f, 0.0f), 1.0f, -1));
    // The count starts at a value the empty list cannot have, so the check shows that the call
    // writes it.
    unsigned count = 7;
    EXPECT_EQ(GAgentsManager.GetFirstIndex(0.0f, count), 0u);
    EXPECT_EQ(count, 0u);

    // One creature of radius 0.5 at a time.
    struct SCase
    {
        const char* what;
        Vec3 agent;
        int ignore;
        bool locationFree; // of (0, 0, 0) with radius 1
        bool lineFree;     // of (-3, 1.2, 0)-(3, 1.2, 0) with radius 1
    };
    // Touching counts as blocking: 1 + 0.5 = 1.5 away is not free, but (1.5, 0.1) is about 1.503
    // away and is. The line is at y 1.2, so that second agent is 1.1 from it and still blocks.
    // Past the line's end at x 3, an agent at 4.6 is 1.6 away and at 4.4 only 1.4. In height a gap
    // of 2 still blocks.
    const SCase cases[] = {
        {"exactly radius + r away", {1.5f, 0.0f, 0.0f}, -1, false, false},
        {"just beyond", {1.5f, 0.1f, 0.0f}, -1, true, false},
        {"the ignored agent", {0.0f, 0.0f, 0.0f}, 8, true, true},
        {"2 above", {0.0f, 0.0f, 2.0f}, -1, false, false},
        {"more than 2 above", {0.0f, 0.0f, 2.1f}, -1, true, true},
        {"more than 2 below", {0.0f, 0.0f, -2.1f}, -1, true, true},
        {"its grown circle meets the segment", {-2.5f, 0.0f, 0.0f}, -1, true, false},
        {"on the segment's line beyond its end", {4.6f, 1.2f, 0.0f}, -1, true, true},
        {"at its end", {4.4f, 1.2f, 0.0f}, -1, true, false},
        {"far along X", {50.0f, 0.0f, 0.0f}, -1, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The id 8 is the one that the third case ignores; the other cases pass -1, which matches
        // neither agent.
        Spawned(8, 5, c.agent);
        Spawned(20, 16, Vec3(0.0f, 0.0f, 0.0f)); // not listed: never blocks
        EXPECT_EQ(GAgentsManager.TestLocation(Vec3(0.0f, 0.0f, 0.0f), 1.0f, c.ignore), c.locationFree);
        EXPECT_EQ(GAgentsManager.TestLine(Vec3(-3.0f, 1.2f, 0.0f), Vec3(3.0f, 1.2f, 0.0f), 1.0f, c.ignore), c.lineFree);
        // The navigation library asks the same through its interface, which
        // the manager registered.
        PathLib::CPathfindManager::CCreatureCollisions& collisions = GAgentsManager;
        EXPECT_EQ(GPathfindManager.m_creatureCollisions, &collisions);
        // The interface takes the ignored id unsigned, so -1 arrives as the largest unsigned value
        // and must still mean that no agent is ignored.
        EXPECT_EQ(collisions.TestAgentsOnLocation(Vec3(0.0f, 0.0f, 0.0f), 1.0f, unsigned(c.ignore)), c.locationFree);
        m_agents.clear();
    }
}

TEST_F(Movement, AnAgentMovedToANonNumberOrdersLastAndKeepsTheListSorted)
{
    CMoveAgent& a = Spawned(1, 5, Vec3(1.0f, 0.0f, 0.0f));
    CMoveAgent& b = Spawned(2, 5, Vec3(3.0f, 0.0f, 0.0f));
    CMoveAgent& c = Spawned(3, 5, Vec3(5.0f, 0.0f, 0.0f));
    // Each ordinary comparison with a NaN is false, so a plain less-than would give the sorted
    // list no consistent order. The manager has to place a NaN explicitly, behind all numbers.
    b.SetPosition(Vec3(NAN, 0.0f, 0.0f));
    EXPECT_TRUE(std::isnan(b.m_listedPosition.x)) << "a NaN reaches the manager";
    EXPECT_EQ(Listed(), (std::vector<CMoveAgent*>{&a, &c, &b}));
    unsigned count = 0;
    // The list now runs 1, 5, NaN along x, so the first agent not below 2 is c, at index 1.
    EXPECT_EQ(GAgentsManager.GetFirstIndex(2.0f, count), 1u);
    a.SetPosition(Vec3(9.0f, 0.0f, 0.0f));
    EXPECT_EQ(Listed(), (std::vector<CMoveAgent*>{&c, &a, &b}));
    // Coming back from NaN, b must first be found and taken out of the last place, then filed in
    // front at x 0.
    b.SetPosition(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Listed(), (std::vector<CMoveAgent*>{&b, &c, &a}));
}

TEST_F(Movement, ZoneTestsOfAMoveUseItsEndPointOnlyWithoutContinuousMovement)
{
    // The agent moves between x 1 and x 9, both outside the zone, so testing the end points alone
    // cannot notice it.
    MakeZone(4.0f, -1.0f, 4.2f, 1.0f); // thin: a step jumps over it
    CMoveAgent& agent = Spawned(11, 5, Vec3(1.0f, 0.0f, 0.0f));
    for (bool blocked : {false, true})
    {
        SCOPED_TRACE(blocked ? "continuous movement off" : "continuous movement");
        agent.SetContinuosMovement(!blocked);
        GCalls.clear();
        agent.m_position = Vec3(9.0f, 0.0f, 0.0f);
        agent.UpdatePosition(true);
        agent.m_position = Vec3(1.0f, 0.0f, 0.0f);
        agent.UpdatePosition(false);
        // Event 0 is an entry and 1 a leave. With continuous movement the two moves, out and back,
        // give one entry and one leave in all; without it they give none.
        const std::vector<std::string> expected =
            blocked ? std::vector<std::string>{} : std::vector<std::string>{"zone 0 11", "zone 1 11"};
        EXPECT_EQ(GCalls, expected);
    }
}

TEST_F(Movement, EveryOneOfSixtyFiveOverlappingZonesReportsTheEntry)
{
    // All the zones cover the same square, so one move enters the whole set and each zone must
    // report it once. The number is one above 64, so a fixed buffer or bit mask of that size would
    // lose an event.
    for (int i = 0; i < 65; ++i)
        MakeZone(0.0f, 0.0f, 10.0f, 10.0f);
    CMoveAgent& agent = Spawned(11, 5, Vec3(-5.0f, 5.0f, 0.0f));
    agent.SetPosition(Vec3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(GCalls, std::vector<std::string>(65, "zone 0 11"));
    EXPECT_EQ(agent.GetBehavior()->AsTriggerable()->GetZones().Count(), 65u);
    GCalls.clear();
    agent.SetPosition(Vec3(-5.0f, 5.0f, 0.0f));
    EXPECT_EQ(GCalls, std::vector<std::string>(65, "zone 1 11"));
}

TEST_F(Movement, RegisteredCreaturesReachTheScriptsUser)
{
    CMoveAgent& first = Spawned(5, 5);
    CMoveAgent& second = Spawned(6, 257);
    // Spawning does not register a creature: the notices to the script come from these calls, in
    // the order in which they are made.
    GAgentsManager.OnCreatureRegistered(&first);
    GAgentsManager.OnCreatureRegistered(&second);
    GAgentsManager.Hack_RemoveCreaturePathMarkings(); // the NPC's steering path only
    GAgentsManager.OnCreatureUnregistered(&first);
    // The second creature is unregistered only after this check, so its deletion notice is not
    // expected here. Clearing the path markings adds no record either.
    EXPECT_EQ(GCalls,
              (std::vector<std::string>{"NoticeNewCreature 5", "NoticeNewCreature 6", "NoticeCreatureDeleted 5"}));
    EXPECT_EQ(GAgentsManager.GetCreatures().Count(), 1u);
    GAgentsManager.OnCreatureUnregistered(&second);
    EXPECT_EQ(GAgentsManager.GetCreatures().Count(), 0u);
}

TEST_F(Movement, UnknownPhysicsTriggersAndSystemsFindNothing)
{
    CWarningLog log(LOG_ERROR);
    GAgentsManager.DestroyPhysicsTrigger(4242);
    EXPECT_EQ(log.m_logged, (std::vector<CWarningLog::SLine>{{LOG_ERROR, "Physics trigger 4242 not found"}}));
    // No physics system 31 exists, so both pinning and unpinning report failure by returning
    // false.
    EXPECT_FALSE(GAgentsManager.PinAgent(31, true));
    EXPECT_FALSE(GAgentsManager.PinAgent(31, false));
}
} // namespace

#if IRONVALE_CHECKED
namespace
{
using MovementDeathTest = Movement;

// Each creature is registered once and unregistered once; the checked trees
// stop on either rule broken, naming it.
TEST_F(MovementDeathTest, ACreatureRegisteredTwiceOrNeverStopsTheCheckedTree)
{
    CMoveAgent& creature = Spawned(5, 5);
    // A death test runs its statement in a child process, so the stop there leaves this process
    // and its creature registry as they were, and the test can go on.
    EXPECT_DEATH(GAgentsManager.OnCreatureUnregistered(&creature),
                 "ASSERT! .*AgentsManager\\.cpp\\([0-9]+\\): m_creatures.Contains\\(agent\\)");
    // This registration really happens, in the test's own process, so the second one below is the
    // repeat that has to stop.
    GAgentsManager.OnCreatureRegistered(&creature);
    EXPECT_DEATH(GAgentsManager.OnCreatureRegistered(&creature),
                 "ASSERT! .*AgentsManager\\.cpp\\([0-9]+\\): !m_creatures.Contains\\(agent\\)");
    // The manager is global and keeps a pointer to the creature, so it is taken out before the
    // fixture destroys the agent.
    GAgentsManager.OnCreatureUnregistered(&creature);
}
} // namespace
#endif
