// The script class of the water volumes: volumes made, found, moved, changed
// and destroyed by script over a small physics world of the test's own, ids
// that name no volume, instances whose volume is gone, and no physics world.
// Then the sample level's pool, filled by the level script: its crate drops
// in, splashes once and floats half under water instead of falling to the
// floor.
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "engine/physics/PhysicsWater.h"
#include "engine/physics/systems/PhysicsWaterScript.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PhysicsWaterScriptTest : public CPhysicsObjectScene
{
protected:
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        m_previousAllocator = OpenScriptHost();
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        PhysicsWaterScript::RegisterClass();
        // The class has no IsNull: an instance without a volume refuses GetId.
        ASSERT_TRUE(GSquirrel.RunCode("function HoldsNoVolume(v) { try { v.GetId(); return false; }"
                                      " catch (e) { return true; } }"));
    }
    void TearDown() override
    {
        CloseScriptHost(m_previousAllocator);
        CPhysicsObjectScene::TearDown();
    }

    // Runs the script; the error it raised, "" when none.
    static std::string Run(const std::string& script)
    {
        const std::string guarded = "::q_Error <- \"\"; try { " + script + " } catch (e) { ::q_Error = e; }";
        if (!GSquirrel.RunCode(guarded.c_str()))
            return "does not compile";
        return Root("q_Error").GetString();
    }
    static CScriptObject Root(const char* name) { return GSquirrel.m_rootTable.GetSubElement(name); }

    // A volume turned a quarter about z (its x along world -y), at (1, 2, 3),
    // 2 x 4 x 1 m, flowing along its own x, with the given density, as
    // ::q_Volume.
    static std::string Create(float density, const char* surfaceEffects = "true")
    {
        return Run("::q_Volume <- CPhysicsWater.CreatePhantom({X = 1.0, Y = 2.0, Z = 3.0}, "
                   "{W = 0.70710678, X = 0.0, Y = 0.0, Z = 0.70710678}, {X = 1.0, Y = 2.0, Z = 0.5}, "
                   "{X = 0.5, Y = 0.0, Z = 0.0}, " +
                   std::string(surfaceEffects) + ", " + std::to_string(density) + ", 2.0, 1.0, 77);");
    }
    static unsigned IdOfScriptVolume()
    {
        EXPECT_EQ(Run("::q_Id <- ::q_Volume.GetId();"), "");
        return unsigned(Root("q_Id").GetInt());
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};

void ExpectNear(const Vec3& value, const Vec3& expected)
{
    EXPECT_NEAR(value.x, expected.x, 1e-5f);
    EXPECT_NEAR(value.y, expected.y, 1e-5f);
    EXPECT_NEAR(value.z, expected.z, 1e-5f);
}

TEST_F(PhysicsWaterScriptTest, CreatesTheVolumeTheArgumentsDescribeInTheWorldsWater)
{
    ASSERT_EQ(Create(-0.5f), "");
    const unsigned id = IdOfScriptVolume();
    CPhysicsWaterPhantom* volume = m_world.m_water.GetWater(id);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetAgentId(), 77);
    EXPECT_FLOAT_EQ(volume->GetDensity(), 2.0f); // relative: 1 / |d|
    const uint8_t flags = CPhysicsWaterPhantom::FLAG_ENABLED | CPhysicsWaterPhantom::FLAG_FLOWING |
                          CPhysicsWaterPhantom::FLAG_BUOYANT | CPhysicsWaterPhantom::FLAG_RELATIVE_DENSITY |
                          CPhysicsWaterPhantom::FLAG_SURFACE_EFFECTS;
    EXPECT_EQ(volume->GetFlags(), flags);
    // The flow along the box's x is along world -y; the surface is the top
    // face.
    ExpectNear(volume->GetFlow(), Vec3(0.0f, -0.5f, 0.0f));
    const Vec4& plane = volume->GetSurfacePlane();
    ExpectNear(Vec3(plane.x, plane.y, plane.z), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(plane.w, -3.5f, 1e-5f);
    // The box stands turned at the position.
    const hkTransformf& at = volume->GetKitPhantom()->getTransform();
    EXPECT_NEAR(at.getTranslation()(0), 1.0f, 1e-6f);
    EXPECT_NEAR(at.getTranslation()(2), 3.0f, 1e-6f);
    EXPECT_NEAR(at.getRotation().getColumn(0)(1), -1.0f, 1e-5f);

    // Without surface effects and with an absolute density.
    ASSERT_EQ(Create(1000.0f, "false"), "");
    const CPhysicsWaterPhantom* second = m_world.m_water.GetWater(IdOfScriptVolume());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, volume);
    EXPECT_FLOAT_EQ(second->GetDensity(), 1000.0f);
    EXPECT_EQ(second->GetFlags() &
                  (CPhysicsWaterPhantom::FLAG_SURFACE_EFFECTS | CPhysicsWaterPhantom::FLAG_RELATIVE_DENSITY),
              0);
}

TEST_F(PhysicsWaterScriptTest, FindsMovesAndChangesVolumesByIdAndByInstance)
{
    ASSERT_EQ(Create(1000.0f), "");
    const unsigned id = IdOfScriptVolume();
    CPhysicsWaterPhantom* volume = m_world.m_water.GetWater(id);
    ASSERT_NE(volume, nullptr);
    const std::string byId = "CPhysicsWater.GetPhantom(" + std::to_string(id) + ")";
    ASSERT_EQ(Run("local found = " + byId +
                  ";"
                  "::q_Found <- [::HoldsNoVolume(found), found.GetId(), ::HoldsNoVolume(CPhysicsWater.GetPhantom(" +
                  std::to_string(id + 100) + "))];"),
              "");
    const CScriptObject found = Root("q_Found");
    EXPECT_FALSE(found.GetSubElement(0).GetBool());
    EXPECT_EQ(unsigned(found.GetSubElement(1).GetInt()), id);
    EXPECT_TRUE(found.GetSubElement(2).GetBool()); // an id of no volume

    // Moved by id: up 2 m and level; the surface follows, the next update
    // runs in full. An id of no volume moves nothing.
    ASSERT_EQ(Run("CPhysicsWater.SetTransform(" + std::to_string(id) +
                  ", 1.0, 2.0, 5.0, 1.0, 0.0, 0.0, 0.0);"
                  "CPhysicsWater.SetTransform(" +
                  std::to_string(id + 100) + ", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0);"),
              "");
    EXPECT_NEAR(volume->GetSurfacePlane().w, -5.5f, 1e-5f);
    EXPECT_NEAR(volume->GetKitPhantom()->getTransform().getTranslation()(2), 5.0f, 1e-6f);
    EXPECT_TRUE(volume->GetFlags() & CPhysicsWaterPhantom::FLAG_MOVED);

    // The volume's own setters, on the instance CreatePhantom gave and on
    // the one GetPhantom gave.
    ASSERT_EQ(Run("::q_Volume.SetDensity(3.0);"
                  "::q_Volume.SetFlow({X = 0.0, Y = -1.0, Z = 0.25});" +
                  byId + ".SetEnabled(false);"),
              "");
    EXPECT_FLOAT_EQ(volume->GetDensity(), 3.0f);
    ExpectNear(volume->GetFlow(), Vec3(0.0f, -1.0f, 0.25f)); // world space, as given
    EXPECT_FALSE(volume->GetFlags() & CPhysicsWaterPhantom::FLAG_ENABLED);
    ASSERT_EQ(Run("::q_Volume.SetEnabled(true);"), "");
    EXPECT_TRUE(volume->GetFlags() & CPhysicsWaterPhantom::FLAG_ENABLED);
}

// The water deletes volumes while scripts still hold them: by id, or all
// of them when the world resets. Such an instance holds nothing; its
// methods fail as on a null instance and reach no deleted volume.
TEST_F(PhysicsWaterScriptTest, InstancesOfDestroyedVolumesHoldNothing)
{
    const char* methods[] = {"GetId()", "SetEnabled(true)", "SetDensity(1.0)", "SetFlow({X = 1.0, Y = 0.0, Z = 0.0})"};
    for (const bool reset : {false, true})
    {
        SCOPED_TRACE(reset ? "world reset" : "DestroyPhantom");
        ASSERT_EQ(Create(1000.0f), "");
        const unsigned id = IdOfScriptVolume();
        ASSERT_EQ(Run("::q_Kept <- CPhysicsWater.GetPhantom(" + std::to_string(id) + ");"), "");
        if (reset)
            m_world.m_water.Reset();
        else
        {
            ASSERT_EQ(Run("CPhysicsWater.DestroyPhantom(" + std::to_string(id) + ");"), "");
            EXPECT_EQ(m_world.m_water.GetWater(id), nullptr);
        }
        // Destroying or moving it again does nothing.
        ASSERT_EQ(Run("CPhysicsWater.DestroyPhantom(" + std::to_string(id) +
                      ");"
                      "CPhysicsWater.SetTransform(" +
                      std::to_string(id) +
                      ", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0);"
                      "::q_Null <- [::HoldsNoVolume(::q_Volume), ::HoldsNoVolume(::q_Kept)];"),
                  "");
        EXPECT_TRUE(Root("q_Null").GetSubElement(0).GetBool());
        EXPECT_TRUE(Root("q_Null").GetSubElement(1).GetBool());
        for (const char* method : methods)
        {
            SCOPED_TRACE(method);
            for (const char* instance : {"::q_Volume.", "::q_Kept."})
                EXPECT_EQ(Run(std::string(instance) + method + ";"), "Invalid Instance Type") << instance;
        }
    }
    // A new volume is reached again.
    ASSERT_EQ(Create(1000.0f), "");
    EXPECT_NE(m_world.m_water.GetWater(IdOfScriptVolume()), nullptr);
}

// The sample level's pool, filled by the level script on the sample map,
// with the root table's agent events recorded.
class PhysicsWaterSampleLevelTest : public CPhysicsSystemControllerScene
{
protected:
    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        PhysicsSystemControllerScript::RegisterClass();
        PhysicsWaterScript::RegisterClass();
        ASSERT_TRUE(GSquirrel.RunCode("function AgentEvent(agent, event, ...) {"
                                      "  local call = [\"AgentEvent\", agent, event];"
                                      "  for (local i = 0; i < vargc; ++i) call.push(vargv[i]);"
                                      "  ::q_Calls.push(call); }"));
    }
    // A number of the level's Pool table: a member, or an element of one.
    static float Pool(const char* member, int index = -1)
    {
        const CScriptObject value = PoolTable().GetSubElement(member);
        return (index < 0 ? value : value.GetSubElement(index)).GetFloat();
    }
    static CScriptObject PoolTable()
    {
        return GSquirrel.m_rootTable.GetSubElement("q_SampleLevel").GetSubElement("Pool");
    }
};

TEST_F(PhysicsWaterSampleLevelTest, ThePoolsCrateDropsInSplashesOnceAndFloatsUntilTheLevelUnloads)
{
    ASSERT_TRUE(GSquirrel.RunCode("::q_SampleLevel.PlacePool(); ::q_Pool <- ::q_SampleLevel.m_pool;"));
    const unsigned pool = unsigned(GSquirrel.m_rootTable.GetInt("q_Pool"));
    ASSERT_NE(Physics().m_water.GetWater(pool), nullptr);
    const int poolAgent = int(Pool("Id"));
    const int crateAgent = PoolTable().GetSubElement("Crate").GetInt("Id");
    CPhysicsSystemController* crate = GAgentsManager.GetPhysicsSystem(crateAgent);
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->GetEntitiesCount(), 1u);
    const CPhysicsObject* body = crate->GetEntity(0)->GetPhysicsObject();
    const float surface = Pool("Position", 2) + Pool("HalfExtents", 2);
    EXPECT_GT(body->GetWorldPosition().z, surface); // above the water

    Seconds(3.5f);
    const float settled = body->GetWorldPosition().z;
    Seconds(0.5f);
    const Vec3 at = body->GetWorldPosition();
    EXPECT_NEAR(at.x, Pool("Position", 0), 0.01f);
    EXPECT_NEAR(at.y, Pool("Position", 1), 0.01f);
    // Afloat and at rest with the share -density of its volume (the body's
    // volume property, its core's) under water: under its 1 m square that
    // puts its bottom (the system's origin) as deep below the surface. On
    // the floor it would stand at 0.
    const float volume = body->GetHavokRigidBody()->getProperty(CPhysicsWater::PROPERTY_VOLUME).getReal();
    EXPECT_NEAR(at.z, surface + Pool("Density") * volume, 0.01f);
    EXPECT_NEAR(at.z, settled, 0.005f);
    // One splash, to the pool's agent, of the crate's agent.
    const std::string splash =
        "AgentEvent " + std::to_string(poolAgent) + " 19 ObjectEnteredPhantom " + std::to_string(crateAgent) + " ";
    int splashes = 0;
    for (const std::string& call : Calls())
        splashes += call.rfind(splash, 0) == 0 ? 1 : 0;
    EXPECT_EQ(splashes, 1) << ::testing::PrintToString(Calls());

    // Unloading drains the pool and takes the crate away.
    ASSERT_TRUE(GSquirrel.RunCode("::q_SampleLevel.Unload();"));
    EXPECT_EQ(Physics().m_water.GetWater(pool), nullptr);
    EXPECT_EQ(GAgentsManager.GetPhysicsSystem(crateAgent), nullptr);
}
} // namespace
