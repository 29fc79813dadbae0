#include "engine/resource/GeometryMeta.h"

#include "core/base/ByteStream.h"
#include "core/base/StringBuffer.h"
#include "engine/resource/ResourceBytes.h"

#include <cstdint>
#include <utility>

void CChunkMaterial::SetFlags(unsigned char value)
{
    for (uint8_t& flags : m_passFlags)
        flags = value;
}

namespace MetaBytes
{
bool ReadCount(IByteSource& source, uint64_t minBytes, uint32_t& count)
{
    return ResourceBytes::Read(source, count) && static_cast<uint64_t>(count) * minBytes <= source.GetBytesLeft();
}

bool ReadString(IByteSource& source, String& value)
{
    uint32_t length = 0;
    TDynArray<char> text;
    if (!ResourceBytes::Read(source, length) || length > MaxStringLength ||
        !ResourceBytes::ReadBlock(source, length, text))
        return false;
    value = length ? String(CStringBuffer(text.Data(), static_cast<int>(length))) : String();
    return true;
}

bool ReadBox(IByteSource& source, Box& box)
{
    return ResourceBytes::Read(source, box.min) && ResourceBytes::Read(source, box.max);
}

bool ReadStringParams(IByteSource& source, CChunkMaterial& material)
{
    uint32_t count = 0;
    if (!ReadCount(source, MinStringParamBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        String key, value;
        if (!ReadString(source, key) || !ReadString(source, value))
            return false;
        material.m_stringParams.Insert(key, value);
    }
    return true;
}

bool ReadChunk(IByteSource& source, CChunk& chunk)
{
    using ResourceBytes::Read;
    return ReadString(source, chunk.m_name) && ReadBox(source, chunk.m_bounds) && Read(source, chunk.m_baseIndex) &&
           Read(source, chunk.m_startIndex) && Read(source, chunk.m_primCount) && Read(source, chunk.m_numVertices) &&
           Read(source, chunk.m_visibilityDistance);
}
} // namespace MetaBytes

namespace
{
using namespace MetaBytes;
using ResourceBytes::Read;

constexpr uint64_t MinChunkMaterialBytes = ShaderPassCount + 2 * sizeof(uint32_t);
constexpr uint64_t MinVectorParamBytes = MinStringBytes + sizeof(Vec4);
constexpr uint64_t MinMeshBytes = MinStringBytes + sizeof(Box) + 3 * sizeof(uint32_t);

bool ReadChunkMaterial(IByteSource& source, CChunkMaterial& material)
{
    uint32_t count = 0;
    if (!Read(source, material.m_passFlags) || !ReadCount(source, MinVectorParamBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        String name;
        Vec4 value;
        if (!ReadString(source, name) || !Read(source, value))
            return false;
        material.m_vectorParams.Insert(name, value);
    }
    return ReadStringParams(source, material);
}

bool ReadMesh(IByteSource& source, CMesh& mesh)
{
    return ReadString(source, mesh.m_name) && ReadBox(source, mesh.m_bounds) && Read(source, mesh.m_chunkStart) &&
           Read(source, mesh.m_chunkCount) && Read(source, mesh.m_childNum);
}

// The ranges that later steps index with: chunk triangles inside the index
// list, mesh chunk runs inside the chunk list.
bool IsConsistent(const SGeometryMeta& meta)
{
    for (const CChunk& chunk : meta.m_chunks)
    {
        if (chunk.m_startIndex + 3 * static_cast<uint64_t>(chunk.m_primCount) > meta.m_numIndices)
            return false;
    }
    for (const CMesh& mesh : meta.m_meshes)
    {
        if (static_cast<uint64_t>(mesh.m_chunkStart) + mesh.m_chunkCount > meta.m_chunks.Count())
            return false;
    }
    return true;
}

bool ReadMetaBody(IByteSource& source, SGeometryMeta& meta)
{
    uint32_t magic = 0, version = 0;
    uint64_t unused[2] = {};
    if (!Read(source, magic) || !Read(source, version) || !Read(source, unused))
        return false;
    if (!ReadRecords(source, MinStringBytes, meta.m_setNames, ReadString))
        return false;
    if (!Read(source, meta.m_numIndices) || !Read(source, meta.m_numVertices))
        return false;
    if (!ReadRecords(source, MinChunkBytes, meta.m_chunks, ReadChunk))
        return false;
    // One chunk material per chunk and set.
    const uint64_t sets = meta.m_setNames.Count() > 0 ? meta.m_setNames.Count() : 1;
    if (!ReadRecords(source, MinChunkMaterialBytes, meta.m_chunkMaterials, ReadChunkMaterial,
                     meta.m_chunks.Count() * sets) ||
        !ReadRecords(source, MinMeshBytes, meta.m_meshes, ReadMesh))
        return false;
    uint8_t format = 0;
    if (!Read(source, format) || format >= VF_COUNT)
        return false;
    meta.m_vertexFormat = static_cast<EVertexFormat>(format);
    return IsConsistent(meta);
}
} // namespace

bool ReadMetabin(IByteSource& source, SGeometryMeta& meta)
{
    SGeometryMeta read;
    if (!source.IsValid() || !ReadMetaBody(source, read))
        return false;
    meta = std::move(read);
    return true;
}
