// The save list over 50 saves of a profile folder: GetSavesAux counting only
// and with records, against minizip opening the same archives and reading
// their "meta" entry alone. Before timing, the counts are checked, and a
// second CountSaves is checked to list nothing.
#include "bench/engine/save/SaveArchiveBytes.h"
#include "bench/engine/save/SaveScriptData.h"
#include "bench/support/PeerPair.h"
#include "engine/save/SaveSystem.h"

#include <minizip/unzip.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int SAVES = 50;

// The plain side: each archive opened and its meta read, nothing parsed.
int ReadMetas(const std::vector<std::string>& paths)
{
    // Counts the archives whose meta gave at least one byte. One that fails to open, locate or
    // read is passed over, so the total falls below SAVES and the check before timing fails.
    int read = 0;
    // One buffer serves all the archives, so allocation is paid once a pass and each read
    // overwrites the last.
    std::vector<char> meta(CSaveSystem::MAX_META_ENTRY_SIZE);
    for (const std::string& path : paths)
    {
        unzFile zip = unzOpen(path.c_str());
        if (!zip)
            continue;
        if (unzLocateFile(zip, "meta", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
        {
            read += unzReadCurrentFile(zip, meta.data(), unsigned(meta.size())) > 0 ? 1 : 0;
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
    }
    return read;
}

void BM_GetSavesAux(benchmark::State& state)
{
    // The benchmark argument is cast straight to the enum, so the Arg values registered below must
    // stay in step with its enumerators.
    const auto type = static_cast<CSaveSystem::ECountSavesType>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ironvale-bench-list-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "player");
    const std::string bin = SaveScriptData(64 << 10);
    const std::string shot(CSaveSystem::LEVEL_SHOT_SIZE, '\x40');
    std::vector<std::string> paths;
    for (int i = 0; i < SAVES; ++i)
    {
        // Only the number after "save_bench" differs, giving 50 distinct files from save_bench0 to
        // save_bench49.
        paths.push_back((folder / "player" / ("save_bench" + std::to_string(i) + "x1xax0x1.bin")).string());
        // The stream closes at the end of the statement, so each archive is complete on disk
        // before listing starts. SaveArchiveBytes returns an empty string on failure; the empty
        // file that leaves is not counted by ReadMetas.
        std::ofstream(paths.back(), std::ios::binary) << SaveArchiveBytes(i, bin, shot);
    }
    std::string gameFolder = folder.string();
    for (char& c : gameFolder)
        c = c == '/' ? '\\' : c;
    GSaveSystem.m_profilesDirectory = String(gameFolder.c_str());
    GSaveSystem.m_activeProfile = String("player");

    TDynArray<CSaveSystem::CSave> list;
    GSaveSystem.Reinit();
    // Taken after Reinit, so the difference checked below covers just the next three calls.
    const int listings = GSaveSystem.m_listings;
    GSaveSystem.CountSaves(false);
    GSaveSystem.CountSaves(false);
    GSaveSystem.GetSavesAux(list, false, type);
    // Three calls must add exactly two listings: one for the pair of CountSaves and one for
    // GetSavesAux. Starting from 5, the counter must read 7; 8 would mean the second count listed
    // again. The list must hold 0 records when only counting, otherwise 50.
    const bool same = GSaveSystem.m_saveCount == SAVES && ReadMetas(paths) == SAVES &&
                      int(list.Count()) == (type == CSaveSystem::eCountSavesOnly ? 0 : SAVES) &&
                      GSaveSystem.m_listings == listings + 2;
    if (PeerPair::SameResult(state, same, "the saves counted, or a second count listed again"))
    {
        PeerPair::Run(
            state,
            [&]
            {
                // Each pass starts from an empty list, as the checked call did; clearing the
                // previous records is part of the subject's time.
                list.Clear();
                GSaveSystem.GetSavesAux(list, false, type);
                benchmark::DoNotOptimize(GSaveSystem.m_saveCount);
            },
            [&] { benchmark::DoNotOptimize(ReadMetas(paths)); });
        state.counters["saves"] = SAVES;
    }
    // GSaveSystem is global and outlives this run, so its paths are reset before the folder they
    // name is deleted. The next run in this process uses the same folder name and creates it
    // afresh.
    GSaveSystem.m_profilesDirectory = String();
    GSaveSystem.m_activeProfile = String();
    std::filesystem::remove_all(folder);
}

// Arg: 0 counts only, 1 with records.
BENCHMARK(BM_GetSavesAux)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
