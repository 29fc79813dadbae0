#pragma once
// The triangle adjacency of a skinned mesh's chunks, as the decal data holds
// it: corners are matched by position cell, not by vertex number, so split
// normals and texture seams do not cut a surface apart. Each chunk is built on
// its own, so triangles of different chunks never become neighbours.
//
// FindNeighbours is a template over the position map so that the benchmark
// can run the same walk over another map type; the resource uses the ordered
// map (SkinPositionMap).
//
// Failure: none; the chunk's index range and the vertices its indices name
// (base index plus index) must lie inside the arrays given.
//
// Thread-safety: plain functions on the caller's arrays.

#include "core/base/Map.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

// The triangles that use one position cell: the first ten of them.
struct SVectorAdjency
{
    static constexpr uint16_t MaxTriangles = 10;

    uint16_t m_count = 0;
    uint32_t m_triangles[MaxTriangles] = {};
};

using SkinPositionMap = TMap<uint64_t, SVectorAdjency>;

namespace SkinAdjency
{
using SAdjency = CAnimSkinnedMeshRes::SAdjency;

// The key of the 0.005-unit cell holding the vertex's half-float position:
// 21 bits per axis, x highest; bit 63 is 0.
uint64_t PositionKey(const SkinnedVertex& vertex);

// Fills the neighbours of every triangle of the chunk. records holds one
// record per triangle of the whole index array, all bits set on entry;
// positions is the chunk's working map, empty on entry.
template <class TPositionMap>
void FindNeighbours(const CChunk& chunk, const SkinnedVertex* vertices, const uint16_t* indices,
                    TPositionMap& positions, SAdjency* records)
{
    SVectorAdjency* corners[3] = {};
    for (uint32_t i = 0; i < chunk.m_primCount; ++i)
    {
        const uint32_t position = chunk.m_startIndex + 3 * i;
        const uint32_t triangle = position / 3;
        for (uint32_t corner = 0; corner < 3; ++corner)
        {
            SVectorAdjency& entry = positions[PositionKey(vertices[chunk.m_baseIndex + indices[position + corner]])];
            if (entry.m_count < SVectorAdjency::MaxTriangles)
                entry.m_triangles[entry.m_count++] = triangle;
        }
    }
    for (uint32_t i = 0; i < chunk.m_primCount; ++i)
    {
        const uint32_t position = chunk.m_startIndex + 3 * i;
        const uint32_t triangle = position / 3;
        for (uint32_t corner = 0; corner < 3; ++corner)
            corners[corner] = &positions[PositionKey(vertices[chunk.m_baseIndex + indices[position + corner]])];
        for (uint32_t edge = 0; edge < 3; ++edge)
        {
            const SVectorAdjency& from = *corners[edge];
            const SVectorAdjency& to = *corners[(edge + 1) % 3];
            for (uint16_t a = 0;
                 a < from.m_count && records[triangle].m_neighbours[edge] == CAnimSkinnedMeshRes::INVALID_TRIANGLE; ++a)
            {
                const uint32_t other = from.m_triangles[a];
                if (other == triangle)
                    continue;
                for (uint16_t b = 0; b < to.m_count; ++b)
                {
                    if (to.m_triangles[b] == other)
                    {
                        records[triangle].m_neighbours[edge] = other;
                        break;
                    }
                }
            }
        }
    }
}

// Numbers the connected patches of the chunk's triangles from 0 (the patch
// of the chunk's first triangle), following the neighbours found, and writes
// each triangle's group into its record. Returns the number of groups.
uint32_t NumberGroups(const CChunk& chunk, SAdjency* records);
} // namespace SkinAdjency
