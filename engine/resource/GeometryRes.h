#pragma once
// CGeometryRes: a static mesh. Its first reference reads the metadata
// ("<path>.metabin") and, depending on the load flag, asks the renderer for a
// geometry object filled from the raw geometry file "<path>.qzm" (no flag),
// keeps a CPU copy of the raw data ("cpu"), or keeps the description only
// ("desc"). The accessors read triangles of a "cpu" mesh of the mesh vertex
// format.
//
// Raw geometry file, little-endian: for the mesh and water vertex formats a
// 16-byte header (magic "QZM ", version 3, a time stamp, 0); then the
// vertices and the 16-bit indices, as many as the metadata counts.
//
// Failure: a missing or damaged metadata file leaves the mesh without chunks
// and render object (logged); a missing raw file, or one too short for the
// metadata's counts, leaves it without raw data that the accessors use: they
// answer false, 0 or null rather than read outside the raw data.
//
// Thread-safety: as CGeometryBaseRes; the accessors are read without a lock
// by holders of a reference.

#include "engine/resource/GeometryBaseRes.h"

#include <cstdint>

class IByteSource;

class CGeometryRes : public CGeometryBaseRes
{
public:
    static constexpr const char* RAW_EXT = ".qzm";
    static constexpr char QZM_HEADER[4] = {'Q', 'Z', 'M', ' '};
    static constexpr uint32_t QZM_FILE_VERSION = 3;
    // Bytes of the header of mesh and water vertex files.
    static constexpr uint32_t QZM_HEADER_SIZE = 16;

    explicit CGeometryRes(const CPath& path);
    ~CGeometryRes() override;

    // --- Resource operations ---
    bool Create() override { return true; }
    void Destroy() override {}
    void LogStats() override;
    // The base's, plus the meshes and the raw data; always loaded.
    void GetStats(CResStats& stats) override;
    void GPULoad() override;
    void GPUUnload() override;
    bool IsSkinned() const override { return false; }

    // --- Raw data ---
    // Reads the raw file, after its header, into the CPU copy; false, with
    // nothing kept, when it is missing, shorter than its header or cut short.
    bool ReadRawData();
    // The same from a byte source holding the whole file.
    bool ReadRawData(IByteSource& source);
    void DestroyRawData();

    // --- Reading ---
    // The first mesh of that name, or null.
    const CMesh* GetMesh(String name) const;
    const MeshArray& GetMeshes() const { return m_meshes; }
    uint32_t GetNumChunks() const { return m_chunks.Count(); }
    // The chunk's triangle count; 0 for a chunk number out of range.
    uint32_t GetNumTris(unsigned int chunk) const;
    // Copies the three corners of triangle tri of the chunk; false, out
    // untouched, when the triangle or a corner lies outside the raw data.
    bool GetTri(unsigned int chunk, unsigned int tri, MeshVertex* out) const;
    // The vertex count and the first vertex; 0 and null without mesh-format
    // raw data.
    void GetVertices(unsigned int* count, MeshVertex** vertices) const;
    // The index count and the first index; 0 and null likewise.
    void GetIndicies(unsigned int* count, unsigned short** indices) const;
    const uint8_t* GetRawData() const { return m_rawData; }
    uint32_t GetRawDataSize() const { return m_rawDataSize; }
    bool IsMetaLoaded() const { return m_metaLoaded; }
    EVertexFormat GetVertexFormat() const { return m_vertexFormat; }

protected:
    // Filled by GPULoad from the metadata file, or in memory by a derived
    // resource that makes its own metadata.
    MeshArray m_meshes;
    bool m_metaLoaded = false;

private:
    // Whether the raw data holds the metadata's vertices and indices as mesh
    // vertices.
    bool HasMeshRawData() const;

    uint8_t* m_rawData = nullptr; // memory group 6, owned
    uint32_t m_rawDataSize = 0;
    EVertexFormat m_vertexFormat = VF_MESH;
};
