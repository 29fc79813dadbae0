// The load game window's refresh over 10, 100 and 500 saves of a profile
// folder: the saves read with their level shots (GetSaves as "refresh_do"
// asks for them) and the rows built ("refresh_do2"), against a bare minizip
// listing of the same archives (the folder listed, each archive opened and
// its meta and level shot read, nothing parsed or shown). Two cases: the
// refresh again over the same saves (their pictures stay published), and
// the first refresh of a window (the pictures withdrawn before each, so
// that every shot is read and converted). Before timing, both sides are
// checked to find every save and the window to show a load button for
// each. Interleaved.
#include "bench/engine/save/SaveArchiveBytes.h"
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "engine/menus/GameMenuLoad.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIFormsManager.h"

#include <minizip/unzip.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The plain side: the folder listed, then each archive's meta and level shot
// read with minizip; the saves read.
int ListArchives(const std::filesystem::path& folder, std::vector<char>& buffer)
{
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        unzFile zip = unzOpen(entry.path().string().c_str());
        if (!zip)
            continue;
        bool whole = true;
        for (const char* name : {"meta", "screenshot"})
        {
            whole = whole && unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
            if (!whole)
                break;
            whole = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size())) > 0;
            unzCloseCurrentFile(zip);
        }
        read += whole ? 1 : 0;
        unzClose(zip);
    }
    return read;
}

void BM_LoadWindowRefreshAgainstAnArchiveListing(benchmark::State& state)
{
    const int saves = int(state.range(0));
    const bool first = state.range(1) != 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ironvale-bench-loadmenu-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "player");
    std::string shot(CSaveSystem::LEVEL_SHOT_SIZE, '\0');
    // A gradient, so that it compresses as a picture would.
    for (size_t i = 0; i < shot.size(); ++i)
        shot[i] = char((i / 4) % 512 / 2 + (i % 4 == 3 ? 255 : 0));
    const std::string bin = "return { level = \"sample\" }\n";
    for (int i = 0; i < saves; ++i)
        std::ofstream(folder / "player" / ("save_bench" + std::to_string(i) + "x1xax0x1.bin"), std::ios::binary)
            << SaveArchiveBytes(i, bin, shot);
    std::string gameFolder = folder.string();
    for (char& c : gameFolder)
        c = c == '/' ? '\\' : c;
    GSaveSystem.m_profilesDirectory = String(gameFolder.c_str());
    GSaveSystem.m_activeProfile = String("player");
    GSaveSystem.Reinit();
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    // The level the saves name is one of the game's.
    BenchOpenScriptHostWithRootTable();
    GSquirrel.RunCode("::q_levels <- [\"levels/sample\"];");

    {
        Ptr<CGameMenuLoad> window(new CGameMenuLoad(false));
        const auto refresh = [&]
        {
            if (first)
                GSaveSystem.ClearSaveVirtualFiles();
            window->RefreshRead();
            window->RefreshShow();
            CUIItem::PerformDestroy();
        };
        std::vector<char> buffer(CSaveSystem::LEVEL_SHOT_SIZE);
        refresh();
        const bool same = int(window->m_saves.Count()) == saves && int(window->m_loadButtons.Count()) == saves &&
                          ListArchives(folder / "player", buffer) == saves;
        if (PeerPair::SameResult(state, same, "every save read and given a row"))
        {
            PeerPair::Run(state, refresh, [&] { benchmark::DoNotOptimize(ListArchives(folder / "player", buffer)); });
            state.counters["saves"] = saves;
        }
        window->Destroy();
        CUIItem::PerformDestroy();
    }
    GUIFormsManager.Shutdown();
    GSaveSystem.m_profilesDirectory = String();
    GSaveSystem.m_activeProfile = String();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadWindowRefreshAgainstAnArchiveListing)
    ->ArgNames({"saves", "first"})
    ->ArgsProduct({{10, 100, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
} // namespace
