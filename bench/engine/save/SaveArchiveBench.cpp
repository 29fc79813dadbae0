// LoadBin of an 8 MB "bin" entry against a plain minizip read of the same
// entry: open by name, locate, read whole, close. The entry is script data
// as a save writes it: the text of a table of the world's objects.
#include "bench/engine/save/SaveScriptData.h"
#include "core/memory/Memory.h"
#include "core/system/NativePath.h"
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"

#include "bench/support/PeerPair.h"

#include <minizip/unzip.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// 8 << 20 is 8,388,608 bytes, the size asked of SaveScriptData for the entry.
const size_t kBinBytes = 8u << 20;

// The plain side: minizip over its own file functions, nothing else.
std::string PlainRead(const std::string& path)
{
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return {};
    // Stays empty unless the whole entry is read, so a failed locate, open or read gives an empty
    // string, which cannot match the script data.
    std::string bytes;
    unz_file_info info;
    // The order matters: the info and open calls act on the entry that unzLocateFile made current.
    // The 1 asks for a case-sensitive name match.
    if (unzLocateFile(zip, "bin", 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK)
    {
        char* data = static_cast<char*>(std::malloc(info.uncompressed_size + 1));
        const int read = unzReadCurrentFile(zip, data, unsigned(info.uncompressed_size));
        unzCloseCurrentFile(zip);
        // minizip returns a negative code on error and a smaller count on a short read; neither
        // equals the full size.
        if (read == int(info.uncompressed_size))
            bytes.assign(data, size_t(read));
        std::free(data);
    }
    unzClose(zip);
    return bytes;
}

std::string SubjectRead(const String& path)
{
    // LoadBin fills both through its parameters. The buffer is this function's to release, so
    // GFree runs whether or not the load succeeded.
    char* data = nullptr;
    int size = 0;
    std::string bytes;
    if (CSaveSystem::LoadBin(path, data, size))
        bytes.assign(data, size_t(size));
    GFree(data);
    return bytes;
}

void BM_LoadBin(benchmark::State& state)
{
    const std::string data = SaveScriptData(kBinBytes);
    std::vector<char> work(CSaveSystem::ARCHIVE_BUFFER_SIZE);
    // The writer builds the archive inside work, so work must outlive it; the finished file is the
    // first Length() bytes of work.
    CSaveArchiveWriter writer(work.data(), uint32_t(work.size()));
    const std::string meta = "<meta version=\"2.0\" steam=\"0\" timestamp=\"1700000000\"/>";
    if (!writer.AddEntry(String("meta"), meta.data(), uint32_t(meta.size())) ||
        !writer.AddEntry(String("bin"), data.data(), uint32_t(data.size())) || !writer.Finish())
    {
        state.SkipWithError("the archive does not fit the work buffer");
        return;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ironvale-bench-save-" + std::to_string(getpid()) + ".bin"))
            .string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before either side opens it.
    std::ofstream(path, std::ios::binary).write(work.data(), writer.Length());
    std::string gamePath = path;
    // The subject takes the path with backslashes, "/tmp/a.bin" becoming "\tmp\a.bin", while
    // minizip keeps the native form.
    for (char& c : gamePath)
        c = c == '/' ? '\\' : c;
    const String subjectPath(gamePath.c_str());

    // Each side is compared with the source data, not with the other, so two empty results cannot
    // pass as equal.
    if (PeerPair::SameResult(state, SubjectRead(subjectPath) == data && PlainRead(path) == data, "the bin entry"))
    {
        PeerPair::Run(
            state, [&] { benchmark::DoNotOptimize(SubjectRead(subjectPath)); },
            [&] { benchmark::DoNotOptimize(PlainRead(path)); });
        state.SetItemsProcessed(state.iterations() * 2);
        state.counters["archive_bytes"] = double(writer.Length());
    }
    // Reached when the check fails too; the earlier return comes before the file exists.
    std::filesystem::remove(path);
}

BENCHMARK(BM_LoadBin)->Unit(benchmark::kMillisecond);
} // namespace
