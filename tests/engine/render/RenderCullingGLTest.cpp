// The streaming pass on textures with full data (real GL textures): unload
// candidates in the order textures left the range, the r_tex_lru_size budget
// (64-bit) dropping the oldest first, menu frames, "unstream_textures" and
// the animated-texture remap. Every texture in range here has its full data,
// so no request reaches the loader thread.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t MB = 1048576;

class RenderCullingGL : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        FreshRender();
    }

    void TearDown() override
    {
        DropRender();
        GResourceRender.Install(GRender);
        TGlobalStateTest::TearDown();
    }

    // A renderer of its own, so the pass sees only this test's objects. The
    // camera sits at the origin; the frustum is never used (r_vis 2).
    void FreshRender()
    {
        DropRender();
        m_render = std::make_unique<CRender>();
        m_render->m_frameState.m_views[ERV_Camera].m_viewProj[2] = Matrix::Identity();
        m_render->m_frameState.m_views[ERV_Camera].m_invView = Matrix::Identity();
    }

    void DropRender()
    {
        if (!m_render)
            return;
        for (uint32_t id = 1; id < m_render->m_textures.Count(); ++id)
        {
            m_render->m_textures[id].m_loaded.Destroy();
            m_render->m_textures[id].m_streamed.Destroy();
        }
        m_render.reset();
    }

    CRender& R() { return *m_render; }

    static void Make(CTextureWrapperOpenGL& texture)
    {
        const uint32_t texel = 0xFF336699u;
        texture.Create(1, 1, GPU_FORMAT_R8G8B8A8_UNORM, &texel, 4, 4);
    }

    // A created streaming texture with its reduced data and, when bytes is
    // not 0, full data of that many bytes.
    uint16_t AddTexture(uint32_t bytes, bool streaming = true)
    {
        CTextureObject& object = R().m_textures.EmplaceBack();
        object.m_path = String("data\\textures\\culltest.dds");
        object.m_streaming = streaming ? 1 : 0;
        object.m_flags.MarkLive();
        Make(object.m_streamed);
        if (bytes != 0)
        {
            Make(object.m_loaded);
            object.m_streamedBytes = bytes;
        }
        object.UpdateSRV();
        return static_cast<uint16_t>(R().m_textures.Count() - 1);
    }

    // Runs the pass with the textures used at distance 0 (in range) and the
    // rest unused (out of range).
    void Frame(std::initializer_list<uint16_t> near, bool menu = false)
    {
        CRenderList& list = R().GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        for (uint16_t id : near)
        {
            SFragmentObject& fragment = *list.m_fragmentLists[0].CreateFragment();
            fragment.m_sortGroup = SG_GBuffer1;
            fragment.m_textures[0] = id;
        }
        list.m_menuFrame = menu ? 1 : 0;
        R().TickCullingAndSteaming();
        EXPECT_TRUE(R().m_streamingOps.Empty()) << "nothing here asks the loader";
    }

    std::vector<uint32_t> Candidates() const
    {
        return std::vector<uint32_t>(m_render->m_unloadCandidates.begin(), m_render->m_unloadCandidates.end());
    }

    // Whether the object has its full data, checking the view and the bytes agree.
    bool HasFullData(uint16_t id)
    {
        const CTextureObject& object = R().m_textures[id];
        if (object.IsLoaded())
        {
            EXPECT_EQ(object.m_view, object.m_loaded.GetTexture()) << id;
            return true;
        }
        EXPECT_EQ(object.m_streamedBytes, 0u) << id;
        EXPECT_EQ(object.m_view, object.m_streamed.GetTexture()) << id << " shows its reduced data";
        return false;
    }

    std::unique_ptr<CRender> m_render;
};
} // namespace

// Candidates are appended oldest first (here in id order, all leaving range
// in one frame); walking from the newest, the entry whose bytes pass the
// budget and every older one are unloaded.
TEST_F(RenderCullingGL, TheBudgetUnloadsTheOldestCandidatesFirst)
{
    struct SCase
    {
        const char* what;
        const char* lruMB;
        std::vector<uint32_t> bytes; // per candidate, oldest first
        unsigned unloaded;           // the oldest this many
    };
    const uint32_t fourGiBLess1 = 0xFFFFFFFFu;
    const SCase cases[] = {
        {"ten of 40 MB in 300 MB", "300", std::vector<uint32_t>(10, 40 * MB), 3},
        {"exactly the budget", "300", std::vector<uint32_t>(10, 30 * MB), 0},
        {"one byte over",
         "300",
         {1, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB},
         1},
        {"no budget", "0", {5, 7}, 2},
        {"no budget, no bytes", "0", {0, 0}, 0},
        {"a budget of 4 GiB holds one of 4 GiB - 1", "4096", {fourGiBLess1, fourGiBLess1}, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshRender();
        VTexLRUSize.Set(String(c.lruMB));
        std::vector<uint16_t> ids;
        for (uint32_t bytes : c.bytes)
        {
            ids.push_back(AddTexture(1));
            R().m_textures[ids.back()].m_streamedBytes = bytes;
        }
        Frame({});
        for (unsigned i = 0; i < ids.size(); ++i)
            EXPECT_EQ(HasFullData(ids[i]), i >= c.unloaded) << "candidate " << i;
        EXPECT_EQ(Candidates(), std::vector<uint32_t>(ids.begin() + c.unloaded, ids.end()));
    }
}

TEST_F(RenderCullingGL, CandidatesKeepTheOrderInWhichTexturesLeftTheRange)
{
    VTexLRUSize.Set(String("4096"));
    const uint16_t a = AddTexture(MB);
    const uint16_t b = AddTexture(MB);
    const uint16_t c = AddTexture(MB);
    const uint16_t background = AddTexture(MB);
    R().m_textures[background].m_background = 1;
    const uint16_t fixed = AddTexture(MB, false);
    Frame({a, b, c});
    EXPECT_TRUE(Candidates().empty());
    Frame({a, c});
    EXPECT_EQ(Candidates(), (std::vector<uint32_t>{b}));
    Frame({c});
    EXPECT_EQ(Candidates(), (std::vector<uint32_t>{b, a}));
    Frame({b});
    EXPECT_EQ(Candidates(), (std::vector<uint32_t>{a, c})) << "b is back in range; c left";
    Frame({b});
    EXPECT_EQ(Candidates(), (std::vector<uint32_t>{a, c})) << "no entry twice";

    // Room for one: the older of the two goes.
    VTexLRUSize.Set(String("1"));
    Frame({b});
    EXPECT_FALSE(HasFullData(a));
    EXPECT_TRUE(HasFullData(c));
    EXPECT_EQ(Candidates(), (std::vector<uint32_t>{c}));
    EXPECT_TRUE(HasFullData(background)) << "always in range";
    EXPECT_TRUE(HasFullData(fixed)) << "not streaming";
}

TEST_F(RenderCullingGL, MenuFramesDoNotUnloadWhatTheGameFrameUsed)
{
    VTexLRUSize.Set(String("0"));
    const uint16_t used = AddTexture(MB);
    Frame({used});
    Frame({}, true);
    Frame({}, true);
    EXPECT_TRUE(HasFullData(used));
    EXPECT_TRUE(Candidates().empty());
    Frame({});
    EXPECT_FALSE(HasFullData(used)) << "out of range in a game frame, over a budget of 0";
}

TEST_F(RenderCullingGL, UnstreamTexturesDropsEveryFullStreamingTextureAtTheEndOfThePass)
{
    VTexLRUSize.Set(String("4096"));
    const uint16_t near = AddTexture(MB);
    const uint16_t candidate = AddTexture(MB / 2);
    const uint16_t fixed = AddTexture(3 * MB, false);
    Frame({near});
    ASSERT_EQ(Candidates(), (std::vector<uint32_t>{candidate}));
    m_recorder.m_messages.clear();

    R().m_unstreamAllTextures = true;
    Frame({near});
    EXPECT_FALSE(HasFullData(near));
    EXPECT_FALSE(HasFullData(candidate));
    EXPECT_TRUE(HasFullData(fixed));
    EXPECT_TRUE(Candidates().empty());
    EXPECT_FALSE(R().m_unstreamAllTextures);
    EXPECT_EQ(m_recorder.Texts(), std::vector<std::string>{"Unstreamed: 1.500000mb of textures\n"});
}

TEST_F(RenderCullingGL, AnimatedTexturesShowTheirSourcesCurrentTextures)
{
    const uint16_t source = AddTexture(MB);
    const uint16_t target = AddTexture(0);
    CTextureObject& targetObject = R().m_textures[target];
    CTextureObject& sourceObject = R().m_textures[source];
    targetObject.m_streamed.Destroy();
    targetObject.m_animated = 1;
    R().m_animatedTextureRemap.PushBack({target, source});

    R().UpdateAnimatedTextureRemap();
    EXPECT_EQ(targetObject.m_view, sourceObject.m_loaded.GetTexture());
    EXPECT_FALSE(targetObject.m_loaded.IsOwner()) << "shared, not owned";

    // The source loses its full data: the target follows at the next update.
    VTexLRUSize.Set(String("0"));
    Frame({});
    ASSERT_FALSE(HasFullData(source));
    R().UpdateAnimatedTextureRemap();
    EXPECT_EQ(targetObject.m_view, sourceObject.m_streamed.GetTexture());
    EXPECT_FALSE(targetObject.IsLoaded());
}
