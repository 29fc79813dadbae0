// The skinned-decal manager: the budget of 100 with the fades of the oldest,
// the refusal while the oldest still builds, clones sharing the vertex
// block, meshes leaving while their decal's job runs, the commands, the
// arena's report and shutdown with a job still queued.
#include "engine/effects/DecalManager.h"

#include "engine/jobs/JobSystem.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Meshes stand in by address only: the manager never reads them.
const int s_meshes[3] = {};
const CEntity* Mesh(int i) { return reinterpret_cast<const CEntity*>(&s_meshes[i]); }

class DecalManagerTest : public testing::Test
{
protected:
    ~DecalManagerTest() override { GDecalManager.Shutdown(); }

    // A decal on the mesh; with a job that is not finished when asked.
    static CSkinnedDecal* Spawn(const CEntity* mesh, bool withJob = false)
    {
        auto* decal = new CSkinnedDecal();
        if (withJob)
            decal->m_job = new CJobSpawnSkinnedDecal();
        GDecalManager.ScheduleDecalSpawn(mesh, decal);
        return decal;
    }

    // A built decal with a few vertices in the arena.
    static CSkinnedDecal* SpawnBuilt(const CEntity* mesh)
    {
        CSkinnedDecal* decal = Spawn(mesh);
        const SkinnedVertex vertices[3] = {};
        decal->CopyVertices(vertices, 3);
        return decal;
    }

    static void Finish(CJobSpawnSkinnedDecal* job, bool ok)
    {
        job->OnSubmit(JOB_GROUP_NONE);
        job->OnWorkBegin();
        job->OnWorkEnd(ok);
    }
};

TEST_F(DecalManagerTest, TheBudgetRemovesTheOldestAndFadesTheTenAfterIt)
{
    const uint32_t freeRecords = GDecalManager.GetFreeRecords();
    // Ids run on from earlier tests: the first decal's id is the base.
    const uint16_t first = Spawn(Mesh(0))->m_id;
    for (int i = 1; i <= CDecalManager::MAX_DECALS; ++i)
        Spawn(Mesh(i % 2));
    EXPECT_EQ(GDecalManager.GetCount(), CDecalManager::MAX_DECALS);
    EXPECT_EQ(GDecalManager.GetOldest()->m_id, uint16_t(first + 1)) << "the first decal made room";
    EXPECT_EQ(GDecalManager.GetFreeRecords(), freeRecords - CDecalManager::MAX_DECALS);
    GDecalManager.Update(0.0f);
    const CSkinnedDecal* decal = GDecalManager.GetOldest();
    for (int k = 0; k <= 11; ++k, decal = decal->m_ageNext)
        EXPECT_NEAR(decal->m_common.m_alpha, std::min(1.0f, 0.1f * float(k)), 1e-6f) << k;
    // The fade holds when the budget frees up again.
    GDecalManager.DeleteDecals(Mesh(1));
    GDecalManager.Update(0.0f);
    EXPECT_EQ(GDecalManager.GetCount(), CDecalManager::MAX_DECALS / 2);
    EXPECT_FLOAT_EQ(GDecalManager.GetOldest()->m_common.m_alpha, 0.1f) << "decal 2: alpha never rises";
}

TEST_F(DecalManagerTest, AFullBudgetWhoseOldestStillBuildsTakesNoMore)
{
    CSkinnedDecal* oldest = Spawn(Mesh(0), true);
    for (int i = 1; i < CDecalManager::MAX_DECALS; ++i)
        Spawn(Mesh(0));
    EXPECT_FALSE(GDecalManager.CanSpawnDecal());
    Finish(oldest->m_job, true);
    GDecalManager.Update(0.0f);
    EXPECT_EQ(oldest->m_job, nullptr) << "the finished job is deleted";
    EXPECT_TRUE(GDecalManager.CanSpawnDecal());
}

TEST_F(DecalManagerTest, ClonesShareTheVertexBlockAndOutliveTheirSource)
{
    const uint32_t freeBlocks = GDecalManager.GetMemory().GetFreeBlocks();
    CSkinnedDecal* source = SpawnBuilt(Mesh(0));
    source->m_id = 7;
    Spawn(Mesh(0), true); // still building: not cloned
    GDecalManager.CloneDecals(Mesh(0), Mesh(1));
    const CDecalManager::SDecals* clones = GDecalManager.FindDecals(Mesh(1));
    ASSERT_NE(clones, nullptr);
    ASSERT_EQ(clones->m_count, 1);
    const CSkinnedDecal* clone = clones->m_first;
    EXPECT_EQ(clone->m_vertices, source->m_vertices);
    EXPECT_EQ(clone->m_id, 7) << "a clone keeps its source's id";
    EXPECT_EQ(clone->m_header->m_refCount, 2);
    EXPECT_EQ(GDecalManager.GetCount(), 3);

    GDecalManager.DeleteDecals(Mesh(0));
    EXPECT_EQ(GDecalManager.FindDecals(Mesh(0))->m_count, 1) << "the building decal stays";
    EXPECT_EQ(clone->m_header->m_refCount, 1);
    EXPECT_TRUE(clone->m_header->TestHash());
    EXPECT_EQ(GDecalManager.GetMemory().GetFreeBlocks(), freeBlocks - 1);
}

TEST_F(DecalManagerTest, AFullBudgetClonesNothingWhileItsOldestStillBuilds)
{
    Spawn(Mesh(2), true);
    SpawnBuilt(Mesh(0));
    for (int i = 2; i < CDecalManager::MAX_DECALS; ++i)
        Spawn(Mesh(2));
    CWarningLog log;
    GDecalManager.CloneDecals(Mesh(0), Mesh(1));
    EXPECT_EQ(log.m_lines,
              std::vector<std::string>{"CDecalManager::CloneDecals last decal spawn in progress, cannot clone\n"});
    EXPECT_EQ(GDecalManager.FindDecals(Mesh(1))->m_count, 0);
    EXPECT_EQ(GDecalManager.GetCount(), CDecalManager::MAX_DECALS);
}

TEST_F(DecalManagerTest, AMeshThatLeftLosesItsDecalOnceTheJobIsDone)
{
    CSkinnedDecal* building = Spawn(Mesh(0), true);
    GDecalManager.DeleteDecals(Mesh(0));
    GDecalManager.Update(0.0f);
    ASSERT_NE(GDecalManager.FindDecals(Mesh(0)), nullptr) << "the job has not run";
    Finish(building->m_job, true);
    GDecalManager.Update(0.0f);
    EXPECT_EQ(GDecalManager.FindDecals(Mesh(0)), nullptr);
    EXPECT_EQ(GDecalManager.GetCount(), 0);

    // On a mesh still in the world, a failed job takes its decal along.
    CSkinnedDecal* failing = Spawn(Mesh(1), true);
    Finish(failing->m_job, false);
    GDecalManager.Update(0.0f);
    EXPECT_EQ(GDecalManager.FindDecals(Mesh(1))->m_count, 0);
}

TEST_F(DecalManagerTest, CommandsPauseTheAnimationOrAnswerMinusOne)
{
    CSkinnedDecal* decal = Spawn(Mesh(0));
    const int id = decal->m_id;
    const struct
    {
        const CEntity* mesh;
        int id;
        const char* command;
        float value;
        float answer;
        bool paused;
        std::vector<std::string> errors;
    } cases[] = {
        {Mesh(0), id, "PauseAnimation", 1.0f, 1.0f, true, {}},
        {Mesh(0), id, "PauseAnimation", 0.0f, 1.0f, false, {}},
        {Mesh(0), -1, "PauseAnimation", 1.0f, -1.0f, false, {"CDecalManager::Command1F invalid decal id\n"}},
        {Mesh(0), id + 1, "PauseAnimation", 1.0f, -1.0f, false, {}},
        {Mesh(1), id, "PauseAnimation", 1.0f, -1.0f, false, {}},
        {Mesh(0), id, "Spin", 1.0f, -1.0f, false, {"CSkinnedDecal::Command1F unknown command Spin\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.id);
        CWarningLog log(LOG_ERROR);
        EXPECT_EQ(GDecalManager.Command1F(c.mesh, c.id, c.command, c.value), c.answer);
        EXPECT_EQ(decal->m_common.m_animationPaused, c.paused);
        EXPECT_EQ(log.m_lines, c.errors);
    }
}

TEST_F(DecalManagerTest, DumpInfoReportsTheArena)
{
    SpawnBuilt(Mesh(0));
    CWarningLog log(LOG_INFO);
    GDecalManager.GetMemory().DumpInfo();
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_EQ(log.m_lines[0], "Decal memory ( free / total ): 30.82 MB / 30.82 MB, items 100 / 101\n");
}

TEST_F(DecalManagerTest, ShutdownWaitsForAQueuedJob)
{
    const uint32_t freeRecords = GDecalManager.GetFreeRecords();
    GJobSystem.Init();
    CSkinnedDecal* decal = Spawn(Mesh(0), true);
    CJobSpawnSkinnedDecal* job = decal->m_job;
    job->m_decal = decal;
    GJobSystem.PushJob(job, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
    // The job is queued or running on a worker: the decal and its job go
    // only once it is done.
    GDecalManager.Shutdown();
    GJobSystem.WaitActive(JOB_GROUP_NONE);
    GJobSystem.Shutdown();
    EXPECT_EQ(GDecalManager.GetCount(), 0);
    EXPECT_EQ(GDecalManager.FindDecals(Mesh(0)), nullptr);
    EXPECT_EQ(GDecalManager.GetFreeRecords(), freeRecords);
}
} // namespace
