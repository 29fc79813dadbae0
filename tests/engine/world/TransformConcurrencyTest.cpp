// The transform manager with running workers: dirty bits set from many jobs
// at once (ids of one 64-bit word shared between jobs, subtrees overlapping)
// and then updated, and transform tick jobs that dirty their own transforms.
// ThreadSanitizer runs this program.
#include "engine/jobs/JobSystem.h"
#include "engine/world/TransformManager.h"
#include "tests/support/JobPushCounter.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
constexpr int None = CTransformManager::InvalidId;

class TransformJobs : public testing::Test
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite() { GJobSystem.Shutdown(); }

    // Trees of 1 + 4 + 16 ids; ids are handed out depth first.
    void BuildForest(int trees, const std::vector<CEntity*>& owners = {})
    {
        const auto build = [&](auto&& self, int parent, int level) -> void
        {
            const size_t index = static_cast<size_t>(m_tm.GetIdCount());
            const int id = m_tm.GetTransformId(index < owners.size() ? owners[index] : nullptr);
            m_tm.SetParent(id, parent);
            m_tm.SetLocalPosition(id, Vec3(1.0f, static_cast<float>(level), 0.0f));
            m_tm.SetLocalRotation(id, Quaternion(std::cos(0.2f), 0.0f, 0.0f, std::sin(0.2f)));
            if (level < 2)
                for (int i = 0; i < 4; ++i)
                    self(self, id, level + 1);
        };
        for (int t = 0; t < trees; ++t)
            build(build, None, 0);
    }

    void ExpectAllCleanAndCorrect()
    {
        for (int id = 0; id < static_cast<int>(m_tm.GetIdCount()); ++id)
        {
            ASSERT_FALSE(m_tm.IsDirty(id)) << id;
            const int parent = m_tm.GetParent(id);
            Matrix expected;
            CTransformManager::ComputeWorld(expected, m_tm.GetLocalPosition(id), m_tm.GetLocalRotation(id),
                                            parent == None ? nullptr : &m_tm.GetWorldMatrix(parent));
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(m_tm.GetWorldMatrix(id).m[i], expected.m[i]) << id;
        }
    }

    CTestWorld m_world; // the owners register with it
    CTransformManager m_tm;
};

// Dirties a strided set of ids after moving them.
class CInvalidateJob : public IJob
{
public:
    bool Process() override
    {
        for (int id = m_first; id < m_count; id += m_stride)
        {
            m_tm->SetLocalPosition(id, Vec3(static_cast<float>(m_round), 1.0f, 0.0f));
            m_tm->InvalidateRecursiveMT(id);
        }
        return true;
    }
    const char* GetName() const override { return "CInvalidateJob"; }
    uint32_t GetColor() const override { return 0; }

    CTransformManager* m_tm = nullptr;
    int m_first = 0;
    int m_stride = 1;
    int m_count = 0;
    int m_round = 0;
};

TEST_F(TransformJobs, InvalidationFromManyJobsThenUpdate)
{
    BuildForest(48);
    m_tm.Update();
    const int count = static_cast<int>(m_tm.GetIdCount());
    constexpr int JobCount = 8;
    CInvalidateJob jobs[JobCount];
    for (int round = 0; round < 20; ++round)
    {
        // Job j moves ids j, j + 8, ...: neighbours of one word, roots and
        // their descendants from different jobs.
        SJobBatch batch = GJobSystem.BeginBatchPush(JobCount, JOB_PRIORITY_HIGHEST, JOB_GROUP_POST_TRANSFORM_TICK);
        for (int j = 0; j < JobCount; ++j)
        {
            jobs[j].m_tm = &m_tm;
            jobs[j].m_first = (j + round) % JobCount;
            jobs[j].m_stride = JobCount + round % 3;
            jobs[j].m_count = count;
            jobs[j].m_round = round;
            GJobSystem.BatchPush(batch, &jobs[j]);
        }
        GJobSystem.EndBatchPush(batch);
        GJobSystem.Wait(JOB_GROUP_POST_TRANSFORM_TICK);
        m_tm.Update();
        ExpectAllCleanAndCorrect();
    }
}

// An owner that dirties its own transform from its tick job, as a skinned
// mesh does.
class CSelfMovingEntity : public CEntity
{
public:
    CSelfMovingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    void TransformTickPrepareMT() override { m_prepares.fetch_add(1, std::memory_order_relaxed); }
    void TransformTickMT() override
    {
        m_ticks.fetch_add(1, std::memory_order_relaxed);
        if (m_moves-- > 0)
            GTransformManager->InvalidateRecursiveMT(m_transformId);
    }
    std::atomic<int> m_prepares{0};
    std::atomic<int> m_ticks{0};
    int m_moves = 1;
};

TEST_F(TransformJobs, TickJobsReachEveryChangedOwnerAndMayDirtyTheirOwnTransforms)
{
    constexpr int Trees = 6; // 126 ids, all owned: three tick jobs
    std::deque<CSelfMovingEntity> entities(Trees * 21);
    std::vector<CEntity*> owners;
    for (CSelfMovingEntity& entity : entities)
        owners.push_back(&entity);
    BuildForest(Trees, owners);
    for (int id = 0; id < static_cast<int>(entities.size()); ++id)
        entities[static_cast<size_t>(id)].m_transformId = id;
    CTransformManager* previous = GTransformManager;
    GTransformManager = &m_tm;

    for (int frame = 0; frame < 2; ++frame)
    {
        m_tm.Update();
        m_tm.TransformTick();
    }
    CJobPushCounter pushes;
    m_tm.Update();
    m_tm.TransformTick();
    EXPECT_EQ(pushes.Count(JOB_GROUP_TRANSFORM_TICK), 1u) << "the last frame had nothing changed";
    for (const CSelfMovingEntity& entity : entities)
    {
        // Listed in the first frame, moved itself, listed in the second.
        EXPECT_EQ(entity.m_prepares.load(), 2);
        EXPECT_EQ(entity.m_ticks.load(), 2);
    }
    ExpectAllCleanAndCorrect();
    GTransformManager = previous;
    for (CSelfMovingEntity& entity : entities)
        entity.m_transformId = None; // the ids were this test's own manager's
}
} // namespace
