// The transform manager without workers (the waiting thread runs the jobs):
// world matrices and rigid inverses of a hierarchy, dirty subtrees and the
// changed list, id reuse, job counts, recursive updates, world rotations, the
// transform ticks and the change stamps going round. The entities'
// parenting is tested with the world (WorldEntityTest.cpp).
#include "engine/world/TransformManager.h"
#include "tests/support/JobPushCounter.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr int None = CTransformManager::InvalidId;

Quaternion AxisAngle(float x, float y, float z, float angle)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternion(std::cos(angle * 0.5f), x * s, y * s, z * s);
}

// The local matrix built directly: rotation rows, then the position.
Matrix Local(const Vec3& position, const Quaternion& rotation)
{
    Matrix m = rotation.ToMatrix();
    m.SetTranslation(position);
    return m;
}

void ExpectNear(const Matrix& actual, const Matrix& expected, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << what << ", element " << i;
}

// Records the transform ticks it receives, in order, into a shared log.
class CTickEntity : public CEntity
{
public:
    CTickEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    void TransformTick() override { ++m_ticks; }
    void TransformTickPrepareMT() override { ++m_prepares; }
    void TransformTickMT() override { ++m_jobTicks; }

    int m_ticks = 0;
    int m_prepares = 0;
    int m_jobTicks = 0;
};

class TransformManager : public testing::Test
{
protected:
    // An id with a local transform, under parent (None: a root).
    int Make(int parent, const Vec3& position, const Quaternion& rotation, CEntity* owner = nullptr)
    {
        const int id = m_tm.GetTransformId(owner);
        m_tm.SetParent(id, parent);
        SetLocal(id, position, rotation);
        return id;
    }
    void SetLocal(int id, const Vec3& position, const Quaternion& rotation)
    {
        m_tm.SetLocalPosition(id, position);
        m_tm.SetLocalRotation(id, rotation);
        m_tm.InvalidateRecursiveMT(id);
    }
    // local·parent, computed from the locals up the chain.
    Matrix ExpectedWorld(int id) const
    {
        const Matrix local = Local(m_tm.GetLocalPosition(id), m_tm.GetLocalRotation(id));
        const int parent = m_tm.GetParent(id);
        return parent == None ? local : local * ExpectedWorld(parent);
    }
    void ExpectWorldAndInverse(int id)
    {
        const Matrix world = ExpectedWorld(id);
        ExpectNear(m_tm.GetWorldMatrix(id), world, "world of " + std::to_string(id));
        Matrix inverse;
        Math::MatInverseFull(&inverse, world);
        ExpectNear(m_tm.GetInverseWorldMatrix(id), inverse, "inverse of " + std::to_string(id));
        EXPECT_FALSE(m_tm.IsDirty(id)) << id;
    }
    std::vector<int> Changed() const
    {
        const TDynArray<int>& list = m_tm.GetChangedList();
        return std::vector<int>(list.begin(), list.end());
    }
    std::vector<int> Children(int id) const
    {
        std::vector<int> out;
        for (int child = m_tm.GetFirstChild(id); child != None; child = m_tm.GetNextSibling(child))
            out.push_back(child);
        return out;
    }

    CTestWorld m_world; // the owners register with it
    CTransformManager m_tm;
};

TEST_F(TransformManager, WorldMatricesAndRigidInversesOfAHierarchyAreLocalTimesParent)
{
    // Two roots, depth four under the first, a sibling and an owner-less id.
    const int a = Make(None, Vec3(1, 2, 3), AxisAngle(0, 0, 1, 0.7f));
    const int b = Make(a, Vec3(4, -1, 0.5f), AxisAngle(1, 1, 0, 1.1f));
    const int c = Make(b, Vec3(0, 0, 2), AxisAngle(0, 1, 0, -2.3f));
    const int d = Make(c, Vec3(-3, 1, 1), AxisAngle(1, -2, 3, 0.4f));
    const int e = Make(a, Vec3(0, 5, 0), Quaternion::Identity());
    const int f = Make(None, Vec3(-7, 0, 9), AxisAngle(1, 0, 0, 3.0f));
    EXPECT_EQ(Children(a), (std::vector<int>{e, b})) << "new children go to the head";

    m_tm.Update();
    for (int id : {a, b, c, d, e, f})
        ExpectWorldAndInverse(id);

    // Moving a middle id moves its subtree only.
    const Matrix rootBefore = m_tm.GetWorldMatrix(a);
    SetLocal(b, Vec3(0, 0, 0), AxisAngle(0, 0, 1, 1.5f));
    EXPECT_TRUE(m_tm.IsDirty(c) && m_tm.IsDirty(d));
    EXPECT_FALSE(m_tm.IsDirty(a) || m_tm.IsDirty(e));
    m_tm.Update();
    EXPECT_EQ(m_tm.GetWorldMatrix(a), rootBefore);
    for (int id : {b, c, d})
        ExpectWorldAndInverse(id);

    // Reparenting carries the subtree; to None makes a root.
    m_tm.SetParent(c, f);
    m_tm.Update();
    EXPECT_EQ(Children(b), std::vector<int>{});
    EXPECT_EQ(Children(f), std::vector<int>{c});
    for (int id : {c, d})
        ExpectWorldAndInverse(id);
    m_tm.SetParent(c, None);
    m_tm.Update();
    EXPECT_EQ(m_tm.GetParent(c), None);
    EXPECT_EQ(Children(f), std::vector<int>{});
    ExpectWorldAndInverse(d);
}

TEST_F(TransformManager, BreakAndJoinRelinkWithoutDirtying)
{
    const int root = Make(None, Vec3(0, 0, 0), Quaternion::Identity());
    const int x = Make(root, Vec3(1, 0, 0), Quaternion::Identity());
    const int y = Make(root, Vec3(2, 0, 0), Quaternion::Identity());
    const int z = Make(root, Vec3(3, 0, 0), Quaternion::Identity());
    const int other = Make(None, Vec3(0, 0, 0), Quaternion::Identity());
    m_tm.Update();

    m_tm.Break(y, root); // the middle of the list
    EXPECT_EQ(Children(root), (std::vector<int>{z, x}));
    EXPECT_EQ(m_tm.GetParent(y), None);
    EXPECT_EQ(m_tm.GetNextSibling(y), None);
    m_tm.Break(x, other); // not in that list: only the parent field goes
    EXPECT_EQ(Children(root), (std::vector<int>{z, x}));
    EXPECT_EQ(m_tm.GetParent(x), None);
    m_tm.Join(y, other);
    EXPECT_EQ(Children(other), std::vector<int>{y});
    EXPECT_EQ(m_tm.GetParent(y), other);
    for (int id : {root, x, y, z, other})
        EXPECT_FALSE(m_tm.IsDirty(id)) << id;
}

TEST_F(TransformManager, DirtySubtreesAreUpdatedOnceAndTheirOwnersListedOnce)
{
    CTickEntity owners[5];
    const int parent = Make(None, Vec3(1, 0, 0), Quaternion::Identity(), &owners[0]);
    const int child = Make(parent, Vec3(0, 1, 0), AxisAngle(0, 0, 1, 0.5f), &owners[1]);
    const int grandchild = Make(child, Vec3(0, 0, 1), Quaternion::Identity(), &owners[2]);
    const int bare = Make(child, Vec3(2, 0, 0), Quaternion::Identity()); // no owner
    const int elsewhere = Make(None, Vec3(5, 0, 0), Quaternion::Identity(), &owners[3]);
    m_tm.Update();
    m_tm.TransformTick();

    SetLocal(parent, Vec3(2, 0, 0), Quaternion::Identity());
    SetLocal(parent, Vec3(3, 0, 0), Quaternion::Identity());
    SetLocal(child, Vec3(0, 2, 0), Quaternion::Identity()); // already dirty
    CJobPushCounter pushes;
    m_tm.Update();
    EXPECT_EQ(Changed(), (std::vector<int>{parent, child, grandchild}));
    EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_UPDATE), 1u);
    for (int id : {parent, child, grandchild, bare})
        ExpectWorldAndInverse(id);
    EXPECT_NEAR(m_tm.GetWorldMatrix(grandchild)(3, 0), 3.0f, 1e-5f);

    // A recursive update after the tick's update lists the id once more.
    SetLocal(elsewhere, Vec3(6, 0, 0), Quaternion::Identity());
    m_tm.UpdateResursive(elsewhere);
    m_tm.UpdateResursive(elsewhere);
    EXPECT_EQ(Changed(), (std::vector<int>{parent, child, grandchild, elsewhere}));
    m_tm.TransformTick();
    EXPECT_EQ(owners[0].m_ticks, 2);
    EXPECT_EQ(owners[3].m_ticks, 2);
    EXPECT_EQ(owners[4].m_ticks, 0);
}

TEST_F(TransformManager, FreedIdsAreReusedLastFreedFirstAndStartClean)
{
    CTickEntity owner;
    const int root = Make(None, Vec3(1, 2, 3), AxisAngle(1, 0, 0, 1.0f));
    const int first = Make(root, Vec3(4, 5, 6), AxisAngle(0, 1, 0, 1.0f), &owner);
    const int second = Make(root, Vec3(7, 8, 9), Quaternion::Identity());
    m_tm.Update();
    m_tm.TransformTick();
    m_tm.Break(first, root);
    m_tm.Break(second, root);
    m_tm.FreeTransformId(first);
    m_tm.FreeTransformId(second);
    const uint32_t count = m_tm.GetIdCount();

    for (int expected : {second, first})
    {
        const int id = m_tm.GetTransformId(nullptr);
        EXPECT_EQ(id, expected);
        EXPECT_EQ(m_tm.GetWorldMatrix(id), Matrix::Identity());
        EXPECT_EQ(m_tm.GetInverseWorldMatrix(id), Matrix::Identity());
        EXPECT_EQ(m_tm.GetLocalPosition(id).x, 0.0f);
        EXPECT_EQ(m_tm.GetLocalRotation(id).w, 1.0f);
        EXPECT_EQ(m_tm.GetParent(id), None);
        EXPECT_EQ(m_tm.GetFirstChild(id), None);
        EXPECT_EQ(m_tm.GetNextSibling(id), None);
        EXPECT_EQ(m_tm.GetOwner(id), nullptr);
        EXPECT_FALSE(m_tm.IsDirty(id));
    }
    EXPECT_EQ(m_tm.GetIdCount(), count);
    EXPECT_EQ(m_tm.GetTransformId(nullptr), static_cast<int>(count)) << "then new ids";
    m_tm.Update();
    EXPECT_TRUE(Changed().empty()) << "a reused id is not on the changed list";
}

#if IRONVALE_CHECKED
// The checked trees stop where the hierarchy would break: a transform made its
// own parent (its subtree would hold itself), and an id linked into the
// hierarchy after it was freed, found when the id is handed out again.
using TransformManagerDeathTest = TransformManager;
TEST_F(TransformManagerDeathTest, BrokenHierarchyStopsTheCheckedTrees)
{
    const int root = Make(None, Vec3(1, 2, 3), Quaternion::Identity());
    const int stale = Make(None, Vec3(4, 5, 6), Quaternion::Identity());
    EXPECT_DEATH(m_tm.SetParent(root, root), "ASSERT! .*TransformManager\\.cpp.*id != parent");
    EXPECT_DEATH(
        {
            m_tm.FreeTransformId(stale);
            m_tm.SetParent(stale, root);
            m_tm.GetTransformId(nullptr);
        },
        "ASSERT! .*TransformManager\\.cpp.*m_parent == InvalidId");
}
#endif

TEST_F(TransformManager, JobsComeInBatchesOfTenRootsAndFiftyChangedIds)
{
    struct Case
    {
        int roots;
        int owned; // how many of the roots have owners
        uint32_t updateJobs;
        uint32_t tickJobs;
    };
    const Case cases[] = {{0, 0, 1, 1},   {10, 0, 1, 1},  {11, 0, 2, 1},  {20, 0, 2, 1},
                          {21, 21, 3, 1}, {50, 50, 5, 1}, {51, 51, 6, 2}, {101, 101, 11, 3}};
    for (const Case& c : cases)
    {
        CTransformManager tm;
        std::deque<CTickEntity> owners(static_cast<size_t>(c.owned));
        for (int i = 0; i < c.roots; ++i)
        {
            const int root = tm.GetTransformId(i < c.owned ? &owners[static_cast<size_t>(i)] : nullptr);
            tm.InvalidateRecursiveMT(root);
            // A child of each root is dirty but no root.
            tm.SetParent(tm.GetTransformId(nullptr), root);
        }
        CJobPushCounter pushes;
        tm.Update();
        EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_UPDATE), c.updateJobs) << c.roots << " roots";
        EXPECT_EQ(tm.GetChangedList().Count(), static_cast<uint32_t>(c.owned));
        tm.TransformTick();
        EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_TICK_PREPARE), c.tickJobs) << c.owned << " changed";
        EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_TICK), c.tickJobs) << c.owned << " changed";
        for (const CTickEntity& owner : owners)
            EXPECT_TRUE(owner.m_ticks == 1 && owner.m_prepares == 1 && owner.m_jobTicks == 1);
        for (uint32_t id = 0; id < tm.GetIdCount(); ++id)
            EXPECT_FALSE(tm.IsDirty(static_cast<int>(id)));
    }
}

TEST_F(TransformManager, RecursiveUpdatesClimbThroughDirtyAncestors)
{
    CTickEntity owners[4];
    const int grandparent = Make(None, Vec3(1, 0, 0), AxisAngle(0, 0, 1, 0.3f), &owners[0]);
    const int parent = Make(grandparent, Vec3(0, 2, 0), AxisAngle(1, 0, 0, 0.6f), &owners[1]);
    const int id = Make(parent, Vec3(0, 0, 3), AxisAngle(0, 1, 0, 0.9f), &owners[2]);
    const int child = Make(id, Vec3(1, 1, 1), Quaternion::Identity(), &owners[3]);
    m_tm.Update();
    m_tm.TransformTick();

    // Clean: nothing changes.
    const Matrix before = m_tm.GetWorldMatrix(id);
    m_tm.SetLocalPosition(id, Vec3(9, 9, 9)); // written without invalidating
    m_tm.UpdateResursive(id);
    EXPECT_EQ(m_tm.GetWorldMatrix(id), before);
    EXPECT_TRUE(Changed().empty());
    m_tm.SetLocalPosition(id, Vec3(0, 0, 3));

    // Dirty up to the grandparent: the chain top first, the child stays dirty.
    SetLocal(grandparent, Vec3(5, 0, 0), AxisAngle(0, 0, 1, 1.2f));
    m_tm.UpdateResursive(id);
    EXPECT_EQ(Changed(), (std::vector<int>{grandparent, parent, id}));
    for (int clean : {grandparent, parent, id})
        ExpectWorldAndInverse(clean);
    EXPECT_TRUE(m_tm.IsDirty(child));
    m_tm.Update();
    ExpectWorldAndInverse(child);
    m_tm.TransformTick();

    // The whole subtree at once, parents before children.
    SetLocal(grandparent, Vec3(-5, 0, 0), Quaternion::Identity());
    m_tm.ForceUpdateWithAllDescendants(grandparent);
    EXPECT_EQ(Changed(), (std::vector<int>{grandparent, parent, id, child}));
    for (int clean : {grandparent, parent, id, child})
        ExpectWorldAndInverse(clean);
}

TEST_F(TransformManager, WorldRotationsComeBackFromTheMatrixRows)
{
    const Quaternion rotations[] = {Quaternion::Identity(),   AxisAngle(0, 0, 1, 0.5f),  AxisAngle(1, 0, 0, 3.1f),
                                    AxisAngle(0, 1, 0, 3.1f), AxisAngle(0, 0, 1, -3.1f), AxisAngle(1, 2, 3, 2.0f),
                                    AxisAngle(-1, 1, 0, 2.9f)};
    const int id = m_tm.GetTransformId(nullptr);
    for (const Quaternion& q : rotations)
    {
        SetLocal(id, Vec3(1, 2, 3), q);
        m_tm.Update();
        Vec3 position;
        Quaternion rotation;
        m_tm.GetWorldTransform(id, position, rotation);
        EXPECT_EQ(position.x, 1.0f);
        EXPECT_EQ(position.z, 3.0f);
        // q and -q are the same rotation.
        const float dot = rotation.w * q.w + rotation.x * q.x + rotation.y * q.y + rotation.z * q.z;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << q.w << " " << q.x << " " << q.y << " " << q.z;
    }

    // The non-unit (0, 0, 0.5, 0.5) gives row 0 = (0, 0, 0), rows 1 and 2 =
    // (0, 0.5, 0.5). Row 0 reads as (1, 0, 0), row 2 as row 0 x row 1: a turn
    // of -45 degrees about x.
    SetLocal(id, Vec3(0, 0, 0), Quaternion(0.0f, 0.0f, 0.5f, 0.5f));
    m_tm.Update();
    EXPECT_EQ(m_tm.GetWorldMatrix(id).Row(0).x, 0.0f);
    const Quaternion rotation = m_tm.GetWorldRotation(id);
    const Quaternion expected = AxisAngle(1, 0, 0, -0.78539816f);
    const float dot =
        rotation.w * expected.w + rotation.x * expected.x + rotation.y * expected.y + rotation.z * expected.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST_F(TransformManager, TransformTicksReachChangedOwnersOnlyAndPausedOnlyThePausedList)
{
    CTickEntity moving, paused, still;
    paused.m_pausedSlot = 0;
    const int movingId = Make(None, Vec3(1, 0, 0), Quaternion::Identity(), &moving);
    const int pausedId = Make(None, Vec3(2, 0, 0), Quaternion::Identity(), &paused);
    Make(None, Vec3(3, 0, 0), Quaternion::Identity(), &still);
    m_tm.Update();
    m_tm.TransformTick();
    EXPECT_TRUE(Changed().empty());

    SetLocal(movingId, Vec3(1, 1, 0), Quaternion::Identity());
    SetLocal(pausedId, Vec3(2, 1, 0), Quaternion::Identity());
    m_tm.Update();
    m_tm.PausedTransformTick();
    EXPECT_TRUE(Changed().empty()) << "the unpaused owner leaves the list all the same";
    EXPECT_EQ(moving.m_ticks + moving.m_prepares + moving.m_jobTicks, 3) << "from the first tick only";
    EXPECT_TRUE(paused.m_ticks == 2 && paused.m_prepares == 2 && paused.m_jobTicks == 2);
    EXPECT_TRUE(still.m_ticks == 1 && still.m_prepares == 1 && still.m_jobTicks == 1);

    // A frame with nothing changed still runs one empty job of each kind.
    CJobPushCounter pushes;
    m_tm.Update();
    m_tm.TransformTick();
    EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_UPDATE), 1u);
    EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_TICK_PREPARE), 1u);
    EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_TICK), 1u);
    EXPECT_EQ(moving.m_ticks, 1);
}

// An owner whose transform tick moves another owned id: the main-thread loop
// reads the list's count again and ticks the newcomer too.
class CMovingEntity : public CTickEntity
{
public:
    void TransformTick() override
    {
        CTickEntity::TransformTick();
        if (m_tm)
        {
            m_tm->InvalidateRecursiveMT(m_other);
            m_tm->UpdateResursive(m_other);
        }
    }
    CTransformManager* m_tm = nullptr;
    int m_other = None;
};

TEST_F(TransformManager, IdsAppendedDuringTheMainTicksAreTickedToo)
{
    CMovingEntity mover;
    CTickEntity moved;
    const int moverId = Make(None, Vec3(0, 0, 0), Quaternion::Identity(), &mover);
    mover.m_other = Make(None, Vec3(0, 0, 0), Quaternion::Identity(), &moved);
    m_tm.Update();
    m_tm.TransformTick();
    EXPECT_EQ(moved.m_ticks, 1);

    mover.m_tm = &m_tm;
    SetLocal(moverId, Vec3(1, 0, 0), Quaternion::Identity());
    m_tm.Update();
    m_tm.TransformTick();
    EXPECT_TRUE(moved.m_ticks == 2 && moved.m_prepares == 2 && moved.m_jobTicks == 2);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(TransformManager, ChangeStampsNeverMatchAfterTheCounterGoesRound)
{
    // An owner listed once and then left alone for exactly 65,536 updates
    // (the stamp's range) must be listed again when it moves.
    CTickEntity owner;
    const int id = Make(None, Vec3(0, 0, 0), Quaternion::Identity(), &owner);
    const int counterBefore = m_tm.GetUpdateCounter();
    m_tm.Update();
    EXPECT_EQ(Changed(), std::vector<int>{id});
    m_tm.TransformTick();
    for (int i = 1; i < 65536; ++i)
        m_tm.Update();
    EXPECT_NE(m_tm.GetUpdateCounter(), counterBefore) << "the counter skips a value";
    SetLocal(id, Vec3(1, 0, 0), Quaternion::Identity());
    m_tm.Update();
    EXPECT_EQ(Changed(), std::vector<int>{id});
    // And a stamp made right after the turn is not matched a round later.
    m_tm.TransformTick();
    for (int i = 0; i < 65536; ++i)
        m_tm.Update();
    SetLocal(id, Vec3(2, 0, 0), Quaternion::Identity());
    m_tm.Update();
    EXPECT_EQ(Changed(), std::vector<int>{id});
}

} // namespace
