// DataFinalize of a game save of 1 MB and 8 MB of script data (the archive
// built in the work buffer and written beside its target, then moved over
// it) against minizip writing the same entries to a file through its own
// file functions, and against zlib's compress2 alone on the same bytes.
#include "bench/engine/save/SaveScriptData.h"
#include "core/memory/Memory.h"
#include "engine/save/SaveSystem.h"

#include "bench/support/PeerPair.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace
{
const char* const kMeta =
    "<meta checkpoint=\"cp\" difficulty=\"1\" level=\"town\" version=\"2.0\" timestamp=\"1700000000\"/>";

// The "bin" entry of the archive at path; empty when it cannot be read.
std::string ReadBin(const std::string& path)
{
    unzFile zip = unzOpen(path.c_str());
    std::string bytes;
    unz_file_info info;
    if (zip && unzLocateFile(zip, "bin", 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK)
    {
        bytes.resize(info.uncompressed_size);
        if (unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size())) != int(bytes.size()))
            bytes.clear();
        unzCloseCurrentFile(zip);
    }
    if (zip)
        unzClose(zip);
    return bytes;
}

// The subject: the set filled as the scripts fill it, then finalised.
bool Finalize(const std::string& data)
{
    CSaveSystem& save = GSaveSystem;
    if (!save.DataCreate(eSaveDataGame))
        return false;
    save.DataSetProperty(String("level"), String("town"));
    save.DataSetProperty(String("checkpoint"), String("cp"));
    save.DataSetProperty(String("difficulty"), String("1"));
    save.DataWrite(data.data(), unsigned(data.size()));
    save.m_requestSaveName = String("bench");
    save.m_requestLevelShot = true;
    return save.DataFinalize();
}

// The plain side: the same entries written by minizip to the file.
bool PlainZip(const std::string& path, const std::string& data)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes, length] : {std::tuple{"meta", kMeta, unsigned(std::strlen(kMeta))},
                                              std::tuple{"bin", data.data(), unsigned(data.size())}})
    {
        ok = ok &&
             zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes, length) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void BM_DataFinalize(benchmark::State& state)
{
    const std::string data = SaveScriptData(size_t(state.range(0)) << 20);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ironvale-bench-finalize-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "player");
    std::string gameFolder = folder.string();
    for (char& c : gameFolder)
        c = c == '/' ? '\\' : c;
    GSaveSystem.m_profilesDirectory = String(gameFolder.c_str());
    GSaveSystem.m_activeProfile = String("player");
    GSaveSystem.m_archiveBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::ARCHIVE_BUFFER_SIZE, MEMTAG_SAVE));
    const std::string subjectPath = (folder / "player" / "save_benchx1xzx0x1.bin").string();
    const std::string peerPath = (folder / "peer.bin").string();

    if (PeerPair::SameResult(state,
                             Finalize(data) && PlainZip(peerPath, data) && ReadBin(subjectPath) == data &&
                                 ReadBin(peerPath) == data,
                             "the bin entry"))
    {
        const bool compress = state.range(1) != 0;
        std::vector<Bytef> packed(compressBound(uLong(data.size())));
        PeerPair::Run(
            state, [&] { benchmark::DoNotOptimize(Finalize(data)); },
            [&]
            {
                if (compress)
                {
                    uLongf length = uLongf(packed.size());
                    benchmark::DoNotOptimize(compress2(packed.data(), &length,
                                                       reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
                                                       Z_DEFAULT_COMPRESSION));
                }
                else
                    benchmark::DoNotOptimize(PlainZip(peerPath, data));
            });
        state.SetBytesProcessed(state.iterations() * 2 * int64_t(data.size()));
    }
    GSaveSystem.Cleanup();
    GSaveSystem.m_profilesDirectory = String();
    GSaveSystem.m_activeProfile = String();
    std::filesystem::remove_all(folder);
}

// Args: megabytes of script data, peer (0 minizip to a file, 1 compress2).
BENCHMARK(BM_DataFinalize)->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({8, 1})->Unit(benchmark::kMillisecond);
} // namespace
