// The sample trees of the sample data: each is saved, read back equal and
// saved again to the same bytes; the loading screen starts through the
// manager with the nodes the shell drives.

#include "engine/vuriviru/VuriviruStandIn.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tools/vuriviruwriter/SampleVuriviru.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
        m_folder = std::filesystem::path(::testing::TempDir()) / "vuriviru_samples";
        std::filesystem::remove_all(m_folder);
        ASSERT_TRUE(WriteSampleVuriviru(String(m_folder.string().c_str())));
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        std::filesystem::remove_all(m_folder);
        std::setlocale(LC_CTYPE, "C");
    }

    String PathOf(const char* name) const { return String((m_folder / "vx" / "hud" / name).string().c_str()); }

    std::filesystem::path m_folder;
};

TEST_F(VuriviruSamples, ReadBackAndWrittenByteForByte)
{
    for (const char* name : {"loading_menu.aix", "sample_hud.aix"})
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
    const int screenId = GVuriviruManager.StartFile(PathOf("loading_menu"), 0.2f, 0.0f, true, true);
    const CVuriviruObjectPtr screen = GVuriviruManager.GetById(screenId);
    ASSERT_TRUE(screen);
    const CVuriviruObjectPtr progress = screen->FindItem(String("progress_all"), false);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(screen->FindItem(String("press_any_key_to_start"), true));
    progress->visible = false;
    EXPECT_FALSE(screen->FindItem(String("progress_all"), true));
    EXPECT_TRUE(GVuriviruManager.Load(PathOf("loading_menu"))->FindItem(String("progress_all"), true));
}
