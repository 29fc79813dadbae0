/*
 * Loads a static mesh, metadata first and raw vertices and indices second, and answers triangle
 * queries from the CPU copy. The load flags decide where the raw data goes: to a renderer object,
 * to m_rawData, or nowhere. GPUUnload tests the same flags and m_metaLoaded as GPULoad, so the two
 * conditions must change together. Accessors that hand out or read vertices and indices pass
 * HasMeshRawData before touching the bytes.
 */
#include "engine/resource/GeometryRes.h"

#include "core/base/ByteStream.h"
#include "core/files/FileSystem.h"
#include "core/memory/Memory.h"
#include "engine/resource/ResourceBytes.h"
#include "engine/resource/ResourceRender.h"

#include <cstdint>
#include <cstring>

CGeometryRes::CGeometryRes(const CPath& path)
    : CGeometryBaseRes(path)
{
}

CGeometryRes::~CGeometryRes() { DestroyRawData(); }

void CGeometryRes::GPULoad()
{
    m_metaLoaded = ReadMeta(m_numIndices, m_numVertices, m_chunks, m_chunkMaterials, m_meshes, m_vertexFormat);
    if (m_metaLoaded)
        CreateChunkMaterials();
    // Comes after ReadMeta, because ReadRawData decides from m_vertexFormat whether a header
    // precedes the vertices.
    if (m_loadFlags & LOAD_FLAG_CPU)
        ReadRawData();
    if (m_metaLoaded && !(m_loadFlags & (LOAD_FLAG_CPU | LOAD_FLAG_DESC)))
    {
        ResourceRender().CreateGeometry(*this, GetFileName(RAW_EXT));
        UpdateRenderData();
    }
}

void CGeometryRes::GPUUnload()
{
    // Tested before m_metaLoaded is cleared below; the other way round the render object would not
    // be discarded.
    if (m_metaLoaded && !(m_loadFlags & (LOAD_FLAG_CPU | LOAD_FLAG_DESC)))
        ResourceRender().DiscardGeometry(GetRenderObjectIndex());
    DestroyRawData();
    DestroyMaterialSets();
    DestroyMeta(&m_meshes);
    m_metaLoaded = false;
}

bool CGeometryRes::ReadRawData()
{
    auto reader = GFileSystem.OpenFileForRead(GetFileName(RAW_EXT), false);
    return reader->GetFile()->IsValid() && ReadRawData(*reader);
}

bool CGeometryRes::ReadRawData(IByteSource& source)
{
    // The old copy goes first, so a failure further down leaves no raw data at all.
    DestroyRawData();
    if (!source.IsValid())
        return false;
    if (m_vertexFormat == VF_MESH || m_vertexFormat == VF_WATER)
    {
        // Magic, version and stamp are not checked.
        uint8_t header[QZM_HEADER_SIZE];
        if (!ResourceBytes::Read(source, header))
            return false;
    }
    const uint64_t size = source.GetBytesLeft();
    if (size > UINT32_MAX)
        return false;
    auto* data = static_cast<uint8_t*>(GMallocTagged(size ? size : 1, MEMTAG_GEOMETRY));
    if (size && source.Read(data, static_cast<uint32_t>(size)) != size)
    {
        GFree(data);
        return false;
    }
    m_rawData = data;
    m_rawDataSize = static_cast<uint32_t>(size);
    return true;
}

void CGeometryRes::DestroyRawData()
{
    if (m_rawData)
        GFree(m_rawData);
    // Cleared so that a later call, such as the destructor's after GPUUnload, does not free the
    // block twice.
    m_rawData = nullptr;
    m_rawDataSize = 0;
}

bool CGeometryRes::HasMeshRawData() const
{
    // Widened to 64 bits before multiplying, so large counts cannot wrap and pass the test. 36
    // indices, for example, need 72 bytes behind the vertices; surplus bytes at the end are
    // accepted.
    const uint64_t needed = static_cast<uint64_t>(m_numVertices) * sizeof(MeshVertex) +
                            static_cast<uint64_t>(m_numIndices) * sizeof(unsigned short);
    return m_rawData && m_vertexFormat == VF_MESH && needed <= m_rawDataSize;
}

const CMesh* CGeometryRes::GetMesh(String name) const
{
    for (const CMesh& mesh : m_meshes)
    {
        if (mesh.m_name == name)
            return &mesh;
    }
    return nullptr;
}

uint32_t CGeometryRes::GetNumTris(unsigned int chunk) const
{
    return chunk < m_chunks.Count() ? m_chunks[chunk].m_primCount : 0;
}

bool CGeometryRes::GetTri(unsigned int chunk, unsigned int tri, MeshVertex* out) const
{
    if (chunk >= m_chunks.Count() || tri >= m_chunks[chunk].m_primCount || !HasMeshRawData())
        return false;
    const CChunk& record = m_chunks[chunk];
    // With start index 300, triangle 2 begins at 306 and uses indices 306 to 308, so the mesh
    // needs at least 309 indices.
    const uint64_t first = record.m_startIndex + 3 * static_cast<uint64_t>(tri);
    if (first + 3 > m_numIndices)
        return false;
    const auto* vertices = reinterpret_cast<const MeshVertex*>(m_rawData);
    const auto* indices = reinterpret_cast<const unsigned short*>(m_rawData + m_numVertices * sizeof(MeshVertex));
    uint64_t corners[3];
    for (int i = 0; i < 3; ++i)
    {
        corners[i] = static_cast<uint64_t>(record.m_baseIndex) + indices[first + i];
        if (corners[i] >= m_numVertices)
            return false;
    }
    // Copied in a second loop, once all three corners are known to be in range, so that a bad
    // third corner leaves out unwritten.
    for (int i = 0; i < 3; ++i)
        std::memcpy(&out[i], &vertices[corners[i]], sizeof(MeshVertex));
    return true;
}

void CGeometryRes::GetVertices(unsigned int* count, MeshVertex** vertices) const
{
    const bool held = HasMeshRawData();
    *count = held ? m_numVertices : 0;
    *vertices = held ? reinterpret_cast<MeshVertex*>(m_rawData) : nullptr;
}

void CGeometryRes::GetIndicies(unsigned int* count, unsigned short** indices) const
{
    // The pointer leads into the resource's own copy, right behind the last vertex, and is dead
    // after DestroyRawData.
    const bool held = HasMeshRawData();
    *count = held ? m_numIndices : 0;
    *indices = held ? reinterpret_cast<unsigned short*>(m_rawData + m_numVertices * sizeof(MeshVertex)) : nullptr;
}

void CGeometryRes::GetStats(CResStats& stats)
{
    CGeometryBaseRes::GetStats(stats);
    stats.memory += m_meshes.Count() * sizeof(CMesh) + m_rawDataSize;
    stats.loaded = true;
}

void CGeometryRes::LogStats()
{
    // Counts reserved capacity, where GetStats counts the meshes in use.
    PrintGeometryStatsLine(m_chunks.Capacity() * sizeof(CChunk) + m_meshes.Capacity() * sizeof(CMesh) + m_rawDataSize +
                           GetDependencies().Capacity() * 4);
}
