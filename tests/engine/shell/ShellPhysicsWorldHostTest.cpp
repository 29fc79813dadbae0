// The shell's side of the physics world: a body of an entity thrown out of
// the broadphase cube reaches the scripts' OnObjectLeavesPlayspace with the
// entity's agent and id, and the leaving line names the entity's kind; the
// owners of moving bodies re-evaluate their tick lists; a loaded static mesh
// answers its chunks' material names; water volumes with surface effects
// file their boxes with the water renderer and read its water level.
#include "engine/effects/water/WaterRenderer.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "engine/resource/GeometryRes.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityStaticMesh.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
class CLeavingEntity final : public CEntity
{
public:
    CLeavingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
};

// Two unit boxes 5 apart at height z falling at speed vz, each with its
// entity info, in the physics world from the start; they leave it with this.
class CTwoBodies
{
public:
    CTwoBodies(CPhysicsWorld& physics, CPhysicsEntityInfo* infos, float z, float vz)
        : m_physics(physics)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        for (int i = 0; i < 2; ++i)
        {
            hkpRigidBodyCinfo info;
            info.m_shape = shape;
            info.m_position = hkVector4f(0.0f, float(i) * 5.0f, z);
            info.m_linearVelocity = hkVector4f(0.0f, 0.0f, vz);
            m_bodies[i] = new hkpRigidBody(info);
            m_bodies[i]->setUserData(reinterpret_cast<hkUlong>(&infos[i]));
            physics.AddEntity(m_bodies[i]);
        }
        shape->removeReference();
        physics.PostTransformTick();
    }
    ~CTwoBodies()
    {
        for (hkpRigidBody* body : m_bodies)
        {
            m_physics.RemoveEntity(body);
            body->setUserData(0);
            body->removeReference();
        }
    }
    CTwoBodies(const CTwoBodies&) = delete;
    CTwoBodies& operator=(const CTwoBodies&) = delete;

    CPhysicsWorld& m_physics;
    hkpRigidBody* m_bodies[2];
};

// Wants its ticks only while its body moves.
class CMovingEntity final : public CEntity
{
public:
    CMovingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    int UsePreTick() override { return m_moving ? 4 : 0; } // the main list
    bool UsePostTick() override { return m_moving; }
    bool m_moving = false;
};

TEST(ShellPhysicsWorldHost, OwnersOfMovingBodiesJoinTheirTickLists)
{
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    {
        CTestWorld world;
        CMovingEntity* skinned = new CMovingEntity();
        CMovingEntity* statics = new CMovingEntity();
        CPhysicsEntityInfo infos[2];
        infos[0].m_owner = skinned;
        infos[0].m_ownerKind = CPhysicsEntityInfo::OWNER_SKINNED_MESH;
        infos[1].m_owner = statics;
        infos[1].m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;

        CPhysicsWorld& physics = world->m_physicsWorld;
        CTwoBodies bodies(physics, infos, 10.0f, 0.0f);
        skinned->m_moving = true;
        statics->m_moving = true;
        physics.PreTick(1.0f / 60.0f);
        physics.Tick();
        physics.PostTick();

        // The skinned mesh re-evaluates its pre-tick lists, the static mesh
        // its post-tick list.
        EXPECT_EQ(skinned->m_preTickMainSlot, 0);
        EXPECT_EQ(skinned->m_postTickSlot, -1);
        EXPECT_EQ(statics->m_preTickMainSlot, -1);
        EXPECT_EQ(statics->m_postTickSlot, 0);
    }
    GPhysicsWorldHost.Reset();
}

TEST_F(ScriptHostTest, ABodyLeavingThePlayspaceReachesTheScriptsWithItsAgentAndEntity)
{
    ASSERT_TRUE(RunScript("seen <- \"\"; function OnObjectLeavesPlayspace(agent, entity) { ::seen += agent + \" \" + "
                          "entity + \";\"; }"))
        << LastError();
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    {
        CTestWorld world;
        CLeavingEntity* withAgent = new CLeavingEntity();
        withAgent->SetAgent(5);
        CLeavingEntity* withoutAgent = new CLeavingEntity();
        CPhysicsEntityInfo infos[2];
        infos[0].m_owner = withAgent;
        infos[1].m_owner = withoutAgent;

        CPhysicsWorld& physics = world->m_physicsWorld;
        CTwoBodies bodies(physics, infos, -699.0f, -200.0f);
        physics.PreTick(1.0f / 60.0f);
        physics.Tick();

        EXPECT_EQ(std::string(Root("seen").GetString()), "5 " + std::to_string(withAgent->GetId()) + ";");
        EXPECT_EQ(m_log.Count("ENITY LEFT PLAYSPACE, type=0\n"), 2);
        for (hkpRigidBody* body : bodies.m_bodies)
            EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_FIXED);
    }
    GPhysicsWorldHost.Reset();
}
// Two chunks whose chunk materials name their material and diffuse texture;
// it counts the references given back instead of unloading.
class CNamedChunksGeometry final : public CGeometryRes
{
public:
    CNamedChunksGeometry()
        : CGeometryRes(CPath())
    {
        for (const char* name : {"stone", "metal"})
        {
            m_chunks.PushBack(CChunk());
            m_chunkMaterials.PushBack(CChunkMaterial());
            CChunkMaterial& material = m_chunkMaterials[m_chunkMaterials.Count() - 1];
            material.m_stringParams.Insert(String("Material"), String(name));
            material.m_stringParams.Insert(String("Diffuse"), String(name) + "_d");
        }
    }
    int RemoveRef(unsigned int) override { return --m_references; }
    int m_references = 1;
};

TEST(ShellPhysicsWorldHost, ALoadedStaticMeshAnswersItsChunksMaterialNames)
{
    CTestWorld world;
    CNamedChunksGeometry geometry;
    CEntityStaticMesh* mesh = new CEntityStaticMesh();
    mesh->LoadGeometry(&geometry, String("*"));
    const struct
    {
        const char* m_name;
        bool m_loaded;
        unsigned m_chunk;
        bool m_answered;
        const char* m_material;
    } cases[] = {
        {"loaded, second chunk", true, 1, true, "metal"},
        {"not loaded", false, 1, false, "old"},
        {"a chunk the geometry lacks", true, 2, false, "old"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        mesh->SetLoadedFlag(c.m_loaded);
        String material("old");
        String diffuse("old");
        EXPECT_EQ(ShellPhysicsWorldHost().GetStaticMeshChunkMaterials(mesh, 0, c.m_chunk, 0, material, diffuse),
                  c.m_answered);
        EXPECT_STREQ(material.c_str(), c.m_material);
        EXPECT_STREQ(diffuse.c_str(), c.m_answered ? "metal_d" : "old");
    }
    mesh->LoadGeometry(nullptr, String("*")); // lets go of it; the world deletes the mesh
}
TEST(ShellPhysicsWorldHost, AnAgentAnswersItsIdAndTheIdOfTheEntityItControls)
{
    CTestWorld world;
    CMovingEntity* entity = new CMovingEntity();
    CMoveAgent controlling, bare;
    controlling.m_id = 12;
    controlling.m_entity = entity;
    bare.m_id = 13;
    const struct
    {
        const char* what;
        const CMoveAgent* agent;
        int agentId;
        unsigned entityId;
    } cases[] = {
        {"an agent controlling an entity", &controlling, 12, unsigned(entity->GetId())},
        {"an agent without an entity", &bare, 13, 0},
        {"no agent", nullptr, -1, 0},
    };
    for (const auto& c : cases)
    {
        int agentId = 99;
        unsigned entityId = 99;
        ShellPhysicsWorldHost().GetMoveAgentIds(c.agent, agentId, entityId);
        EXPECT_EQ(agentId, c.agentId) << c.what;
        EXPECT_EQ(entityId, c.entityId) << c.what;
    }
    EXPECT_GT(entity->GetId(), 0);
}

TEST(ShellPhysicsWorldHost, WaterVolumesWithSurfaceEffectsUseTheWaterRenderer)
{
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    {
        CTestWorld world;
        CPhysicsWater& water = world->m_physicsWorld.m_water;
        CPhysicsWaterPhantomInfo info;
        info.m_halfExtents = Vec3(1, 2, 3);
        info.m_surfaceEffects = true;
        std::vector<std::pair<const CPhysicsWaterPhantom*, float>> filed; // with its centre's X
        for (float x : {10.0f, -10.0f})
        {
            info.m_position = Vec3(x, 0, 0);
            filed.push_back({water.CreateWater(info), x});
        }
        info.m_surfaceEffects = false;
        water.CreateWater(info);

        // Sorted by owner, each with its box.
        std::sort(filed.begin(), filed.end());
        const TDynArray<CWaterRenderer::SParticleArea>& areas = GWaterRenderer.GetParticleAreas();
        ASSERT_EQ(areas.Count(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(areas[i].m_owner, filed[i].first);
            EXPECT_EQ(areas[i].m_min, Vec3(filed[i].second - 1.0f, -2, -3));
            EXPECT_EQ(areas[i].m_max, Vec3(filed[i].second + 1.0f, 2, 3));
        }
        water.DestroyWater(filed[0].first->GetId());
        ASSERT_EQ(areas.Count(), 1u);
        EXPECT_EQ(areas[0].m_owner, filed[1].first);
        water.Reset();
        EXPECT_EQ(areas.Count(), 0u);
    }

    // The renderer's flag and water level.
    GWaterRenderer.m_enabled = true;
    GWaterRenderer.m_level = 0.25f;
    EXPECT_TRUE(ShellPhysicsWorldHost().IsWaterRendererEnabled());
    Vec3 point(1, 2, 3), normal;
    ShellPhysicsWorldHost().GetWaterLevelParams(point, normal);
    EXPECT_EQ(point, Vec3(1, 2, 0.25f));
    EXPECT_EQ(normal, Vec3(0, 0, 1));
    // The renderer's waves: a crest along X at x = pi / 2 (the clock at 0).
    GWaterRenderer.m_waves[0] = Vec4(1.0f, 0.0f, 0.0f, 0.5f);
    point = Vec3(1.5707964f, 2, 3);
    ShellPhysicsWorldHost().GetWaterLevelParams(point, normal);
    EXPECT_NEAR(point.z, 0.75f, 1e-6f);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    GWaterRenderer.m_waves[0] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    GWaterRenderer.m_enabled = false;
    GWaterRenderer.m_level = 0.0f;
    EXPECT_FALSE(ShellPhysicsWorldHost().IsWaterRendererEnabled());
    GPhysicsWorldHost.Reset();
}
} // namespace
