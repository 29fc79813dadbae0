// Whole-file reads and typed reads through the file system and the reader
// container (subjects), each against plain fread of the same file (peer),
// interleaved: ReadFileToBuffer and a preloading open against fopen + fread
// + fclose of the whole file, and Get<uint32_t> over a whole file
// (preloaded, and read through the disk file) against fread of 4 bytes at a
// time. Both sides first give the same bytes, or the same sum.
#include "core/files/FileSystem.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// A temporary folder with one file per size, and a file system over it;
// removed at exit.
class CBenchFiles
{
public:
    CBenchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        m_fileSystem = new CFileSystem(String(m_folder.c_str()), nullptr);
    }
    ~CBenchFiles()
    {
        delete m_fileSystem;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The path of a file of size bytes, written on first use.
    const std::string& File(int64_t size)
    {
        std::string& path = m_paths[size];
        if (path.empty())
        {
            path = m_folder + "/file" + std::to_string(size) + ".bin";
            std::vector<char> bytes(static_cast<size_t>(size));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(i * 31);
            FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    CFileSystem& Files() { return *m_fileSystem; }

private:
    std::string m_folder;
    CFileSystem* m_fileSystem;
    std::map<int64_t, std::string> m_paths;
};

CBenchFiles& Bench()
{
    static CBenchFiles files;
    return files;
}

// fopen + fread + fclose of the whole file into buffer.
size_t FreadWhole(const std::string& path, std::vector<char>& buffer)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    return read;
}

void WholeFileReadFileToBuffer(benchmark::State& state)
{
    const std::string& stdPath = Bench().File(state.range(0));
    const String path(stdPath.c_str());
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    std::vector<char> peerBuffer(buffer.size());
    const int32_t read = Bench().Files().ReadFileToBuffer(path, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const bool same =
        read == state.range(0) && FreadWhole(stdPath, peerBuffer) == buffer.size() && buffer == peerBuffer;
    if (!PeerPair::SameResult(state, same, "the bytes read"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            benchmark::DoNotOptimize(
                Bench().Files().ReadFileToBuffer(path, buffer.data(), static_cast<uint32_t>(buffer.size())));
        },
        [&] { benchmark::DoNotOptimize(FreadWhole(stdPath, peerBuffer)); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFileReadFileToBuffer)->Arg(4 << 10)->Arg(1 << 20);

void WholeFilePreloadingOpen(benchmark::State& state)
{
    const std::string& stdPath = Bench().File(state.range(0));
    const String path(stdPath.c_str());
    std::vector<char> peerBuffer(static_cast<size_t>(state.range(0)));
    {
        auto reader = Bench().Files().OpenFileForRead(path, true);
        std::vector<char> preloaded(peerBuffer.size());
        const bool same = reader->IsPreloaded() &&
                          reader->Read(preloaded.data(), uint32_t(preloaded.size())) == preloaded.size() &&
                          FreadWhole(stdPath, peerBuffer) == peerBuffer.size() && preloaded == peerBuffer;
        if (!PeerPair::SameResult(state, same, "the bytes preloaded"))
            return;
    }
    PeerPair::Run(
        state,
        [&]
        {
            auto reader = Bench().Files().OpenFileForRead(path, true);
            benchmark::DoNotOptimize(reader->IsPreloaded());
        },
        [&] { benchmark::DoNotOptimize(FreadWhole(stdPath, peerBuffer)); });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFilePreloadingOpen)->Arg(4 << 10)->Arg(1 << 20);

constexpr int64_t TypedFileSize = 1 << 20;

// The sum of the file's 32-bit values, read 4 bytes at a time by fread.
uint32_t FreadSum(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    uint32_t sum = 0;
    uint32_t value;
    while (std::fread(&value, 4, 1, file) == 1)
        sum += value;
    std::fclose(file);
    return sum;
}

// The same sum through the reader container.
uint32_t GetSum(const String& path, bool preload)
{
    auto reader = Bench().Files().OpenFileForRead(path, preload);
    uint32_t sum = 0;
    uint32_t value;
    while (reader->Get(value) == 4)
        sum += value;
    return sum;
}

void TypedGet(benchmark::State& state)
{
    const bool preload = state.range(0) != 0;
    const std::string& stdPath = Bench().File(TypedFileSize);
    const String path(stdPath.c_str());
    if (!PeerPair::SameResult(state, GetSum(path, preload) == FreadSum(stdPath), "the sum of the values"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(GetSum(path, preload)); },
        [&] { benchmark::DoNotOptimize(FreadSum(stdPath)); });
    state.SetItemsProcessed(state.iterations() * TypedFileSize / 4);
}
BENCHMARK(TypedGet)->ArgName("preload")->Arg(1)->Arg(0);
} // namespace
