// QPhysic's area queries and explosions from script over NPC agents that the
// scripts make: the touch tests of EffectActors and CheckPickup at their
// edges, FindObjectsInRange's shell and exclusion, DoExplosion's falloff,
// pushes, filters, listed agents and a damage function that deletes the
// next agent; the camera's roll and shake and the client's control state.
#include "engine/blendtree/BlendTreeCamera.h"
#include "engine/input/Client.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/AgentsManager.h"
#include "engine/world/AreaTrigger.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitiesMap.h"
#include "squirrel/bind/AgentManager.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/src/pathlib/PathlibTestSampleLevel.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/PointMapObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class AreaQueriesTest : public ScriptManagersTest
{
protected:
    void TearDown() override
    {
        SquirrelBind::CAgentManager::DeleteScriptAgents();
        GSquirrel.m_world = CScriptObject();
        ScriptManagersTest::TearDown();
    }

    // An NPC of radius 0.5 and height 2 standing at the point.
    static void Spawn(int id, float x, float y, float z)
    {
        ASSERT_TRUE(Run("CAgent.Add2World(CAgent.Create(" + std::to_string(id) + ", 5), " + std::to_string(x) + ", " +
                        std::to_string(y) + ", " + std::to_string(z) + ");"));
        CMoveAgent* agent = GWorld->GetAgent(id);
        ASSERT_NE(agent, nullptr);
        agent->SetRadius(0.5f);
        agent->SetHeight(2.0f);
        agent->SetCollisionVerticalOffset(0.0f);
    }
    // The touched ids (and distances) that the query's function saw.
    static std::string Touched(const std::string& query)
    {
        return ScriptValue("(function() { ::seen <- \"\"; local f = function(...) { for (local i = 0; i < vargc; ++i) "
                           "::seen += format(\"%.2f \", vargv[i].tofloat()); ::seen += \"| \"; };" +
                           query + "; return ::seen; })()")
            .GetText()
            .c_str();
    }

    CTestWorld m_testWorld;
};

TEST_F(AreaQueriesTest, EffectActorsAndCheckPickupTouchUpToTheirEdges)
{
    struct SCase
    {
        Vec3 m_agent;
        std::string m_query;
        std::string m_touched;
    };
    const SCase cases[] = {
        // 2D: 1.4 m away within radius + range, 2 m above is in the height band; 3 m above is not.
        {{1.4f, 0.0f, 2.0f}, "QPhysic.EffectActors(f, 0, 0, 0, 0, 1)", "1.00 | "},
        {{1.4f, 0.0f, 3.0f}, "QPhysic.EffectActors(f, 0, 0, 0, 0, 1)", ""},
        // The agent's radius already reaches the point: distance 0, not negative.
        {{0.3f, 0.0f, 0.0f}, "QPhysic.EffectActors(f, 2, 0, 0, 0, 1)", "1.00 0.00 | "},
        {{1.4f, 0.0f, 0.0f}, "QPhysic.EffectActors(f, 2, 0, 0, 0, 1)", "1.00 0.90 | "},
        // 3D: the cylinder's distance.
        {{0.0f, 0.0f, 0.8f}, "QPhysic.EffectActors(f, 3, 0, 0, 0, 1)", "1.00 0.80 | "},
        {{0.0f, 0.0f, 1.5f}, "QPhysic.EffectActors(f, 3, 0, 0, 0, 1)", ""},
        // Pickups: pickable only, within 1 m horizontally at the point's height plus 0.5.
        {{0.9f, 0.0f, 0.5f}, "CAgent.GetById(1).SetPickable(); QPhysic.CheckPickup(f, 0, 0, 0)", "1.00 | "},
        {{1.1f, 0.0f, 0.5f}, "CAgent.GetById(1).SetPickable(); QPhysic.CheckPickup(f, 0, 0, 0)", ""},
        {{0.5f, 0.0f, 0.5f}, "QPhysic.CheckPickup(f, 0, 0, 0)", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_query + " at x " + std::to_string(c.m_agent.x) + " z " + std::to_string(c.m_agent.z));
        Spawn(1, c.m_agent.x, c.m_agent.y, c.m_agent.z);
        EXPECT_EQ(Touched(c.m_query), c.m_touched);
        ASSERT_TRUE(Run("CAgent.Delete(CAgent.GetById(1));"));
    }
}

TEST_F(AreaQueriesTest, FindObjectsInRangeReportsTheShellAndHidesTheExcluded)
{
    // Middle points (bottom plus half the height) 3 m and 1 m from (0, 0, 1).
    Spawn(1, 3.0f, 0.0f, 0.0f);
    Spawn(2, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Touched("QPhysic.FindObjectsInRange(f, 0, 0, 1, 2, 5, -1)"), "0.00 1.00 -1.00 -1.00 | ");
    EXPECT_EQ(Touched("QPhysic.FindObjectsInRange(f, 0, 0, 1, 2, 5, 1)"), "");
    EXPECT_EQ(ScriptValue("QPhysic.DistanceFromAgentCapsule(1, 0, 0, 1)").GetFloat(), 2.5f);
    EXPECT_EQ(ScriptValue("QPhysic.DistanceFromAgentCapsule(9, 0, 0, 1)").GetFloat(), -1.0f);
}

TEST_F(AreaQueriesTest, FindObjectsInConeReportsTheFrustumOnly)
{
    // Middle points at z 1; the cone runs from (0, 0, 1) along +x for 10 m,
    // radius 1 there and 3 at its end (2 at x 5), its apex 5 m behind.
    struct SCase
    {
        Vec3 m_agent;
        std::string m_cone; // length, direction, near and far radii, excluded id
        bool m_found;
    };
    const SCase cases[] = {
        {{5.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 1, 3, -1", true},
        {{5.0f, 1.9f, 0.0f}, "10, 1, 0, 0, 1, 3, -1", true},
        {{5.0f, 2.5f, 0.0f}, "10, 1, 0, 0, 1, 3, -1", false},
        {{-1.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 1, 3, -1", false}, // behind the near disc
        {{11.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 1, 3, -1", false}, // beyond the far one
        {{5.0f, 1.9f, 0.0f}, "10, 4, 0, 0, 1, 3, -1", true},   // the direction is normalised
        {{5.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 1, 3, 1", false},   // excluded
        {{5.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 3, 3, -1", false},  // no cone: nothing, no fault
        {{5.0f, 0.0f, 0.0f}, "10, 1, 0, 0, 3, 1, -1", false},
        // A pointed cone (near radius 0) keeps its angle: 1.5 m wide at x 5.
        {{5.0f, 1.4f, 0.0f}, "10, 1, 0, 0, 0, 3, -1", true},
        {{5.0f, 4.0f, 0.0f}, "10, 1, 0, 0, 0, 3, -1", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_cone + " at y " + std::to_string(c.m_agent.y) + " x " + std::to_string(c.m_agent.x));
        Spawn(1, c.m_agent.x, c.m_agent.y, c.m_agent.z);
        EXPECT_EQ(Touched("QPhysic.FindObjectsInCone(f, 0, 0, 1, " + c.m_cone + ")"),
                  c.m_found ? "0.00 1.00 -1.00 -1.00 | " : "");
        ASSERT_TRUE(Run("CAgent.Delete(CAgent.GetById(1));"));
    }
}

TEST_F(AreaQueriesTest, ByFlagsQueriesTakeOnlyAgentsWithEveryRequiredBit)
{
    Spawn(1, 1.0f, 0.0f, 0.0f);
    Spawn(2, 1.5f, 0.0f, 0.0f);
    Spawn(3, 40.0f, 0.0f, 0.0f); // far away: only the walk over all creatures finds it
    for (int id : {1, 2, 3})
        GWorld->GetAgent(id)->GetBehavior()->OnSpawn(); // registered as creatures
    ASSERT_TRUE(Run("CAgent.GetById(1).SetPickable(); CAgent.GetById(3).SetPickable();"
                    "CAgent.GetById(1).SetUseable(true);"));
    struct SCase
    {
        std::string m_query;
        std::string m_touched;
    };
    const SCase cases[] = {
        {"QPhysic.EffectActorsByFlags(f, 0, 0, 0, 0, 2, 0)", "1.00 | 2.00 | "},
        {"QPhysic.EffectActorsByFlags(f, 0, 0, 0, 0, 2, 128)", "1.00 | "},
        {"QPhysic.EffectActorsByFlags(f, 0, 0, 0, 0, 2, 192)", "1.00 | "},
        {"QPhysic.EffectActorsByFlags(f, 0, 0, 0, 0, 2, 0x2000)", ""},
        {"QPhysic.EffectAllCreaturesByFlags(f, 128)", "1.00 | 3.00 | "},
        {"QPhysic.EffectAllCreaturesByFlags(f, 192)", "1.00 | "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_query);
        EXPECT_EQ(Touched(c.m_query), c.m_touched);
    }
}

class ExplosionTest : public AreaQueriesTest
{
protected:
    void SetUp() override
    {
        AreaQueriesTest::SetUp();
        ASSERT_TRUE(Run(
            "::log <- []\n"
            "::creatures <- {}\n"
            "::kills <- {}\n"
            "function QDamageInfo(amount, second, first, extra) { return { amount = amount }\n }\n"
            "::tmpl <- { DamageReceivedRadius = 0.5, DamageReceivedHeight = 2.0,"
            "  function OnExplosionDamage(o, r, damage, object, code) { ::log.push(\"notice \" + object.id); } }\n"
            "class Creature {"
            "  id = 0; qm_Template = null;"
            "  constructor(i) { id = i; qm_Template = ::tmpl; }"
            "  function ApplyDamage(d, f, ...) {"
            "    ::log.push(format(\"damage %d %.1f push %.1f\", id, d.amount, f.GetForceValue()));"
            "    if (id in ::kills) CAgent.Delete(CAgent.GetById(::kills[id]));"
            "  }"
            "  function AddExplosionBurn(code, p, burn) { ::log.push(\"burn \" + id); }"
            "}"
            "QSystem.RegisterWorld({ function GetById(id) { return id in ::creatures ? ::creatures[id] : null; } });"));
    }
    static void Creature(int id, float x)
    {
        Spawn(id, x, 0.0f, 0.0f);
        ASSERT_TRUE(Run("::creatures[" + std::to_string(id) + "] <- Creature(" + std::to_string(id) + ");"));
    }
    static std::string Log()
    {
        return ScriptValue(
                   "(function() { local s = \"\"; foreach (l in ::log) s += l + \"; \"; ::log.clear(); return s; "
                   "})()")
            .GetText()
            .c_str();
    }
};

// Map objects of one entity, whose agent id names a creature of the script
// world, in an entities map laid over (-20, -20)..(20, 20).
class ExplosionObjectsTest : public ExplosionTest
{
protected:
    void SetUp() override
    {
        ExplosionTest::SetUp();
        Vec3 corners[] = {Vec3(-20.0f, -20.0f, -5.0f), Vec3(20.0f, 20.0f, 5.0f)};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        GAgentsManager.m_entitiesMap.Initialize();
        m_entity = CEntity::CreateDummyEntity();
        m_entity->SetAgent(40);
        m_entity->SetLocalPosition(Vec3(1.0f, 0.0f, 1.0f));
        ASSERT_TRUE(Run("::creatures[40] <- Creature(40);"));
    }
    void TearDown() override
    {
        for (auto& object : m_objects)
            GAgentsManager.m_entitiesMap.UnregisterObject(object.get());
        m_objects.clear();
        GAgentsManager.m_entitiesMap.Shutdown();
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(nullptr, 0, nullptr, 0);
        GPathfindManager.GetNavmesh()->GetNavmesh().ClearNavmesh();
        ExplosionTest::TearDown();
    }
    void AddObjects(int count, const Vec3& at)
    {
        for (int i = 0; i < count; ++i)
        {
            m_objects.push_back(std::make_unique<CPointMapObject>(m_entity, at));
            GAgentsManager.m_entitiesMap.RegisterObject(m_objects.back().get());
        }
    }

    CEntity* m_entity = nullptr;
    std::vector<std::unique_ptr<CPointMapObject>> m_objects;
};

TEST_F(ExplosionObjectsTest, ObjectsTakeFalloffDamageAndAreCutAt256)
{
    // The box's nearest face is 0.5 from the centre: f = 0.875.
    AddObjects(1, Vec3(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(Run("QPhysic.DoExplosion(0, 0, 1, 100, 4, 0, 7, null, null, 0, [], null, 0);"));
    EXPECT_EQ(Log(), "damage 40 87.5 push 0.0; ");
    // An object filter answering true stops it.
    ASSERT_TRUE(
        Run("QPhysic.DoExplosion(0, 0, 1, 100, 4, 0, 7, null, function(...) { return true; }, 0, [], null, 0);"));
    EXPECT_EQ(Log(), "");
    // Found once each by range; hidden by its agent's id.
    EXPECT_EQ(Touched("QPhysic.FindObjectsInRange(f, 0, 0, 1, 0.5, 5, -1)"),
              "1.00 40.00 " + std::to_string(m_entity->GetId()) + ".00 -1.00 | ");
    EXPECT_EQ(Touched("QPhysic.FindObjectsInRange(f, 0, 0, 1, 0.5, 5, 40)"), "");

    AddObjects(299, Vec3(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(Run("QPhysic.DoExplosion(0, 0, 1, 100, 4, 0, 7, null, null, 0, [], null, 0);"));
    EXPECT_EQ(ScriptValue("::log.len()").GetInt(), 256);
}

TEST_F(ExplosionObjectsTest, PhysicsObjectsInARangeAndInATrigger)
{
    AddObjects(1, Vec3(1.0f, 0.0f, 1.0f));
    m_entity->Attach(GWorld); // its world position is (1, 0, 1)
    m_entity->SetLocalPosition(Vec3(1.0f, 0.0f, 1.0f));
    GWorld->m_transformManager.Update();
    const std::string id = std::to_string(m_entity->GetId());
    // The box's nearest face is 0.5 from the point.
    EXPECT_EQ(Touched("QPhysic.EffectPhysicsObjects(f, 0, 0, 1, 4)"), id + ".00 40.00 -1.00 0.50 | ");
    EXPECT_EQ(Touched("QPhysic.EffectPhysicsObjects(f, 0, 0, 1, 0.4)"), "");
    EXPECT_EQ(ScriptValue("QPhysic.GetPhysicObjectPos(CEntity.GetById(" + id + ")).X").GetFloat(), 1.0f)
        << "a dummy has no physics object: its world position";

    struct SCase
    {
        float m_x0, m_x1, m_height;
        bool m_inside;
    };
    const SCase cases[] = {
        {0.0f, 2.0f, 2.0f, true},
        {0.0f, 1.0f, 2.0f, true},  // bounds inclusive
        {1.5f, 3.0f, 2.0f, false}, // the box overlaps, the entity stands outside
        {0.0f, 2.0f, 0.5f, false}, // below the entity
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_x0) + ".." + std::to_string(c.m_x1) + " h " + std::to_string(c.m_height));
        CAreaTrigger* zone = GAgentsManager.CreateNewTriggerZone(0, 40);
        ASSERT_NE(zone, nullptr);
        zone->AddPoint(Vec3(c.m_x0, -1.0f, 0.0f));
        zone->AddPoint(Vec3(c.m_x1, -1.0f, 0.0f));
        zone->AddPoint(Vec3(c.m_x1, 1.0f, 0.0f));
        zone->AddPoint(Vec3(c.m_x0, 1.0f, 0.0f));
        zone->SetHeight(c.m_height);
        EXPECT_EQ(Touched("CTriggerZone.EffectPhysicsObjects(f, CTriggerZone.GetById(" + std::to_string(zone->GetId()) +
                          "))"),
                  c.m_inside ? id + ".00 40.00 | " : "");
        GAgentsManager.DestroyTriggerZone(zone->GetId());
    }
}

TEST_F(ExplosionTest, DamageFallsOffWithTheCylinderDistanceAndFiltersStopIt)
{
    Creature(1, 1.0f);  // 0.5 from the centre's axis
    Creature(2, 4.5f);  // 4 m: exactly the radius
    Creature(3, 10.0f); // listed, far outside
    struct SCase
    {
        std::string m_arguments;
        std::string m_log;
    };
    const SCase cases[] = {
        // Force 0: no push, full falloff damage; damage 0 at the radius; the
        // listed agent outside hears of it but is not damaged.
        {"0, 0, 1, 100, 4, 0, 7, null, null, 0, [3], null, 0",
         "notice 3; damage 1 87.5 push 0.0; damage 2 0.0 push 0.0; "},
        {"0, 0, 1, 100, 4, 10, 7, null, null, 0, [], 5, 0",
         "damage 1 87.5 push 8.8; burn 1; damage 2 0.0 push 0.0; burn 2; "},
        // An agent filter answering true stops all agent damage and burns.
        {"0, 0, 1, 100, 4, 10, 7, function(...) { return true; }, null, 0, [3], 5, 0", "notice 3; "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_arguments);
        ASSERT_TRUE(Run("QPhysic.DoExplosion(" + c.m_arguments + ");"));
        EXPECT_EQ(Log(), c.m_log);
    }
}

TEST_F(ExplosionTest, ADamageFunctionThatDeletesTheNextAgentDoesNotStopTheWalk)
{
    Creature(1, 1.0f);
    Creature(2, 2.0f);
    Creature(3, 3.0f);
    ASSERT_TRUE(Run("::kills[1] <- 2;"));
    ASSERT_TRUE(Run("QPhysic.DoExplosion(0, 0, 1, 100, 4, 0, 7, null, null, 0, [], null, 0);"));
    EXPECT_EQ(Log(), "damage 1 87.5 push 0.0; damage 3 37.5 push 0.0; ");
    EXPECT_EQ(GWorld->GetAgent(2), nullptr);
}

TEST_F(AreaQueriesTest, CameraRollAndShakeAndTheClientsControlState)
{
    const Vec3 move = GClient.m_move;
    GClient.m_move = Vec3(0.25f, 0.5f, -1.0f);
    const Vec3 state = ScriptValue("QPhysic.GetPlayerControlState()").GetVector();
    GClient.m_move = move;
    EXPECT_EQ(state, Vec3(0.25f, 1.0f, 0.5f)) << "forward (z -1) is y = 1";

    // Without a camera blend tree nothing happens.
    EXPECT_TRUE(Run("QPhysic.Roll(-3); QPhysic.Shake(1, 10, 0, 0, 0, 7); QPhysic.MarkForRead(true);"));
    // A transform id the manager does not have reads the origin.
    EXPECT_EQ(ScriptValue("QPhysic.GetWorldPosition(1000000)").GetVector(), Vec3(0.0f, 0.0f, 0.0f));
}

TEST_F(AreaQueriesTest, RollIsClampedAndShakesAreFeltWithinTheirRadius)
{
    // A camera tree over a camera agent whose entity stands at the origin.
    CEntity* camera = CEntity::CreateDummyEntity();
    camera->SetLocalPosition(Vec3(0.0f, 0.0f, 0.0f));
    GWorld->m_transformManager.Update();
    CMoveAgent agent;
    agent.ControlEntity(camera);
    CCameraBlendTreeControllerDefinition definition;
    struct SCase
    {
        const char* m_call;
        float m_roll;
        float m_shake; // 0: not shaking
    };
    const SCase cases[] = {
        {"QPhysic.Roll(-3)", 1.0f, 0.0f},
        {"QPhysic.Roll(0.5)", 0.5f, 0.0f},
        {"QPhysic.Roll(-0.5)", 0.5f, 0.0f},
        {"QPhysic.Shake(1, 10, 5, 0, 0, 7)", 0.0f, 0.5f},
        {"QPhysic.Shake(1, 10, 0, 12, 0, 7)", 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_call);
        CCameraBlendTreeController controller(agent, definition);
        ASSERT_TRUE(Run(std::string(c.m_call) + ";"));
        EXPECT_FLOAT_EQ(controller.GetRoll(), c.m_roll);
        EXPECT_EQ(controller.IsShaking(), c.m_shake > 0.0f);
        EXPECT_FLOAT_EQ(controller.GetShakeStrength(), c.m_shake);
    }
    agent.ControlEntity(nullptr);
}
TEST_F(AreaQueriesTest, AControllerWithoutAnimationDataHasNoRootEntity)
{
    EXPECT_TRUE(ScriptValue("CPhysicsSystemController.Null().IsNull()").GetBool());
    EXPECT_TRUE(ScriptValue("CEntity.IsNull(CPhysicsSystemController(5).GetRootEntity())").GetBool());
    EXPECT_EQ(Error("CPhysicsSystemController.Null().GetRootEntity();"), "Invalid Instance Type");
}
TEST_F(AreaQueriesTest, TaskMoveAnswersHowFarThePathEndsFromItsTarget)
{
    ASSERT_TRUE(PathlibMakeSampleLevel(*GPathfindManager.GetNavmesh()));
    const Vec3 from = PathlibSampleLevel::DetourFrom;
    Spawn(1, from.x, from.y, from.z);
    auto* npc = dynamic_cast<CNPCMoveBehavior*>(GWorld->GetAgent(1)->GetBehavior());
    ASSERT_NE(npc, nullptr);
    const std::string move = "CAgent.TaskMove(CAgent.GetById(1), ";
    // Reachable: met as asked.
    EXPECT_EQ(ScriptValue(move + "3.5, -4.5, 0, 0.5, 0, 0, -1)").GetFloat(), 0.0f);
    // Inside the player's blocker (x 5..7, y -2..2): a substitute end short
    // of it, and how far that end lies from the target.
    const float shortBy = ScriptValue(move + "6, 0, 0, 0.5, 0, 8, -1)").GetFloat();
    const TDynArray<Vec3>& path = npc->GetSteeringAgent().GetPathData().m_path;
    ASSERT_GT(path.Count(), 0u);
    EXPECT_GT(shortBy, 0.5f);
    EXPECT_FLOAT_EQ(shortBy, (Vec3(6.0f, 0.0f, 0.0f) - path[path.Count() - 1]).Length());
    // Without a substitute allowed: no path.
    EXPECT_EQ(ScriptValue(move + "6, 0, 0, 0.5, 0, 0, -1)").GetFloat(), -1.0f);
    // Location tests with the NPC's path radius: the open floor, the blocker,
    // and a spot 0.3 m from the blocker's edge that only a radius rules out.
    const std::string safe = "CAgent.IsLocationSafe(CAgent.GetById(1), ";
    EXPECT_TRUE(ScriptValue(safe + "3.5, -4.5, 0)").GetBool());
    EXPECT_FALSE(ScriptValue(safe + "6, 0, 0)").GetBool());
    EXPECT_FALSE(ScriptValue(safe + "4.7, 0, 0)").GetBool());
    GPathfindManager.GetNavmesh()->UnloadArea();
}
} // namespace
