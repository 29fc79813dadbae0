// The checked trees stop at a Vuriviru tree or playing set whose links were
// broken behind the tree's and the manager's backs, naming the place and the
// rule: a node its parent does not hold, a child that names another parent,
// child lists that disagree, a record under another object and a running
// record whose id went.

#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#if IRONVALE_CHECKED
namespace
{
// A root with one child, advanced once over the whole screen.
struct STree
{
    STree()
    {
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        CVuriviruManager::SetViewportState(m_state);
        m_root->timeline_length = 100.0f;
        m_child = m_root->CreateItem(String("child"));
    }
    bool Advance() { return m_root->SetDelta(false, 1.0f, m_state, CVuriviruAtlasPtr()); }

    CVuriviruObject::CAbsoluteInfo m_state;
    CVuriviruObjectPtr m_root{new CVuriviruObject(String("root"))};
    CVuriviruObjectPtr m_child;
};

// The same tree playing under the manager, ticked once.
struct SPlaying : STree
{
    SPlaying() { m_id = GVuriviruManager.Start(m_root, 0.0f, 0.0f, false, false); }
    void Tick()
    {
        SRenderClocks clocks;
        clocks.m_gameDelta = clocks.m_realDelta = 1.0f / 60.0f;
        GVuriviruManager.Tick(clocks);
    }
    int m_id = -1;
};

TEST(VuriviruInvariantsDeathTest, BrokenTreeLinksStopTheCheckedTree)
{
    const struct
    {
        const char* name;
        std::function<void(STree&)> misuse;
        const char* file;
        const char* check;
    } cases[] = {
        {"a node that names a parent which does not hold it",
         [](STree& tree)
         {
             const CVuriviruObjectPtr stray(new CVuriviruObject(String("stray")));
             stray->m_parent = tree.m_root;
             stray->SetDelta(false, 1.0f, tree.m_state, CVuriviruAtlasPtr());
         },
         "VuriviruPlayback", "HeldByItsParent\\(\\)"},
        {"a child that names another parent",
         [](STree& tree)
         {
             tree.m_child->m_parent = CVuriviruObjectPtr(new CVuriviruObject(String("other")));
             tree.Advance();
         },
         "VuriviruPlayback", "m_parent\\.Get\\(\\) == this"},
        {"a draw order with a number the children lack",
         [](STree& tree)
         {
             tree.m_root->m_childOrder.PushBack(123456);
             tree.Advance();
         },
         "VuriviruPlayback", "ChildListsAgree\\(\\)"},
        {"a child attached to a node whose lists already disagree",
         [](STree& tree)
         {
             tree.m_root->m_childOrder.PushBack(123456);
             tree.m_root->CreateItem(String("late"));
         },
         "VuriviruObject", "ChildListsAgree\\(\\)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                STree tree;
                ASSERT_TRUE(tree.Advance());
                c.misuse(tree);
            },
            std::string("ASSERT! .*") + c.file + "\\.cpp\\([0-9]+\\): .*" + c.check);
    }
}

TEST(VuriviruInvariantsDeathTest, BrokenPlayingSetStopsTheCheckedTree)
{
    const struct
    {
        const char* name;
        std::function<void(SPlaying&)> misuse;
    } cases[] = {
        {"a record that holds another object than its key", [](SPlaying& playing)
         { GVuriviruManager.FindPlaying(playing.m_id)->m_object = CVuriviruObjectPtr(new CVuriviruObject()); }},
        {"a running record whose id is gone", [](SPlaying& playing) { GVuriviruManager.m_byId.Erase(playing.m_id); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                SPlaying playing;
                playing.Tick();
                c.misuse(playing);
                playing.Tick();
            },
            "ASSERT! .*VuriviruManagerTick\\.cpp\\([0-9]+\\): .*PlayingSetHolds\\(\\)");
    }
}
} // namespace
#endif
