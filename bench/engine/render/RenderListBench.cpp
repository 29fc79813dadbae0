// Writing a frame's fragments, each with its constant block, through a
// fragment list (reset between rounds, so after the first round nothing is
// allocated) against a std::vector of fragments and a std::vector byte
// buffer written at known offsets; and command-pipe messages written and read
// back through CPipe against a std::vector byte queue. Each pair is checked
// first to give the same fragments and constant bytes, or the same messages
// read back, then run interleaved in one process (bench/support/PeerPair.h),
// in blocks of about 16,000 fragments or messages.

#include "bench/support/PeerPair.h"
#include "core/messaging/Pipe.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ShaderReflection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr unsigned short BenchShader = 1;

// A shader with a 48-byte transform and two 16-byte parameters in an 80-byte
// block, as a plain mesh's.
struct SBenchShader
{
    SBenchShader()
    {
        m_reflection.m_constantBufferSize = 80;
        m_reflection.m_constants.PushBack({SP_ObjectToWorld, 0});
        m_reflection.m_constants.PushBack({SP_fGeometryDistortParams, 48});
        m_reflection.m_constants.PushBack({SP_fAlphaMultiplier, 64});
    }
    CShaderReflection m_reflection;
};

SBenchShader& Shader()
{
    static SBenchShader shader;
    return shader;
}

const CShaderReflection* FindShader(unsigned short id) { return id == BenchShader ? &Shader().m_reflection : nullptr; }

const float kTransform[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
const float kDistort[4] = {1, 1, 0.1f, 0};
const float kAlpha[4] = {0.5f, 0, 0, 0};

void FillFragment(SFragmentObject& f, uint32_t i)
{
    f.m_sortGroup = 3;
    f.m_geometry = 12;
    f.m_shader = BenchShader;
    f.m_baseVertex = i * 24;
    f.m_startIndex = 0;
    f.m_count = 36;
    f.m_textures[0] = 40;
    f.m_sortKey = i;
    f.m_sortKey2 = 0;
}
} // namespace

namespace
{
// The renderer's side: a fragment list, reset between rounds.
void WriteFragmentList(CFragmentListMT& list, uint32_t n)
{
    list.Reset();
    for (uint32_t i = 0; i < n; ++i)
    {
        SFragmentObject* f = list.CreateFragment();
        FillFragment(*f, i);
        f->m_constBlock = list.BeginConstBlock(BenchShader);
        list.SetConst(SP_ObjectToWorld, kTransform, sizeof(kTransform));
        list.SetConst(SP_fGeometryDistortParams, kDistort, sizeof(kDistort));
        list.SetConst(SP_fAlphaMultiplier, kAlpha, sizeof(kAlpha));
        list.EndConstBlock();
    }
    benchmark::DoNotOptimize(list.m_fragments.Data());
    benchmark::DoNotOptimize(list.m_constMemory);
    benchmark::ClobberMemory();
}

// The peer knows the block's layout, so it writes at fixed offsets.
void WriteVectors(std::vector<SFragmentObject>& fragments, std::vector<uint8_t>& constants, uint32_t n)
{
    fragments.clear();
    constants.clear();
    for (uint32_t i = 0; i < n; ++i)
    {
        fragments.push_back(SFragmentObject());
        SFragmentObject& f = fragments.back();
        FillFragment(f, i);
        const size_t offset = constants.size();
        constants.resize(offset + 80);
        std::memcpy(constants.data() + offset, kTransform, sizeof(kTransform));
        std::memcpy(constants.data() + offset + 48, kDistort, sizeof(kDistort));
        std::memcpy(constants.data() + offset + 64, kAlpha, sizeof(kAlpha));
        f.m_constBlock = static_cast<uint32_t>(offset);
    }
    benchmark::DoNotOptimize(fragments.data());
    benchmark::DoNotOptimize(constants.data());
    benchmark::ClobberMemory();
}

bool SameFragments(const CFragmentListMT& list, const std::vector<SFragmentObject>& fragments,
                   const std::vector<uint8_t>& constants)
{
    if (list.m_fragments.Count() != fragments.size() || list.m_constUsed != constants.size() ||
        !std::equal(constants.begin(), constants.end(), list.m_constMemory))
        return false;
    for (uint32_t i = 0; i < fragments.size(); ++i)
    {
        const SFragmentObject& a = list.m_fragments[i];
        const SFragmentObject& b = fragments[i];
        if (a.m_constBlock != b.m_constBlock || a.m_baseVertex != b.m_baseVertex || a.m_sortKey != b.m_sortKey ||
            a.m_shader != b.m_shader || a.m_count != b.m_count)
            return false;
    }
    return true;
}
} // namespace

static void BM_FragmentsFragmentListVsStdVector(benchmark::State& state)
{
    CFragmentListMT::SetShaderLookup(&FindShader);
    const auto n = static_cast<uint32_t>(state.range(0));
    CFragmentListMT list;
    std::vector<SFragmentObject> fragments;
    std::vector<uint8_t> constants;
    WriteFragmentList(list, n);
    WriteVectors(fragments, constants, n);
    if (PeerPair::SameResult(state, SameFragments(list, fragments, constants),
                             "the vectors hold other fragments or constants"))
        PeerPair::Run(
            state, [&] { WriteFragmentList(list, n); }, [&] { WriteVectors(fragments, constants, n); },
            std::max(1, 16384 / int(n)));
    CFragmentListMT::SetShaderLookup(nullptr);
}
BENCHMARK(BM_FragmentsFragmentListVsStdVector)->Arg(256)->Arg(4096);

namespace
{
struct SCommand
{
    uint32_t m_object;
    uint32_t m_slot;
    float m_value[2];
};

// K messages of a 16-byte command written, then read back in order; answers
// the sum of the types and objects read.
uint64_t PipeMessages(CPipe& pipe, uint32_t k)
{
    uint64_t sum = 0;
    pipe.Reset();
    for (uint32_t i = 0; i < k; ++i)
    {
        const SCommand command{i, i & 15, {1.0f, 2.0f}};
        pipe.BeginWritingMessage(i & 31, sizeof(command));
        pipe.Write(&command, sizeof(command));
        pipe.EndWritingMessage();
    }
    unsigned type = 0;
    while (pipe.BeginReadingMessage(&type))
    {
        SCommand command;
        pipe.Read(&command, sizeof(command));
        pipe.EndReadingMessage();
        sum += type + command.m_object;
    }
    return sum;
}

uint64_t VectorMessages(std::vector<uint8_t>& queue, uint32_t k)
{
    uint64_t sum = 0;
    queue.clear();
    for (uint32_t i = 0; i < k; ++i)
    {
        const SCommand command{i, i & 15, {1.0f, 2.0f}};
        const uint32_t header[2] = {i & 31, sizeof(command)};
        const auto* headerBytes = reinterpret_cast<const uint8_t*>(header);
        const auto* commandBytes = reinterpret_cast<const uint8_t*>(&command);
        queue.insert(queue.end(), headerBytes, headerBytes + sizeof(header));
        queue.insert(queue.end(), commandBytes, commandBytes + sizeof(command));
    }
    size_t at = 0;
    while (at + 8 <= queue.size())
    {
        uint32_t header[2];
        std::memcpy(header, queue.data() + at, sizeof(header));
        SCommand command;
        std::memcpy(&command, queue.data() + at + sizeof(header), sizeof(command));
        at += sizeof(header) + header[1];
        sum += header[0] + command.m_object;
    }
    return sum;
}
} // namespace

static void BM_PipeMessagesCPipeVsStdVector(benchmark::State& state)
{
    const auto k = static_cast<uint32_t>(state.range(0));
    CPipe pipe(CRenderList::PipeSize);
    std::vector<uint8_t> queue;
    queue.reserve(CRenderList::PipeSize);
    if (!PeerPair::SameResult(state, PipeMessages(pipe, k) == VectorMessages(queue, k),
                              "the queue reads back other messages"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(PipeMessages(pipe, k)); },
        [&] { benchmark::DoNotOptimize(VectorMessages(queue, k)); }, std::max(1, 16384 / int(k)));
}
BENCHMARK(BM_PipeMessagesCPipeVsStdVector)->Arg(64)->Arg(2048);
