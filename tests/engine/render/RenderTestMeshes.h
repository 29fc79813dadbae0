#pragma once
// Mesh resources for the renderer's tests: the vertex and index counts their
// metadata would give, with no file behind them; and a path from a text.

#include "core/base/Path.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/SkinnedMeshRes.h"

#include <cstdint>

template <class TMeshRes>
class TTestMesh : public TMeshRes
{
public:
    TTestMesh(uint32_t vertices, uint32_t indices)
        : TMeshRes(CPath())
    {
        this->m_numVertices = vertices;
        this->m_numIndices = indices;
    }
};

using CTestMesh = TTestMesh<CGeometryRes>;
using CTestSkinnedMesh = TTestMesh<CAnimSkinnedMeshRes>;

inline CPath PathOf(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}
