// STUB: skeleton
#include "engine/render/VertexCacheOptimizer.h"

#include <cstring>

// Keeps the triangle order as given. len counts triangles, not indices: 2 triangles copy 6
// indices, 24 bytes. out needs that much room and must not overlap the input.
void VertexCacheOptimizer(const uint32_t* indices, uint32_t len, VertexCacheOptimizerUserData*, uint32_t* out, uint32_t)
{
    std::memcpy(out, indices, sizeof(uint32_t) * 3 * len);
}
// Same plain copy; the result is 0 whatever the input.
uint32_t VertexCacheOptimizerHillclimber(const uint32_t* indices, uint32_t len,
                                         VertexCacheOptimizerHillclimberUserData*, uint32_t* out, uint32_t)
{
    std::memcpy(out, indices, sizeof(uint32_t) * 3 * len);
    return 0;
}
uint32_t GetCacheCost(const uint32_t*, uint32_t) { return 0; }
uint32_t PushFocusVertex(uint32_t**, uint32_t**, signed char*, const uint32_t*, uint32_t, const uint32_t*, uint32_t**,
                         bool)
{
    return 0;
}
int EqualUnsigned(const void* a, const void* b)
{
    return static_cast<int>(*static_cast<const uint32_t*>(a) - *static_cast<const uint32_t*>(b));
}
