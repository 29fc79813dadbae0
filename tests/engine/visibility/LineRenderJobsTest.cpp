// Debug batches drawn from several jobs at once (and UI rectangles, merged
// into the fragment they continue): every fragment of list 0 must cover
// exactly its own batches' vertices, the ranges must not overlap,
// and the totals must add up, also when the stream runs full and some
// batches are refused. ThreadSanitizer runs this program too; its tree has
// no sample shader cache, so the variants here have no constant layouts,
// which the batches' placement does not need.
#include "engine/jobs/JobSystem.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/RenderPipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned LineVertices = 2;
constexpr unsigned BoxVertices = 24;
constexpr unsigned QuadVertices = 6;

// The colour names the job and the batch; the positions repeat them in x
// and y, so a vertex shows whose batch wrote it.
uint32_t Tag(unsigned job, unsigned batch) { return 0xFF000000u | job << 16 | batch; }

// Draws its batches in turn: even ones a line, odd ones a box; or, as UI
// rectangles, each a quad in the UI's group.
class CDebugDrawJob : public IJob
{
public:
    CDebugDrawJob(unsigned job, unsigned batches, std::atomic<unsigned>& started, unsigned jobCount,
                  bool rectangles = false)
        : m_job(job)
        , m_batches(batches)
        , m_started(started)
        , m_jobCount(jobCount)
        , m_rectangles(rectangles)
    {
    }

    bool Process() override
    {
        // Start together where the workers allow it, so the batches overlap.
        m_started.fetch_add(1);
        for (int spin = 0; spin < 100000 && m_started.load() < m_jobCount; ++spin)
        {
        }
        const float x = static_cast<float>(m_job);
        for (unsigned batch = 0; batch < m_batches; ++batch)
        {
            const float y = static_cast<float>(batch);
            if (m_rectangles)
                GLineRender.DrawQuad2D(Tag(m_job, batch), Vec2(x, y), Vec2(x + 0.5f, y + 0.5f), SG_HUD3);
            else if (batch % 2 == 0)
                GLineRender.DrawLine3D(Tag(m_job, batch), Vec3(x, y, 0), Vec3(x + 0.5f, y + 0.5f, 1), SG_Translucent1);
            else
                GLineRender.DrawBox(static_cast<int>(Tag(m_job, batch)),
                                    Box(Vec3(x, y, 0), Vec3(x + 0.5f, y + 0.5f, 1)), SG_Translucent1);
        }
        return true;
    }
    const char* GetName() const override { return "CDebugDrawJob"; }
    uint32_t GetColor() const override { return 0xFF40C0FFu; }

private:
    unsigned m_job;
    unsigned m_batches;
    std::atomic<unsigned>& m_started;
    unsigned m_jobCount;
    bool m_rectangles;
};

class LineRenderJobs : public ::testing::Test
{
protected:
    static constexpr unsigned Capacity = 4096;

    void SetUp() override
    {
        GLineRender = CLineRender();
        GLineRender.Init(Capacity);
        ASSERT_NE(GLineRender.GetGeometry(), nullptr);
        ListZero().Reset();
        GLineRender.GetGeometry()->Restart();
        m_jobs.Init();
    }
    void TearDown() override
    {
        m_jobs.Shutdown();
        ListZero().Reset();
        // The stream's and the variants' releases.
        ShutdownLineRender();
    }

    static CFragmentListMT& ListZero() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }
    static unsigned FragmentCount() { return ListZero().m_fragments.Count(); }
    static const SFragmentObject& Fragment(unsigned i) { return ListZero().m_fragments[i]; }
    static const UtilVertex* Vertices(const SFragmentObject& fragment)
    {
        return reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data()) +
               fragment.m_baseVertex;
    }

    // Runs jobCount jobs of batchCount batches each at the gather jobs'
    // priority and waits for them.
    void DrawFromJobs(unsigned jobCount, unsigned batchCount, bool rectangles = false)
    {
        std::atomic<unsigned> started{0};
        std::vector<std::unique_ptr<CDebugDrawJob>> jobs;
        for (unsigned job = 0; job < jobCount; ++job)
        {
            jobs.push_back(std::make_unique<CDebugDrawJob>(job, batchCount, started, jobCount, rectangles));
            m_jobs.PushJob(jobs.back().get(), JOB_PRIORITY_HIGHEST, JOB_GROUP_GATHER_RENDER_LIST);
        }
        m_jobs.Wait(JOB_GROUP_GATHER_RENDER_LIST);
    }

    // Checks every fragment against the batches its vertices name, one after
    // the other (a fragment holds one batch, or a run of merged rectangles),
    // and the ranges against each other; returns the (job, batch) pairs
    // drawn and the vertices they hold.
    std::pair<std::set<std::pair<unsigned, unsigned>>, unsigned> CheckFragments(bool rectangles = false)
    {
        std::set<std::pair<unsigned, unsigned>> drawn;
        std::vector<std::pair<unsigned, unsigned>> ranges;
        unsigned vertices = 0;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& fragment = Fragment(i);
            const UtilVertex* v = Vertices(fragment);
            unsigned k = 0;
            while (k < fragment.m_count)
            {
                const unsigned job = (v[k].m_color >> 16) & 0xFF;
                const unsigned batch = v[k].m_color & 0xFFFF;
                EXPECT_TRUE(drawn.emplace(job, batch).second) << "batch " << job << "/" << batch << " twice";
                const unsigned size = rectangles ? QuadVertices : batch % 2 == 0 ? LineVertices : BoxVertices;
                if (k + size > fragment.m_count)
                {
                    ADD_FAILURE() << "fragment " << i << " ends inside a batch";
                    break;
                }
                for (const unsigned end = k + size; k < end; ++k)
                {
                    EXPECT_EQ(v[k].m_color, Tag(job, batch)) << "fragment " << i << ", vertex " << k;
                    EXPECT_EQ(static_cast<unsigned>(v[k].m_pos.x), job) << "fragment " << i << ", vertex " << k;
                    EXPECT_EQ(static_cast<unsigned>(v[k].m_pos.y), batch) << "fragment " << i << ", vertex " << k;
                }
            }
            ranges.emplace_back(fragment.m_baseVertex, fragment.m_count);
            vertices += fragment.m_count;
        }
        std::sort(ranges.begin(), ranges.end());
        unsigned end = 0;
        for (const auto& [first, count] : ranges)
        {
            EXPECT_EQ(first, end) << "ranges follow each other without gaps or overlaps";
            end = first + count;
        }
        EXPECT_LE(end, Capacity);
        return {drawn, vertices};
    }

    CJobSystem m_jobs;
};

TEST_F(LineRenderJobs, BatchesOfSeveralJobsKeepTheirOwnVertices)
{
    constexpr unsigned Jobs = 8;
    constexpr unsigned Batches = 30; // 15 lines and 15 boxes each: 3,120 vertices in all
    DrawFromJobs(Jobs, Batches);

    ASSERT_EQ(FragmentCount(), Jobs * Batches);
    const auto [drawn, vertices] = CheckFragments();
    EXPECT_EQ(drawn.size(), Jobs * Batches);
    EXPECT_EQ(vertices, Jobs * Batches / 2 * (LineVertices + BoxVertices));
    EXPECT_EQ(GLineRender.GetGeometry()->m_backData->Count(), vertices * sizeof(UtilVertex));
}

TEST_F(LineRenderJobs, RefusedBatchesLeaveNoFragmentWhenTheStreamRunsFull)
{
    constexpr unsigned Jobs = 8;
    constexpr unsigned Batches = 60; // 6,240 vertices asked for, 4,096 fit
    DrawFromJobs(Jobs, Batches);

    const auto [drawn, vertices] = CheckFragments();
    EXPECT_EQ(drawn.size(), FragmentCount());
    EXPECT_LT(drawn.size(), Jobs * Batches);
    EXPECT_EQ(GLineRender.GetGeometry()->m_backData->Count(), vertices * sizeof(UtilVertex));
    // Full to within one box: a refused box leaves less room than it needs.
    EXPECT_GT(vertices + BoxVertices, Capacity);
}

// UI rectangles drawn from several jobs at once in the UI's group: a quad
// that continues the last fragment in every state grows it, whichever job
// wrote that fragment, so one fragment may hold several jobs' quads; each
// quad keeps its own six vertices, none is lost or doubled, and the
// fragments' ranges still follow each other, also when the stream runs full.
TEST_F(LineRenderJobs, MergedQuadsOfSeveralJobsKeepTheirOwnVertices)
{
    constexpr unsigned Jobs = 8;
    for (const unsigned quads : {40u, 100u}) // 1,920 vertices; 4,800 of which 4,092 fit
    {
        SCOPED_TRACE(quads);
        ListZero().Reset();
        GLineRender.GetGeometry()->Restart();
        DrawFromJobs(Jobs, quads, true);
        const auto [drawn, vertices] = CheckFragments(true);
        EXPECT_LT(FragmentCount(), drawn.size()) << "runs of quads were merged";
        EXPECT_EQ(GLineRender.GetGeometry()->m_backData->Count(), vertices * sizeof(UtilVertex));
        EXPECT_EQ(vertices, std::min(Jobs * quads * QuadVertices, Capacity / QuadVertices * QuadVertices));
    }
}
} // namespace
