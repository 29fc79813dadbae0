// The world's dissolve bookkeeping: light and heavy static meshes popped
// oldest first over their limits with a delay around the minimum time, stale
// and removed ids, and skinned meshes started once the game time passes
// their time.
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Checks which meshes the world tells to dissolve, when and in what order, by recording the calls
// in place of carrying them out. Probe meshes write each StartDissolving to GCalls, and a test
// clock supplies the game time. Tests store meshes, run EntityDissolveManager by hand, then
// compare the recorded ids and the lists left in the world. GCalls is shared by the whole file, so
// it is cleared before each test and between steps that are judged separately.
struct SDissolveCall
{
    int m_id;
    // Static meshes get a random delay near the minimum time; skinned ones get -1, as their
    // waiting is done in the world's list.
    float m_delay;
    float m_duration;
};

// Every StartDissolving of the test's meshes, in call order.
std::vector<SDissolveCall> GCalls;

template <class TMesh>
class CRecordingMesh final : public TMesh
{
public:
    // Does not call the base, so the mesh itself does not start to dissolve. GetId needs this->
    // because the base class depends on the template parameter.
    void StartDissolving(float delay, float duration) override { GCalls.push_back({this->GetId(), delay, duration}); }
};
using CStaticProbe = CRecordingMesh<CEntityStaticMesh>;
using CSkinnedProbe = CRecordingMesh<CEntitySkinnedMesh>;

class CGameClock final : public IWorldHost
{
public:
    // The third clock is the game time, the one the tests set; the others stay at zero.
    SWorldClocks GetClocks() const override { return {0.0f, 0.0f, m_gameTime, 0.0f}; }
    void Unpause(uint32_t) override {}
    float m_gameTime = 0.0f;
};

// A kit body of the mass, for a static mesh to own.
CPhysicsObject* BodyOfMass(float mass)
{
    // The half extents give a unit cube. The mass is set directly in the info and is not derived
    // from this shape.
    hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_motionType = hkpMotion::MOTION_DYNAMIC;
    info.m_mass = mass;
    hkpRigidBody* body = new hkpRigidBody(info);
    // The body holds its own reference to the shape, so the one from new is given up here;
    // otherwise the shape would leak.
    shape->removeReference();
    return new CTestBodyObject(body);
}

class WorldDissolveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GCalls.clear();
        // The clock is a fixture member declared before the world, so it outlives the world.
        // TearDown resets the host while the clock still exists.
        GWorldHost.Install(m_clock);
        VAutodeleteMeshesLimit.ForceSet(40);
        VAutodeleteMeshesLimit_Large.ForceSet(80);
        VAutodeleteMeshesMinTime.ForceSet(5.0f);
    }
    void TearDown() override
    {
        GWorldHost.Reset();
        VAutodeleteMeshesLimit.ForceSet(40);
        VAutodeleteMeshesLimit_Large.ForceSet(80);
        VAutodeleteMeshesMinTime.ForceSet(5.0f);
    }

    // Static meshes without physics, stored in order.
    std::vector<CStaticProbe*> StoreLight(int count)
    {
        std::vector<CStaticProbe*> meshes;
        for (int i = 0; i < count; ++i)
        {
            meshes.push_back(new CStaticProbe);
            // No body is set, so these land in the normal list. The returned order is the order of
            // storing, oldest first.
            m_world->StoreToDissolveLater(meshes.back());
        }
        return meshes;
    }
    std::vector<int> CalledIds() const
    {
        std::vector<int> ids;
        for (const SDissolveCall& call : GCalls)
            ids.push_back(call.m_id);
        return ids;
    }
    // Copies the world's list into a vector so that its contents and order can be compared in one
    // check.
    static std::vector<uint32_t> Ids(const CWorld::TDissolveIds& list) { return {list.begin(), list.end()}; }
    static uint32_t IdOf(const CEntity* entity) { return static_cast<uint32_t>(entity->GetId()); }

    CGameClock m_clock;
    CTestWorld m_world;
};

TEST_F(WorldDissolveTest, OldestOverTheLimitStartAfterAboutTheMinimumTime)
{
    VAutodeleteMeshesLimit.ForceSet(40);
    // Three more than the limit of 40, so the first three stored must go and the fourth becomes
    // the oldest left.
    const std::vector<CStaticProbe*> meshes = StoreLight(43);
    m_world->EntityDissolveManager();

    ASSERT_EQ(CalledIds(), (std::vector<int>{meshes[0]->GetId(), meshes[1]->GetId(), meshes[2]->GetId()}));
    for (const SDissolveCall& call : GCalls)
    {
        // The delay is the minimum time of 5 varied by up to a tenth either way: 4.5 to 5.5.
        EXPECT_GE(call.m_delay, 0.9f * 5.0f);
        EXPECT_LE(call.m_delay, 1.1f * 5.0f);
        EXPECT_EQ(call.m_duration, -1.0f);
    }
    EXPECT_NE(GCalls[0].m_delay, GCalls[1].m_delay); // a fresh draw each
    EXPECT_EQ(m_world->m_dissolveNormal.Count(), 40u);
    EXPECT_EQ(m_world->m_dissolveNormal[0], IdOf(meshes[3]));

    GCalls.clear();
    // The count now equals the limit, which is not over it, so a second run starts nothing.
    m_world->EntityDissolveManager();
    EXPECT_TRUE(GCalls.empty());
}

TEST_F(WorldDissolveTest, LimitsCompareAsUnsignedCounts)
{
    // The stored count is 3 in each list. A limit of 2 pops one, and 3 pops none. As an unsigned
    // number -1 is the largest value, so it switches the popping off instead of emptying the list.
    const struct
    {
        int limit;
        size_t calls;
    } cases[] = {{0, 3}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        // A fresh world for each case, so that meshes left over from the previous limit are not
        // counted.
        CTestWorld world;
        GCalls.clear();
        VAutodeleteMeshesLimit.ForceSet(c.limit);
        VAutodeleteMeshesLimit_Large.ForceSet(c.limit);
        for (int i = 0; i < 3; ++i)
        {
            CStaticProbe* light = new CStaticProbe;
            CStaticProbe* heavy = new CStaticProbe;
            heavy->SetPhysicsObject(BodyOfMass(50.0f));
            world->StoreToDissolveLater(light);
            world->StoreToDissolveLater(heavy);
        }
        world->EntityDissolveManager();
        // Both lists hold three meshes and share the same limit here, so together they make twice
        // the calls.
        EXPECT_EQ(GCalls.size(), 2 * c.calls);
        EXPECT_EQ(world->m_dissolveNormal.Count(), 3 - c.calls);
        EXPECT_EQ(world->m_dissolveLarge.Count(), 3 - c.calls);
    }
}

// The boundary of 25 belongs to the large list, and a mesh without a body counts as light.
TEST_F(WorldDissolveTest, MassChoosesTheList)
{
    // Comparisons such as less than are false for NaN, so it goes to the large list only if the
    // code asks whether the mass is below 25 and treats the rest as heavy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        bool body;
        float mass;
        bool large;
    } cases[] = {
        {false, 0.0f, false}, {true, 24.9f, false}, {true, 25.0f, true}, {true, 300.0f, true}, {true, nan, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mass);
        CStaticProbe* mesh = new CStaticProbe;
        if (c.body)
            mesh->SetPhysicsObject(BodyOfMass(c.mass));
        m_world->StoreToDissolveLater(mesh);
        EXPECT_EQ(m_world->m_dissolveLarge.Contains(IdOf(mesh)), c.large);
        EXPECT_EQ(m_world->m_dissolveNormal.Contains(IdOf(mesh)), !c.large);
    }
}

TEST_F(WorldDissolveTest, OnlyStaticMeshesAreStoredAndOnlyOnce)
{
    CStaticProbe* mesh = new CStaticProbe;
    CSkinnedProbe* skinned = new CSkinnedProbe;
    CEntity* dummy = CEntity::CreateDummyEntity();
    // The casts give the list one element type. The static mesh comes twice to show that a second
    // store adds no second entry.
    for (CEntity* entity :
         {static_cast<CEntity*>(mesh), static_cast<CEntity*>(mesh), static_cast<CEntity*>(skinned), dummy})
        m_world->StoreToDissolveLater(entity);
    EXPECT_EQ(Ids(m_world->m_dissolveNormal), (std::vector<uint32_t>{IdOf(mesh)}));
    EXPECT_TRUE(m_world->m_dissolveLarge.Empty());
}

// A deleted mesh leaves its id in the list until it is popped, whereas removing or detaching a
// mesh takes the id out at once.
TEST_F(WorldDissolveTest, DeletedOrRemovedMeshesAreDroppedWithoutACall)
{
    const std::vector<CStaticProbe*> meshes = StoreLight(5);
    // Read before the deletion, as the pointer must not be used afterwards.
    const uint32_t deletedId = IdOf(meshes[0]);
    m_world->DestroyEntity(meshes[0]);
    m_world->DeletePendingEntities();
    // Removal keeps the others' order; a detach removes too.
    m_world->RemoveStoreToDissolveLater(meshes[1]);
    meshes[4]->Attach(m_world.Get());
    meshes[4]->Detach(m_world.Get());
    EXPECT_EQ(Ids(m_world->m_dissolveNormal), (std::vector<uint32_t>{deletedId, IdOf(meshes[2]), IdOf(meshes[3])}));

    // Three ids over a limit of 1 mean two pops: the stale id, which gives no call, and meshes[2].
    // The stale id therefore counts towards the limit, and meshes[3] stays.
    VAutodeleteMeshesLimit.ForceSet(1);
    m_world->EntityDissolveManager();
    EXPECT_EQ(CalledIds(), (std::vector<int>{meshes[2]->GetId()}));
    EXPECT_EQ(Ids(m_world->m_dissolveNormal), (std::vector<uint32_t>{IdOf(meshes[3])}));
}

// The time passed in is added to the game time at the moment of storing. From 10, early is due at
// 12 and late at 13.
TEST_F(WorldDissolveTest, SkinnedMeshesStartOnceTheGameTimePassesTheirTime)
{
    m_clock.m_gameTime = 10.0f;
    CSkinnedProbe* late = new CSkinnedProbe;
    CSkinnedProbe* early = new CSkinnedProbe;
    CSkinnedProbe* removed = new CSkinnedProbe;
    CSkinnedProbe* deleted = new CSkinnedProbe;
    m_world->StoreSkinnedToDissolveLater(IdOf(late), 1.0f);
    // Storing an id again replaces its time. Had the first entry stayed, late would be due at 11
    // and start in the frame at 12.
    m_world->StoreSkinnedToDissolveLater(IdOf(late), 3.0f); // moved on
    m_world->StoreSkinnedToDissolveLater(IdOf(early), 2.0f);
    m_world->StoreSkinnedToDissolveLater(IdOf(removed), 0.5f);
    m_world->StoreSkinnedToDissolveLater(IdOf(deleted), 0.5f);
    m_world->RemoveStoreToDissolveLater(removed);
    // Pending deletions are not carried out here, so a mesh merely marked for destruction must not
    // start either.
    m_world->DestroyEntity(deleted);

    // Game time standing still (paused) starts nothing, nor does reaching
    // the time exactly.
    const struct
    {
        float time;
        std::vector<int> started;
    } frames[] = {
        {10.0f, {}}, {10.0f, {}}, {12.0f, {}}, {12.5f, {early->GetId()}}, {13.0f, {}}, {13.01f, {late->GetId()}},
        {20.0f, {}}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        GCalls.clear();
        m_clock.m_gameTime = frame.time;
        m_world->EntityDissolveManager();
        EXPECT_EQ(CalledIds(), frame.started);
        for (const SDissolveCall& call : GCalls)
        {
            EXPECT_EQ(call.m_delay, -1.0f);
            EXPECT_EQ(call.m_duration, -1.0f);
        }
    }
    // Includes the entry of the destroyed mesh, which has to leave the list although it made no
    // call.
    EXPECT_EQ(m_world->m_dissolveLater.Count(), 0u);
}

// The mesh created second is stored first and is due first, so neither the order of storing nor
// the due times can explain the expected result.
TEST_F(WorldDissolveTest, SkinnedMeshesDueTogetherStartInIdOrder)
{
    CSkinnedProbe* first = new CSkinnedProbe;
    CSkinnedProbe* second = new CSkinnedProbe;
    m_world->StoreSkinnedToDissolveLater(IdOf(second), 1.0f);
    m_world->StoreSkinnedToDissolveLater(IdOf(first), 2.0f);
    // Both were stored at game time 0 and are due at 1 and 2, so one run at 5 finds them together.
    m_clock.m_gameTime = 5.0f;
    m_world->EntityDissolveManager();
    EXPECT_EQ(CalledIds(), (std::vector<int>{first->GetId(), second->GetId()}));
}
} // namespace
