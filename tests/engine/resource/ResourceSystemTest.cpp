// The resource system: the configuration file read into lists and texture
// classes, the class and quality questions, texture preloading, and the
// fonts kept for the interface font.
#include "engine/console/CVar.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ResourceVars.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Copies the list into standard strings, which compare with a literal list in one step. Order and
// empty entries are kept, since both matter to the checks.
std::vector<std::string> Texts(const TDynArray<String>& list)
{
    std::vector<std::string> texts;
    for (const String& text : list)
        texts.push_back(text.c_str());
    return texts;
}

// The fixture puts the console variables the cases set back.
class ResourceSystem : public CResourceTest
{
protected:
    void TearDown() override
    {
        // The system gives up its textures and fonts before the base fixture is torn down.
        m_system.Shutdown();
        // The folder name is set only once AddFontFiles has found that no such folder existed, so
        // a font folder that was there before the test is never deleted.
        if (!m_fontFolder.empty())
            std::filesystem::remove_all(m_fontFolder);
        CResourceTest::TearDown();
    }

    // Reads the configuration only. Cases that also need preloading add the file themselves and
    // call Init.
    void LoadConfig(const std::string& text)
    {
        AddFile(CResourceSystem::ConfigPath, text);
        m_system.LoadConfig();
    }

    // The number of the class of that name; -1 when there is none.
    int ClassNamed(const char* name) const
    {
        // Tests look classes up by name because the numbering of the configured classes is not
        // assumed to follow their order in the file.
        const auto& classes = m_system.GetTextureClasses();
        for (uint32_t i = 0; i < classes.Count(); ++i)
        {
            if (std::string(classes[i].m_name.c_str()) == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Font files in the data folder's font folder on disk.
    void AddFontFiles(const std::vector<std::string>& names)
    {
        std::string folder = std::string(GFileSystem.GetDataFolder().c_str()) + "/fonts_unicode";
        // The data folder's name may contain backslashes, which std::filesystem does not treat as
        // separators on every platform.
        for (char& c : folder)
            c = c == '\\' ? '/' : c;
        ASSERT_FALSE(std::filesystem::exists(folder));
        std::filesystem::create_directories(folder);
        m_fontFolder = folder;
        for (const std::string& name : names)
            std::ofstream(folder + "/" + name + ".fnt") << "font";
    }

    int FontRefs(const char* name) const
    {
        CPath path;
        path.Set(name);
        // FindRes adds no reference, so asking does not disturb the count. A result of 0 means
        // registered but unheld, while -1 means that the manager has no entry for the name.
        const CFontRes* font = GFontRes.FindRes(path);
        return font ? font->GetRefCount() : -1;
    }

    CResourceSystem m_system;
    std::string m_fontFolder;
};

TEST_F(ResourceSystem, ConfigurationFixtureFillsListsAndClasses)
{
    // Binary mode hands the parser the file's line endings unchanged.
    std::ifstream in(std::string(RESOURCE_TEST_CORPUS) + "/config/resource.cfg", std::ios::binary);
    LoadConfig(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(Texts(m_system.GetNoStream()), (std::vector<std::string>{"ui\\", "fonts\\"}));
    EXPECT_EQ(Texts(m_system.GetBackground()), (std::vector<std::string>{"sky\\"}));
    EXPECT_EQ(Texts(m_system.GetPreload()), (std::vector<std::string>{"ui\\loading", "ui\\common\\", ""}));

    ASSERT_EQ(m_system.GetTextureClasses().Count(), 3u);
    // Generic takes the last number, after the two configured classes.
    EXPECT_EQ(ClassNamed("Generic"), 2);
    const int characters = ClassNamed("Characters");
    const int world = ClassNamed("World");
    ASSERT_GE(characters, 0);
    ASSERT_GE(world, 0);
    const CTextureClass& charactersClass = m_system.GetTextureClasses()[characters];
    EXPECT_EQ(Texts(charactersClass.m_patterns), (std::vector<std::string>{"characters\\", "weapons\\"}));
    EXPECT_EQ(std::vector<int>(charactersClass.m_quality, charactersClass.m_quality + 4),
              (std::vector<int>{0, 1, 2, 3}));
    const CTextureClass& worldClass = m_system.GetTextureClasses()[world];
    EXPECT_EQ(std::vector<int>(worldClass.m_quality, worldClass.m_quality + 4), (std::vector<int>{1, 2, 0, 0}));

    EXPECT_EQ(m_system.GetTextureClass(String("data\\weapons\\katana.dds")), static_cast<uint32_t>(characters));
    EXPECT_EQ(m_system.GetTextureClass(String("data\\sky\\clouds.dds")), static_cast<uint32_t>(world));
    // This path fits patterns of both classes, and the class with the lower number wins. The
    // minimum is used because the test does not fix which of the two that is.
    EXPECT_EQ(m_system.GetTextureClass(String("data\\world\\characters\\x.dds")),
              static_cast<uint32_t>(std::min(characters, world)));
    // No pattern fits, so the path falls to Generic, number 2.
    EXPECT_EQ(m_system.GetTextureClass(String("data\\ui\\x.dds")), 2u);
}

TEST_F(ResourceSystem, SectionOrderEmptyClassesAndEmptyFragments)
{
    // Each case gives a configuration, a path, the class expected for it, and the first quality
    // value of class 0. The last is checked only when there is at least one class.
    const struct
    {
        const char* config;
        const char* path;
        uint32_t expectedClass;
        int qualityOfClass0;
    } cases[] = {
        // No configuration at all: no class.
        {nullptr, "data\\a.dds", 0, 0},
        // A class section without keys: "Generic" alone.
        {"[TextureClass]\n", "data\\a.dds", 0, 0},
        // Qualities before their classes find nothing.
        {"[TextureQuality]\nA = \"5;5;5;5\"\n[TextureClass]\nA = \"a\"\n", "data\\a.dds", 0, 0},
        // A trailing ';' makes an empty fragment, which takes every non-empty path.
        {"[TextureClass]\nA = \"zzz;\"\n[TextureQuality]\nA = \"3\"\nB = \"9;9;9;9\"\n", "data\\b.dds", 0, 3},
        {"[TextureClass]\nA = \"zzz;\"\n", "", 1, 0},
    };
    for (const auto& c : cases)
    {
        CResourceSystem system;
        // Virtual files outlast a case, so the one without a configuration has to remove the file
        // for LoadConfig to find none.
        if (c.config)
            AddFile(CResourceSystem::ConfigPath, c.config);
        else
            GFileSystem.RemoveVirtualFile(String(CResourceSystem::ConfigPath));
        system.LoadConfig();
        // In the last case the path is empty, and even the empty fragment does not take it. The
        // answer is therefore 1, the number of Generic after A.
        EXPECT_EQ(system.GetTextureClass(String(c.path)), c.expectedClass) << (c.config ? c.config : "none");
        if (system.GetTextureClasses().Count())
        {
            // In the fourth case A = "3" fills the first value with 3 and leaves the second at 0,
            // and the line for B is ignored because no class has that name.
            EXPECT_EQ(system.GetTextureClasses()[0].m_quality[0], c.qualityOfClass0) << c.config;
            EXPECT_EQ(system.GetTextureClasses()[0].m_quality[1], 0) << c.config;
        }
    }
}

TEST_F(ResourceSystem, QualityIsTheColumnOfTextureQualityPlusMipCap)
{
    LoadConfig("[TextureClass]\nA = \"a\\\"\n[TextureQuality]\nA = \"1;2;3;4\"\n");
    const struct
    {
        const char* quality;
        const char* mipCap;
        int expected;
    } cases[] = {{"0", "0", 1}, {"2", "0", 3}, {"3", "2", 6}, {"-1", "0", 1}, {"9", "1", 5}};
    // The quality setting is clamped to the four columns before the mip cap is added. Setting 3
    // with cap 2 gives 4 + 2 = 6, -1 reads the first column and gives 1, and 9 reads the last and
    // gives 4 + 1 = 5.
    for (const auto& c : cases)
    {
        VTexQuality.ForceSet(c.quality);
        VMipCap.ForceSet(c.mipCap);
        EXPECT_EQ(m_system.GetTextureClassQuality(0), c.expected) << c.quality << " " << c.mipCap;
    }
    // The cap is still 1 from the last case, so Generic answers 0 + 1. A class number out of range
    // answers plain 0, without the cap.
    EXPECT_EQ(m_system.GetTextureClassQuality(1), VMipCap.GetInt()); // "Generic", no values
    EXPECT_EQ(m_system.GetTextureClassQuality(7), 0);                // no such class
}

TEST_F(ResourceSystem, ThumbnailPreloadTakesTheWholeRepositoryAndReportsProgress)
{
    VPreloadThumbs.ForceSet("1");
    AddTexture("generic", "data/textures/generic.dds");
    for (int i = 0; i < 249; ++i)
    {
        const std::string name = "t" + std::to_string(i);
        // These 249 textures are listed without a file. Together with generic, the only one that
        // can load, the repository has 250.
        AddTexture(name, "data/textures/" + name + ".dds", false);
    }
    m_system.Init();
    // Failed textures count as well, because each is replaced by the default texture and kept like
    // any other.
    EXPECT_EQ(m_system.GetPreloadedTextures().Count(), 250u);
    std::vector<std::string> progress;
    for (const std::string& text : Logged(LOG_INFO))
    {
        if (text.rfind("Preload thumbs", 0) == 0)
            progress.push_back(text);
    }
    // Progress is logged at every hundredth texture: 0, 100 and 200 of 250 are 0, 40 and 80
    // percent.
    EXPECT_EQ(progress, (std::vector<std::string>{"Preload thumbs 0 percent done\n", "Preload thumbs 40 percent done\n",
                                                  "Preload thumbs 80 percent done\n"}));
    const std::vector<std::string> errors = Logged(LOG_ERROR);
    // One error for each texture without a file; generic itself loads.
    EXPECT_EQ(errors.size(), 249u);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Preload thumbs: cannot load t7 (data\\textures\\t7.dds)\n"),
              errors.end());
}

TEST_F(ResourceSystem, ListedPreloadTakesATexturePerMatchingFragment)
{
    AddTexture("a", "data/ui/loading/a.dds");
    AddTexture("b", "data/ui/b.dds");
    AddTexture("c", "data/world/c.dds");
    AddFile(CResourceSystem::ConfigPath, "[Textures]\nPreload = \"ui\\;ui\\loading\"\n");
    m_system.Init();
    EXPECT_EQ(m_system.GetPreloadedTextures().Count(), 3u);
    EXPECT_EQ(GTexRes.FindRes(CProbeRes::MakePath("a"))->GetRefCount(), 2);
    EXPECT_EQ(GTexRes.FindRes(CProbeRes::MakePath("b"))->GetRefCount(), 1);
    EXPECT_EQ(GTexRes.FindRes(CProbeRes::MakePath("c")), nullptr);
    m_system.Shutdown();
    EXPECT_EQ(m_system.GetPreloadedTextures().Count(), 0u);
    // The system's Shutdown also empties the texture manager. The empty error log shows that the
    // preloaded references were released first, since held resources would have been reported.
    EXPECT_EQ(GTexRes.GetResources().Count(), 0u);
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
}

TEST_F(ResourceSystem, FontsKeptFollowTheInterfaceFont)
{
    // Under vx, a name with fnt12 is kept but the shorter fnt1 is not, and a name with generic is
    // kept too. Another interface font is matched by its own name. Vx does not count as vx, so the
    // comparison is case-sensitive.
    const struct
    {
        const char* uiFont;
        const char* name;
        bool kept;
    } cases[] = {
        {"vx", "fnt12x", true},     {"vx", "fnt12", true},       {"vx", "fnt1", false},     {"vx", "fontx12", false},
        {"vx", "my_generic", true}, {"arial", "arial_18", true}, {"arial", "fnt12", false}, {"Vx", "fnt12", false},
    };
    for (const auto& c : cases)
    {
        VUIFont.ForceSet(c.uiFont);
        EXPECT_EQ(m_system.MatchFont(String(c.name)), c.kept) << c.uiFont << " " << c.name;
    }
}

TEST_F(ResourceSystem, RemovingUnusedFontsKeepsTheAcceptedOnesHeld)
{
    // Two names that the interface font vx accepts, fnt12x and generic_ui, and two that it
    // rejects.
    AddFontFiles({"fnt12x", "fnt1", "fontx12", "generic_ui"});
    VUIFont.ForceSet("vx");
    m_system.Init();
    // The four files and the remap table's 70 names (whose files are missing).
    EXPECT_EQ(m_system.GetFonts().Count(), 74u);
    m_system.RemoveUnusedFonts();
    // Of the 74 fonts only the two accepted files remain in the list.
    EXPECT_EQ(m_system.GetFonts().Count(), 2u);
    EXPECT_EQ(FontRefs("fnt12x"), 1);
    EXPECT_EQ(FontRefs("generic_ui"), 1);
    // The count is 0 and not -1: a removed font loses its reference but stays registered with the
    // font manager.
    EXPECT_EQ(FontRefs("fnt1"), 0);
    EXPECT_EQ(FontRefs("fontx12"), 0);

    // A change of language: everything goes, the accepted come back.
    m_system.UnloadFonts();
    // Unloading releases the accepted fonts as well, so the preload below starts from zero and
    // ends at one reference, not two.
    EXPECT_EQ(FontRefs("fnt12x"), 0);
    m_system.PreloadFonts(false);
    EXPECT_EQ(FontRefs("fnt12x"), 1);
    // The preload applies the same choice as RemoveUnusedFonts, so a rejected font is not taken up
    // again.
    EXPECT_EQ(FontRefs("fnt1"), 0);
}
} // namespace
