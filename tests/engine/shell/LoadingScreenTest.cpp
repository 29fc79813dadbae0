// The loading screen as the shell drives it: the sample file started through
// the manager, its progress bar hidden and shown again, its prompt found.

#include "engine/resource/ResourceManagers.h"
#include "engine/shell/LoadingScreen.h"
#include "tools/vuriviruwriter/SampleVuriviru.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(LoadingScreen, TheProgressBarIsHiddenAndShownAgain)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "vuriviru_loading_screen";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WriteSampleVuriviru(String(folder.string().c_str())));
    const String file((folder / "vuriviru" / "vx" / "hud" / "loading_menu.aix").string().c_str());
    CVuriviruObjectPtr loaded(new CVuriviruObject());
    ASSERT_TRUE(loaded->Load(file));
    const int screenId = GVuriviruManager.Start(loaded, 0.2f, 0.0f, true, true);
    const CVuriviruObjectPtr screen = GVuriviruManager.GetById(screenId);
    ASSERT_TRUE(screen);
    const CVuriviruObjectPtr progress = screen->FindItem(String("progress_all"), false);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(screen->FindItem(String("press_any_key_to_start"), true));

    SetLoadingScreenItemVisible(screen, "progress_all", false);
    EXPECT_FALSE(progress->visible);
    SetLoadingScreenItemVisible(screen, "progress_all", true);
    EXPECT_TRUE(progress->visible);

    GVuriviruManager.Shutdown();
    GTexRes.Shutdown(); // the start's first advance took the screen's textures
    std::filesystem::remove_all(folder);
}
