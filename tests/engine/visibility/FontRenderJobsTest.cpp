// Labels printed from several jobs at once, as the debug renderers print
// them: the font is fetched once into the renderer's map and each button
// slot filled once, however the jobs race for them, and every label's
// fragments hold its own quads. ThreadSanitizer runs this program too.
#include "engine/jobs/JobSystem.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/visibility/FontRenderFixture.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Six jobs print into the one global renderer at the same time, and the main thread checks the
// outcome after waiting for their group. Each job keeps its own value array and fragment count, so
// what they share is the renderer, the host and the start counter. The job's number is stored in
// the text colour, which lets a fragment be traced back to the job that printed it, whatever order
// the fragments arrive in.
constexpr unsigned JobCount = 6;
constexpr unsigned Labels = 20;

uint32_t JobColour(unsigned job) { return 0xFF000000u | job << 16; }

// Prints its labels: "AB" with A in a run of button (job % 3).
class CLabelJob : public IJob
{
public:
    CLabelJob(unsigned job, std::atomic<unsigned>& started)
        : m_job(job)
        , m_started(started)
    {
        // Top byte 1 to 3 selects button 0 to 2. The colour bits stay 0, so A is drawn black and B
        // alone keeps the job's colour.
        m_values.PushBack(static_cast<unsigned>(job % 3 + 1) << 24);
        m_values.PushBack(0);
    }
    bool Process() override
    {
        m_started.fetch_add(1);
        // Holds the job back until all six have started, so that their first prints collide. The
        // spin count is bounded because a pool with fewer workers than jobs would otherwise wait
        // forever.
        for (int spin = 0; spin < 100000 && m_started.load() < JobCount; ++spin)
        {
        }
        for (unsigned label = 0; label < Labels; ++label)
            m_fragments +=
                GFontRender.Print(Vec2(10.0f * m_job, 10.0f * label), JobColour(m_job), "AB", String("labels"),
                                  CFontRender::FONT_FLAG_NONE, SG_HUD3, 1.0f, 0.0f, &m_values, 0);
        return true;
    }
    const char* GetName() const override { return "CLabelJob"; }
    uint32_t GetColor() const override { return 0xFF40C0FFu; }

    unsigned m_fragments = 0;

private:
    unsigned m_job;
    std::atomic<unsigned>& m_started;
    TDynArray<unsigned> m_values;
};

class FontRenderJobs : public LineRenderFixture
{
protected:
    void SetUp() override
    {
        LineRenderFixture::SetUp();
        m_files.Add("labels", FontTestSupport::Font("labels", {65, 66}));
        CPath path;
        path.Set("label_button");
        m_texture = std::make_unique<CTextureRes>(path);
        for (const char* name : CFontRender::ButtonNames)
            m_host.m_images[name] = SFontAtlasImage{m_texture.get(), Vec2(0, 0), Vec2(1, 1), Vec2(8, 8)};
        GFontRenderHost.Install(m_host);
        m_jobs.Init();
    }
    void TearDown() override
    {
        // The workers stop first, so no job can still be printing while the host, fonts and files
        // are taken away.
        m_jobs.Shutdown();
        GFontRenderHost.Uninstall(m_host);
        GFontRender.Shutdown();
        GFontRes.Shutdown();
        m_files.Remove();
        LineRenderFixture::TearDown();
    }

    CJobSystem m_jobs;
    CFontFiles m_files;
    CTestFontRenderHost m_host;
    std::unique_ptr<CTextureRes> m_texture;
};

TEST_F(FontRenderJobs, RacingLabelsShareOneFontAndFillEachButtonOnce)
{
    std::atomic<unsigned> started{0};
    std::vector<std::unique_ptr<CLabelJob>> jobs;
    for (unsigned job = 0; job < JobCount; ++job)
    {
        jobs.push_back(std::make_unique<CLabelJob>(job, started));
        m_jobs.PushJob(jobs.back().get(), JOB_PRIORITY_HIGHEST, JOB_GROUP_GATHER_RENDER_LIST);
    }
    m_jobs.Wait(JOB_GROUP_GATHER_RENDER_LIST);

    EXPECT_EQ(GFontRender.m_fonts.Count(), 1u);
    // A job that loses the race to fetch the font must not leave a reference of its own behind.
    EXPECT_EQ(GFontRender.GetFontRes(String("labels"))->GetRefCount(), 1);
    EXPECT_EQ(m_host.m_atlasAsked.size(), 3u) << "buttons 0 to 2, once each";
    // Each label: its icon, then its glyphs, all in its job's colour.
    unsigned fragments = 0;
    for (const auto& job : jobs)
        fragments += job->m_fragments;
    // 6 jobs of 20 labels with an icon and a glyph fragment each make 240.
    EXPECT_EQ(fragments, JobCount * Labels * 2);
    ASSERT_EQ(FragmentCount(), fragments);
    std::set<std::pair<uint32_t, unsigned>> ranges;
    for (unsigned i = 0; i < fragments; ++i)
    {
        const SFragmentObject& fragment = Fragment(i);
        const UtilVertex* v = Vertices(fragment);
        EXPECT_TRUE(fragment.m_count == 6u || fragment.m_count == 12u) << i;
        // Six vertices are an icon, which takes the text colour. Twelve are the glyphs A and B,
        // where the colour has to be read from B, at vertex 6.
        const uint32_t colour = fragment.m_count == 6u ? v[0].m_color : v[6].m_color;
        const unsigned job = (colour >> 16) & 0xFF;
        ASSERT_LT(job, JobCount) << i;
        EXPECT_EQ(colour, JobColour(job)) << i;
        ranges.emplace(fragment.m_baseVertex, fragment.m_count);
    }
    // The set is sorted by first vertex, so each range is compared with the end of the one before
    // it.
    uint32_t end = 0;
    for (const auto& [first, count] : ranges)
    {
        EXPECT_GE(first, end) << "overlapping batches";
        end = first + count;
    }
}
} // namespace
