#pragma once
// The render-side description of a geometry: one record per chunk material
// (set by set) with what the renderer's draw code needs per pass (sort group,
// flags, states), the chunk's index range and bounds, and the render object
// slots of its shaders and textures. Entities copy the records into the
// render lists.
//
// Thread-safety: built by the thread that loads the geometry; read by the
// jobs that gather render lists after the load.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/memory/Memory.h"

#include <cstdint>

struct SGeometryChunkRenderData
{
    // Render flags of a pass.
    static constexpr uint32_t FlagDrawn = 0x1;
    static constexpr uint32_t FlagRefraction = 0x2;
    static constexpr uint32_t FlagMirrorTexture = 0x200; // the shader samples the mirror in pixel slot 9
    static constexpr uint32_t FlagForwardLit = 0x400;

    struct SPass
    {
        uint32_t m_sortGroup = 0;
        uint32_t m_flags = 0;
        uint8_t m_blendState = 0;
        uint8_t m_depthStencilState = 0;
        uint8_t m_altDepthStencilState = 0; // what skinned entities may use instead
        uint8_t m_rasterizerState = 0;
    };

    SPass m_passes[6];
    Box m_bounds = Box::Empty();
    uint32_t m_baseIndex = 0;
    uint32_t m_startIndex = 0;
    uint32_t m_indexCount = 0;
    float m_sortOffset = 0.0f;
    uint16_t m_vsTexture = 0;
    uint16_t m_psTextures[10] = {};
    uint16_t m_shaders[4][6][4] = {}; // [variant][pass][light sub-variant]
    int32_t m_mirrorMode = 0;
    uint32_t m_batchIds[6] = {};
};

struct SGeometryRenderData
{
    uint32_t m_chunkCount = 0;
    uint16_t m_renderObjectIndex = 0;
    uint16_t m_instanceRenderObjectIndex = 0;
    // The instance renderer's per-instance stream, which every geometry's
    // instanced chunks draw with; 0 until the renderer made it.
    static inline uint16_t s_instanceStream = 0;
    TDynArray<SGeometryChunkRenderData, TaggedAllocator<MEMTAG_RENDER>> m_chunks;
};
