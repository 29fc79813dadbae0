#pragma once
// Small conversions the renderer and the material code share: a material's
// blend mode and cull test to the pipeline-state numbers of the driver, and
// the swap of the two culling states.
//
// Pure functions; any thread.

#include <cstdint>

namespace RUtils
{
// Blend modes 0 to 4 give blend states 7, 9, 14, 16, 18 (one more for the
// second form); any other mode gives state 1.
uint8_t BlendModeToBlendState(uint32_t blendMode, bool second);
// Cull test 0 gives rasterizer state 2, cull test 2 gives 1, others 0.
uint8_t CullTestToRasterizerState(uint32_t cullTest);
// Swaps the two culling rasterizer states 0 and 1 (back and front faces) and
// keeps state 2 (no culling); any other state gives 0.
uint8_t RasterizerStateFlipCull(uint32_t state);
} // namespace RUtils
