// The mods list's discovery over 500 mod folders, each with a caption.txt
// and an info.txt: FindMods (the folders listed through the file system,
// both files read and their texts prepared) against a plain directory walk
// with std::filesystem reading the same two files per folder whole with
// std::ifstream and preparing the same texts. Before timing, both sides are
// checked to find every folder with the same captions and descriptions.
// Interleaved.
#include "bench/support/PeerPair.h"
#include "engine/menus/GameMenuMods.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int Folders = 500;

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plain side: each folder's two files read and prepared.
void WalkFolders(const std::filesystem::path& folder, const CGameMenuMods::STextFit& fit, std::vector<UniString>& texts)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        texts.push_back(CGameMenuMods::PrepareCaption(String(ReadWhole(entry.path() / "caption.txt").c_str()),
                                                      String(name.c_str()), fit));
        texts.push_back(CGameMenuMods::PrepareInfo(String(ReadWhole(entry.path() / "info.txt").c_str()), fit));
    }
}

void BM_ModsDiscoveryAgainstADirectoryWalk(benchmark::State& state)
{
    static CTestFont first("vx_20", 24, 11);
    static CTestFont fourth("vx_22", 26, 12);
    static CTestFont sixth("vx_16", 19, 9);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ironvale-bench-mods-" + std::to_string(getpid()));
    for (int i = 0; i < Folders; ++i)
    {
        const std::filesystem::path mod = folder / ("mod_" + std::to_string(i));
        std::filesystem::create_directories(mod);
        std::ofstream(mod / "caption.txt", std::ios::binary) << "Sample mod number " << i << "\n";
        std::ofstream(mod / "info.txt", std::ios::binary)
            << "Paints the sample level in warmer colours.\nA sample mod of the mods list, number " << i << ".\n";
    }
    CGameMenuMods::STextFit fit;
    fit.width = CGameMenuMods::TextWidthLimit(720.0f, String("vx_20"));
    fit.captionFont = String("vx_22");
    fit.infoFont = String("vx_16");
    const String modsFolder(folder.string().c_str());

    std::vector<UniString> walked;
    WalkFolders(folder, fit, walked);
    TDynArray<CGameMenuMods::CMod> found;
    CGameMenuMods::FindMods(modsFolder, String(), fit, found);
    // Both list the folders in the directory's order.
    bool same = found.Count() == uint32_t(Folders) && walked.size() == 2 * size_t(Folders);
    for (uint32_t i = 0; same && i < found.Count(); ++i)
        same = found[i].m_caption == walked[2 * i] && found[i].m_info == walked[2 * i + 1];
    if (PeerPair::SameResult(state, same, "every folder found with the same texts"))
    {
        PeerPair::Run(
            state,
            [&]
            {
                TDynArray<CGameMenuMods::CMod> mods;
                CGameMenuMods::FindMods(modsFolder, String(), fit, mods);
                benchmark::DoNotOptimize(mods.Count());
            },
            [&]
            {
                std::vector<UniString> texts;
                WalkFolders(folder, fit, texts);
                benchmark::DoNotOptimize(texts.size());
            });
        state.counters["folders"] = Folders;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ModsDiscoveryAgainstADirectoryWalk)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace
