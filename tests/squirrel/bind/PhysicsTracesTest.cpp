// QPhysic's ray casts from script over a physics world of boxes on a ray
// along +X, and the contact record's readers: the multi-hit list sorted
// nearest first and replaced by the next cast, default records outside it,
// the static-obstacle layer met whatever the mask, the normal reversed in
// place, the position read through the record, and the hit material.
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "squirrel/bind/PhysicsTraces.h"
#include "squirrel/bind/VectorTypes.h"
#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"
#include "tests/squirrel/bind/ManagersFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The cubes carry a layer number, while the casts take a mask with one bit for each layer. Layer 3
// answers to 1 << 3 = 8, the mask the casts below pass as a literal, and layer 16 to 1 << 16 =
// 0x10000.
constexpr hkUint32 LevelStaticWord = 3;     // EPL_LevelStatic
constexpr hkUint32 StaticObstacleWord = 16; // EPL_LevelStaticObstacles, 0x10000
constexpr unsigned LevelStaticMask = 8;

class PhysicsTracesTest : public ScriptManagersTest
{
protected:
    // The order matters: the physics kit has to be running and the host installed before the world
    // initialises. The global pointer is set last, so a failed assertion, which leaves SetUp at
    // once, does not publish a world that never came up.
    void SetUp() override
    {
        ScriptManagersTest::SetUp();
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        ASSERT_TRUE(m_world.Init());
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        // Undoes SetUp backwards. The bodies leave while the world still exists, then the world
        // shuts down, and the kit stops only after that.
        GPhysicsWorld = nullptr;
        for (hkpRigidBody* body : m_bodies)
            m_world.RemoveEntity(body);
        m_world.Shutdown();
        GPhysicsWorldHost.Reset();
        ASSERT_TRUE(m_kit.Stop());
        ScriptManagersTest::TearDown();
    }
    // A fixed 1 m cube centred at (x, 0, 0) on the layer.
    void AddCube(float x, hkUint32 layerWord)
    {
        // The box takes half extents, so a cube centred at x has its near face at x - 0.5: a ray
        // from the origin meets the cube at 2 at 1.5. The zero convex radius adds no margin around
        // that face.
        m_bodies.push_back(SKitScene::AddOwned(m_world.m_world, new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f), 0.0f),
                                               hkVector4f(x, 0, 0), hkpMotion::MOTION_FIXED, layerWord, nullptr));
    }
    // The hit positions' X of the multi-hit list, read from script.
    static std::vector<float> ListedHitsX(int count)
    {
        // Reads the list the last cast left behind, with one script call for each index, so it has
        // to run before another cast replaces the list. The count is the caller's: an index past
        // the end would add a default record's position.
        std::vector<float> xs;
        for (int i = 0; i < count; ++i)
            xs.push_back(
                ScriptValue("CPhysicsContactInfo.HitPos(QPhysic.GetTraceMultiContactInfo(" + std::to_string(i) + ")).X")
                    .GetFloat());
        return xs;
    }

    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    CPhysicsWorld m_world;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(PhysicsTracesTest, SortedHitsRunNearestFirstAndTheNextCastReplacesThem)
{
    // Added out of order on purpose: neither the order of insertion nor its reverse gives the
    // expected 1.5, 4.5, 8.5.
    AddCube(9, LevelStaticWord);
    AddCube(2, LevelStaticWord);
    AddCube(5, LevelStaticWord);
    ASSERT_EQ(ScriptValue("QPhysic.TraceMultiSorted(0, 0, 0, 12, 0, 0, 8, false)").GetInt(), 3);
    const std::vector<float> xs = ListedHitsX(3);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 1.5f, 1e-3f);
    EXPECT_NEAR(xs[1], 4.5f, 1e-3f);
    EXPECT_NEAR(xs[2], 8.5f, 1e-3f);

    // A shorter cast meets the first cube only: the list holds that hit alone.
    ASSERT_EQ(ScriptValue("QPhysic.TraceMulti(0, 0, 0, 3, 0, 0, 8, false)").GetInt(), 1);
    EXPECT_NEAR(ListedHitsX(1)[0], 1.5f, 1e-3f);
    // Index 1 held the hit at 4.5 after the first cast, so a record without a hit here shows that
    // the old tail is gone, not just that the front was overwritten.
    EXPECT_FALSE(ScriptValue("QPhysic.GetTraceMultiContactInfo(1).Hit").GetBool());
}

TEST_F(PhysicsTracesTest, IndicesOutsideTheListGiveDefaultRecords)
{
    AddCube(2, LevelStaticWord);
    ASSERT_EQ(ScriptValue("QPhysic.TraceMulti(0, 0, 0, 12, 0, 0, 8, false)").GetInt(), 1);
    // With one hit the only valid index is 0, and these are its neighbours on either side.
    for (const char* index : {"-1", "1"})
    {
        SCOPED_TRACE(index);
        const std::string record = std::string("QPhysic.GetTraceMultiContactInfo(") + index + ")";
        EXPECT_FALSE(ScriptValue(record + ".Hit").GetBool());
        EXPECT_EQ(ScriptValue("CPhysicsContactInfo.BoneHit(" + record + ")").GetInt(), -1);
        EXPECT_TRUE(ScriptValue("CPhysicsContactInfo.EntityHit(" + record + ").IsNull()").GetBool());
    }
}

TEST_F(PhysicsTracesTest, StaticObstaclesAreMetWhateverTheMask)
{
    AddCube(2, StaticObstacleWord);
    EXPECT_TRUE(ScriptValue("QPhysic.Trace(0, 0, 0, 12, 0, 0, 0, false).Hit").GetBool());
    // This cube lies on the other side of the origin, so the rays along -X cannot meet the
    // obstacle at +2. Mask 0 misses it and mask 8 finds it, which shows that the mask does filter
    // ordinary static bodies.
    AddCube(-2, LevelStaticWord);
    EXPECT_FALSE(ScriptValue("QPhysic.Trace(0, 0, 0, -12, 0, 0, 0, false).Hit").GetBool());
    EXPECT_TRUE(
        ScriptValue("QPhysic.Trace(0, 0, 0, -12, 0, 0, " + std::to_string(LevelStaticMask) + ", false).Hit").GetBool());
}

TEST_F(PhysicsTracesTest, NormalPositionAndMaterialReadTheRecordInPlace)
{
    AddCube(2, LevelStaticWord);
    // The record is kept in the root table because each ScriptValue or Run call is a script of its
    // own, and the steps below have to act on the same record.
    ASSERT_TRUE(Run("::r <- QPhysic.Trace(0, 0, 0, 12, 0, 0, 8, false);"));
    // The ray travels along +X and meets the face that looks back at it, hence -1. Reversing twice
    // has to bring this sign back.
    EXPECT_NEAR(ScriptValue("CPhysicsContactInfo.HitNormalVector(::r).X").GetFloat(), -1.0f, 1e-4f);
    ASSERT_TRUE(Run("CPhysicsContactInfo.ReverseNormal(::r);"));
    EXPECT_NEAR(ScriptValue("CPhysicsContactInfo.HitNormalVector(::r).X").GetFloat(), 1.0f, 1e-4f);
    ASSERT_TRUE(Run("CPhysicsContactInfo.ReverseNormal(::r);"));
    EXPECT_NEAR(ScriptValue("CPhysicsContactInfo.HitNormalVector(::r).X").GetFloat(), -1.0f, 1e-4f);

    // The write goes through a local that is gone when the script ends. Reading 7 from a fresh
    // HitPos proves that the position is a view into the record and not a copy.
    ASSERT_TRUE(Run("local p = CPhysicsContactInfo.HitPos(::r); p.Y = 7.0;"));
    EXPECT_EQ(ScriptValue("CPhysicsContactInfo.HitPos(::r).Y").GetFloat(), 7.0f);
    // The position keeps its record alive after the record's last holder lets go.
    ASSERT_TRUE(Run("::p <- CPhysicsContactInfo.HitPos(QPhysic.Trace(0, 0, 0, 12, 0, 0, 8, false));"));
    EXPECT_NEAR(ScriptValue("::p.X").GetFloat(), 1.5f, 1e-3f);

    // A borrowed pointer, good for as long as ::r holds the record. No type tag is passed, so the
    // cast relies on ::r being a contact record.
    auto* record = static_cast<CPhysicsContactInfo*>(ScriptValue("::r").GetInstanceUp(nullptr));
    ASSERT_NE(record, nullptr);
    struct SCase
    {
        const char* m_material;
        const char* m_diffuse;
        const char* m_expected;
    };
    // The second material name wins when it is not empty, otherwise the first one is used, and the
    // answer is in lower case: "Stone" with "Moss_Diffuse" gives "moss_diffuse", "Stone" alone
    // gives "stone".
    const SCase cases[] = {
        {"Stone", "Moss_Diffuse", "moss_diffuse"},
        {"Stone", "", "stone"},
        {"", "", ""},
    };
    for (const SCase& c : cases)
    {
        record->m_materialName = String(c.m_material);
        record->m_secondMaterialName = String(c.m_diffuse);
        EXPECT_EQ(std::string(ScriptValue("CPhysicsContactInfo.TraceHitMaterial(::r)").GetText().c_str()),
                  c.m_expected);
    }
}

TEST(PhysicsTraceSort, HitsSortByDistanceFromTheStart)
{
    TDynArray<CPhysicsContactInfo> hits;
    // With the start at the origin each x is also the distance. The repeated 2 checks that equally
    // distant hits are both kept.
    for (float x : {9.0f, 2.0f, 5.0f, 2.0f})
    {
        CPhysicsContactInfo hit;
        hit.m_position = Vec4(x, 0, 0, 0);
        hits.PushBack(hit);
    }
    SquirrelBind::CPhysicsManager::SortHits(hits, Vec3(0, 0, 0));
    ASSERT_EQ(hits.Count(), 4u);
    EXPECT_EQ(hits[0].m_position.x, 2.0f);
    EXPECT_EQ(hits[1].m_position.x, 2.0f);
    EXPECT_EQ(hits[2].m_position.x, 5.0f);
    EXPECT_EQ(hits[3].m_position.x, 9.0f);
}
} // namespace

namespace
{
TEST(PhysicsTraceNormal, TheNormalsRotationTurnsLocalZAgainstIt)
{
    struct SCase
    {
        Vec3 m_normal;
        Quaternion m_expected;
    };
    // A zero normal gives the same rotation as +Z. The last normal is about 0.79 long, yet its
    // quaternion has length 1, so callers need not normalise first.
    const SCase cases[] = {
        {{0, 0, 1}, {-0.70710677f, 0, 0, -0.70710677f}},
        {{0, 0, 0}, {-0.70710677f, 0, 0, -0.70710677f}},
        {{1, 0, 0}, {-0.70710677f, 0, 0.70710677f, 0}},
        {{0, 1, 0}, {0.5f, 0.5f, -0.5f, -0.5f}},
        {{0.3f, -0.7f, 0.2f}, {-0.661055f, 0.3362053f, 0.5098684f, -0.4358971f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_normal.x << " " << c.m_normal.y << " " << c.m_normal.z);
        const Quaternion q = SquirrelBind::QuaternionFromNormal(c.m_normal.x, c.m_normal.y, c.m_normal.z);
        // Compared component by component, so the sign counts as well: q and -q are the same
        // rotation, but only the listed one passes.
        EXPECT_NEAR(q.w, c.m_expected.w, 1e-5f);
        EXPECT_NEAR(q.x, c.m_expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.m_expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.m_expected.z, 1e-5f);
    }
}
} // namespace
