#pragma once
// The vertex cache optimiser: reorders the triangles of an index list so that
// a 14-entry FIFO post-transform cache is hit as often as possible. A greedy
// focus-vertex order driven by three weights, a cost function that counts
// misses on the cache model, and a hill climber over the weights. Only the
// triangle order changes; each triangle keeps its three indices in order.
//
// Failure: none; batchSize must be at least 1, indices must stay below 2^31
// (they are compared as signed differences) and 0xFFFFFFFF marks an empty
// cache slot.
//
// Thread-safety: plain functions on the caller's arrays; the working data is
// allocated and freed inside each call.

#include <cstdint>

struct VertexCacheOptimizerUserData
{
    float missWeight;          // cost of a vertex that has to be transformed
    float triangleWeight;      // reward per triangle emitted
    float cachePositionWeight; // cost of a late position in the cache
};

struct VertexCacheOptimizerHillclimberUserData
{
    uint32_t iterations; // hill-climbing rounds
};

// Writes the 3 x len reordered indices to out.
void VertexCacheOptimizer(const uint32_t* indices, uint32_t len, VertexCacheOptimizerUserData* weights, uint32_t* out,
                          uint32_t batchSize);
// Writes the best order found to out and returns its cost.
uint32_t VertexCacheOptimizerHillclimber(const uint32_t* indices, uint32_t len,
                                         VertexCacheOptimizerHillclimberUserData* data, uint32_t* out,
                                         uint32_t batchSize);
// The misses of the index list on the cache model (two caches taking turns
// every 256 triangles).
uint32_t GetCacheCost(const uint32_t* indices, uint32_t len);
// Emits (commit) or simulates the fan of one vertex over the cache window
// [*cacheBegin, *cacheEnd), oldest entry first: each miss is written at
// *cacheEnd and both pointers move forward by one, so the memory past the
// window must hold three entries per alive triangle. In commit mode the
// emitted triangles are marked dead and written to *out; in trial mode alive
// and out are untouched (out may be null). Returns the misses.
uint32_t PushFocusVertex(uint32_t** cacheBegin, uint32_t** cacheEnd, signed char* alive, const uint32_t* triangles,
                         uint32_t count, const uint32_t* indices, uint32_t** out, bool commit);
// The first value minus the second as a signed 32-bit integer (for qsort and
// bsearch of vertex indices).
int EqualUnsigned(const void* a, const void* b);
