// The sample data set as the game meets it: the built package holds the
// staged files under the names the reader looks up; the file system of this
// program (whose folder holds a copy of the package, mounted at start-up as
// the game's is) finds each file the start-up asks for by the name it uses;
// the texts, settings and bindings load; and the entry scripts run in the
// script host and define what the engine calls on them.
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "core/packages/AsyncReader.h"
#include "core/packages/Package.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/input/Client.h"
#include "engine/jobs/JobSystem.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/Image.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/video/VideoEngineFiles.h"
#include "engine/video/VideoPlayerInstance.h"
#include "engine/video/VideoPlaylist.h"
#include "engine/visibility/SectorManager.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/core/packages/PackageTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Compressed entries are inflated by the package reader's thread and jobs.
// The console variables that the data set's files set are put back after each test.
class DataSet : public CGlobalStateTest
{
protected:
    // The job system comes up before the reader, whose jobs run on it, and goes down after it in
    // TearDownTestSuite. Both are started once for the suite and shared by its tests, so a single
    // test must not shut them down.
    static void SetUpTestSuite()
    {
        GJobSystem.Init();
        Packages::Async::Init();
    }
    // Meshes' chunk materials stay registered until their manager shuts
    // down, whichever test loaded them.
    static void TearDownTestSuite()
    {
        // The resource managers go down before the reader and the job system, the reverse of the
        // way their resources came in.
        GMaterialRes.Shutdown();
        GHavokRes.Shutdown();
        Packages::Async::Shutdown();
        GJobSystem.Shutdown();
    }
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// it shows up as a difference in the comparison and not as an error here.
std::string ReadDiskFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The staged files by the entry name each must have.
std::map<std::string, std::string> StagedFiles()
{
    std::map<std::string, std::string> files;
    // The walk goes down into subfolders; the folders themselves are skipped below, as they have
    // no entries of their own in the package.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(DATA_STAGE_PATH))
    {
        if (!entry.is_regular_file())
            continue;
        // Turns a disk path into an entry name: relative to the stage folder, with '\' for '/',
        // and in lower case, so a staged Data/Binds.cfg would become data\binds.cfg. The cast to
        // unsigned char is needed because tolower takes no negative value other than EOF.
        std::string name = entry.path().lexically_relative(DATA_STAGE_PATH).generic_string();
        for (char& c : name)
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Two staged files that differ by case alone would share a key, and the later one would
        // replace the first.
        files[name] = ReadDiskFile(entry.path());
    }
    return files;
}

// Unpacks the whole package into a map and compares it with the staged files, names and bytes,
// then compares the names with a written-out list. The first check finds packing errors; the
// second finds a file that was added to or dropped from the staged data, which the first would not
// notice. Adding a file to the data set therefore means adding it to the list too, unless it is a
// font.
TEST_F(DataSet, PackageHoldsTheStagedFilesCompressedUnderLowerCaseNames)
{
    Packages::Package package;
    ASSERT_TRUE(Packages::MountPackage(DATA_PACKAGE_PATH, package));
    std::map<std::string, std::string> packed;
    for (uint32_t i = 0; i < package.entries.Count(); ++i)
    {
        const Packages::PackageEntry& entry = package.entries[i];
        EXPECT_TRUE(entry.IsCompressed()) << entry.path.AsString().c_str();
        // The buffer takes the unpacked size: the bytes read are compared with the staged file,
        // not with the compressed form.
        std::string bytes(entry.size, '\0');
        Packages::ReadFile(package, i, reinterpret_cast<unsigned char*>(bytes.data()), entry.size, 0);
        packed[entry.path.AsString().c_str()] = bytes;
    }
    // Compared inside EXPECT_TRUE, so a difference fails without printing the contents of both
    // maps.
    EXPECT_TRUE(packed == StagedFiles());

    const std::vector<std::string> expected = {
        "data\\animations\\camera\\bob.hkt",
        "data\\animations\\camera\\idle.hkt",
        "data\\animations\\camera\\roll_left.hkt",
        "data\\animations\\camera\\roll_right.hkt",
        "data\\animations\\camera\\shake_blast.hkt",
        "data\\animations\\camera\\shake_rumble.hkt",
        "data\\animations\\door\\closed.hkt",
        "data\\animations\\door\\open.hkt",
        "data\\animations\\door\\slam.hkt",
        "data\\animations\\door\\still.hkt",
        "data\\animations\\door\\swing.hkt",
        "data\\animations\\gun\\aim.hkt",
        "data\\animations\\gun\\dismount.hkt",
        "data\\animations\\gun\\fire.hkt",
        "data\\animations\\gun\\idle.hkt",
        "data\\animations\\gun\\mount.hkt",
        "data\\animations\\humanoid\\chain.hkt",
        "data\\animations\\humanoid\\idle.hkt",
        "data\\animations\\humanoid\\run.hkt",
        "data\\animations\\humanoid\\turn.hkt",
        "data\\animations\\humanoid\\turnright.hkt",
        "data\\animations\\humanoid\\walk.hkt",
        "data\\animations\\humanoid\\walk.nut",
        "data\\binds.cfg",
        "data\\cs\\intro.info",
        "data\\cs\\intro.lst",
        "data\\cs\\intro.ogv",
        "data\\cs\\loading_0.ogv",
        "data\\cutscenes\\intro\\animations\\fadein.hkt",
        "data\\files_list_data.cache",
        "data\\files_list_header.cache",
        "data\\initial_shots\\finalshot.png",
        "data\\initial_shots\\finalshot_small.png",
        "data\\initial_shots\\initialshot_sample.png",
        "data\\levels\\sample\\blockers.metabin",
        "data\\levels\\sample\\blockers.qzm",
        "data\\levels\\sample\\ceiling.metabin",
        "data\\levels\\sample\\ceiling.qzm",
        "data\\levels\\sample\\conveyor.metabin",
        "data\\levels\\sample\\conveyor.qzm",
        "data\\levels\\sample\\floor.metabin",
        "data\\levels\\sample\\floor.qzm",
        "data\\levels\\sample\\foliage_spawn.metabin",
        "data\\levels\\sample\\foliage_spawn.qzm",
        "data\\levels\\sample\\pillar.occluder",
        "data\\levels\\sample\\ramp.metabin",
        "data\\levels\\sample\\ramp.qzm",
        "data\\levels\\sample\\sample.fol",
        "data\\levels\\sample\\sample.navmesh",
        "data\\levels\\sample\\sample.rainmap",
        "data\\levels\\sample\\sample.sec",
        "data\\levels\\sample\\sample.waypoints",
        "data\\levels\\sample\\steps.metabin",
        "data\\levels\\sample\\steps.qzm",
        "data\\levels\\sample\\walls.metabin",
        "data\\levels\\sample\\walls.qzm",
        "data\\levels\\sample\\water\\water.meta",
        "data\\levels\\sample\\water\\water.qzm",
        "data\\localisation_unicode\\config_de.cfg",
        "data\\localisation_unicode\\config_en.cfg",
        "data\\localisation_unicode\\database_de.uni",
        "data\\localisation_unicode\\database_en.uni",
        "data\\matcache.matbin",
        "data\\meshes\\box.metabin",
        "data\\meshes\\box.qzm",
        "data\\meshes\\camera.hkt",
        "data\\meshes\\crate.metabin",
        "data\\meshes\\crate.qzm",
        "data\\meshes\\cutscene\\rig.hkt",
        "data\\meshes\\flamejet.hkt",
        "data\\meshes\\flamejet.qzd",
        "data\\meshes\\flamejet.qzs",
        "data\\meshes\\flamejet.qzsm",
        "data\\meshes\\gun.hkt",
        "data\\meshes\\humanoid.hkt",
        "data\\meshes\\humanoid.qzd",
        "data\\meshes\\humanoid.qzs",
        "data\\meshes\\humanoid.qzsm",
        "data\\meshes\\screen.metabin",
        "data\\meshes\\screen.qzm",
        "data\\meshes\\systems\\animated.hkt",
        "data\\meshes\\systems\\animated.metabin",
        "data\\meshes\\systems\\animated.qzm",
        "data\\meshes\\systems\\crate.hkt",
        "data\\meshes\\systems\\crate.metabin",
        "data\\meshes\\systems\\crate.qzm",
        "data\\meshes\\systems\\door.hkt",
        "data\\meshes\\systems\\door.metabin",
        "data\\meshes\\systems\\door.qzm",
        "data\\meshes\\systems\\platform.hkt",
        "data\\meshes\\systems\\platform.metabin",
        "data\\meshes\\systems\\platform.qzm",
        "data\\meshes\\systems\\wall.hkt",
        "data\\meshes\\systems\\wall.metabin",
        "data\\meshes\\systems\\wall.qzm",
        "data\\meshes\\tuft.metabin",
        "data\\meshes\\tuft.qzm",
        "data\\resource.cfg",
        "data\\scriptsbin\\arena_1.nut",
        "data\\scriptsbin\\arena_2.nut",
        "data\\scriptsbin\\arena_3.nut",
        "data\\scriptsbin\\blendtrees\\animated_door.nut",
        "data\\scriptsbin\\blendtrees\\attachment.nut",
        "data\\scriptsbin\\blendtrees\\camera.nut",
        "data\\scriptsbin\\blendtrees\\flyer.nut",
        "data\\scriptsbin\\blendtrees\\npc.nut",
        "data\\scriptsbin\\blendtrees\\player.nut",
        "data\\scriptsbin\\blendtrees\\stationary_gun.nut",
        "data\\scriptsbin\\gameplay\\begingame.nut",
        "data\\scriptsbin\\gameplay\\const\\lensflaredefinitions.nut",
        "data\\scriptsbin\\gameplay\\cutscenes\\intro.nut",
        "data\\scriptsbin\\gameplay\\debug\\achievements.nut",
        "data\\scriptsbin\\gameplay\\debug\\add_katana1.nut",
        "data\\scriptsbin\\gameplay\\debug\\add_katana2.nut",
        "data\\scriptsbin\\gameplay\\debug\\add_slash.nut",
        "data\\scriptsbin\\gameplay\\debug\\addammo.nut",
        "data\\scriptsbin\\gameplay\\debug\\addmoney.nut",
        "data\\scriptsbin\\gameplay\\debug\\addpoints.nut",
        "data\\scriptsbin\\gameplay\\debug\\addscrolls.nut",
        "data\\scriptsbin\\gameplay\\debug\\audio.nut",
        "data\\scriptsbin\\gameplay\\debug\\audiosync.nut",
        "data\\scriptsbin\\gameplay\\debug\\benchmarkresults.nut",
        "data\\scriptsbin\\gameplay\\debug\\bob.nut",
        "data\\scriptsbin\\gameplay\\debug\\breakcrate.nut",
        "data\\scriptsbin\\gameplay\\debug\\cheatmenus.nut",
        "data\\scriptsbin\\gameplay\\debug\\classes.nut",
        "data\\scriptsbin\\gameplay\\debug\\conveyor.nut",
        "data\\scriptsbin\\gameplay\\debug\\credits.nut",
        "data\\scriptsbin\\gameplay\\debug\\credits_final.nut",
        "data\\scriptsbin\\gameplay\\debug\\crouch.nut",
        "data\\scriptsbin\\gameplay\\debug\\custom.nut",
        "data\\scriptsbin\\gameplay\\debug\\effects.nut",
        "data\\scriptsbin\\gameplay\\debug\\exit.nut",
        "data\\scriptsbin\\gameplay\\debug\\flyers.nut",
        "data\\scriptsbin\\gameplay\\debug\\getallpowers.nut",
        "data\\scriptsbin\\gameplay\\debug\\getallskills.nut",
        "data\\scriptsbin\\gameplay\\debug\\getallupgrades.nut",
        "data\\scriptsbin\\gameplay\\debug\\getallweapons.nut",
        "data\\scriptsbin\\gameplay\\debug\\hazard.nut",
        "data\\scriptsbin\\gameplay\\debug\\held.nut",
        "data\\scriptsbin\\gameplay\\debug\\hud.nut",
        "data\\scriptsbin\\gameplay\\debug\\imbad.nut",
        "data\\scriptsbin\\gameplay\\debug\\jumpsound.nut",
        "data\\scriptsbin\\gameplay\\debug\\keys.nut",
        "data\\scriptsbin\\gameplay\\debug\\killall.nut",
        "data\\scriptsbin\\gameplay\\debug\\level.nut",
        "data\\scriptsbin\\gameplay\\debug\\loadback.nut",
        "data\\scriptsbin\\gameplay\\debug\\managers.nut",
        "data\\scriptsbin\\gameplay\\debug\\menus.nut",
        "data\\scriptsbin\\gameplay\\debug\\messages.nut",
        "data\\scriptsbin\\gameplay\\debug\\mods.nut",
        "data\\scriptsbin\\gameplay\\debug\\npcwalk.nut",
        "data\\scriptsbin\\gameplay\\debug\\obstacles.nut",
        "data\\scriptsbin\\gameplay\\debug\\opening.nut",
        "data\\scriptsbin\\gameplay\\debug\\quicksave.nut",
        "data\\scriptsbin\\gameplay\\debug\\savewalk.nut",
        "data\\scriptsbin\\gameplay\\debug\\savingicon.nut",
        "data\\scriptsbin\\gameplay\\debug\\screen.nut",
        "data\\scriptsbin\\gameplay\\debug\\secret.nut",
        "data\\scriptsbin\\gameplay\\debug\\soundtone.nut",
        "data\\scriptsbin\\gameplay\\debug\\soundwalk.nut",
        "data\\scriptsbin\\gameplay\\debug\\special.nut",
        "data\\scriptsbin\\gameplay\\debug\\spot.nut",
        "data\\scriptsbin\\gameplay\\debug\\status.nut",
        "data\\scriptsbin\\gameplay\\debug\\survivalend.nut",
        "data\\scriptsbin\\gameplay\\debug\\threesaves.nut",
        "data\\scriptsbin\\gameplay\\debug\\tour.nut",
        "data\\scriptsbin\\gameplay\\debug\\tree.nut",
        "data\\scriptsbin\\gameplay\\debug\\tweak.nut",
        "data\\scriptsbin\\gameplay\\debug\\view.nut",
        "data\\scriptsbin\\gameplay\\debug\\walk.nut",
        "data\\scriptsbin\\gameplay\\debug\\zone.nut",
        "data\\scriptsbin\\init.nut",
        "data\\scriptsbin\\levels\\sample.nut",
        "data\\scriptsbin\\main\\loading.nut",
        "data\\scriptsbin\\main\\menu.nut",
        "data\\scriptsbin\\main\\objectives.nut",
        "data\\scriptsbin\\main\\profile.nut",
        "data\\scriptsbin\\main\\text.nut",
        "data\\scriptsbin\\main\\world.nut",
        "data\\scriptsbin\\sample.nut",
        "data\\scriptsbin\\sample_open.nut",
        "data\\sound\\global.fev",
        "data\\sound\\global.fsb\\ambience.ogg",
        "data\\sound\\global.fsb\\flamejet.ogg",
        "data\\sound\\global.fsb\\footstep.ogg",
        "data\\sound\\global.fsb\\footstep_grass.ogg",
        "data\\sound\\global.fsb\\jump.ogg",
        "data\\sound\\global.fsb\\land.ogg",
        "data\\sound\\global.fsb\\opening.ogg",
        "data\\sound\\global.fsb\\pause_hum.ogg",
        "data\\sound\\global.fsb\\rain.ogg",
        "data\\sound\\global.fsb\\rainbox.ogg",
        "data\\sound\\global.fsb\\sea.ogg",
        "data\\sound\\global.fsb\\sparks.ogg",
        "data\\sound\\global.fsb\\thunder.ogg",
        "data\\sound\\global.fsb\\tone.ogg",
        "data\\sound\\global.fsb\\tone3s.ogg",
        "data\\sound\\gui.fev",
        "data\\sound\\gui.fsb\\console_in.ogg",
        "data\\sound\\gui.fsb\\console_out.ogg",
        "data\\sound\\gui.fsb\\hint_in.ogg",
        "data\\sound\\gui.fsb\\hint_out.ogg",
        "data\\sound\\gui.fsb\\item_stats.ogg",
        "data\\sound\\gui.fsb\\menu_options_highlight.ogg",
        "data\\sound\\gui.fsb\\message_in.ogg",
        "data\\sound\\gui.fsb\\message_out.ogg",
        "data\\sound\\gui.fsb\\select.ogg",
        "data\\sound\\gui.fsb\\selected_load.ogg",
        "data\\sound\\music.fev",
        "data\\sound\\music.fsb\\credits.ogg",
        "data\\sound\\music.fsb\\theme.ogg",
        "data\\sound\\vo.fev",
        "data\\sound\\vo.fsb\\entry_01.ogg",
        "data\\sound\\vo.fsb\\entry_02.ogg",
        "data\\sound\\vo.fsb\\entry_03.ogg",
        "data\\sound\\vo.fsb\\sample_floating.ogg",
        "data\\textures\\a_hud_loading_image_sample_0.dds",
        "data\\textures\\black.dds",
        "data\\textures\\black_cube.dds",
        "data\\textures\\blank_d.dds",
        "data\\textures\\blocker.dds",
        "data\\textures\\brick.dds",
        "data\\textures\\console.dds",
        "data\\textures\\conveyor.dds",
        "data\\textures\\crate.dds",
        "data\\textures\\credits_logo.dds",
        "data\\textures\\decals\\sample_d.dds",
        "data\\textures\\decals\\sample_e.dds",
        "data\\textures\\decals\\sample_n.dds",
        "data\\textures\\door.dds",
        "data\\textures\\flamejet.dds",
        "data\\textures\\flare_disc.dds",
        "data\\textures\\floor.dds",
        "data\\textures\\fx\\lightning.dds",
        "data\\textures\\fx\\rain.dds",
        "data\\textures\\fx\\rain_fall.dds",
        "data\\textures\\fx\\rain_splash.dds",
        "data\\textures\\fx\\spark.dds",
        "data\\textures\\gamma_test.dds",
        "data\\textures\\grass.dds",
        "data\\textures\\hud_restarting_video.dds",
        "data\\textures\\hud_solid.dds",
        "data\\textures\\humanoid_body.dds",
        "data\\textures\\humanoid_head.dds",
        "data\\textures\\lensflare_rings.dds",
        "data\\textures\\pad_layout.dds",
        "data\\textures\\ui\\artbook\\artbook_level_00_sketch.jpgimage",
        "data\\textures\\ui\\artbook\\artbook_level_01_first.jpgimage",
        "data\\textures\\ui\\artbook\\artbook_level_02_second.jpgimage",
        "data\\textures\\ui\\atlas\\_ui_atlas.dds",
        "data\\textures\\ui\\atlas\\ui.hat",
        "data\\textures\\ui\\editor\\icon_copy.dds",
        "data\\textures\\ui\\editor\\icon_copy_ro.dds",
        "data\\textures\\ui\\editor\\icon_find.dds",
        "data\\textures\\ui\\editor\\icon_find_ro.dds",
        "data\\textures\\ui\\editor\\icon_open.dds",
        "data\\textures\\ui\\editor\\icon_open_ro.dds",
        "data\\textures\\ui\\editor\\icon_paste.dds",
        "data\\textures\\ui\\editor\\icon_paste_ro.dds",
        "data\\textures\\ui\\editor\\icon_trash.dds",
        "data\\textures\\ui\\editor\\icon_trash_ro.dds",
        "data\\textures\\ui\\sample\\picture.dds",
        "data\\textures\\wall.dds",
        "data\\thumbs\\_ui_atlas.thumb",
        "data\\thumbs\\a_hud_loading_image_sample_0.thumb",
        "data\\thumbs\\blocker.thumb",
        "data\\thumbs\\brick.thumb",
        "data\\thumbs\\console.thumb",
        "data\\thumbs\\conveyor.thumb",
        "data\\thumbs\\crate.thumb",
        "data\\thumbs\\credits_logo.thumb",
        "data\\thumbs\\door.thumb",
        "data\\thumbs\\flamejet.thumb",
        "data\\thumbs\\floor.thumb",
        "data\\thumbs\\generic_0.thumb",
        "data\\thumbs\\grass.thumb",
        "data\\thumbs\\hud_restarting_video.thumb",
        "data\\thumbs\\hud_solid.thumb",
        "data\\thumbs\\humanoid_body.thumb",
        "data\\thumbs\\humanoid_head.thumb",
        "data\\thumbs\\icon_copy.thumb",
        "data\\thumbs\\icon_copy_ro.thumb",
        "data\\thumbs\\icon_find.thumb",
        "data\\thumbs\\icon_find_ro.thumb",
        "data\\thumbs\\icon_open.thumb",
        "data\\thumbs\\icon_open_ro.thumb",
        "data\\thumbs\\icon_paste.thumb",
        "data\\thumbs\\icon_paste_ro.thumb",
        "data\\thumbs\\icon_trash.thumb",
        "data\\thumbs\\icon_trash_ro.thumb",
        "data\\thumbs\\info.cache",
        "data\\thumbs\\pad_layout.thumb",
        "data\\thumbs\\picture.thumb",
        "data\\thumbs\\wall.thumb",
        "data\\vuriviru\\sample.aix",
        "data\\vuriviru\\sample_hud.aix",
        "data\\vuriviru\\sample_hud_corner.aix",
        "data\\vuriviru\\vx\\hud\\briefing.aix",
        "data\\vuriviru\\vx\\hud\\crosshair_custom.aix",
        "data\\vuriviru\\vx\\hud\\floating.aix",
        "data\\vuriviru\\vx\\hud\\loading.aix",
        "data\\vuriviru\\vx\\hud\\loading_menu.aix",
        "data\\vuriviru\\vx\\hud\\sample_hud.aix",
        "data\\vuriviru\\vx\\hud\\sample_screen.aix",
        "data\\vuriviru\\vx\\hud\\saving.aix",
        "data\\vuriviru\\vx\\letterbox_video.aix",
        "data\\vuriviru\\vx\\menu\\window_1x1.aix",
        "data\\vuriviru\\vx\\menu\\window_3x1.aix",
        "data\\vuriviru\\vx\\menu\\window_3x2.aix",
        "data\\vuriviru\\vx\\menu\\window_3x2_artbook.aix",
        "data\\vuriviru\\vx\\pda\\entry_01.aix",
        "data\\vuriviru\\vx\\pda\\entry_02.aix",
        "data\\vuriviru\\vx\\pda\\entry_03.aix",
    };
    // The sample fonts: each font file with its pages, numbered from 0 (how
    // many a size takes is the rasteriser's business).
    std::vector<std::string> fonts = {"generic"};
    // 45 sizes from 15 to 59, the generic font and two families of four sizes make 54 fonts in
    // all.
    for (int size = 15; size <= 59; ++size)
        fonts.push_back("vx_" + std::to_string(size));
    for (const char* family : {"jp", "cn"})
    {
        for (int size : {30, 40, 50, 59})
            fonts.push_back(std::string("vx_") + family + "_" + std::to_string(size));
    }
    const std::string fontFolder = "data\\fonts_unicode\\";
    std::vector<std::string> fontFiles;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : packed)
    {
        // rfind with position 0 can match at the start alone, so this tests for a prefix. Font
        // files are set aside for their own check below, as the number of their pages is not
        // fixed.
        if (name.rfind(fontFolder, 0) == 0)
        {
            fontFiles.push_back(name.substr(fontFolder.size()));
            continue;
        }
        names.push_back(name);
        // Scripts ship compiled.
        if (name.rfind("data\\scriptsbin\\", 0) == 0)
        {
            EXPECT_EQ(bytes.substr(0, 2), "\xFA\xFA") << name;
        }
    }
    // names comes out of the map in byte order, so the list above must be kept in that order: '.'
    // sorts before '_', which puts credits.nut ahead of credits_final.nut, and '_' sorts before
    // the small letters, which puts _ui_atlas ahead of a_hud.
    EXPECT_EQ(names, expected);
    std::vector<std::string> expectedFonts;
    for (const std::string& font : fonts)
    {
        expectedFonts.push_back(font + ".fnt");
        // For example, vx_15 and page 0 give vx_15_0.dds.
        const auto page = [&](int number) { return font + "_" + std::to_string(number) + ".dds"; };
        // Page 0 is demanded of each font, and further pages are expected for as long as the next
        // number is present. A gap is caught: with pages 0, 1 and 3 the search stops at 2, so page
        // 3 is found but not expected and the lists differ.
        int number = 0;
        do
            expectedFonts.push_back(page(number));
        while (std::find(fontFiles.begin(), fontFiles.end(), page(++number)) != fontFiles.end());
    }
    // The list was built font by font and page by page, while fontFiles is in byte order; the two
    // can differ, as _10 sorts before _2.
    std::sort(expectedFonts.begin(), expectedFonts.end());
    EXPECT_EQ(fontFiles, expectedFonts);
}

// Asks for files with the mix of '/' and '\' and of upper and lower case that callers use, while
// the package holds lower-case names with '\', so the look-up has to bridge both. Afterwards it
// derives the language codes from the names of the databases.
TEST_F(DataSet, StartUpFindsEachFileInThePackageByTheNameItAsks)
{
    // Written as the start-up, the script host and the profiles write them.
    const char* const paths[] = {
        "data/scriptsbin/init.nut",
        "data/scriptsbin/gameplay/beginGame.nut",
        "data/scriptsbin/main/world.nut",
        "data/scriptsbin/main/profile.nut",
        "data\\localisation_unicode\\Database_EN.uni",
        "data\\localisation_unicode\\Database_DE.uni",
        "data\\localisation_unicode\\config_EN.cfg",
        "data\\localisation_unicode\\config_DE.cfg",
        "data\\binds.cfg",
        "data\\resource.cfg",
    };
    for (const char* path : paths)
    {
        EXPECT_TRUE(GFileSystem.IsFileExisting(String(path))) << path;
        auto reader = GFileSystem.OpenFileForRead(String(path), false);
        ASSERT_TRUE(reader->GetFile()->IsValid()) << path;
        EXPECT_TRUE(reader->GetFile()->IsPacked()) << path << " must come from the package here";
        const int32_t size = GFileSystem.GetFileSize(String(path));
        // Keeps at least one byte whatever size is reported, so a size of zero or less fails the
        // checks below and not the allocation.
        std::vector<char> bytes(size > 0 ? size : 1);
        EXPECT_GT(size, 0) << path;
        // The read returns the number of bytes it delivered, so a short read fails too.
        EXPECT_EQ(GFileSystem.ReadFileToBuffer(String(path), bytes.data(), size), size) << path;
    }

    // The language list: the databases found, named without "DATABASE_".
    CFileSystem::CFileList found;
    GFileSystem.FindFiles(GFileSystem.GetDataFolder() + "\\localisation_unicode\\", String("*.uni"), found, false);
    std::vector<std::string> codes;
    // Folder and extension are dropped, the rest is put in upper case and the prefix is removed:
    // database_de becomes DATABASE_DE and then DE. The codes are thus in capitals whatever the
    // case of the file found.
    for (const String& file : found)
        codes.push_back(String(CFileSystem::FileName(file).GetBuffer().ToUpper())
                            .ReplaceF(String("DATABASE_"), StringEmpty, 0)
                            .c_str());
    // Sorted so that the order in which the files were found does not matter.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"DE", "EN"}));
}

// The console's panel texture is described before it loads: 4 x 4, one level.
TEST_F(DataSet, TheInformationCacheDescribesTheConsoleTexture)
{
    GTexInfoCache.Load();
    STextureInfo info{};
    // Asked by the bare texture name, without folder or extension.
    ASSERT_TRUE(GTexInfoCache.Get(&info, String("console")));
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.mipCount, 1u);
    EXPECT_EQ(info.type, 2);
}

// The file-list cache loads from the package through the engine's reader
// without a complaint, and each of its searches (asked as the start-up asks
// them, under the program's folder) answers with what the package holds: a
// cache made from other data than the package's would differ here.
TEST_F(DataSet, TheFileListCacheAnswersEachSearchWithThePackagesFiles)
{
    // A cache of the test's own, so the result does not depend on what another one has loaded
    // before.
    CFileListCache cache;
    {
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        cache.LoadCache(GFileSystem);
        // The message is built only when the check fails, so front() is reached with at least one
        // line in the list.
        EXPECT_TRUE(log.m_lines.empty()) << log.m_lines.front();
    }
    // Each registered search must have its answer in the file, so the counts are compared before
    // the answers are.
    ASSERT_EQ(cache.GetLoadedQueries().Count(), cache.GetRegisteredQueries().Count());
    size_t listed = 0;
    for (const SCachedSearch& search : CachedSearches(cache, GFileSystem))
    {
        EXPECT_TRUE(search.hit) << search.search;
        // The two sides answer the same search, one from the cache and one from the package, so a
        // stale cache differs here.
        EXPECT_EQ(search.cached, search.packed) << search.search;
        listed += search.cached.size();
    }
    // Guards against a pass in which the searches find nothing on both sides.
    EXPECT_GT(listed, 0u) << "the sample textures at least are listed";
}

// The sample map's sector file loads through the sector manager from the
// package, and everything in the map stays in view wherever the camera
// stands: each section, and a light reaching past the level's geometry, from
// the level's camera, the player's eye at its start and under the low
// ceiling.
TEST_F(DataSet, SampleMapSectorFileLoadsAndHidesNothing)
{
    // The manager is global, so it is brought up here and shut down at the end of the test.
    GSectorManager.Initialize();
    {
        // Lives for the load alone, so later messages do not count against it.
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        EXPECT_TRUE(GSectorManager.Load(String("data/levels/sample/sample")));
        EXPECT_TRUE(log.m_lines.empty()) << log.m_lines.front();
    }
    // The light's box is a cube of side 8 around (-3, -1.5, 2), so it reaches down to z = -2. The
    // boxes of the sections are added to the same list below and go through the same checks.
    std::vector<std::pair<std::string, Box>> objects = {
        {"a light over the level", Box(Vec3(-7.0f, -5.5f, -2.0f), Vec3(1.0f, 2.5f, 6.0f))}};
    CResourceManager<CGeometryRes> manager("");
    for (const char* section : {"floor", "ramp", "steps", "ceiling", "walls", "conveyor", "blockers"})
    {
        // The "(CPU)" at the end of the name asks for the CPU form of the mesh, whose triangles
        // are read below.
        CGeometryRes* mesh = manager.GetRes(String("data\\levels\\sample\\") + section + "(CPU)", 0);
        ASSERT_NE(nullptr, mesh) << section;
        // Starts inside out, so the first corner replaces both ends: a corner at x = 2 gives min 2
        // and max 2. Starting from zero would stretch each box to the origin.
        Box bounds(Vec3(1e9f, 1e9f, 1e9f), Vec3(-1e9f, -1e9f, -1e9f));
        MeshVertex corners[3];
        // GetTri stands in the loop condition, so a failing triangle ends its chunk and corners is
        // read only after a successful call.
        for (uint32_t chunk = 0; chunk < mesh->GetNumChunks(); ++chunk)
            for (uint32_t tri = 0; tri < mesh->GetNumTris(chunk) && mesh->GetTri(chunk, tri, corners); ++tri)
                for (const MeshVertex& corner : corners)
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        bounds.min[axis] = std::min(bounds.min[axis], corner.m_position[axis]);
                        bounds.max[axis] = std::max(bounds.max[axis], corner.m_position[axis]);
                    }
        objects.emplace_back(section, bounds);
        // Gives back the reference from GetRes before the manager shuts down; bounds already holds
        // what the checks need.
        mesh->RemoveRef(0);
    }
    manager.Shutdown();

    // The eyes stand at different places and heights: z is 5 for the level's camera and between
    // 0.8 and 1.7 for the other three.
    const std::pair<const char*, Vec3> eyes[] = {
        {"level camera", Vec3(0.0f, -9.0f, 5.0f)},
        {"player's start", Vec3(-9.0f, -6.0f, 1.7f)},
        {"under the ceiling", Vec3(-6.0f, -6.0f, 1.0f)},
        {"crouching by the wall", Vec3(9.5f, 0.0f, 0.8f)},
    };
    for (const auto& [where, eye] : eyes)
    {
        // Visibility is judged from the camera position, so this has to come before the queries
        // for that eye.
        GSectorManager.UpdateCameraPosition(eye);
        // Each box is inserted anew for each eye, and the answer for what InsertObject returned is
        // checked: 8 boxes, the light and seven sections, times 4 eyes make 32 checks.
        for (const auto& [what, box] : objects)
            EXPECT_TRUE(GSectorManager.IsSectorVisible(GSectorManager.InsertObject(box))) << what << " from " << where;
    }
    GSectorManager.Shutdown();
}

// Every texture of the package has its entry in the information cache,
// describing it as the decoder reads it; every texture that streams has the
// thumbnail it loads first, of its own kind.
TEST_F(DataSet, TheInformationCacheDescribesEveryTextureAndStreamedOnesHaveThumbnails)
{
    GTexInfoCache.Load();
    CResourceSystem configuration;
    // Loaded here for its list of fragments that mark textures as not streamed.
    configuration.LoadConfig();
    CFileSystem::CFileList textures;
    GFileSystem.FindFiles(GFileSystem.GetDataFolder() + "\\textures\\", String("*.dds"), textures, false);
    // Without this an empty search would pass, as the loop would have nothing to check.
    ASSERT_FALSE(textures.Empty());
    for (const String& texture : textures)
    {
        const String name = CFileSystem::FileName(texture);
        // Puts the texture's name on each failure in this round, since most checks below have no
        // message of their own.
        SCOPED_TRACE(name.c_str());
        std::vector<char> file(GFileSystem.GetFileSize(texture));
        ASSERT_EQ(GFileSystem.ReadFileToBuffer(texture, file.data(), file.size()), int32_t(file.size()));
        // Owns the image through ImageUnload, so it is freed when the loop goes on and also when
        // an ASSERT leaves the test early. A failed load gives null, for which unique_ptr calls no
        // unload.
        const std::unique_ptr<Image, void (*)(Image*)> image(
            ImageLoadFromMemory(file.data(), static_cast<unsigned>(file.size())), ImageUnload);
        ASSERT_NE(image, nullptr);
        STextureInfo info{};
        ASSERT_TRUE(GTexInfoCache.Get(&info, name));
        // Level 0 is the full-size picture, whose size the cache has to give; the smaller levels
        // are covered by the count alone.
        EXPECT_EQ(info.width, image->levels[0].width);
        EXPECT_EQ(info.height, image->levels[0].height);
        EXPECT_EQ(info.mipCount, image->levelCount);
        // The cache is expected to hold 3 for a cube texture and 2 for any other.
        EXPECT_EQ(info.type, image->type == IMAGE_TYPE_CUBE ? 3 : 2);

        // The renderer's test: the path, '/' as '\', holds no fragment.
        const std::string path = std::string("data\\textures\\") + name.c_str() + ".dds";
        // Stays true until a fragment is found in the path, so with no fragments at all each
        // texture would count as streamed and need a thumbnail.
        bool streamed = true;
        for (const String& fragment : configuration.GetNoStream())
            streamed = streamed && path.find(fragment.c_str()) == std::string::npos;
        if (!streamed)
            continue;
        const String thumb = GFileSystem.GetDataFolder() + "\\thumbs\\" + name + ".thumb";
        // A negative size is raised to 0, giving an empty vector and the message "no thumbnail";
        // passed on as it is, it would turn into a huge unsigned length.
        std::vector<char> thumbFile(std::max(GFileSystem.GetFileSize(thumb), 0));
        ASSERT_FALSE(thumbFile.empty()) << "no thumbnail";
        ASSERT_EQ(GFileSystem.ReadFileToBuffer(thumb, thumbFile.data(), thumbFile.size()), int32_t(thumbFile.size()));
        const std::unique_ptr<Image, void (*)(Image*)> small(
            ImageLoadFromMemory(thumbFile.data(), static_cast<unsigned>(thumbFile.size())), ImageUnload);
        ASSERT_NE(small, nullptr);
        // The thumbnail may differ from the texture in size but not in kind: a cube texture needs
        // a cube thumbnail.
        EXPECT_EQ(small->type, image->type);
    }
}

// One language to check, with a text in the letter case that the language's own setting gives it.
struct SLanguageCase
{
    // Goes into both file names: EN gives config_EN.cfg and Database_EN.
    const char* code;
    int alwaysUpper; // what the language's configuration sets
    const char* key;
    const wchar_t* text; // as the table hands it out under that setting
};

// Loads one language after the other into the same global table and settings, which makes the
// order count: English sets the upper-case flag to 1, and German must then bring it back to 0
// through its own file. With the flag left on, the mixed-case German text would not match.
TEST_F(DataSet, EachLanguageLoadsWithItsOwnSettings)
{
    const SLanguageCase cases[] = {
        {"EN", 1, "UI_main_quit", L"QUIT"},
        {"DE", 0, "UI_close", L"Schlie\u00DFen"},
    };
    // Every database holds what the options and start menus label.
    const char* const keys[] = {"UI_language_en",  "UI_language_de",   "UI_difficulty_0",
                                "UI_difficulty_1", "UI_difficulty_2",  "UI_difficulty_3",
                                "UI_difficulty_4", "UI_main_new_game", "UI_option_sword_default"};
    for (const SLanguageCase& c : cases)
    {
        // The directory already ends in its separator, as the format puts the file name straight
        // after it.
        const String config = String::PrintfToString("%sconfig_%s.cfg", StringUniFilesDirectory.c_str(), c.code);
        // The settings come before the texts, because the string asked for below is expected in
        // the form the flag gives it, such as QUIT in capitals for English.
        ASSERT_TRUE(GCommands.ExecuteFile(config)) << c.code;
        EXPECT_EQ(VUIFontAlwaysUpper.GetInt(), c.alwaysUpper) << c.code;
        // ReadFile gets the bare name of the database; folder and extension are not given here.
        ASSERT_TRUE(GLocStringTable.ReadFile(String::PrintfToString("Database_%s", c.code))) << c.code;
        EXPECT_TRUE(GLocStringTable.GetString(String(c.key)) == UniString(c.text)) << c.code;
        // Checks that the key is there and not what its text says, so a label left untranslated
        // would pass.
        for (const char* key : keys)
            EXPECT_TRUE(GLocStringTable.HasString(String(key))) << c.code << " " << key;
    }
}

// Runs the binding file as console commands and then asks the client which keys carry each
// command. Letter keys are given by their lower-case character codes, so 'w' is 119, and 32 is the
// space character.
TEST_F(DataSet, DefaultBindingsBindTheMovementAndActionKeys)
{
    // The commands in the file act on the client, so it is set up first.
    GClient.Init();
    ASSERT_TRUE(GCommands.ExecuteFile(String("data\\binds.cfg")));
    const std::pair<const char*, int> bindings[] = {
        {"+move_forward", 'w'}, {"+move_back", 's'}, {"+move_left", 'a'}, {"+move_right", 'd'},
        {"+jump", 32},          {"+crouch", 'c'},    {"+use", 'e'},       {"+attack", 164},
    };
    for (const auto& [command, key] : bindings)
    {
        TDynArray<CKeyBind> found;
        GClient.FindBind(String(command), found);
        // Exactly one key is wanted for a command: a missing binding and a second one both fail,
        // and found[0] is not read from an empty list.
        ASSERT_EQ(found.Count(), 1u) << command;
        EXPECT_EQ(found[0].m_key, key) << command;
    }
}

TEST_F(DataSet, ResourceConfigurationDefinesItsClassesInOrder)
{
    CKeyValueSections sections;
    ASSERT_TRUE(LoadKeyValueSections(GFileSystem, String("data\\resource.cfg"), sections));
    std::vector<std::string> names;
    for (const auto& section : sections)
        names.push_back(section.first.c_str());
    // Qualities name classes, so they follow the classes.
    EXPECT_EQ(names, (std::vector<std::string>{"Textures", "TextureClass", "TextureQuality"}));
    // Values keep their quotes after loading. The length test comes first for a reason: a lone
    // quote would otherwise pass as both the opening and the closing one, and for an empty value
    // the last index would lie before the start.
    for (const auto& section : sections)
        for (const auto& [key, value] : section.second)
            EXPECT_TRUE(value.Length() >= 2 && value.c_str()[0] == '"' && value.c_str()[value.Length() - 1] == '"')
                << key.c_str() << ": values are quoted";
}

// A program folder of its own holding the package, with its own file system.
using DataLooseFiles = CPackageTest;

// Puts a loose script beside the package in a program folder of the test's own. The loose text
// must win for that name, while another script still comes out of the package in its compiled
// form.
TEST_F(DataLooseFiles, ALooseFileNamedAsTheEngineAsksOverridesThePackage)
{
    fs::copy_file(DATA_PACKAGE_PATH, Path("data/data0.bin"));
    // The name is spelt with a capital G, while the package holds begingame.nut; the two must be
    // taken for one file for the loose one to win.
    Source("data/scriptsbin/gameplay/beginGame.nut", "print(\"loose\");");
    EXPECT_EQ(Files().ReadFileToString(String("data/scriptsbin/gameplay/beginGame.nut")), "print(\"loose\");");
    EXPECT_EQ(ReadAll("data/scriptsbin/init.nut").substr(0, 2), "\xFA\xFA") << "the rest still comes from the package";
}

// The script host as the start-up drives it, reading the compiled scripts
// from the package.
class DataScripts : public DataSet
{
protected:
    // The recorder listens before the host opens, so messages from opening it are recorded too and
    // count in the test that looks for warnings.
    void SetUp() override
    {
        GLogSystem.TraceLog(&m_log);
        m_previousAllocator = OpenScriptHost();
    }
    // Undoes SetUp in reverse. The recorder is a member of the fixture, so it has to be taken off
    // the log system before the fixture is destroyed; otherwise the log would go on using a dead
    // object.
    void TearDown() override
    {
        CloseScriptHost(m_previousAllocator);
        GLogSystem.UnTraceLog(&m_log);
    }

    // Looks the name up afresh on each call, so it gives the current value; the event test relies
    // on this to watch its counter change.
    CScriptObject Root(const char* name) const { return GSquirrel.m_rootTable.GetSubElement(name); }
    // Calls a method without arguments and hands back what it returned; calls with arguments are
    // chained on CScriptCallObject in the tests themselves.
    static CScriptObject Call(const CScriptObject& object, const char* method)
    {
        return CScriptCallObject(object).CallMethod(method).ReturnValue();
    }
    // Finds text anywhere in a line, but only in lines of the script channel, so the same words
    // logged by the engine do not count.
    bool Printed(const std::string& text) const
    {
        for (const CLogRecorder::SLine& line : m_log.m_lines)
            if (line.text.find(text) != std::string::npos && line.channel == SQUIRREL_LOG)
                return true;
        return false;
    }

    CTestWorld m_world; // start-up makes the world before the entry script runs
    // Kept from OpenScriptHost so that CloseScriptHost can be given it at the end.
    CSquirrelAllocator* m_previousAllocator = nullptr;
    CLogRecorder m_log;
};

// Goes through the script objects that the host holds or that are looked up by name, calls methods
// on them and checks the results, some by type as well. Several calls have no check of their own;
// the loop at the end, which allows no recorded line of warning level or above, is what covers
// those.
TEST_F(DataScripts, EntryScriptsDefineWhatTheStartUpCalls)
{
    // The world and the templates manager are read from the host after this, so a failure ends the
    // test here.
    ASSERT_TRUE(GSquirrel.Init());
    const CScriptObject world = GSquirrel.m_world;
    ASSERT_FALSE(world.IsNull()) << "init.nut registers the world";
    // The host's object and the one in the root table must be the same, as the engine holds the
    // first and scripts reach the second by name.
    EXPECT_TRUE(world == Root("q_World"));
    EXPECT_TRUE(GSquirrel.m_templatesManager == Root("q_Templates"));

    // No level is loaded: no area, no active player, the main menu may come up.
    EXPECT_EQ(Call(world, "GetArea").GetType(), CScriptObject::TYPE_NULL);
    const CScriptObject user = world.GetSubElement("qm_User");
    // The type is checked before the value, so a null result cannot pass for false.
    EXPECT_EQ(Call(user, "IsPlayerActive").GetType(), CScriptObject::TYPE_BOOL);
    EXPECT_FALSE(Call(user, "IsPlayerActive").GetBool());
    CScriptCallObject(world).CallMethod("SetPaused").Argument(true);

    // The level table, in playing order.
    std::vector<std::string> levels;
    {
        // Next moves on to an element and returns false at the end, so it has to be called before
        // the first value is read.
        CScriptObjectIteration level(Root("q_levels"));
        while (level.Next())
            levels.push_back(level.m_value.GetString());
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"sample", "sample_open"}));
    EXPECT_EQ(Call(Root("q_Templates"), "GetCurrentLevelName").GetType(), CScriptObject::TYPE_STRING);
    // The one template with a file of its own.
    const auto templateFile = [&](const char* name)
    { return CScriptCallObject(Root("q_Templates")).CallMethod("GetTemplateFile").Argument(name).ReturnValue(); };
    // The answer begins with scripts/, while the package holds this file under
    // data\scriptsbin\levels, so it is a name in the scripts' own form and not an entry name of
    // the package.
    EXPECT_STREQ(templateFile("sample").GetString(), "scripts/levels/sample.nut");
    EXPECT_TRUE(templateFile("nosuch").IsNull());
    // Two arguments go in, and the parameters kept must number two.
    CScriptCallObject(Root("q_Common")).CallMethod("ExternalSetParams").Argument("a").Argument("b");
    EXPECT_EQ(Root("q_Common").GetSubElement("m_params").GetSize(), 2);

    // The menu stack: ready at once; menus push, report and pop.
    const CScriptObject menus = Root("q_menuManager");
    // Init comes first, and InitReady is expected to say true straight after it, with no frame in
    // between.
    Call(menus, "Init");
    EXPECT_TRUE(Call(menus, "InitReady").GetBool());
    Call(menus, "StartInitAnimation");
    EXPECT_TRUE(Call(menus, "IsAnimHidden").GetBool());
    // With one menu on the stack, Top and Bottom name the same one; Pop then brings Size from 1
    // back to 0.
    EXPECT_TRUE(CScriptCallObject(menus).CallMethod("Push").Argument("main").Argument(0).ReturnValue().GetBool());
    EXPECT_EQ(Call(menus, "Size").GetInt(), 1);
    EXPECT_STREQ(Call(menus, "Top").GetString(), "main");
    EXPECT_STREQ(Call(menus, "Bottom").GetString(), "main");
    Call(menus, "Pop");
    EXPECT_EQ(Call(menus, "Size").GetInt(), 0);

    // Every per-frame call of the host finds its method.
    GSquirrel.PrePhysicTick(0.0f);
    GSquirrel.PrePhysicWarmupTick(0.0f);
    GSquirrel.PausedTick();
    GSquirrel.PostPhysicsTick();
    GSquirrel.CameraDependentTick();

    // The path is given relative to the script folder, unlike the file system's paths, which start
    // with data.
    ASSERT_TRUE(GSquirrel.RunScript("gameplay/beginGame.nut", false));
    // Both values in the line agree with the level table checked above: two entries, the first of
    // them sample.
    EXPECT_TRUE(Printed("begin game: 2 levels, first sample"));
    for (const CLogRecorder::SLine& line : m_log.m_lines)
        EXPECT_LT(line.priority, LOG_WARNING) << line.text;
}

// Steps the world's time by hand. 0.25 is short of the event's 0.5, and 0.25 more reaches it
// exactly, since these values are exact in binary and their sum needs no rounding. A third step,
// to 1.5, must not run the event again.
TEST_F(DataScripts, GlobalEventsRunOnceTheWorldTimeReachesThem)
{
    ASSERT_TRUE(GSquirrel.Init());
    // fired is a slot of the root table, so the event's function can count in it and Root can read
    // it back.
    ASSERT_TRUE(GSquirrel.RunCode("::fired <- 0; ::q_World.AddGlobalEvent(0.5, function() { ::fired++; });"));
    const CScriptObject world = GSquirrel.m_world;
    CScriptCallObject(world).CallMethod("Update").Argument(0.25f);
    EXPECT_EQ(Root("fired").GetInt(), 0);
    CScriptCallObject(world).CallMethod("Update").Argument(0.25f);
    EXPECT_EQ(Root("fired").GetInt(), 1);
    CScriptCallObject(world).CallMethod("Update").Argument(1.0f);
    EXPECT_EQ(Root("fired").GetInt(), 1) << "an event runs once";
}

// The level results' totals are what the running level holds: none in a
// level without secrets or pickups (the sample's), the count and sums of a
// level that has them.
TEST_F(DataScripts, TheLevelTotalsAreWhatTheLevelHolds)
{
    ASSERT_TRUE(GSquirrel.Init());
    const struct
    {
        // Squirrel source for the level table, pasted into an assignment below.
        const char* level;
        // The number of entries in Secrets, 2 in the last case.
        int secrets;
        // Sums over the pickups: in the last case money is 25 + 10.5 = 35.5, while the other three
        // values each come from a single pickup. A pickup without a field adds nothing to that
        // sum.
        float money, xp, bonus, power;
    } cases[] = {
        {"null", 0, 0, 0, 0, 0},
        {"{ Sections = [] }", 0, 0, 0, 0, 0},
        {"{ Secrets = [[0, 0, 0], [1, 1, 0]], Pickups = [{ Money = 25 }, { Money = 10.5, XP = 3 },"
         " { XPBonus = 2, PowerPoints = 1 }] }",
         2, 35.5f, 3, 2, 1},
    };
    // The first case has no level at all and the second a level with neither Secrets nor Pickups;
    // both must give zeros and not a script error.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // The level goes into its slot before the area is made, so the new area meets this case's
        // level and not the one before.
        ASSERT_TRUE(GSquirrel.RunCode((std::string("::q_Level <- ") + c.level + ";").c_str()));
        ASSERT_TRUE(GSquirrel.RunCode("::area <- ::CArea(\"sample\");"));
        const CScriptObject area = Root("area");
        EXPECT_EQ(Call(area, "GetSecretsTotal").GetInt(), c.secrets);
        EXPECT_FLOAT_EQ(Call(area, "GetMoneyTotal").GetFloat(), c.money);
        EXPECT_FLOAT_EQ(Call(area, "GetExpTotal").GetFloat(), c.xp);
        EXPECT_FLOAT_EQ(Call(area, "GetExpBonusTotal").GetFloat(), c.bonus);
        EXPECT_FLOAT_EQ(Call(area, "GetPowerPointsTotal").GetFloat(), c.power);
    }
    // Lets go of the level and the area, so neither is left in the root table at the end.
    ASSERT_TRUE(GSquirrel.RunCode("::q_Level <- null; ::area <- null;"));
}
} // namespace

// The sample box, written by the mesh writer into the package, loads as a
// CPU mesh with its one chunk of twelve triangles.
TEST_F(DataSet, SampleBoxLoadsFromThePackage)
{
    CResourceManager<CGeometryRes> manager("");
    CGeometryRes* box = manager.GetRes(String("data\\meshes\\box(CPU)"), 0);
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->IsMetaLoaded());
    ASSERT_EQ(1u, box->GetNumChunks());
    // Six faces of two triangles each.
    ASSERT_EQ(12u, box->GetNumTris(0));
    MeshVertex corners[3];
    for (uint32_t tri = 0; tri < 12; ++tri)
    {
        ASSERT_TRUE(box->GetTri(0, tri, corners));
        // A corner of a cube of side 1 around the origin has its largest coordinate, sign dropped,
        // at 0.5. The exact comparison works because a float stores 0.5 without rounding.
        for (const MeshVertex& corner : corners)
            EXPECT_EQ(0.5f, std::max({std::abs(corner.m_position[0]), std::abs(corner.m_position[1]),
                                      std::abs(corner.m_position[2])}));
    }
    // The reference goes back before the manager that handed out the mesh shuts down.
    box->RemoveRef(0);
    manager.Shutdown();
}

// The sample map's sections, written by the mesh writer's level form, load
// from the package, and the material cache gives their materials the
// collision groups and the conveyor's surface velocity the physics reads.
TEST_F(DataSet, SampleMapSectionsAndMaterialsLoadFromThePackage)
{
    CResourceManager<CGeometryRes> manager("");
    for (const char* section : {"floor", "ramp", "steps", "ceiling", "walls", "conveyor", "blockers"})
    {
        // A section is asked for by its file name without .qzm, with the request for the CPU form
        // at the end, as in data\levels\sample\floor(CPU).
        CGeometryRes* mesh = manager.GetRes(String("data\\levels\\sample\\") + section + "(CPU)", 0);
        ASSERT_NE(nullptr, mesh) << section;
        EXPECT_GT(mesh->GetNumChunks(), 0u) << section;
        mesh->RemoveRef(0);
    }
    manager.Shutdown();

    // The materials below are read from the cache directly and need no mesh, so the mesh manager
    // can be gone by now.
    GMatCache.Load();
    const struct
    {
        // These are names of materials, which need not match a section: there is a section walls
        // and a material wall.
        const char* name;
        int group;
        // Given for the conveyor alone, 1 along x; the other materials are compared with the
        // default value.
        Vec3 velocity;
    } materials[] = {{"floor", 1, {}},          {"ramp", 1, {}},
                     {"steps", 1, {}},          {"ceiling", 1, {}},
                     {"wall", 1, {}},           {"conveyor", 1, {1.0f, 0.0f, 0.0f}},
                     {"blocker_player", 2, {}}, {"blocker_character", 3, {}}};
    for (const auto& m : materials)
    {
        // A new material for each name, so a value left from the one before cannot make a check
        // pass.
        CMaterialRes material{CPath{}};
        ASSERT_TRUE(GMatCache.Get(&material, String("data\\levels\\sample\\materials\\") + m.name)) << m.name;
        EXPECT_EQ(material.m_auxInt, m.group) << m.name;
        EXPECT_EQ(material.m_surfaceVelocity, m.velocity) << m.name;
    }
}

// The sample breakable systems load from the package: a sub-mesh per body
// with its child count, depth first, and materials whose collision group
// puts the bodies' simplified shapes on the system's low layer.
TEST_F(DataSet, SampleSystemsAndMaterialsLoadFromThePackage)
{
    // Each system is written as the flat list of its sub-meshes, with a parent straight before its
    // children. In crate the first entry counts 4 children and the four after it count none; in
    // wall four parents of two children each make 4 + 8 = 12 entries; door has two entries without
    // children, side by side.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, uint32_t>> meshes; // name, child count
    } systems[] = {
        {"crate", {{"s_crate", 4}, {"sm_crate_px", 0}, {"sm_crate_nx", 0}, {"s_crate_py", 0}, {"s_crate_ny", 0}}},
        {"wall",
         {{"d_wallbase.d_wallleft.d_wallright", 2},
          {"s_wallbase_a", 0},
          {"s_wallbase_b", 0},
          {"d_wallleft.d_walltop", 2},
          {"s_wallleft_a", 0},
          {"s_wallleft_b", 0},
          {"d_wallright", 2},
          {"s_wallright_a", 0},
          {"s_wallright_b", 0},
          {"d_walltop", 2},
          {"s_walltop_a", 0},
          {"s_walltop_b", 0}}},
        {"door", {{"sg_doorframe", 0}, {"sg_door", 0}}},
        {"platform", {{"s_platform", 0}}},
    };
    CResourceManager<CGeometryRes> manager("");
    GMatCache.Load();
    for (const auto& system : systems)
    {
        CGeometryRes* mesh = manager.GetRes(String("data\\meshes\\systems\\") + system.name + "(CPU)", 0);
        ASSERT_NE(nullptr, mesh) << system.name;
        // Ends the test on a wrong count, because the loop below runs to the mesh's own count and
        // indexes system.meshes with it.
        ASSERT_EQ(system.meshes.size(), mesh->GetMeshes().Count()) << system.name;
        for (uint32_t i = 0; i < mesh->GetMeshes().Count(); ++i)
        {
            // Compared place by place, so the right sub-meshes in a different order fail as well.
            EXPECT_TRUE(String(system.meshes[i].first) == mesh->GetMeshes()[i].m_name) << system.meshes[i].first;
            EXPECT_EQ(system.meshes[i].second, mesh->GetMeshes()[i].m_childNum) << system.meshes[i].first;
            // m_chunkStart leads to the sub-mesh's first chunk, which must hold the triangles of
            // one box: 6 x 2 = 12.
            EXPECT_EQ(12u, mesh->GetNumTris(mesh->GetMeshes()[i].m_chunkStart)) << system.meshes[i].first;
        }
        mesh->RemoveRef(0);
        CMaterialRes material{CPath{}};
        // The material carries the system's name, as in data\meshes\systems\materials\crate.
        ASSERT_TRUE(GMatCache.Get(&material, String("data\\meshes\\systems\\materials\\") + system.name))
            << system.name;
        EXPECT_EQ(1, material.m_auxInt) << system.name;
    }
    manager.Shutdown();
}

// The sample humanoid, imported from its kit file by the data build, loads
// from the package with its skin and decal data; the material cache holds
// a material for each chunk under the key the chunk looks up (the mesh's
// folder's "materials" and the chunk's material name), coloured by a
// texture of the package.
TEST_F(DataSet, SampleHumanoidLoadsFromThePackage)
{
    CResourceManager<CAnimSkinnedMeshRes> manager("");
    CAnimSkinnedMeshRes* humanoid = manager.GetRes(String("data\\meshes\\humanoid(CPU)"), 0);
    ASSERT_NE(nullptr, humanoid);
    // These counts are exact figures of the sample model, so a change to its chunks, bones or
    // bounding points has to be carried over here.
    EXPECT_EQ(2u, humanoid->GetChunks().Count());
    EXPECT_EQ(20u, humanoid->GetBoneCount());
    EXPECT_EQ(8u, humanoid->GetBoundingPointCount());
    // The three blocks of data are checked for being there, not for what they hold.
    EXPECT_NE(nullptr, humanoid->GetVertices());
    EXPECT_NE(nullptr, humanoid->GetAdjency());
    EXPECT_NE(nullptr, humanoid->GetBoneToFaceMapping());

    GMatCache.Load();
    for (uint32_t chunk = 0; chunk < humanoid->GetChunks().Count(); ++chunk)
    {
        const String name = humanoid->GetChunkMaterialName(0, chunk);
        CMaterialRes material{CPath{}};
        ASSERT_TRUE(GMatCache.Get(&material, String("data\\meshes\\materials\\") + name)) << name.c_str();
        // Find returns a null pointer for a missing key, so the texture name is read only after
        // the check.
        const auto* diffuse = material.m_strings.Find(String("Diffuse"));
        ASSERT_NE(diffuse, nullptr) << name.c_str();
        // The material holds the bare texture name; folder and extension are added to look for the
        // file.
        EXPECT_TRUE(GFileSystem.IsFileExisting(String("data\\textures\\") + diffuse->second + ".dds"))
            << diffuse->second.c_str();
    }
    humanoid->RemoveRef(0);
    manager.Shutdown();
}

// The start-up intro playlist lists the sample video, which decodes from the
// package through the video layer's engine file callbacks, at the level its
// info file gives.
TEST_F(DataSet, IntroPlaylistListsAVideoThatDecodesFromThePackage)
{
    TDynArray<String> files;
    GetVideoFiles(String("data\\cs\\intro.lst"), files, false);
    // files[0] is used from here on, so the test stops unless the playlist gave exactly one path.
    ASSERT_EQ(files.Count(), 1u);
    EXPECT_STREQ(files[0].c_str(), "data\\cs\\intro.ogv");
    // Takes the path of the video and gives the level from the info file that belongs to it, here
    // intro.info.
    EXPECT_FLOAT_EQ(CVideoPlayerInstance::ReadInfoVolume(files[0]), 0.8f);

    // Joins the decoder's C callbacks to the engine's file calls. The functions are static because
    // the decoder takes plain function pointers; the open file travels in userdata.
    struct SEngineFileIo
    {
        static long Read(THEORAPLAY_Io* io, void* buffer, long length)
        {
            return VideoRead(io->userdata, buffer, length);
        }
        static void Close(THEORAPLAY_Io* io) { VideoClose(io->userdata); }
    };
    void* handle = VideoOpen(files[0].c_str());
    ASSERT_NE(handle, nullptr);
    // From here on the file is closed through the Close callback, so the test does not call
    // VideoClose itself.
    THEORAPLAY_Io io{SEngineFileIo::Read, SEngineFileIo::Close, handle};
    // The decoder works on a thread of its own and buffers at most 30 pictures. The video has 45,
    // so pictures have to be taken out for it to get to the end.
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(&io, 30, THEORAPLAY_VIDFMT_IYUV);
    SDecoded decoded;
    DrainDecoder(decoder, decoded);
    // Asked after draining, when the stream has been decoded, and before THEORAPLAY_stopDecode,
    // which frees the decoder.
    EXPECT_EQ(THEORAPLAY_hasAudioStream(decoder), 1);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder), 0);
    THEORAPLAY_stopDecode(decoder);
    // 45 pictures at 30 a second are 1.5 seconds of video. They are kept in decoded, so they can
    // still be looked at after the decoder has stopped.
    ASSERT_EQ(decoded.m_pictures.size(), 45u);
    EXPECT_EQ(decoded.m_pictures[0]->width, 320u);
    EXPECT_EQ(decoded.m_pictures[0]->height, 180u);
    EXPECT_EQ(decoded.m_pictures[0]->fps, 30.0);
    EXPECT_EQ(decoded.m_packets.front()->freq, 44100);
}
