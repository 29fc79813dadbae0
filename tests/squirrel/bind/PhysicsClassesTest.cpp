// The script classes of physics queries, maths and the flamethrower: each
// holds exactly its methods in registration order, QPhysic's renamed row
// reaches its target, the contact readers read the contact passed to them
// (a view of its position, copies of its normal), casts give contacts of
// their own, the bone map object enters the entities map on Register only,
// and the manager-like classes work on the class object with vectors.
#include "engine/animation/IKBlockersManager.h"
#include "engine/effects/particles/Flamethrower.h"
#include "engine/input/Client.h"
#include "engine/movement/AgentsManager.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "squirrel/bind/VectorTypes.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using PhysicsClassesTest = ScriptClassesTest;

const SScriptClassMethods PhysicsClasses[] = {
    {"QPhysic",
     {"GetWorldPosition",
      "GetWorldRotation",
      "GetPhysicObjectPos",
      "DistanceFromAgentCapsule",
      "Shake",
      "Roll",
      "EffectActors",
      "DoExplosion",
      "CheckPickup",
      "EffectAllCreaturesByFlags",
      "EffectActorsByFlags",
      "EffectPhysicsObjects",
      "FindObjectsInCone",
      "FindObjectsInRange",
      "SetGravity",
      "Trace",
      "TraceWater",
      "TraceMulti",
      "TraceMultiSorted",
      "GetTraceMultiContactInfo",
      "MarkForWrite",
      "MarkForRead",
      "TestLine",
      "TestLocation",
      "GetSafePosition",
      "GetSafePositionFailed",
      "SpawnMetaConnection",
      "DestroyMetaConnection",
      "GetAccessiblePointAroundPeremiter",
      "GetRandomAccessiblePointNotVisibleFrom",
      "GetRandomAccessiblePointInRange",
      "GetRandomAccessiblePointInTrigger",
      "GetClosestPathPoint",
      "GetClosestAccessiblePosition",
      "GetClosestAccessibleRandomizedPosition",
      "IsOnNavgraph",
      "GetPlayerControlState",
      "GetPlayerViewState",
      "GetPhysicsDelta",
      "GetCorrectedPhysicsDelta",
      "TrackConstraintsOfBone"}},
    {"CPhysicsContactInfo",
     {"constructor", "HitPos", "HitFraction", "HitNormal", "ReverseNormal", "TraceHitMaterial", "HitNormalVector",
      "ChildHit", "WaterAgentHit", "AgentHit", "OIDHit", "EntityHit", "EntityIdHit", "BoneHit"}},
    {"QPhysicsTrigger", {"CreateNewPhysicsTrigger", "DestroyPhysicsTrigger"}},
    {"QIKBlockersManager", {"AddBlocker", "RemoveBlocker"}},
    {"CSkinnedBoneMapObject", {"constructor", "Register", "Unregister", "Update", "GetBoneId"}},
    {"QMathCPP", {"AngleBetweenVectors"}},
    {"CFlamethrower", {"Initialize", "Shutdown", "StartPos", "GetSize", "GetPositionGlobal", "Trace"}},
};

TEST_F(PhysicsClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    for (const SScriptClassMethods& c : PhysicsClasses)
    {
        SCOPED_TRACE(c.m_class);
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), c.m_methods);
        const std::vector<std::string> variables = std::string(c.m_class) == "CPhysicsContactInfo"
                                                       ? std::vector<std::string>{"Hit"}
                                                       : std::vector<std::string>{};
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Variable), variables);
    }
    EXPECT_EQ(PhysicsClasses[0].m_methods.size(), 41u);
    EXPECT_FALSE(ScriptValue("\"GetMouseMoveDelta\" in QPhysic").GetBool());
}

// The input client's view deltas (radians: pitch, yaw, roll) come back in
// degrees as yaw, pitch, roll.
TEST_F(PhysicsClassesTest, GetPlayerViewStateGivesTheMouseMoveDelta)
{
    const Vec3 kept = GClient.m_lookDelta;
    GClient.m_lookDelta = Vec3(0.017453292f, -0.034906585f, 0.05235988f);
    ASSERT_TRUE(Run("::view <- QPhysic.GetPlayerViewState();"));
    GClient.m_lookDelta = kept;
    EXPECT_TRUE(ScriptValue("::view instanceof CPPVec").GetBool());
    EXPECT_NEAR(ScriptValue("::view.X").GetFloat(), -2.0f, 1e-4f);
    EXPECT_NEAR(ScriptValue("::view.Y").GetFloat(), 1.0f, 1e-4f);
    EXPECT_NEAR(ScriptValue("::view.Z").GetFloat(), 3.0f, 1e-4f);
}

// Two contacts made by the script constructor; the natives of each.
class ContactClassTest : public PhysicsClassesTest
{
protected:
    void SetUp() override
    {
        PhysicsClassesTest::SetUp();
        ASSERT_TRUE(Run("::a <- CPhysicsContactInfo(); ::b <- CPhysicsContactInfo();"));
        m_a = NativeOf<CPhysicsContactInfo>("::a");
        m_b = NativeOf<CPhysicsContactInfo>("::b");
        ASSERT_NE(m_a, nullptr);
        ASSERT_NE(m_b, nullptr);
        ASSERT_NE(m_a, m_b);
    }

    CPhysicsContactInfo* m_a = nullptr;
    CPhysicsContactInfo* m_b = nullptr;
};

// Called on a with b as the argument, each reader reads b; on the class with
// a, it reads a.
TEST_F(ContactClassTest, EachReaderReadsTheContactPassedToIt)
{
    CTestWorld world;
    CEntitySkinnedMesh mesh;
    mesh.SetAgent(7);
    m_b->m_fraction = 0.25f;
    m_b->m_index0 = 4;
    m_b->m_entity.m_partId = 2;
    m_b->m_entity.m_owner = &mesh;
    m_b->m_materialName = String("Stone");
    struct SCase
    {
        std::string m_reader;
        std::string m_ofB;
        std::string m_ofA;
    };
    const SCase cases[] = {
        {"HitFraction", "0.25", "0"},
        {"ChildHit", "4", "-1"},
        {"WaterAgentHit", "4", "-1"},
        {"BoneHit", "2", "-1"},
        {"OIDHit", "7", "-1"},
        {"EntityIdHit", std::to_string(mesh.GetId()), "0"},
        {"TraceHitMaterial", "stone", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_reader);
        const std::string& reader = c.m_reader;
        EXPECT_EQ(ScriptValue("::a." + reader + "(::b).tostring()").GetText().c_str(), c.m_ofB);
        EXPECT_EQ(ScriptValue("CPhysicsContactInfo." + reader + "(::a).tostring()").GetText().c_str(), c.m_ofA);
        // No contact to read: the call is refused, whatever it is called on.
        EXPECT_EQ(Error("::a." + reader + "();"), "Invalid Instance Type");
        EXPECT_EQ(Error("CPhysicsContactInfo." + reader + "(CPPVec(0, 0, 0));"), "Invalid Instance Type");
    }
    EXPECT_EQ(NativeOf<CEntity>("::a.EntityHit(::b)"), &mesh);
    EXPECT_TRUE(ScriptValue("::a.EntityHit(::a).IsNull()").GetBool());
    EXPECT_TRUE(ScriptValue("::a.AgentHit(::b) instanceof CAgent").GetBool());
    EXPECT_EQ(Error("::a.ReverseNormal();"), "Invalid Instance Type");
    EXPECT_EQ(Error("::a.HitPos(null);"), "Invalid Instance Type");
    m_b->m_entity.m_owner = nullptr;
}

TEST_F(ContactClassTest, HitPosIsAViewAndTheNormalsAreCopies)
{
    m_b->m_position = Vec4(1.0f, 2.0f, 3.0f, 0.0f);
    m_b->m_normal = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(Run("::p <- ::a.HitPos(::b); ::n <- ::a.HitNormalVector(::b); ::q <- ::a.HitNormal(::b);"));
    EXPECT_TRUE(ScriptValue("::p instanceof CPPVec").GetBool());
    EXPECT_TRUE(ScriptValue("::n instanceof CPPVec").GetBool());
    EXPECT_TRUE(ScriptValue("::q instanceof CPPQuat").GetBool());
    EXPECT_EQ(ScriptValue("::p.Z").GetFloat(), 3.0f);
    EXPECT_EQ(ScriptValue("::n.Z").GetFloat(), 1.0f);

    ASSERT_TRUE(Run("::p.X = 9.0; ::n.Z = -5.0; ::q.W = 0.0;"));
    EXPECT_EQ(m_b->m_position.x, 9.0f);
    EXPECT_EQ(m_b->m_normal.z, 1.0f);
    EXPECT_EQ(m_a->m_position.x, 0.0f);
    // The rotation is the normal's, read afresh.
    const Quaternion q = SquirrelBind::QuaternionFromNormal(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ScriptValue("::a.HitNormal(::b).W").GetFloat(), q.w, 1e-6f);
    // The view is taken where a vector is: a vector parameter reads it.
    EXPECT_FALSE(ScriptValue("QPhysic.GetSafePositionFailed(::p)").GetBool());
    m_b->m_position = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(ScriptValue("QPhysic.GetSafePositionFailed(::p)").GetBool());
}

TEST_F(ContactClassTest, HitWrittenByScriptsIsTheNativeFlag)
{
    m_a->m_hit = true;
    EXPECT_TRUE(ScriptValue("::a.Hit").GetBool());
    ASSERT_TRUE(Run("::a.Hit = false;"));
    EXPECT_FALSE(m_a->m_hit);
    EXPECT_FALSE(ScriptValue("::a.Hit").GetBool());
    ASSERT_TRUE(Run("::b.Hit = true;"));
    EXPECT_TRUE(m_b->m_hit);
    EXPECT_FALSE(m_a->m_hit);
}

// Every cast answers a new contact of its own, made by the class's
// constructor; the flamethrower's cast takes two vectors.
TEST_F(PhysicsClassesTest, CastsGiveIndependentContacts)
{
    CTestWorld world; // scripts run only while a world exists
    for (const char* cast :
         {"QPhysic.Trace(0, 0, 0, 1, 0, 0, 8, false)", "CFlamethrower.Trace(CPPVec(0, 0, 0), CPPVec(1, 0, 0))",
          "QPhysic.TraceWater(0, 0, 0, 1, 0, 0, false)", "QPhysic.GetTraceMultiContactInfo(0)"})
    {
        SCOPED_TRACE(cast);
        ASSERT_TRUE(Run(std::string("::first <- ") + cast + "; ::second <- " + cast + ";"));
        EXPECT_TRUE(ScriptValue("::first instanceof CPhysicsContactInfo").GetBool());
        CPhysicsContactInfo* first = NativeOf<CPhysicsContactInfo>("::first");
        CPhysicsContactInfo* second = NativeOf<CPhysicsContactInfo>("::second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        ASSERT_TRUE(Run("::first.Hit = true;"));
        EXPECT_FALSE(second->m_hit);
    }
    EXPECT_EQ(Error("CFlamethrower.Trace({ X = 0, Y = 0, Z = 0 }, CPPVec(1, 0, 0));"), "Invalid Instance Type");
}

TEST_F(PhysicsClassesTest, TheFlamethrowerWorksOnTheClassObject)
{
    CTestWorld world;
    CEntitySkinnedMesh mesh;
    CFlamethrower& flame = *CFlamethrower::GetInstance();
    // A detached mesh lies at the origin: the chain runs up +Y, 1 m a segment.
    ASSERT_TRUE(Run("CFlamethrower.Initialize(CEntitySkinnedMesh.GetById(" + std::to_string(mesh.GetId()) +
                    "), null, 3, 2.0, 3.0, 4.0);"));
    EXPECT_EQ(flame.m_mesh, &mesh);
    EXPECT_EQ(ScriptValue("CFlamethrower.GetSize()").GetInt(), 3);
    EXPECT_TRUE(ScriptValue("CFlamethrower.StartPos() instanceof CPPVec").GetBool());
    EXPECT_EQ(ScriptValue("CFlamethrower.StartPos().Y").GetFloat(), 0.0f);
    EXPECT_EQ(ScriptValue("CFlamethrower.GetPositionGlobal(2).Y").GetFloat(), 2.0f);
    EXPECT_EQ(ScriptValue("CFlamethrower.GetPositionGlobal(-1).X").GetFloat(), 0.0f);
    ASSERT_TRUE(Run("CFlamethrower.Shutdown();"));
    EXPECT_EQ(flame.m_nodes.Count(), 0u);
    EXPECT_EQ(flame.m_mesh, nullptr);
}

TEST_F(PhysicsClassesTest, ABoneMapObjectEntersTheMapOnRegisterAndGoesWithItsInstance)
{
    CTestWorld world;
    CEntitySkinnedMesh mesh;
    GPathfindManager.CreateEmptyArea();
    GAgentsManager.m_entitiesMap.Initialize();
    const auto& listed = GAgentsManager.m_entitiesMap.GetUpdatedObjects();
    const std::string make =
        "::bone <- CSkinnedBoneMapObject(CEntitySkinnedMesh.GetById(" + std::to_string(mesh.GetId()) + "), 2);";
    ASSERT_TRUE(Run(make));
    EXPECT_EQ(listed.Count(), 0u) << "not before Register";
    ASSERT_TRUE(Run("::bone.Register();"));
    EXPECT_EQ(listed.Count(), 1u);
    ASSERT_TRUE(Run("::bone.Update(); ::bone.Unregister();"));
    EXPECT_EQ(listed.Count(), 0u);
    // Released while registered: out of the map before it is deleted, and
    // the map's poll meets nothing freed.
    ASSERT_TRUE(Run("::bone.Register(); ::bone = null;"));
    EXPECT_EQ(listed.Count(), 0u);
    GAgentsManager.m_entitiesMap.Update();
    // Released after Unregister: deleted once.
    ASSERT_TRUE(Run(make + "::bone.Register(); ::bone.Unregister(); ::bone = null;"));
    EXPECT_EQ(listed.Count(), 0u);
    EXPECT_EQ(Error("CSkinnedBoneMapObject.Register();"), "Invalid Instance Type");
    GAgentsManager.m_entitiesMap.Shutdown();
    GPathfindManager.UnloadArea();
}

// The blockers and the physics triggers take CPPVec and CPPQuat instances,
// called on the class; a table in their place is refused.
TEST_F(PhysicsClassesTest, BlockersAndTriggersTakeVectorsOnTheClass)
{
    const uint32_t blockers = GIKBlockersManager.Count();
    ASSERT_TRUE(Run("QIKBlockersManager.AddBlocker(31, CPPVec(1, 2, 3), CPPQuat(1, 0, 0, 0), 2.0, 1.0);"));
    EXPECT_EQ(GIKBlockersManager.Count(), blockers + 1);
    float fraction = 0.0f;
    Vec3 normal;
    EXPECT_TRUE(GIKBlockersManager.Trace(Vec3(1, 2, 4), Vec3(1, 2, 2), fraction, normal));
    EXPECT_NEAR(fraction, 0.5f, 1e-5f);
    EXPECT_EQ(Error("QIKBlockersManager.AddBlocker(32, { X = 1, Y = 2, Z = 3 }, CPPQuat(1, 0, 0, 0), 2.0, 1.0);"),
              "Invalid Instance Type");
    ASSERT_TRUE(Run("QIKBlockersManager.RemoveBlocker(31);"));
    EXPECT_EQ(GIKBlockersManager.Count(), blockers);

    CKitTestStart kit;
    ASSERT_TRUE(kit.Start());
    {
        CTestWorld world; // scripts run only while a world exists
        const size_t triggers = GAgentsManager.m_physicsTriggers.size();
        const int id = ScriptValue("QPhysicsTrigger.CreateNewPhysicsTrigger(5, CPPVec(0, 0, 1), CPPQuat(1, 0, 0, 0), "
                                   "CPPVec(2, 2, 2))")
                           .GetInt();
        ASSERT_EQ(GAgentsManager.m_physicsTriggers.size(), triggers + 1);
        EXPECT_EQ(GAgentsManager.m_physicsTriggers.back()->GetId(), id);
        EXPECT_EQ(GAgentsManager.m_physicsTriggers.back()->GetAgentId(), 5);
        EXPECT_EQ(Error("QPhysicsTrigger.CreateNewPhysicsTrigger(5, CPPVec(0, 0, 1), null, CPPVec(2, 2, 2));"),
                  "Invalid Instance Type");
        EXPECT_EQ(GAgentsManager.m_physicsTriggers.size(), triggers + 1);
        ASSERT_TRUE(Run("QPhysicsTrigger.DestroyPhysicsTrigger(" + std::to_string(id) + ");"));
        EXPECT_EQ(GAgentsManager.m_physicsTriggers.size(), triggers);
    }
    ASSERT_TRUE(kit.Stop());
}
} // namespace
