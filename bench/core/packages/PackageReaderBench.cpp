// Reading a large compressed package entry through the package reader, beside
// plain zlib uncompress of the same stream and beside reading the same file
// loose. The ratios of interest: package reader / uncompress (the cost of the
// background reader over bare inflating, in wall time and in the processor
// time of every thread of the process) and package reader / loose; and
// direct reads of the entry in 1 MiB pieces / one direct read of it whole.
#include "core/files/FileSystem.h"
#include "core/packages/AsyncReader.h"
#include "core/packages/PackageLayer.h"
#include "core/packages/PackageWriter.h"
#include "engine/jobs/JobSystem.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t EntrySize = 16 * 1024 * 1024;
constexpr uint32_t ReadChunk = 65536;

// A program folder holding data/big.bin loose and data/pack/data0.bin with
// the same file compressed; the job system and the package reader run.
class CBenchSetup
{
public:
    CBenchSetup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-bench-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("data/pack/data");
        m_content.resize(EntrySize);
        uint32_t state = 1;
        for (size_t i = 0; i < EntrySize; ++i)
        {
            state = state * 1664525u + 1013904223u;
            m_content[i] = static_cast<char>((i % 64 < 48) ? 'a' + (i % 26) : (state >> 24));
        }
        std::ofstream("data/big.bin", std::ios::binary).write(m_content.data(), EntrySize);

        GJobSystem.Init();
        Packages::Async::Init();
        TDynArray<String> stored;
        TDynArray<String> compressed;
        compressed.PushBack(String("data\\big.bin"));
        Packages::GeneratePackage(stored, compressed, "data/pack/data/data0.bin");

        // The packaged file system's program folder is data/pack, so the
        // loose copy is out of its sight.
        m_layer = std::make_unique<CPackageLayer>();
        m_packed = std::make_unique<CFileSystem>(String((m_folder + "/data/pack").c_str()), m_layer.get());
        m_packedPath = m_folder + "/data/pack/data/big.bin";
        for (char& c : m_packedPath)
            c = c == '/' ? '\\' : c;
        m_loose = std::make_unique<CFileSystem>(String(m_folder.c_str()), nullptr);

        uLongf bound = compressBound(EntrySize);
        m_stream.resize(bound);
        compress2(m_stream.data(), &bound, reinterpret_cast<const Bytef*>(m_content.data()), EntrySize, 4);
        m_stream.resize(bound);
    }

    ~CBenchSetup()
    {
        m_packed.reset();
        m_layer.reset();
        m_loose.reset();
        Packages::Async::Shutdown();
        GJobSystem.Shutdown();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    // Reads the file whole through the file system; the bytes read.
    static size_t ReadWhole(CFileSystem& files, const char* path, std::vector<char>& buffer)
    {
        auto reader = files.OpenFileForRead(String(path), false);
        size_t total = 0;
        while (uint32_t count = reader->Read(buffer.data() + total, ReadChunk))
            total += count;
        return total;
    }

    std::string m_folder;
    // A full path under the packaged program folder: no loose file there,
    // so it opens from the package.
    std::string m_packedPath;
    std::filesystem::path m_previous;
    std::string m_content;
    std::vector<Bytef> m_stream;
    std::unique_ptr<CPackageLayer> m_layer;
    std::unique_ptr<CFileSystem> m_packed;
    std::unique_ptr<CFileSystem> m_loose;
};

CBenchSetup& Setup()
{
    static CBenchSetup setup;
    return setup;
}

void BM_PackageReaderCompressed(benchmark::State& state)
{
    CBenchSetup& setup = Setup();
    std::vector<char> buffer(EntrySize + ReadChunk);
    // Untimed: the first read faults in the buffers.
    CBenchSetup::ReadWhole(*setup.m_packed, setup.m_packedPath.c_str(), buffer);
    for (auto _ : state)
    {
        if (CBenchSetup::ReadWhole(*setup.m_packed, setup.m_packedPath.c_str(), buffer) != EntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EntrySize));
}
BENCHMARK(BM_PackageReaderCompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_ZlibUncompress(benchmark::State& state)
{
    CBenchSetup& setup = Setup();
    std::vector<Bytef> out(EntrySize, 0);
    for (auto _ : state)
    {
        uLongf length = EntrySize;
        if (uncompress(out.data(), &length, setup.m_stream.data(), setup.m_stream.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EntrySize));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LooseFile(benchmark::State& state)
{
    CBenchSetup& setup = Setup();
    std::vector<char> buffer(EntrySize + ReadChunk);
    CBenchSetup::ReadWhole(*setup.m_loose, "data\\big.bin", buffer);
    for (auto _ : state)
    {
        if (CBenchSetup::ReadWhole(*setup.m_loose, "data\\big.bin", buffer) != EntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EntrySize));
}
BENCHMARK(BM_LooseFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Packages::ReadFile of the whole entry at once, and of the same entry in
// pieces from its start to its end.
void BM_DirectRead(benchmark::State& state)
{
    CBenchSetup& setup = Setup();
    Packages::Package& package = *setup.m_layer->GetPackages()[0];
    CPath path;
    path.Set("data\\big.bin");
    const uint32_t entry = Packages::OpenFile(package, path);
    const uint32_t piece = static_cast<uint32_t>(state.range(0));
    std::vector<unsigned char> buffer(EntrySize, 0);
    for (auto _ : state)
    {
        uint32_t total = 0;
        while (uint32_t count = Packages::ReadFile(package, entry, buffer.data() + total, piece, total))
            total += count;
        if (total != EntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EntrySize));
}
BENCHMARK(BM_DirectRead)
    ->Arg(EntrySize)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
} // namespace
