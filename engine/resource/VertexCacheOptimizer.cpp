// The greedy order works on a window of CacheSize entries sliding through a
// cache buffer: every miss appends the vertex after the newest entry and drops
// the oldest, so during one fan the window only moves forward; after each fan
// it is moved back to the start of the buffer. Entries past the window are
// never read. The buffer is large enough for the longest fan of the mesh
// (three misses per triangle), so no fan can run off its end.
//
// A fan's triangle choice looks up every vertex of every listed triangle in
// the window, so the greedy order keeps a count per vertex of its entries in
// the window as the window slides and a lookup reads one count instead of
// scanning CacheSize entries. PushFocusVertex, given only the window, scans.
#include "engine/resource/VertexCacheOptimizer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t CacheSize = 14;
constexpr uint32_t EmptySlot = 0xFFFFFFFFu;
constexpr uint32_t CacheBufferSize = 1000;
constexpr uint32_t CostCacheSwitch = 256; // triangles per turn of each cost cache

bool InWindow(const uint32_t* begin, const uint32_t* end, uint32_t vertex)
{
    return std::find(begin, end, vertex) != end;
}

bool LessUnsigned(uint32_t a, uint32_t b) { return EqualUnsigned(&a, &b) < 0; }

// Window lookups by scanning the window's entries.
struct SScannedWindow
{
    bool Contains(const uint32_t* begin, const uint32_t* end, uint32_t vertex) const
    {
        return InWindow(begin, end, vertex);
    }
    void Slide(uint32_t, uint32_t) {}
};

// Window lookups by a count per vertex of its entries in the window (at most
// CacheSize); empty slots are not counted.
struct SCountedWindow
{
    std::vector<uint8_t> m_storage;
    uint8_t* m_counts = nullptr; // m_storage's: the lookups are the inner loop

    void Reset(size_t vertices)
    {
        m_storage.assign(vertices, 0);
        m_counts = m_storage.data();
    }
    bool Contains(const uint32_t*, const uint32_t*, uint32_t vertex) const { return m_counts[vertex] != 0; }
    // The window dropped its oldest entry and appended vertex.
    void Slide(uint32_t dropped, uint32_t vertex)
    {
        if (dropped != EmptySlot)
            --m_counts[dropped];
        ++m_counts[vertex];
    }
    // Takes back the slides of a trial that moved the window from [begin, end)
    // to [trialBegin, trialEnd): the entries it appended leave, the ones it
    // dropped come back. The trial only wrote past end, so both are still in
    // the buffer.
    void Undo(const uint32_t* begin, const uint32_t* end, const uint32_t* trialBegin, const uint32_t* trialEnd)
    {
        for (const uint32_t* p = end; p != trialEnd; ++p)
            --m_counts[*p];
        for (const uint32_t* p = begin; p != trialBegin; ++p)
        {
            if (*p != EmptySlot)
                ++m_counts[*p];
        }
    }
};

// The fan emission behind PushFocusVertex, over either form of window lookup.
template <class Window>
uint32_t PushFan(uint32_t** cacheBegin, uint32_t** cacheEnd, Window& window, signed char* alive,
                 const uint32_t* triangles, uint32_t count, const uint32_t* indices, uint32_t** out, bool commit)
{
    constexpr uint32_t LocalCount = 64;
    uint32_t localList[LocalCount];
    std::unique_ptr<uint32_t[]> heapList;
    uint32_t* list = localList;
    if (count > LocalCount)
    {
        heapList = std::make_unique<uint32_t[]>(count);
        list = heapList.get();
    }
    uint32_t listed = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (alive[triangles[i]])
            list[listed++] = triangles[i];
    }

    uint32_t misses = 0;
    while (listed > 0)
    {
        uint32_t best = 0;
        uint32_t bestMissing = 4;
        for (uint32_t i = 0; i < listed; ++i)
        {
            const uint32_t* tri = indices + 3 * static_cast<size_t>(list[i]);
            uint32_t missing = 0;
            for (uint32_t k = 0; k < 3; ++k)
                missing += window.Contains(*cacheBegin, *cacheEnd, tri[k]) ? 0 : 1;
            if (missing < bestMissing)
            {
                best = i;
                bestMissing = missing;
            }
        }

        const uint32_t triangle = list[best];
        const uint32_t* tri = indices + 3 * static_cast<size_t>(triangle);
        bool found[3];
        for (uint32_t k = 0; k < 3; ++k)
            found[k] = window.Contains(*cacheBegin, *cacheEnd, tri[k]);
        for (uint32_t k = 0; k < 3; ++k)
        {
            if (found[k])
                continue;
            window.Slide(**cacheBegin, tri[k]);
            **cacheEnd = tri[k];
            ++*cacheEnd;
            ++*cacheBegin;
            ++misses;
        }
        if (commit)
        {
            alive[triangle] = 0;
            std::memcpy(*out, tri, sizeof(uint32_t) * 3);
            *out += 3;
        }
        list[best] = list[--listed];
    }
    return misses;
}

// The triangles of each vertex, each listed once per vertex, in source order:
// the triangles of vertex v are m_triangles[m_offsets[v] .. m_offsets[v + 1]).
struct SAdjacency
{
    std::vector<uint32_t> m_offsets;
    std::vector<uint32_t> m_triangles;
    uint32_t m_maxDegree = 0;

    void Build(const uint32_t* indices, uint32_t len, uint32_t maxIndex)
    {
        m_offsets.assign(static_cast<size_t>(maxIndex) + 2, 0);
        m_triangles.assign(static_cast<size_t>(len) * 3, 0);
        ForEachListed(indices, len, [&](uint32_t, uint32_t v) { ++m_offsets[v + 1]; });
        for (size_t v = 1; v < m_offsets.size(); ++v)
        {
            m_maxDegree = std::max(m_maxDegree, m_offsets[v]);
            m_offsets[v] += m_offsets[v - 1];
        }
        std::vector<uint32_t> fill(m_offsets.begin(), m_offsets.end() - 1);
        ForEachListed(indices, len, [&](uint32_t triangle, uint32_t v) { m_triangles[fill[v]++] = triangle; });
    }
    uint32_t Count(uint32_t vertex) const { return m_offsets[vertex + 1] - m_offsets[vertex]; }
    const uint32_t* Triangles(uint32_t vertex) const { return m_triangles.data() + m_offsets[vertex]; }

    // A vertex repeated within a triangle is listed once for it.
    template <class F>
    static void ForEachListed(const uint32_t* indices, uint32_t len, F&& f)
    {
        for (uint32_t t = 0; t < len; ++t)
        {
            const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
            f(t, a);
            if (b != a)
                f(t, b);
            if (c != a && c != b)
                f(t, c);
        }
    }
};

uint32_t AliveCount(const SAdjacency& adjacency, const signed char* alive, uint32_t vertex)
{
    uint32_t count = 0;
    const uint32_t* triangles = adjacency.Triangles(vertex);
    for (uint32_t i = 0, n = adjacency.Count(vertex); i < n; ++i)
        count += alive[triangles[i]] ? 1 : 0;
    return count;
}

// The window entry whose fan scores lowest, or EmptySlot when no entry has an
// alive triangle.
uint32_t PickFromWindow(uint32_t* cacheBegin, uint32_t* cacheEnd, SCountedWindow& window, const SAdjacency& adjacency,
                        signed char* alive, const uint32_t* indices, const VertexCacheOptimizerUserData& weights)
{
    uint32_t best = EmptySlot;
    bool picked = false;
    float bestScore = 0.0f;
    for (uint32_t slot = 0; slot < CacheSize; ++slot)
    {
        const uint32_t vertex = cacheBegin[slot];
        if (vertex == EmptySlot)
            continue;
        const uint32_t aliveCount = AliveCount(adjacency, alive, vertex);
        if (aliveCount == 0)
            continue;
        uint32_t* trialBegin = cacheBegin;
        uint32_t* trialEnd = cacheEnd;
        const uint32_t misses = PushFan(&trialBegin, &trialEnd, window, alive, adjacency.Triangles(vertex),
                                        adjacency.Count(vertex), indices, nullptr, false);
        const uint32_t position = static_cast<uint32_t>(std::find(trialBegin, trialEnd, vertex) - trialBegin);
        window.Undo(cacheBegin, cacheEnd, trialBegin, trialEnd);
        const float score = static_cast<float>(misses) * weights.missWeight -
                            static_cast<float>(aliveCount) * weights.triangleWeight +
                            static_cast<float>(position) * weights.cachePositionWeight / static_cast<float>(CacheSize);
        if (!picked || score < bestScore)
        {
            picked = true;
            best = vertex;
            bestScore = score;
        }
    }
    return best;
}

// Among the remaining vertices, in ascending order, the first with the fewest
// alive triangles.
uint32_t PickFewestAlive(const std::vector<uint32_t>& distinct, const SAdjacency& adjacency, const signed char* alive)
{
    uint32_t best = distinct.front();
    uint32_t bestCount = AliveCount(adjacency, alive, best);
    for (size_t i = 1; i < distinct.size() && bestCount > 1; ++i)
    {
        const uint32_t count = AliveCount(adjacency, alive, distinct[i]);
        if (count < bestCount)
        {
            best = distinct[i];
            bestCount = count;
        }
    }
    return best;
}

// Takes the vertices of touched left without an alive triangle out of the
// sorted distinct list. A vertex touched twice is simply not found again, so
// touched needs no sorting first.
void RemoveFinished(const std::vector<uint32_t>& touched, std::vector<uint32_t>& distinct, const SAdjacency& adjacency,
                    const signed char* alive)
{
    for (uint32_t vertex : touched)
    {
        if (AliveCount(adjacency, alive, vertex) != 0)
            continue;
        const auto it = std::lower_bound(distinct.begin(), distinct.end(), vertex, LessUnsigned);
        if (it != distinct.end() && *it == vertex)
            distinct.erase(it);
    }
}

// Batch order: the batches of the second half alternate with those of the
// first; an odd count starts with the second half and ends with the last.
void InterleaveBatches(const uint32_t* ordered, uint32_t len, uint32_t batchSize, uint32_t* out)
{
    const uint32_t batches = (len + batchSize - 1) / batchSize;
    const uint32_t half = batches / 2;
    uint32_t* cursor = out;
    auto copyBatch = [&](uint32_t batch)
    {
        const uint32_t first = batch * batchSize;
        const uint32_t count = std::min(batchSize, len - first);
        std::memcpy(cursor, ordered + 3 * static_cast<size_t>(first), sizeof(uint32_t) * 3 * count);
        cursor += 3 * static_cast<size_t>(count);
    };
    for (uint32_t i = 0; i < half; ++i)
    {
        if (batches % 2 == 0)
        {
            copyBatch(i);
            copyBatch(half + i);
        }
        else
        {
            copyBatch(half + i);
            copyBatch(i);
        }
    }
    if (batches % 2 != 0)
        copyBatch(batches - 1);
}
} // namespace

void VertexCacheOptimizer(const uint32_t* indices, uint32_t len, VertexCacheOptimizerUserData* weights, uint32_t* out,
                          uint32_t batchSize)
{
    const size_t indexCount = static_cast<size_t>(len) * 3;
    std::fill(out, out + indexCount, EmptySlot);
    if (len == 0)
        return;
    const uint32_t maxIndex = *std::max_element(indices, indices + indexCount);

    SAdjacency adjacency;
    adjacency.Build(indices, len, maxIndex);
    std::vector<signed char> alive(len, 1);
    // The vertices the triangles name, ascending: those with a triangle.
    std::vector<uint32_t> distinct;
    for (uint32_t vertex = 0; vertex <= maxIndex; ++vertex)
    {
        if (adjacency.Count(vertex) != 0)
            distinct.push_back(vertex);
    }

    // A fan appends at most three vertices per triangle.
    uint32_t stackBuffer[CacheBufferSize];
    std::unique_ptr<uint32_t[]> heapBuffer;
    uint32_t* cacheBuffer = stackBuffer;
    const size_t bufferSize =
        std::max<size_t>(CacheBufferSize, CacheSize + 3 * static_cast<size_t>(adjacency.m_maxDegree));
    if (bufferSize > CacheBufferSize)
    {
        heapBuffer = std::make_unique<uint32_t[]>(bufferSize);
        cacheBuffer = heapBuffer.get();
    }
    std::fill(cacheBuffer, cacheBuffer + CacheSize, EmptySlot);
    SCountedWindow window;
    window.Reset(static_cast<size_t>(maxIndex) + 1);

    std::vector<uint32_t> ordered(indexCount, EmptySlot);
    uint32_t* cursor = ordered.data();
    std::vector<uint32_t> touched;
    while (!distinct.empty())
    {
        uint32_t focus =
            PickFromWindow(cacheBuffer, cacheBuffer + CacheSize, window, adjacency, alive.data(), indices, *weights);
        if (focus == EmptySlot)
            focus = PickFewestAlive(distinct, adjacency, alive.data());

        touched.clear();
        const uint32_t* fan = adjacency.Triangles(focus);
        for (uint32_t i = 0, n = adjacency.Count(focus); i < n; ++i)
        {
            if (alive[fan[i]])
                touched.insert(touched.end(), indices + 3 * static_cast<size_t>(fan[i]),
                               indices + 3 * static_cast<size_t>(fan[i]) + 3);
        }
        uint32_t* cacheBegin = cacheBuffer;
        uint32_t* cacheEnd = cacheBuffer + CacheSize;
        PushFan(&cacheBegin, &cacheEnd, window, alive.data(), fan, adjacency.Count(focus), indices, &cursor, true);
        RemoveFinished(touched, distinct, adjacency, alive.data());
        // The window keeps its entries, so their counts stay.
        std::memmove(cacheBuffer, cacheBegin, sizeof(uint32_t) * CacheSize);
    }
    InterleaveBatches(ordered.data(), len, batchSize, out);
}

uint32_t PushFocusVertex(uint32_t** cacheBegin, uint32_t** cacheEnd, signed char* alive, const uint32_t* triangles,
                         uint32_t count, const uint32_t* indices, uint32_t** out, bool commit)
{
    SScannedWindow window;
    return PushFan(cacheBegin, cacheEnd, window, alive, triangles, count, indices, out, commit);
}

uint32_t GetCacheCost(const uint32_t* indices, uint32_t len)
{
    uint32_t caches[2][CacheSize];
    std::fill(&caches[0][0], &caches[0][0] + 2 * CacheSize, EmptySlot);
    uint32_t misses = 0;
    for (uint32_t t = 0; t < len; ++t)
    {
        uint32_t* cache = caches[(t / CostCacheSwitch) % 2];
        const uint32_t* tri = indices + 3 * static_cast<size_t>(t);
        bool found[3];
        for (uint32_t k = 0; k < 3; ++k)
            found[k] = InWindow(cache, cache + CacheSize, tri[k]);
        for (uint32_t k = 0; k < 3; ++k)
        {
            if (found[k])
                continue;
            // Oldest first: drop entry 0, the vertex becomes the newest.
            std::memmove(cache, cache + 1, sizeof(uint32_t) * (CacheSize - 1));
            cache[CacheSize - 1] = tri[k];
            ++misses;
        }
    }
    return misses;
}

uint32_t VertexCacheOptimizerHillclimber(const uint32_t* indices, uint32_t len,
                                         VertexCacheOptimizerHillclimberUserData* data, uint32_t* out,
                                         uint32_t batchSize)
{
    VertexCacheOptimizerUserData best = {1.0f, 0.5f, 1.3f};
    if (data->iterations > 0)
    {
        VertexCacheOptimizer(indices, len, &best, out, batchSize);
        uint32_t bestCost = GetCacheCost(out, len);
        // Multiplicative congruential generator modulo 2^32 - 5.
        uint64_t x = 1;
        for (uint32_t round = 0; round < data->iterations; ++round)
        {
            float candidate[3];
            const float bestWeights[3] = {best.missWeight, best.triangleWeight, best.cachePositionWeight};
            for (uint32_t k = 0; k < 3; ++k)
            {
                x = (279470273ull * x) % 4294967291ull;
                candidate[k] = static_cast<float>(x % 20) / 20.0f - 0.5f + bestWeights[k];
            }
            VertexCacheOptimizerUserData weights = {candidate[0], candidate[1], candidate[2]};
            VertexCacheOptimizer(indices, len, &weights, out, batchSize);
            const uint32_t cost = GetCacheCost(out, len);
            if (cost <= bestCost)
            {
                best = weights;
                bestCost = cost;
            }
        }
    }
    VertexCacheOptimizer(indices, len, &best, out, batchSize);
    return GetCacheCost(out, len);
}

int EqualUnsigned(const void* a, const void* b)
{
    return static_cast<int>(*static_cast<const uint32_t*>(a) - *static_cast<const uint32_t*>(b));
}
