// The world's gather queries from several gather jobs at once, each with its
// own thread index: every job gets the answers one thread alone gets, while
// the lights' forward priorities are stored from all of them. ThreadSanitizer
// runs it too.
#include "engine/jobs/Job.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Render.h"
#include "engine/world/World.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/engine/world/EnvMapTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Three distinct addresses that stand as the maps' textures. The answers are compared by pointer,
// so the bytes themselves carry no meaning.
alignas(16) char TextureStorage[3][16];

struct SAnswers
{
    const CTextureRes* envMap = nullptr;
    unsigned flags = 0;
    Vec4 params[15];
    Vec4 additive, multiplicative;

    bool operator==(const SAnswers& o) const
    {
        for (int i = 0; i < 15; ++i)
            if (!(params[i] == o.params[i]))
                return false;
        return envMap == o.envMap && flags == o.flags && additive == o.additive && multiplicative == o.multiplicative;
    }
};

// Puts the three queries for one box under one thread index; the light queries answer through
// their output arguments.
SAnswers Ask(const CWorld& world, unsigned thread, const Box& box)
{
    SAnswers answers;
    answers.envMap = world.GatherEnvMap(thread, box, EAVL_None);
    world.GatherForwardLights(thread, answers.flags, answers.params, box, EAVL_None);
    world.GatherParticleLighting(thread, box, EAVL_None, answers.additive, answers.multiplicative);
    return answers;
}

// Asks for a row of boxes, many times over.
class CQueryJob : public IJob
{
public:
    bool Process() override
    {
        // Each round writes over the answers of the one before, so the test compares the last
        // round, and the repeats give the jobs time to overlap. With 16 boxes a job makes 20 x 16
        // = 320 calls of Ask.
        for (int round = 0; round < 20; ++round)
            for (size_t i = 0; i < m_boxes->size(); ++i)
                m_answers[i] = Ask(*m_world, m_thread, (*m_boxes)[i]);
        return true;
    }
    const char* GetName() const override { return "CQueryJob"; }
    uint32_t GetColor() const override { return 0; }

    const CWorld* m_world = nullptr;
    unsigned m_thread = 0;
    const std::vector<Box>* m_boxes = nullptr;
    // Process indexes straight into this, so it must hold one entry per box before the job is
    // pushed.
    std::vector<SAnswers> m_answers;
};

TEST(WorldGatherConcurrency, QueriesFromSeveralJobsAnswerAsOneThreadAlone)
{
    // The inner scope closes before Shutdown, so the world, lights, maps and jobs are destroyed
    // while the job system is still up.
    GJobSystem.Init();
    {
        CTestWorld world;
        std::vector<std::unique_ptr<CEntityLight>> lights;
        for (int i = 0; i < 12; ++i)
        {
            auto light = std::make_unique<CEntityLight>();
            light->SetRange(6.0f, 0.0f);
            light->SetColor(1.0f, 0.5f, 0.25f);
            // Every third light is negative: i = 3 gives -1.3, while i = 4 gives 5.
            light->SetIntensity(i % 3 == 0 ? -1.0f - 0.1f * static_cast<float>(i) : 1.0f + static_cast<float>(i));
            light->SetNegativeLightMode(1);
            PlaceLight(*light, Vec3(static_cast<float>(i % 4) * 3.0f, static_cast<float>(i / 4) * 3.0f, 0.0f));
            lights.push_back(std::move(light));
        }
        std::vector<std::unique_ptr<CTestEnvMap>> maps;
        const Box clipBox(Vec3(3.0f, 0.0f, -2.0f), Vec3(6.0f, 5.0f, 2.0f));
        for (int i = 0; i < 3; ++i)
            maps.push_back(PlaceTestEnvMap(*world, Vec3(static_cast<float>(i) * 4.0f, 2.0f, 0.0f),
                                           reinterpret_cast<CTextureRes*>(TextureStorage[i]),
                                           i == 1 ? &clipBox : nullptr));
        std::vector<Box> boxes;
        for (int i = 0; i < 16; ++i)
        {
            // A 4 x 4 grid of unit boxes, 2.5 apart: i = 6 is centred at (5, 2.5, 0.5), inside the
            // middle map's clip box.
            const Vec3 c(static_cast<float>(i % 4) * 2.5f, static_cast<float>(i / 4) * 2.5f, 0.5f);
            boxes.push_back(Box(c - Vec3(0.5f, 0.5f, 0.5f), c + Vec3(0.5f, 0.5f, 0.5f)));
        }
        // The reference answers are taken under index 0 before any job is pushed, so nothing runs
        // beside them.
        std::vector<SAnswers> expected;
        for (const Box& box : boxes)
            expected.push_back(Ask(*world, 0, box));

        constexpr unsigned Jobs = 7; // thread indices 1 .. 7, as the gather jobs' lists
        // Sized once and not grown afterwards, so the job pointers handed to the batch stay valid.
        std::vector<CQueryJob> jobs(Jobs);
        SJobBatch batch = GJobSystem.BeginBatchPush(Jobs, JOB_PRIORITY_HIGHEST, JOB_GROUP_GATHER_RENDER_LIST);
        for (unsigned j = 0; j < Jobs; ++j)
        {
            jobs[j].m_world = world.Get();
            jobs[j].m_thread = j + 1;
            jobs[j].m_boxes = &boxes;
            jobs[j].m_answers.resize(boxes.size());
            GJobSystem.BatchPush(batch, &jobs[j]);
        }
        GJobSystem.EndBatchPush(batch);
        // The answers may be read only after this wait; it also keeps the jobs and boxes alive
        // until the work is done.
        GJobSystem.WaitActive(JOB_GROUP_GATHER_RENDER_LIST);

        for (const CQueryJob& job : jobs)
            for (size_t i = 0; i < boxes.size(); ++i)
                EXPECT_TRUE(job.m_answers[i] == expected[i]) << "thread " << job.m_thread << " box " << i;
    }
    GJobSystem.Shutdown();
}
} // namespace
