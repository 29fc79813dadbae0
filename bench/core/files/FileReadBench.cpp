// Whole-file reads and typed reads through the file system and the reader
// container, each beside plain fread of the same file: ReadFileToBuffer and a
// preloading open against fopen + fread + fclose, and Get<uint32_t> over a
// whole file (preloaded, and read through the disk file) against fread of 4
// bytes at a time.
#include "core/files/FileSystem.h"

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

void WholeFileFread(benchmark::State& state)
{
    const std::string& path = Bench().File(state.range(0));
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFileFread)->Arg(4 << 10)->Arg(1 << 20);

void WholeFileReadFileToBuffer(benchmark::State& state)
{
    const String path(Bench().File(state.range(0)).c_str());
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Bench().Files().ReadFileToBuffer(path, buffer.data(), static_cast<uint32_t>(buffer.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFileReadFileToBuffer)->Arg(4 << 10)->Arg(1 << 20);

void WholeFilePreloadingOpen(benchmark::State& state)
{
    const String path(Bench().File(state.range(0)).c_str());
    for (auto _ : state)
    {
        auto reader = Bench().Files().OpenFileForRead(path, true);
        benchmark::DoNotOptimize(reader->IsPreloaded());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFilePreloadingOpen)->Arg(4 << 10)->Arg(1 << 20);

constexpr int64_t TypedFileSize = 1 << 20;

void TypedFread(benchmark::State& state)
{
    const std::string& path = Bench().File(TypedFileSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        uint32_t sum = 0;
        uint32_t value;
        while (std::fread(&value, 4, 1, file) == 1)
            sum += value;
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TypedFileSize / 4);
}
BENCHMARK(TypedFread);

void TypedGet(benchmark::State& state)
{
    const bool preload = state.range(0) != 0;
    const String path(Bench().File(TypedFileSize).c_str());
    for (auto _ : state)
    {
        auto reader = Bench().Files().OpenFileForRead(path, preload);
        uint32_t sum = 0;
        uint32_t value;
        while (reader->Get(value) == 4)
            sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TypedFileSize / 4);
}
BENCHMARK(TypedGet)->ArgName("preload")->Arg(1)->Arg(0);
} // namespace
