/*
 * Maps material blend and cull numbers to driver state numbers through a small table and plain
 * comparisons.
 */
#include "engine/resource/RenderUtils.h"

uint8_t RUtils::BlendModeToBlendState(uint32_t blendMode, bool second)
{
    static const uint8_t States[] = {7, 9, 14, 16, 18};
    // Entries are single bytes, so sizeof equals the entry count.
    if (blendMode >= sizeof(States))
        return 1;
    return static_cast<uint8_t>(States[blendMode] + (second ? 1 : 0));
}

uint8_t RUtils::CullTestToRasterizerState(uint32_t cullTest)
{
    if (cullTest == 0)
        return 2;
    return cullTest == 2 ? 1 : 0;
}

uint8_t RUtils::RasterizerStateFlipCull(uint32_t state)
{
    if (state == 2)
        return 2;
    return state == 0 ? 1 : 0;
}
