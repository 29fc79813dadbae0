// Reading a large compressed package entry through the package reader
// (subject), interleaved against plain zlib uncompress of the same stream
// (peer: the cost of the background reader over bare inflating) and against
// reading the same file loose (peer); and direct reads of the entry in 1 MiB
// pieces (subject) against one direct read of it whole (peer). Reports the
// wall-time ratio and each side's processor time of every thread of the
// process per call. Both sides first give the entry's bytes.
#include "core/files/FileSystem.h"
#include "core/packages/AsyncReader.h"
#include "core/packages/PackageLayer.h"
#include "core/packages/PackageWriter.h"
#include "engine/jobs/JobSystem.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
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

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// subject() against peer() interleaved, each first shown to give the
// entry's bytes; adds each side's processor time per call.
template <class FSubject, class FPeer>
void RunPair(benchmark::State& state, FSubject&& subject, FPeer&& peer)
{
    const std::string& content = Setup().m_content;
    if (!PeerPair::SameResult(state, subject() == content && peer() == content, "the bytes of the entry"))
        return;
    double subjectProcess = 0.0;
    double peerProcess = 0.0;
    const auto timed = [](auto& side, double& process)
    {
        return [&side, &process]
        {
            const double begin = ProcessSeconds();
            benchmark::DoNotOptimize(side().size());
            process += ProcessSeconds() - begin;
        };
    };
    PeerPair::Run(state, timed(subject, subjectProcess), timed(peer, peerProcess));
    if (state.iterations() > 0)
    {
        state.counters["subject_cpu_us"] = 1e6 * subjectProcess / double(state.iterations());
        state.counters["peer_cpu_us"] = 1e6 * peerProcess / double(state.iterations());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EntrySize));
}

// The entry read whole through the packaged file system.
class CPackagedReads
{
public:
    CPackagedReads()
        : m_buffer(EntrySize + ReadChunk)
    {
        // The first read faults in the buffers.
        (*this)();
    }
    std::string_view operator()()
    {
        CBenchSetup& setup = Setup();
        return {m_buffer.data(), CBenchSetup::ReadWhole(*setup.m_packed, setup.m_packedPath.c_str(), m_buffer)};
    }

private:
    std::vector<char> m_buffer;
};

void BM_PackageReaderVsUncompress(benchmark::State& state)
{
    CPackagedReads packaged;
    std::vector<Bytef> out(EntrySize, 0);
    const auto uncompressed = [&out]() -> std::string_view
    {
        const CBenchSetup& setup = Setup();
        uLongf length = EntrySize;
        if (uncompress(out.data(), &length, setup.m_stream.data(), setup.m_stream.size()) != Z_OK)
            return {};
        return {reinterpret_cast<const char*>(out.data()), size_t(length)};
    };
    RunPair(state, packaged, uncompressed);
}
BENCHMARK(BM_PackageReaderVsUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageReaderVsLooseFile(benchmark::State& state)
{
    CPackagedReads packaged;
    std::vector<char> buffer(EntrySize + ReadChunk);
    const auto loose = [&buffer]() -> std::string_view {
        return {buffer.data(), CBenchSetup::ReadWhole(*Setup().m_loose, "data\\big.bin", buffer)};
    };
    loose();
    RunPair(state, packaged, loose);
}
BENCHMARK(BM_PackageReaderVsLooseFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Packages::ReadFile of the entry in 1 MiB pieces from its start to its
// end, against one read of it whole.
void BM_DirectReadPiecesVsWhole(benchmark::State& state)
{
    CBenchSetup& setup = Setup();
    Packages::Package& package = *setup.m_layer->GetPackages()[0];
    CPath path;
    path.Set("data\\big.bin");
    const uint32_t entry = Packages::OpenFile(package, path);
    std::vector<unsigned char> buffer(EntrySize, 0);
    const auto inPieces = [&](uint32_t piece) -> std::string_view
    {
        uint32_t total = 0;
        while (uint32_t count = Packages::ReadFile(package, entry, buffer.data() + total, piece, total))
            total += count;
        return {reinterpret_cast<const char*>(buffer.data()), total};
    };
    RunPair(
        state, [&] { return inPieces(1024 * 1024); }, [&] { return inPieces(EntrySize); });
}
BENCHMARK(BM_DirectReadPiecesVsWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
