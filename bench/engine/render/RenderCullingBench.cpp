// The renderer's culling and streaming pass over a frame of 100,000
// fragments (eight lists, 47 groups, three textures each out of 4,000
// texture objects, half of them streaming, r_vis 2 so nothing is culled)
// against a plain loop over the same fragment and texture records. Both
// file every fragment's id into its group's list, take the nearest distance
// per texture (the scene's and built-in textures at 0), decide streaming
// (a request for each streaming texture in r_tex_in_range without its full
// data, an unload candidate for each one out of range with it, the oldest
// candidates past the r_tex_lru_size budget unloaded) and hand the requests
// to a loader queue: the renderer to the async loader (no loader thread
// runs here, so they only queue), the plain loop to a mutex-guarded vector
// that skips requests in flight and wakes a semaphore. Checked first to
// give the same lists, distances and requests, then run interleaved in one
// process (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "tests/support/RenderInternals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <semaphore>
#include <vector>

namespace
{
constexpr uint32_t FragmentCount = 100000;
constexpr uint32_t TextureCount = 4000;

struct SCullingScene
{
    SCullingScene()
    {
        const String path("data\\textures\\bench.dds");
        for (uint32_t i = 1; i < TextureCount; ++i)
        {
            CTextureObject& object = m_render->m_textures.EmplaceBack();
            object.m_path = path;
            object.m_streaming = (i & 1) != 0 ? 1 : 0;
            object.m_textureInfo.mipCount = 8;
            object.m_flags.MarkLive();
        }
        SRenderView& camera = m_render->m_frameState.m_views[ERV_Camera];
        camera.m_viewProj[2] = Matrix::Identity();
        camera.m_invView = Matrix::Identity();

        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-300.0f, 300.0f);
        std::uniform_int_distribution<uint32_t> texture(1, TextureCount - 1);
        CRenderList& list = m_render->GetReadList();
        for (uint32_t i = 0; i < FragmentCount; ++i)
        {
            SFragmentObject& fragment = *list.m_fragmentLists[i % CRenderList::FragmentListCount].CreateFragment();
            const Vec3 centre(position(random), position(random), position(random));
            fragment.m_bounds = {centre - Vec3(2, 2, 2), centre + Vec3(2, 2, 2)};
            fragment.m_sortGroup = i % CRender::SortGroupCount;
            fragment.m_flags = (i % 10) != 0 ? 1 : 0;
            for (unsigned t = 0; t < 3; ++t)
                fragment.m_textures[t] = static_cast<uint16_t>(texture(random));
        }
    }

    std::unique_ptr<CRender> m_render = std::make_unique<CRender>();
};

SCullingScene& Scene()
{
    static SCullingScene scene;
    return scene;
}

// The box distance of the renderer's pass: per axis the excess of
// |centre - p| over the half extent, never below 0.
float PlainBoxDistance(const Box& box, const Vec3& p)
{
    const float dx = std::max(std::fabs((box.min.x + box.max.x) * 0.5f - p.x) - (box.max.x - box.min.x) * 0.5f, 0.0f);
    const float dy = std::max(std::fabs((box.min.y + box.max.y) * 0.5f - p.y) - (box.max.y - box.min.y) * 0.5f, 0.0f);
    const float dz = std::max(std::fabs((box.min.z + box.max.z) * 0.5f - p.z) - (box.max.z - box.min.z) * 0.5f, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The plain loader queue: the frame's requests replace the queued ones,
// leaving out those whose texture has a load in flight, and wake the loader.
struct SPlainLoaderQueue
{
    static constexpr size_t SlotCount = 128;

    void Add(const std::vector<STextureStreamingStub>& requests)
    {
        if (requests.empty())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queued.clear();
            for (const STextureStreamingStub& request : requests)
                if (std::find(inFlight.begin(), inFlight.end(), int32_t(request.m_index)) == inFlight.end())
                    queued.push_back(request);
        }
        wake.release();
    }

    std::mutex mutex;
    std::vector<STextureStreamingStub> queued;
    std::array<int32_t, SlotCount> inFlight = MakeFree();
    std::counting_semaphore<> wake{0};

    static std::array<int32_t, SlotCount> MakeFree()
    {
        std::array<int32_t, SlotCount> slots;
        slots.fill(-1);
        return slots;
    }
};

// The plain pass: the same records, standard containers.
struct SPlainCullingPass
{
    explicit SPlainCullingPass(const CRender& render)
        : render(render)
        , groups(CRender::SortGroupCount)
    {
    }

    void Tick()
    {
        const CRenderList& list = render.GetReadList();
        const Vec4 row = render.m_frameState.m_views[ERV_Camera].m_invView.Row(3);
        const Vec3 camera(row.x, row.y, row.z);
        const uint32_t textureCount = render.m_textures.Count();
        distances.assign(textureCount, kFloatMax);
        for (std::vector<uint32_t>& group : groups)
            group.clear();
        for (uint32_t l = 0; l < CRenderList::FragmentListCount; ++l)
        {
            const CFragmentListMT::FragmentArray& fragments = list.m_fragmentLists[l].m_fragments;
            for (uint32_t k = 0; k < fragments.Count(); ++k)
            {
                const SFragmentObject& fragment = fragments[k];
                if (fragment.m_sortGroup < CRender::SortGroupCount)
                    groups[fragment.m_sortGroup].push_back((k << 16) | l);
                const float d = (fragment.m_flags & 1) != 0 ? PlainBoxDistance(fragment.m_bounds, camera) : 0.0f;
                SetDistance(fragment.m_vertexTexture, 0.0f);
                for (uint16_t texture : fragment.m_textures)
                    if (texture < textureCount)
                        distances[texture] = std::min(distances[texture], d);
            }
        }
        // The scene's and the built-in textures are always in range.
        const SSceneRenderParams& scene = list.m_sceneParams;
        for (uint32_t id :
             {uint32_t(BuiltInId(1)), uint32_t(scene.m_sunProjectorTextureId), uint32_t(scene.m_ambientCubeTextureId),
              uint32_t(scene.m_sunShaftSunTextureId), uint32_t(scene.m_sunShaftBillboardTextureId)})
            SetDistance(id, 0.0f);
        for (unsigned i = 0; i < CResourceSystem::SystemTextureCount; ++i)
            SetDistance(BuiltInId(i), 0.0f);

        DecideStreaming();
        loader.Add(requests);
        UnloadOverBudget();
    }

    void SetDistance(uint32_t id, float d)
    {
        if (id < distances.size())
            distances[id] = d;
    }

    static uint16_t BuiltInId(unsigned index)
    {
        const CTextureRes* texture = GResourceSystem.m_systemTextures[index];
        return texture ? texture->GetRenderObjectIndex() : 0;
    }

    void DecideStreaming()
    {
        requests.clear();
        const float range = float(VTexInRange.GetInt());
        for (uint32_t j = 1; j < distances.size(); ++j)
        {
            const CTextureObject& object = render.m_textures[j];
            if (object.m_streaming == 0 || !object.IsCreated())
                continue;
            const bool candidate = std::find(candidates.begin(), candidates.end(), j) != candidates.end();
            if (range >= distances[j] || object.m_background != 0)
            {
                if (!object.IsLoaded())
                    requests.push_back({uint16_t(j), object.m_path.c_str(), distances[j], object.MipCap()});
                else if (candidate)
                    candidates.erase(std::find(candidates.begin(), candidates.end(), j));
            }
            else if (object.IsLoaded() && !candidate)
                candidates.push_back(j);
        }
    }

    // The budget check over the candidates, newest first; nothing here is
    // loaded, so it never unloads.
    void UnloadOverBudget()
    {
        const uint64_t budget = uint64_t(std::max(VTexLRUSize.GetInt(), 0)) * 1048576u;
        uint64_t sum = 0;
        for (size_t i = candidates.size(); i-- > 0;)
        {
            sum += render.m_textures[candidates[i]].m_streamedBytes;
            if (sum > budget)
            {
                candidates.erase(candidates.begin(), candidates.begin() + std::ptrdiff_t(i + 1));
                return;
            }
        }
    }

    // Both passes filed the same ids, measured the same distances and made
    // the same requests.
    bool Matches(const CRender& other) const
    {
        for (uint32_t g = 0; g < CRender::SortGroupCount; ++g)
        {
            const TDynArray<SFragmentId>& filed = other.m_sortLists[g];
            if (filed.Count() != groups[g].size())
                return false;
            for (uint32_t i = 0; i < filed.Count(); ++i)
                if (filed[i].m_value != groups[g][i])
                    return false;
        }
        if (other.m_textureDistances.Count() != distances.size() ||
            !std::equal(distances.begin(), distances.end(), other.m_textureDistances.begin()))
            return false;
        if (other.m_streamingOps.Count() != requests.size())
            return false;
        for (size_t i = 0; i < requests.size(); ++i)
        {
            const STextureStreamingStub& a = other.m_streamingOps[uint32_t(i)];
            const STextureStreamingStub& b = requests[i];
            if (a.m_index != b.m_index || a.m_path != b.m_path || a.m_priority != b.m_priority ||
                a.m_mipSkip != b.m_mipSkip)
                return false;
        }
        return other.m_unloadCandidates.Count() == candidates.size();
    }

    const CRender& render;
    std::vector<std::vector<uint32_t>> groups;
    std::vector<float> distances;
    std::vector<STextureStreamingStub> requests;
    std::vector<uint32_t> candidates; // oldest first
    SPlainLoaderQueue loader;
};
} // namespace

static void BM_CullingPassRendererVsPlainLoop(benchmark::State& state)
{
    CRender& render = *Scene().m_render;
    SPlainCullingPass plain(render);
    render.TickCullingAndSteaming();
    plain.Tick();
    if (!PeerPair::SameResult(state, !plain.requests.empty(), "no streaming request to make") ||
        !PeerPair::SameResult(state, plain.Matches(render), "the plain loop's lists, distances or requests"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            render.TickCullingAndSteaming();
            benchmark::DoNotOptimize(render.m_sortLists[0].Data());
            benchmark::DoNotOptimize(render.m_textureDistances.Data());
        },
        [&]
        {
            plain.Tick();
            benchmark::DoNotOptimize(plain.groups.data());
            benchmark::DoNotOptimize(plain.distances.data());
        });
    state.counters["requests"] = double(plain.requests.size());
}
BENCHMARK(BM_CullingPassRendererVsPlainLoop)->Unit(benchmark::kMicrosecond);
