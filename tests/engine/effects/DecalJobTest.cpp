// The skinned decal's spawn job over flat grid meshes: a decal smaller than
// the hit triangle keeps that one triangle, a large one stops at the vertex
// limit with its warning and leaves later chunks empty, chunks hidden or
// without decals get nothing, and a search that finds nothing fails; the
// job on a worker hands its vertices over while another thread draws.
#include "core/math/HalfFloat.h"
#include "engine/effects/DecalManager.h"
#include "engine/jobs/JobSystem.h"
#include "tests/engine/effects/DecalGridMesh.h"
#include "tests/engine/resource/SkinnedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using DecalGrid::CGridRes;
using DecalGrid::NormalUp;

class DecalJobTest : public CSkinnedMeshTest
{
protected:
    void TearDown() override
    {
        GDecalManager.Shutdown();
        m_mesh.reset();
        CSkinnedMeshTest::TearDown();
    }

    // Chunks of side x side cells of size cell in the plane z = 0 from the
    // origin, all on bone 0, one after the other in the index list.
    void MakeGrid(uint32_t chunks, uint32_t side, float cell, const std::vector<bool>& allowed)
    {
        ASSERT_EQ(allowed.size(), chunks);
        m_mesh = std::make_unique<CGridRes>(SkinTestPath(OnDisk("grid")));
        ASSERT_TRUE(DecalGrid::Make(*m_mesh, side, side, cell, allowed));
    }

    // A job for a decal of the size at the hit, every chunk shown; the
    // decal is scheduled on a stand-in mesh.
    CJobSpawnSkinnedDecal* Job(const Vec3& hit, float size, uint32_t chunks)
    {
        auto* decal = new CSkinnedDecal();
        auto* job = new CJobSpawnSkinnedDecal();
        decal->m_job = job;
        DecalGrid::SetUpJob(*job, decal, *m_mesh, hit, size, chunks);
        GDecalManager.ScheduleDecalSpawn(reinterpret_cast<const CEntity*>(this), decal);
        return job;
    }

    std::unique_ptr<CGridRes> m_mesh;
};

TEST_F(DecalJobTest, ADecalSmallerThanTheHitTriangleKeepsIt)
{
    MakeGrid(1, 1, 2.0f, {true});
    CJobSpawnSkinnedDecal* job = Job(Vec3(1.5f, 0.5f, 0.0f), 0.01f, 1);
    CSkinnedDecal* decal = job->m_decal;
    ASSERT_TRUE(job->Process());
    ASSERT_EQ(decal->m_vertexCount, 3u);
    EXPECT_EQ(decal->m_chunkStarts.Count(), 1u);
    EXPECT_FLOAT_EQ(decal->m_size, 0.01f);
    EXPECT_EQ(job->m_resource, nullptr) << "the resource is let go";
    // The hit triangle's corners keep the mesh's positions; their texture
    // coordinates lie far outside the small decal; the angle fade is full.
    for (uint32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(decal->m_vertices[k].m_normal, NormalUp);
        EXPECT_EQ(decal->m_vertices[k].m_color & 0xFFu, 255u);
    }
    const float u0 = Half4::HalfToFloat(decal->m_vertices[0].m_uv[0]);
    EXPECT_NEAR(u0, (0.0f - 1.5f) / 0.01f + 0.5f, 1.0f) << "corner (0, 0), 1.5 left of the hit";
}

TEST_F(DecalJobTest, TheVertexLimitStopsTheSearchAndLaterChunksGetNothing)
{
    // 2 x 48 x 48 = 4608 triangles a chunk, more than the limit allows.
    MakeGrid(2, 48, 0.1f, {true, true});
    CJobSpawnSkinnedDecal* job = Job(Vec3(2.4f, 2.4f, 0.0f), 10.0f, 2);
    CSkinnedDecal* decal = job->m_decal;
    m_recorder.m_messages.clear();
    ASSERT_TRUE(job->Process());
    EXPECT_EQ(decal->m_vertexCount, 9999u) << "3333 triangles, the first at or past 9998";
    ASSERT_EQ(decal->m_chunkStarts.Count(), 2u);
    EXPECT_EQ(decal->m_chunkStarts[0], 0u);
    EXPECT_EQ(decal->m_chunkStarts[1], 9999u) << "the second chunk gets nothing";
    const std::vector<std::string> warnings = LinesOfPriority(LOG_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("CJobSpawnSkinnedDecal max vertices reached! ( skinned mesh ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("decal size [10.00, 10.00] )\n"), std::string::npos) << warnings[0];
}

TEST_F(DecalJobTest, HiddenForbiddingOrFarChunksGiveNothing)
{
    const struct
    {
        const char* what;
        std::vector<bool> allowed;
        bool shown;
        Vec3 hit;
        uint32_t vertices; // 0: the job fails
    } cases[] = {
        {"a chunk that takes decals", {true}, true, Vec3(0.5f, 0.5f, 0.0f), 6},
        {"a material without decals", {false}, true, Vec3(0.5f, 0.5f, 0.0f), 0},
        {"a hidden chunk", {true}, false, Vec3(0.5f, 0.5f, 0.0f), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeGrid(1, 1, 1.0f, c.allowed);
        CJobSpawnSkinnedDecal* job = Job(c.hit, 2.0f, 1);
        if (!c.shown)
            job->m_visibleChunks.ClearIndex(0);
        CSkinnedDecal* decal = job->m_decal;
        EXPECT_EQ(job->Process(), c.vertices > 0);
        EXPECT_EQ(decal->m_vertexCount, c.vertices);
        GDecalManager.Shutdown();
        m_mesh.reset();
    }
}
TEST_F(DecalJobTest, TheJobHandsItsVerticesOverWhileAnotherThreadDraws)
{
    MakeGrid(1, 4, 0.25f, {true});
    CJobSpawnSkinnedDecal* job = Job(Vec3(0.5f, 0.5f, 0.0f), 0.3f, 1);
    CSkinnedDecal* decal = job->m_decal;
    const SkinnedVertex old[3] = {};
    decal->CopyVertices(old, 3); // replaced by the job's
    GJobSystem.Init();
    std::atomic<bool> done{false};
    // The renderer's side of the hand-over: draw only while no update runs.
    std::thread drawer(
        [&]
        {
            while (!done.load())
            {
                decal->m_drawing.exchange(1);
                if (decal->m_updating.load() == 0 && decal->m_vertexCount > 0)
                {
                    volatile uint32_t normal = decal->m_vertices[decal->m_vertexCount - 1].m_normal;
                    (void)normal;
                }
                decal->m_drawing.exchange(0);
                std::this_thread::yield();
            }
        });
    GJobSystem.PushJob(job, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
    GJobSystem.WaitActive(job);
    done.store(true);
    drawer.join();
    GJobSystem.Shutdown();
    EXPECT_EQ(job->GetState(), JOB_STATE_DONE);
    EXPECT_GT(decal->m_vertexCount, 3u);
    EXPECT_EQ(decal->m_vertices[0].m_normal, NormalUp);
    GDecalManager.Update(0.0f);
    EXPECT_EQ(decal->m_job, nullptr);
}
} // namespace
