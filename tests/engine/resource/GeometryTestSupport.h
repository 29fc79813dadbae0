#pragma once
// Helpers of the geometry tests: mesh files made by the mesh writer put into
// the global file system as in-memory files, and a metadata read from bytes.

#include "core/base/ByteStream.h"
#include "engine/resource/GeometryRes.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tools/meshwriter/MeshWriter.h"

#include <string>
#include <vector>

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline CPath GeometryPath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

// Reads the metadata bytes into the places given and the resource's set list.
inline bool ReadMetaBytes(CGeometryRes& geometry, const std::vector<uint8_t>& bytes, ChunkArray& chunks,
                          ChunkMaterialArray& materials, MeshArray& meshes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t numIndices = 0, numVertices = 0;
    EVertexFormat format = VF_MESH;
    return geometry.ReadMeta(source, numIndices, numVertices, chunks, materials, meshes, format);
}

class CGeometryTest : public CResourceTest
{
protected:
    // "<path>.metabin" and "<path>.qzm" of the mesh; path in game form.
    void AddMesh(const std::string& path, const MeshWriter::SMeshData& mesh)
    {
        AddFile(path + ".metabin", AsText(MeshWriter::WriteMetabin(mesh)));
        AddFile(path + ".qzm", AsText(MeshWriter::WriteQzm(mesh)));
    }
};
