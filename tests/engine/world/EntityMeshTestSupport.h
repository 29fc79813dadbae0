#pragma once
// The mesh of the mesh entity tests: a box of the mesh writer cut into three
// chunks, "lid", "side" and "side", of one sub-mesh "Box", in the material
// sets "base" and "snow" (or in none), read from its metadata bytes. Every chunk material binds
// fColoring (set s: (s + 1, s + 1, s + 1, 1)), fAlphaTest (0.5) and
// fAlphaMultiplier (1); the first chunk also binds fEmissiveMultiplier. The
// lid is drawn with the "crate" material in the base set, which sets
// fColoring, and with "rust" (no parameters) in the snow set; the sides with
// "rust" in both. The geometry counts the references given back instead of
// unloading.

#include "core/base/ByteStream.h"
#include "core/base/Path.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "tools/meshwriter/MeshWriter.h"

#include <string>
#include <vector>

inline CPath MeshTestPath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

class CMeshTestGeometry : public CGeometryRes
{
public:
    static constexpr uint32_t ChunkCount = 3;

    explicit CMeshTestGeometry(bool withSets = true)
        : CGeometryRes(MeshTestPath("meshes\\crate"))
        , m_crate(MeshTestPath("meshes\\materials\\crate"))
        , m_rust(MeshTestPath("meshes\\materials\\rust"))
    {
        m_crate.m_params.Insert(String("fColoring"), Vec4(0.5f, 0.25f, 2.0f, 1.0f));
        MeshWriter::SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "crate");
        const MeshWriter::SChunk whole = mesh.chunks[0];
        const MeshWriter::SChunkMaterial material = mesh.materials[0];
        mesh.chunks.clear();
        mesh.materials.clear();
        const char* const names[ChunkCount] = {"lid", "side", "side"};
        for (uint32_t i = 0; i < ChunkCount; ++i)
        {
            MeshWriter::SChunk chunk = whole;
            chunk.name = names[i];
            chunk.startIndex = 12 * i;
            chunk.primCount = 4;
            chunk.bounds.min[1] = float(i);
            mesh.chunks.push_back(chunk);
        }
        if (withSets)
            mesh.setNames = {"base", "snow"};
        m_setCount = withSets ? 2 : 1;
        for (uint32_t i = 0; i < ChunkCount * m_setCount; ++i)
            mesh.materials.push_back(material);
        mesh.meshes[0].chunkCount = ChunkCount;
        const std::vector<uint8_t> bytes = MeshWriter::WriteMetabin(mesh);
        CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EVertexFormat format = VF_MESH;
        m_valid = ReadMeta(source, m_numIndices, m_numVertices, m_chunks, m_chunkMaterials, m_meshes, format);
        m_metaLoaded = m_valid;
        for (uint32_t set = 0; set < m_setCount && m_valid; ++set)
            for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
            {
                CChunkMaterial& bound = m_chunkMaterials[chunk + ChunkCount * set];
                const float s = float(set + 1);
                auto& constants = bound.m_shaderBind.m_constants;
                constants.PushBack(CBParam{Vec4(s, s, s, 1), SP_fColoring});
                constants.PushBack(CBParam{Vec4(0.5f, 0.5f, 0.5f, 0.5f), SP_fAlphaTest});
                constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fAlphaMultiplier});
                if (chunk == 0)
                    constants.PushBack(CBParam{Vec4(2, 2, 2, 0), SP_fEmissiveMultiplier});
                bound.m_material = chunk == 0 && set == 0 ? &m_crate : &m_rust;
            }
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    // Every chunk material binds the parameter too, at zero.
    void BindEverywhere(EShaderParam param)
    {
        for (CChunkMaterial& material : m_chunkMaterials)
            material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(0, 0, 0, 0), param});
    }

    // The chunk material's own value of the parameter.
    Vec4 Bound(uint32_t chunk, uint32_t set, EShaderParam param) const
    {
        for (const CBParam& constant : m_chunkMaterials[chunk + ChunkCount * set].m_shaderBind.m_constants)
            if (constant.m_param == param)
                return constant.m_value;
        return Vec4(0, 0, 0, 0);
    }

    CMaterialRes m_crate;
    CMaterialRes m_rust;
    uint32_t m_setCount = 1;
    bool m_valid = false;
    int m_references = 1;
};
