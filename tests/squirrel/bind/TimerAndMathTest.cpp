// QMathCPP's plane angle, QTimer's microsecond conversion over counters that
// would overflow a multiply-first conversion, and the bone map objects'
// script class: a released object leaves the entities map, and one whose mesh
// a script deleted names no entity and reads nothing of it.
#include "engine/movement/AgentsManager.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/bind/TimerAndMath.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using TimerAndMathTest = ScriptManagersTest;

// The arguments are x1, y1, x2, y2 and the result is in radians, positive when the turn from the
// first vector to the second goes from +X towards +Y. Lengths do not matter, opposite vectors give
// +pi rather than -pi, and a zero vector gives pi / 2 whatever the direction of (3, 4).
TEST_F(TimerAndMathTest, AngleBetweenPlaneVectorsIsSigned)
{
    struct SCase
    {
        const char* m_call;
        float m_angle;
    };
    const float pi = std::numbers::pi_v<float>;
    const SCase cases[] = {
        {"QMathCPP.AngleBetweenVectors(1, 0, 0, 1)", pi / 2}, {"QMathCPP.AngleBetweenVectors(0, 1, 1, 0)", -pi / 2},
        {"QMathCPP.AngleBetweenVectors(1, 0, -1, 0)", pi},    {"QMathCPP.AngleBetweenVectors(2, 0, 5, 0)", 0.0f},
        {"QMathCPP.AngleBetweenVectors(0, 0, 3, 4)", pi / 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_call);
        // Floats near pi are about 2.4e-7 apart, so the tolerance allows roughly four steps of
        // rounding.
        EXPECT_NEAR(ScriptValue(c.m_call).GetFloat(), c.m_angle, 1e-6f);
    }
}

TEST(TimerConversion, MicrosecondsDoNotOverflowForLargeCounters)
{
    using SquirrelBind::CTimer::TicksToMicroseconds;
    struct SCase
    {
        uint64_t m_ticks;
        uint64_t m_frequency;
        uint64_t m_microseconds;
    };
    // Fractions are cut, not rounded: 1500 ticks at 3 GHz are half a microsecond and give 0, while
    // 3000 give 1. A frequency of zero answers 0 instead of dividing by it.
    const SCase cases[] = {
        {3'000'000'000ull, 3'000'000'000ull, 1'000'000ull},
        {1'500ull, 3'000'000'000ull, 0ull},
        {3'000ull, 3'000'000'000ull, 1ull},
        // A year of a 3 GHz counter: times 1000 first would wrap 64 bits.
        {94'608'000'000'000'000ull, 3'000'000'000ull, 31'536'000'000'000ull},
        {1ull, 0ull, 0ull},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_ticks);
        EXPECT_EQ(TicksToMicroseconds(c.m_ticks, c.m_frequency), c.m_microseconds);
    }
}

TEST_F(TimerAndMathTest, AReleasedBoneMapObjectLeavesTheEntitiesMap)
{
    CTestWorld world;
    // Declared after the world, so it is destroyed while the world still exists.
    CEntitySkinnedMesh mesh;
    GPathfindManager.CreateEmptyArea();
    // The map must be up before the script's Register files an object in it.
    GAgentsManager.m_entitiesMap.Initialize();
    ASSERT_TRUE(Run("::b <- CSkinnedBoneMapObject(CEntitySkinnedMesh.GetById(" + std::to_string(mesh.GetId()) +
                    "), 3); ::b.Register();"));
    ASSERT_EQ(GAgentsManager.m_entitiesMap.GetUpdatedObjects().Count(), 1u);
    EXPECT_EQ(ScriptValue("::b.GetBoneId()").GetInt(), 3);
    // Squirrel counts references, so clearing the only slot releases the object at once, and the
    // release itself must take it out of the map. Another script reference to it would keep it
    // filed.
    ASSERT_TRUE(Run("::b = null;"));
    EXPECT_EQ(GAgentsManager.m_entitiesMap.GetUpdatedObjects().Count(), 0u);

    // Here the object is already out when it is released, so the release must cope with finding
    // nothing to remove.
    ASSERT_TRUE(Run("::b <- CSkinnedBoneMapObject(CEntitySkinnedMesh.GetById(" + std::to_string(mesh.GetId()) +
                    "), 1); ::b.Register(); ::b.Unregister();"));
    EXPECT_EQ(GAgentsManager.m_entitiesMap.GetUpdatedObjects().Count(), 0u);
    ASSERT_TRUE(Run("::b = null;"));
    GAgentsManager.m_entitiesMap.Shutdown();
    GPathfindManager.UnloadArea();
    EXPECT_NE(Error("CSkinnedBoneMapObject(null, 1);"), "");
}

TEST_F(TimerAndMathTest, ABoneMapObjectWhoseMeshAScriptDeletedNamesNoEntity)
{
    CTestWorld world;
    // On the heap, because the world deletes this one; a mesh on the stack would be destroyed
    // twice.
    auto* mesh = new CEntitySkinnedMesh;
    const std::string id = std::to_string(mesh->GetId());
    GPathfindManager.CreateEmptyArea();
    GAgentsManager.m_entitiesMap.Initialize();
    ASSERT_TRUE(Run("::b <- CSkinnedBoneMapObject(CEntitySkinnedMesh.GetById(" + id + "), 2); ::b.Register();"));
    // A reference to the map's own array, so the later counts follow its changes without asking
    // again.
    const TDynArray<CEntityMapObject*>& polled = GAgentsManager.m_entitiesMap.GetUpdatedObjects();
    ASSERT_EQ(polled.Count(), 1u);
    EXPECT_EQ(polled[0]->InternalGetEntity(), mesh);
    // Copied while the mesh lives, to compare with what the object answers afterwards.
    const Vec3 filed = polled[0]->GetCachedPosition();

    ASSERT_TRUE(Run("CEntity.DeleteById(" + id + ");"));
    // DeleteById leaves the mesh pending and this call destroys it. From here on the local pointer
    // dangles and must not be read.
    GWorld->DeletePendingEntities();
    // The map's poll and the queries' reads after the mesh is gone.
    ASSERT_TRUE(Run("::b.Update(); ::b.Register();"));
    // Registering again does not file the object a second time.
    ASSERT_EQ(polled.Count(), 1u);
    EXPECT_EQ(polled[0]->InternalGetEntity(), nullptr);
    EXPECT_TRUE(polled[0]->InternalGetBBox() == Box::Empty());
    // With no mesh to ask, the position falls back to the one last cached.
    const Vec3 position = polled[0]->InternalGetEntityPosition();
    EXPECT_EQ(position.x, filed.x);
    EXPECT_EQ(position.y, filed.y);
    EXPECT_EQ(position.z, filed.z);
    EXPECT_EQ(ScriptValue("::b.GetBoneId()").GetInt(), 2);
    ASSERT_TRUE(Run("::b = null;"));
    // The release still finds and removes the object, though its mesh is gone.
    EXPECT_EQ(polled.Count(), 0u);
    GAgentsManager.m_entitiesMap.Shutdown();
    GPathfindManager.UnloadArea();
}
} // namespace
