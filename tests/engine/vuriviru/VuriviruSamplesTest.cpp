// The sample trees of the sample data: each is saved, read back equal and
// saved again to the same bytes; the loading screen starts through the
// manager with the nodes the shell drives, its background under them; the
// saving icon is a square the player can see in the bottom right of the
// screen.

#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tools/vuriviruwriter/SampleVuriviru.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

class VuriviruSamples : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        // The fixture's tests run side by side, each in a process of its own.
        m_folder = std::filesystem::path(::testing::TempDir()) / ("vuriviru_samples_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_folder);
        ASSERT_TRUE(WriteSampleVuriviru(String(m_folder.string().c_str())));
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        GTexRes.Shutdown(); // a start's first advance takes the tree's textures
        std::filesystem::remove_all(m_folder);
        std::setlocale(LC_CTYPE, "C");
    }

    String PathOf(const char* name) const
    {
        return String((m_folder / "vuriviru" / "vx" / "hud" / name).string().c_str());
    }
    // Starts a copy of the sample as StartFile does a file of the data.
    int StartSample(const char* name, float fadeIn, float zIndex, bool soundEnabled, bool useSafeViewport) const
    {
        CVuriviruObjectPtr object(new CVuriviruObject());
        if (!object->Load(PathOf(name)))
            return -1;
        return GVuriviruManager.Start(object, fadeIn, zIndex, soundEnabled, useSafeViewport);
    }

    std::filesystem::path m_folder;
};

TEST_F(VuriviruSamples, ReadBackAndWrittenByteForByte)
{
    for (const char* name : {"loading_menu.aix", "sample_hud.aix", "saving.aix"})
    {
        SCOPED_TRACE(name);
        const std::string first = FileText(PathOf(name).c_str());
        ASSERT_FALSE(first.empty());
        CTreeGuard tree(GVuriviruManager.Load(PathOf(name))->Copy());
        const std::string copy = std::string(name) + ".again";
        ASSERT_TRUE(tree->Save(PathOf(copy.c_str())));
        EXPECT_EQ(FileText(PathOf(copy.c_str()).c_str()), first);
    }
    CTreeGuard built(BuildLoadingMenu());
    EXPECT_TRUE(*GVuriviruManager.Load(PathOf("loading_menu.aix")) == *built.Get());
}

TEST_F(VuriviruSamples, TheLoadingScreenHoldsWhatTheShellDrives)
{
    const int screenId = StartSample("loading_menu", 0.2f, 0.0f, true, true);
    const CVuriviruObjectPtr screen = GVuriviruManager.GetById(screenId);
    ASSERT_TRUE(screen);
    const CVuriviruObjectPtr progress = screen->FindItem(String("progress_all"), false);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(screen->FindItem(String("press_any_key_to_start"), true));
    progress->visible = false;
    EXPECT_FALSE(screen->FindItem(String("progress_all"), true));
    EXPECT_TRUE(GVuriviruManager.Load(PathOf("loading_menu"))->FindItem(String("progress_all"), true));
}

// A parent draws its last child first, so the loading screen's background
// is its last child: under the bar and the prompt, not over them. The
// prompt is the screen's one text: no hint stands beside it.
TEST_F(VuriviruSamples, TheLoadingScreensBackgroundLiesUnderItsItems)
{
    CTreeGuard screen(GVuriviruManager.Load(PathOf("loading_menu.aix"))->Copy());
    const std::vector<std::string> order = DrawOrder(*screen.Get());
    EXPECT_FALSE(screen->FindItem(String("hint_start"), false));
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), "background");
}

// The start prompt, started as the shell starts it when loading ends, stays
// on the screen through the root's loops.
TEST_F(VuriviruSamples, TheStartPromptStaysShownOnceStarted)
{
    const int screenId = StartSample("loading_menu", 0.2f, 0.0f, true, true);
    const CVuriviruObjectPtr screen = GVuriviruManager.GetById(screenId);
    ASSERT_TRUE(screen);
    AdvanceManager(0.6f);
    const CVuriviruObjectPtr prompt = screen->FindItem(String("press_any_key_to_start"), true);
    ASSERT_TRUE(prompt);
    prompt->ForceStart(0.0f, 1.0f, false);
    for (int frame = 1; frame <= 30; ++frame)
    {
        AdvanceManager(0.1f);
        EXPECT_TRUE(prompt->IsVisible()) << "at frame " << frame;
    }
}

// Started as a save starts it, over a 1280 x 720 screen (its safe region):
// the icon's corners after a tick, in render pixels.
TEST_F(VuriviruSamples, TheSavingIconIsASquareInTheBottomRightOfTheScreen)
{
    const uint32_t saved[4] = {GRender.m_renderWidth, GRender.m_renderHeight, GRender.m_safeWidth,
                               GRender.m_safeHeight};
    GRender.m_renderWidth = GRender.m_safeWidth = 1280;
    GRender.m_renderHeight = GRender.m_safeHeight = 720;
    const int iconId = StartSample("saving", 0.2f, 999999.0f, false, true);
    AdvanceManager(0.1f);
    GRender.m_renderWidth = saved[0];
    GRender.m_renderHeight = saved[1];
    GRender.m_safeWidth = saved[2];
    GRender.m_safeHeight = saved[3];
    const CVuriviruObjectPtr tree = GVuriviruManager.GetById(iconId);
    ASSERT_TRUE(tree);
    const CVuriviruObjectPtr icon = tree->FindItem(String("icon"), true);
    ASSERT_TRUE(icon);
    const auto& points = icon->m_absolute.m_points;
    ASSERT_EQ(points.Count(), 4u);
    float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
    for (const CVuriviruPoint& point : points)
    {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        low = std::min(low, point.y);
        high = std::max(high, point.y);
    }
    EXPECT_GE(right - left, 24.0f) << "wide enough to be seen";
    EXPECT_NEAR(high - low, right - left, 1.0f) << "square";
    // Render pixels count y up from the bottom.
    EXPECT_GT(left, 640.0f);
    EXPECT_LE(right, 1280.0f);
    EXPECT_GE(low, 0.0f);
    EXPECT_LT(high, 360.0f);
}
