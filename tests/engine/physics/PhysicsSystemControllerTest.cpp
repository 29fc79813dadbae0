// The physics system controller on the sample level with the sample crate,
// wall, door and platform: one part entity per active part drawing its
// sub-mesh, in the world, the entities map and the registry; pieces broken
// off by the controller falling to rest on the floor; the break history
// replayed into a new controller (damaged entries skipped); the periodic
// check of dissolved parts; the registry's entries; the script class; and a
// controller a script keeps past the engine's shutdown.
#include "engine/physics/ForceInfo.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using SHistoryEntry = CPhysicsSystemController::SHistoryEntry;

class PhysicsSystemControllerTest : public CPhysicsSystemControllerScene
{
protected:
    // A point force on the part at key, pushing along +x at the part's centre.
    static CForceInfo PointHit(CEntityStaticMesh* part, int key, const Vec3& push = Vec3(1.0f, 0.0f, 0.0f))
    {
        CForceInfo force;
        force.m_type = POINT;
        force.m_dir.x = push.x, force.m_dir.y = push.y, force.m_dir.z = push.z;
        const Vec3 at = part->GetCenterOfMass();
        force.m_pos.x = at.x, force.m_pos.y = at.y, force.m_pos.z = at.z;
        force.m_childIndex = key;
        force.SetEntityHit(part);
        return force;
    }

    // Per object index: whether the object has a part entity, and which
    // sub-meshes that entity shows.
    static std::vector<std::string> Look(const CPhysicsSystemController& controller)
    {
        std::vector<std::string> look;
        for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
        {
            const CEntityStaticMesh* part = controller.GetEntity(int(i));
            std::string line = std::to_string(ObjectOf(part)) + ":";
            const CBitSet& visible = part->GetVisibleMeshes();
            for (uint32_t mesh = 0; mesh < visible.GetBitCount(); ++mesh)
                if (part->IsMeshVisible(mesh))
                    line += " " + std::to_string(mesh);
            look.push_back(line);
        }
        std::sort(look.begin(), look.end());
        return look;
    }
};

TEST_F(PhysicsSystemControllerTest, PlacesOnePartEntityPerRootDrawingItsSubMeshInTheWorldMapAndRegistry)
{
    const struct
    {
        const char* system;
        std::vector<const char*> parts; // the roots' body names, in root order
    } rows[] = {
        {"crate", {"s_crate"}},
        {"wall", {"d_wallbase.d_wallleft.d_wallright", "d_wallleft.d_walltop", "d_wallright", "d_walltop"}},
        {"door", {"sg_doorframe", "sg_door"}},
        {"platform", {"s_platform"}},
    };
    int agent = 10;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.system);
        CPhysicsSystemController& controller = Make(row.system, Vec3(-3.0f, -3.0f, 0.0f), ++agent);
        ASSERT_EQ(controller.GetEntitiesCount(), row.parts.size());
        // Made, not yet in the world, the map or the registry.
        EXPECT_EQ(controller.GetEntity(0)->m_transformId, -1);
        EXPECT_EQ(GAgentsManager.GetPhysicsSystem(agent), nullptr);
        controller.OnAttach(&World());
        EXPECT_EQ(GAgentsManager.GetPhysicsSystem(agent), &controller);
        for (uint32_t i = 0; i < row.parts.size(); ++i)
        {
            SCOPED_TRACE(row.parts[i]);
            CEntityStaticMesh* part = controller.GetEntity(int(i));
            CPhysicsObjectDynamic* object = part->GetPhysicsObject()->AsDynamic();
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(std::string(object->GetName().c_str()), row.parts[i]);
            // Its own sub-mesh of the shared mesh, and only that.
            EXPECT_TRUE(part->IsMeshVisible(String(row.parts[i])));
            int shown = 0;
            for (uint32_t mesh = 0; mesh < part->GetVisibleMeshes().GetBitCount(); ++mesh)
                shown += part->IsMeshVisible(mesh) ? 1 : 0;
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(part->GetAgent(), agent);
            EXPECT_EQ(object->m_userData.m_owner, part);
            EXPECT_EQ(object->m_userData.m_collisionCategories, CPhysicsSystemController::PART_COLLISION_CATEGORIES);
            EXPECT_NE(part->m_transformId, -1);
            EXPECT_TRUE(Listed(part->GetEntityMapObject()));
            EXPECT_EQ(part->GetEntityMapObject()->InternalGetEntity(), part);
            // The entity stands at the part's frame, the system's origin.
            const Vec3 at = GTransformManager->GetLocalPosition(part->m_transformId);
            EXPECT_NEAR(at.x, -3.0f, 1e-4f);
            EXPECT_NEAR(at.y, -3.0f, 1e-4f);
        }
        EXPECT_EQ(controller.GetEntity(-1), nullptr);
        EXPECT_EQ(controller.GetEntity(int(row.parts.size())), nullptr);
        controller.OnDetach(&World());
        EXPECT_EQ(GAgentsManager.GetPhysicsSystem(agent), nullptr);
        EXPECT_FALSE(Listed(controller.GetEntity(0)->GetEntityMapObject()));
        Destroy(controller);
    }
}

TEST_F(PhysicsSystemControllerTest, WithoutPartsMarksTheRootsNotActiveAndASecondInitIsRefused)
{
    CPhysicsSystemController& bare = Make("wall", Vec3(0.0f, 0.0f, 0.0f), 5, {}, false);
    EXPECT_TRUE(bare.IsDead());
    for (uint32_t root : {0u, 3u, 6u, 9u})
        EXPECT_EQ(bare.GetPhysicsSystem()->GetObject(root).GetState(), uint32_t(PSS_NOT_ACTIVE)) << root;

    CPhysicsSystemController& crate = Make("crate", Vec3(-3.0f, -3.0f, 0.0f), 6);
    CPhysicsSystem* system = crate.GetPhysicsSystem();
    const std::string path = Path("wall");
    EXPECT_TRUE(crate.InitializePhysicSystem(path.c_str(), path.c_str(), Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity(),
                                             EPL_LevelDynamic, EPL_LevelDynamicLowRes, 1.0f, 2, 0, "", false, true));
    EXPECT_EQ(crate.GetPhysicsSystem(), system);
    EXPECT_EQ(crate.GetEntitiesCount(), 1u);
    EXPECT_EQ(crate.GetMeshPath(), String(Path("crate").c_str()));
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& text)
                            { return text.find("already initialised") != std::string::npos; }));

    // A system that does not load leaves a controller without parts.
    m_controllers.push_back(std::make_unique<CPhysicsSystemController>(7));
    CPhysicsSystemController& missing = *m_controllers.back();
    EXPECT_TRUE(missing.InitializePhysicSystem("data\\meshes\\systems\\none", "data\\meshes\\systems\\none",
                                               Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity(), EPL_LevelDynamic,
                                               EPL_LevelDynamicLowRes, 1.0f, 2, 0, "", false, true));
    EXPECT_TRUE(missing.IsDead());
    missing.OnAttach(&World());
    EXPECT_EQ(missing.Break(CForceInfo(), false, false).m_flags, 0u);
    missing.OnDetach(&World());
}

TEST_F(PhysicsSystemControllerTest, PiecesBrokenOffTheCrateFallAndComeToRestOnTheFloor)
{
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f));
    Seconds(0.5f);
    CEntityStaticMesh* core = crate.GetEntity(0);
    const int children = crate.GetPhysicsSystem()->GetObject(0).m_childCount;
    ASSERT_EQ(children, 4);

    // Slot by slot: each break makes one piece at the end of the parts and
    // records {0, slot}; the last one destroys the core.
    for (int slot = 0; slot < children; ++slot)
    {
        SCOPED_TRACE(slot);
        const uint32_t before = crate.GetEntitiesCount();
        const CPhysicsSystemController::CBreakInfo info =
            crate.Break(PointHit(crate.GetEntity(0), MeshKeyOfSlot(children, slot)), false, false);
        EXPECT_TRUE(info.IsSuccess());
        EXPECT_TRUE(info.ChangedSomething());
        const bool last = slot == children - 1;
        EXPECT_EQ(info.IsParentEntityDestroyed(), last);
        EXPECT_EQ(info.NewEntitiesIndex(), int(before) - (last ? 1 : 0));
        ASSERT_EQ(crate.GetEntitiesCount(), before + (last ? 0u : 1u));
        CEntityStaticMesh* piece = crate.GetEntity(int(crate.GetEntitiesCount()) - 1);
        const uint32_t child = crate.GetPhysicsSystem()->GetChildIndex(0, slot);
        EXPECT_EQ(ObjectOf(piece), child);
        EXPECT_NE(piece->m_transformId, -1);
        EXPECT_TRUE(Listed(piece->GetEntityMapObject()));
        ASSERT_EQ(crate.HistoryBreaksCount(), slot + 1);
        EXPECT_EQ(crate.HistoryBreakParentIdx(slot), 0);
        EXPECT_EQ(crate.HistoryBreakChildIdx(slot), slot);
        if (!last)
        {
            // The core shows the pieces still attached, not its own look or
            // the ones that left.
            EXPECT_FALSE(core->IsMeshVisible(String("s_crate")));
            for (int other = 0; other < children; ++other)
            {
                const String name(crate.GetPhysicsSystem()
                                      ->GetObject(crate.GetPhysicsSystem()->GetChildIndex(0, other))
                                      .m_body->getName());
                EXPECT_EQ(core->IsMeshVisible(name), other > slot) << other;
            }
        }
    }
    EXPECT_EQ(crate.GetEntitiesCount(), 4u);

    // Ten seconds: the panels tip over and lie still on the floor.
    Seconds(10.0f);
    float lowest = 1e9f;
    for (uint32_t i = 0; i < crate.GetEntitiesCount(); ++i)
    {
        CEntityStaticMesh* piece = crate.GetEntity(int(i));
        const hkpRigidBody* body = piece->GetPhysicsObject()->GetHavokRigidBody();
        SCOPED_TRACE(body->getName());
        EXPECT_TRUE(piece->GetPhysicsObject()->IsAttachedToPhysicsWorld());
        EXPECT_LT(body->getLinearVelocity().length3(), 0.05f);
        const Box box = piece->GetPhysicsObject()->GetBoundingBox();
        EXPECT_GT(box.min.z, -0.06f);
        EXPECT_LT(box.max.z, 1.1f);
        lowest = std::min(lowest, box.min.z);
        // The entities map heard of its moves while it fell.
        const Vec3 filed = piece->GetEntityMapObject()->GetCachedPosition();
        EXPECT_NEAR((filed - piece->GetCenterOfMass()).Length(), 0.0f, 0.05f);
        // The entity follows its body.
        const Vec3 entity = GTransformManager->GetLocalPosition(piece->m_transformId);
        const Vec3 frame = piece->GetPhysicsObject()->GetWorldPosition();
        EXPECT_NEAR((entity - frame).Length(), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.06f);
}

TEST_F(PhysicsSystemControllerTest, HitsThatBreakNothingChangeOnlyTheLookAndPushes)
{
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f));
    CEntityStaticMesh* core = crate.GetEntity(0);
    // No entity, a level section, a key that holds no child's mesh shape
    // (the core's own simplified shape, its own mesh shape, beyond the
    // list): no piece, no history.
    CForceInfo none;
    EXPECT_EQ(crate.Break(none, false, false).m_flags, 0u);
    EXPECT_EQ(crate.Break(none, false, false).NewEntitiesIndex(), -1);
    CForceInfo section = PointHit(LevelMesh(FLOOR), 0);
    EXPECT_EQ(crate.Break(section, false, false).m_flags, 0u);
    for (int key : {0, 5, 10, 300, -1})
    {
        SCOPED_TRACE(key);
        const CPhysicsSystemController::CBreakInfo info = crate.Break(PointHit(core, key), false, false);
        EXPECT_TRUE(info.IsSuccess());
        EXPECT_FALSE(info.ChangedSomething());
        EXPECT_EQ(info.NewEntitiesIndex(), 1);
        EXPECT_EQ(crate.GetEntitiesCount(), 1u);
        EXPECT_EQ(crate.HistoryBreaksCount(), 0);
        // The first hit switched the core to its pieces' look.
        EXPECT_FALSE(core->IsMeshVisible(String("s_crate")));
        EXPECT_TRUE(core->IsMeshVisible(String("sm_crate_px")));
    }
    // The same slot twice: the second finds its child gone.
    EXPECT_TRUE(crate.Break(PointHit(core, MeshKeyOfSlot(4, 2)), false, false).ChangedSomething());
    EXPECT_FALSE(crate.Break(PointHit(core, MeshKeyOfSlot(4, 2)), false, false).ChangedSomething());
    EXPECT_EQ(crate.GetEntitiesCount(), 2u);
    EXPECT_EQ(crate.HistoryBreaksCount(), 1);
}

TEST_F(PhysicsSystemControllerTest, AnExplosionBreaksTheWallAndItsDependantsAndMakesEveryPiece)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f));
    ASSERT_EQ(wall.GetEntitiesCount(), 4u);
    CEntityStaticMesh* base = wall.GetEntity(0);
    CForceInfo blast = PointHit(base, -1, Vec3(0.0f, 50.0f, 0.0f));
    blast.m_type = EXPLOSION;
    blast.m_fRange = 5.0f;
    const CPhysicsSystemController::CBreakInfo info = wall.Break(blast, false, false);
    EXPECT_TRUE(info.IsSuccess());
    EXPECT_TRUE(info.IsParentEntityDestroyed());
    // The four wall parts go, their eight halves come.
    ASSERT_EQ(wall.GetEntitiesCount(), 8u);
    EXPECT_EQ(info.NewEntitiesIndex(), 0);
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < wall.GetEntitiesCount(); ++i)
        objects.push_back(ObjectOf(wall.GetEntity(int(i))));
    EXPECT_EQ(objects, (std::vector<uint32_t>{1, 2, 4, 5, 10, 11, 7, 8}));
    // One entry: the first child's break destroyed the base.
    ASSERT_EQ(wall.HistoryBreaksCount(), 1);
    EXPECT_EQ(wall.HistoryBreakParentIdx(0), 0);
    EXPECT_EQ(wall.HistoryBreakChildIdx(0), 0);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("AgentEvent 5 11 ", 0) == 0; }),
              4);
}

TEST_F(PhysicsSystemControllerTest, AReplayedHistoryGivesTheSameActivePartsAndLookAndSkipsDamagedEntries)
{
    CPhysicsSystemController& first = Place("crate", Vec3(-3.0f, -3.0f, 0.0f));
    first.Break(PointHit(first.GetEntity(0), MeshKeyOfSlot(4, 1)), false, false);
    first.Break(PointHit(first.GetEntity(0), MeshKeyOfSlot(4, 3)), false, false);
    std::vector<SHistoryEntry> history;
    for (int i = 0; i < first.HistoryBreaksCount(); ++i)
        history.push_back({uint32_t(first.HistoryBreakParentIdx(i)), first.HistoryBreakChildIdx(i)});
    ASSERT_EQ(history.size(), 2u);
    TDynArray<uint32_t> active;
    first.GetPhysicsSystem()->GetActiveMeshes(active);

    const struct
    {
        const char* name;
        std::vector<SHistoryEntry> history;
        size_t skipped;
    } rows[] = {
        {"as saved", history, 0},
        // Damaged: an object beyond the parts, a child beyond the core's,
        // a child below -1; the good entries still replay.
        {"damaged", {{99, -1}, history[0], {0, 4}, {0, -2}, history[1]}, 3},
    };
    int agent = 20;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const size_t warningsBefore = Logged(LOG_WARNING).size();
        CPhysicsSystemController& again = Place("crate", Vec3(3.0f, 3.0f, 0.0f), ++agent, row.history);
        TDynArray<uint32_t> replayed;
        again.GetPhysicsSystem()->GetActiveMeshes(replayed);
        EXPECT_EQ(std::vector<uint32_t>(replayed.begin(), replayed.end()),
                  std::vector<uint32_t>(active.begin(), active.end()));
        EXPECT_EQ(Look(again), Look(first));
        const std::vector<std::string> warnings = Logged(LOG_WARNING);
        EXPECT_EQ(std::count_if(warnings.begin() + long(warningsBefore), warnings.end(),
                                [](const std::string& text)
                                { return text.find("break history") != std::string::npos; }),
                  long(row.skipped));
    }
}

TEST_F(PhysicsSystemControllerTest, ThePeriodicCheckRemovesDissolvedPartsInOrderAndAsksForTheOwnersDissolve)
{
    m_clock.m_time = 10.0f;
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f), 8);
    // The first check between 0.5 and 1.0 s later, from the seeded generator.
    EXPECT_GE(wall.GetNextUpdateTime(), 10.5f);
    EXPECT_LE(wall.GetNextUpdateTime(), 11.0f);
    std::vector<CEntityStaticMesh*> parts;
    for (uint32_t i = 0; i < wall.GetEntitiesCount(); ++i)
        parts.push_back(wall.GetEntity(int(i)));

    // Part 1 dissolves within 0.2 s; its end is noted through the registry.
    const int dissolved = parts[1]->GetId();
    parts[1]->StartDissolving(0.1f, 0.1f);
    Seconds(0.3f);
    EXPECT_TRUE(wall.IsPartsCheckPending());
    EXPECT_EQ(wall.GetEntitiesCount(), 4u); // not yet time for the check
    ClearCalls();
    Seconds(1.0f);
    EXPECT_FALSE(wall.IsPartsCheckPending());
    ASSERT_EQ(wall.GetEntitiesCount(), 3u);
    EXPECT_EQ(wall.GetEntity(0), parts[0]);
    EXPECT_EQ(wall.GetEntity(1), parts[2]);
    EXPECT_EQ(wall.GetEntity(2), parts[3]);
    EXPECT_EQ(Calls(), std::vector<std::string>{"AgentEvent 8 11 " + std::to_string(dissolved)});

    // Everything dissolves: the owner is asked to start its own dissolve.
    for (uint32_t i = 0; i < wall.GetEntitiesCount(); ++i)
        wall.GetEntity(int(i))->StartDissolving(0.1f, 0.1f);
    ClearCalls();
    Seconds(1.5f);
    EXPECT_TRUE(wall.IsDead());
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "StartDissolve 8 0");
}

TEST_F(PhysicsSystemControllerTest, TheRegistryKeepsControllersByOwnerIdAndDropsOnlyItsOwnEntry)
{
    CPhysicsSystemController& a = Place("platform", Vec3(-3.0f, -3.0f, 0.0f), 30);
    CPhysicsSystemController& b = Place("platform", Vec3(3.0f, 3.0f, 0.0f), 30);
    CPhysicsSystemController& c = Place("crate", Vec3(3.0f, -3.0f, 0.0f), 12);
    ASSERT_EQ(GAgentsManager.m_physicsSystems.Count(), 3u);
    EXPECT_EQ(GAgentsManager.m_physicsSystems[0].second, &c);

    // Detaching b leaves a under the same id.
    b.OnDetach(&World());
    ASSERT_EQ(GAgentsManager.m_physicsSystems.Count(), 2u);
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(30), &a);
    // A second detach, or one of a controller never attached, changes nothing.
    b.OnDetach(&World());
    CPhysicsSystemController& loose = Make("platform", Vec3(0.0f, 0.0f, 0.0f), 30);
    loose.OnDetach(&World());
    EXPECT_EQ(GAgentsManager.m_physicsSystems.Count(), 2u);

    // A new owner: re-registered under its id, its parts told.
    CMoveAgent agent(4, 0);
    c.SetOwner(&agent);
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(12), nullptr);
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(4), &c);
    EXPECT_EQ(c.GetEntity(0)->GetAgent(), 4);

    // Destroyed while attached (a script dropped it): nothing points at it
    // or its parts any more, and the next update runs on.
    const CEntityMapObject* listed = a.GetEntity(0)->GetEntityMapObject();
    Destroy(a);
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(30), nullptr);
    EXPECT_FALSE(Listed(listed));
    Seconds(1.0f);
    EXPECT_EQ(GAgentsManager.m_physicsSystems.Count(), 1u);
}

TEST_F(PhysicsSystemControllerTest, TheScriptClassMakesPlacesAndReleasesItsController)
{
    PhysicsSystemControllerScript::RegisterClass();
    const std::string script = "::q_Crate <- CPhysicsSystemController(42);"
                               "::q_Crate.HistoryPush(0, 2);"
                               "::q_Crate.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\crate\", "
                               "\"data\\\\meshes\\\\systems\\\\crate\", {X = 2.0, Y = -3.0, Z = 0.0}, "
                               "{W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
                               "CPhysicsSystemController.AttachToWorld(::q_Crate);"
                               "::q_Count <- ::q_Crate.GetEntitiesCount();"
                               "::q_History <- [::q_Crate.HistoryBreaksCount(), ::q_Crate.HistoryBreakParentIdx(0), "
                               "::q_Crate.HistoryBreakChildIdx(0), ::q_Crate.HistoryBreakChildIdx(5)];";
    ASSERT_TRUE(GSquirrel.RunCode(script.c_str()));
    // The core and the piece the history broke off.
    EXPECT_EQ(GSquirrel.m_rootTable.GetInt("q_Count"), 2);
    const CScriptObject history = GSquirrel.m_rootTable.GetSubElement("q_History");
    EXPECT_EQ(history.GetInt(0), 1);
    EXPECT_EQ(history.GetInt(1), 0);
    EXPECT_EQ(history.GetInt(2), 2);
    EXPECT_EQ(history.GetInt(3), -1);
    CPhysicsSystemController* controller = GAgentsManager.GetPhysicsSystem(42);
    ASSERT_NE(controller, nullptr);
    const Vec3 at = controller->GetEntity(0)->GetPhysicsObject()->GetWorldPosition();
    EXPECT_NEAR(at.x, 2.0f, 1e-4f);
    EXPECT_NEAR(at.y, -3.0f, 1e-4f);

    // Pinned and moved by script.
    ASSERT_TRUE(GSquirrel.RunCode("::q_Crate.Pin(true); ::q_Crate.SetVelocity(0.0, 2.0, 0.0);"));
    EXPECT_TRUE(controller->IsPinned());
    // The piece, shown in its own look, is pinned; the core shows its
    // pieces and is not.
    EXPECT_EQ(controller->GetEntity(0)->GetPhysicsObject()->GetHavokRigidBody()->getMotionType(),
              hkpMotion::MOTION_DYNAMIC);
    const hkpRigidBody* piece = controller->GetEntity(1)->GetPhysicsObject()->GetHavokRigidBody();
    EXPECT_EQ(piece->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
    EXPECT_NEAR(piece->getLinearVelocity()(1), 2.0f, 1e-5f);

    // Released: the controller goes with its parts.
    ASSERT_TRUE(GSquirrel.RunCode("CPhysicsSystemController.DetachFromWorld(::q_Crate); ::q_Crate = null;"));
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(42), nullptr);

    // Not an agent id: no instance.
    GSquirrel.RunCode("::q_Bad <- CPhysicsSystemController(\"x\");");
    EXPECT_STREQ(GSquirrel.GetLastError(), "Invalid CPhysicsSystemController Constructor arguments");
    EXPECT_FALSE(GSquirrel.m_rootTable.Exist("q_Bad"));
}

// A controller a script still holds at the engine's shutdown lets go of the
// engine first: its parts leave the world, the map and the registry. The
// script's release, after the world, the kit files and the meshes have gone,
// then frees only the controller.
TEST_F(PhysicsSystemControllerTest, AControllerAScriptKeepsPastTheEnginesShutdownIsSafeToRelease)
{
    PhysicsSystemControllerScript::RegisterClass();
    ASSERT_TRUE(GSquirrel.RunCode("::q_Crate <- CPhysicsSystemController(42);"
                                  "::q_Crate.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\crate\", "
                                  "\"data\\\\meshes\\\\systems\\\\crate\", {X = 2.0, Y = -3.0, Z = 0.0}, "
                                  "{W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
                                  "CPhysicsSystemController.AttachToWorld(::q_Crate);"));
    CPhysicsSystemController* controller = GAgentsManager.GetPhysicsSystem(42);
    ASSERT_NE(controller, nullptr);
    ASSERT_GT(controller->GetEntitiesCount(), 0u);
    const CEntityMapObject* listed = controller->GetEntity(0)->GetEntityMapObject();

    // The engine's order: the controllers, the world, then the resources.
    CPhysicsSystemController::ShutdownAll();
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(42), nullptr);
    EXPECT_FALSE(Listed(listed));
    EXPECT_TRUE(controller->IsDead());
    m_world.reset();
    GHavokRes.Shutdown();
    GPhysicsShapeRes.Shutdown();
    GGeomRes.Shutdown();

    ASSERT_TRUE(GSquirrel.RunCode("::q_Crate = null;"));
    m_world = std::make_unique<CTestWorld>();
}
} // namespace
