#include "tools/meshwriter/MeshWriter.h"

#include "core/math/HalfFloat.h"
#include "tools/common/WholeFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MeshWriter
{
void PutString(std::vector<uint8_t>& bytes, const std::string& text)
{
    Put(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void PutBounds(std::vector<uint8_t>& bytes, const SBounds& bounds)
{
    Put(bytes, bounds.min);
    Put(bytes, bounds.max);
}

void PutChunk(std::vector<uint8_t>& bytes, const SChunk& chunk)
{
    PutString(bytes, chunk.name);
    PutBounds(bytes, chunk.bounds);
    Put(bytes, chunk.baseIndex);
    Put(bytes, chunk.startIndex);
    Put(bytes, chunk.primCount);
    Put(bytes, chunk.numVertices);
    Put(bytes, chunk.visibilityDistance);
}

namespace
{

void PutChunkMaterial(std::vector<uint8_t>& bytes, const SChunkMaterial& material)
{
    Put(bytes, material.passFlags);
    Put(bytes, static_cast<uint32_t>(material.vectorParams.size()));
    for (const SVectorParam& param : material.vectorParams)
    {
        PutString(bytes, param.name);
        Put(bytes, param.value);
    }
    Put(bytes, static_cast<uint32_t>(material.textParams.size()));
    for (const auto& [key, value] : material.textParams)
    {
        PutString(bytes, key);
        PutString(bytes, value);
    }
}

// A unit vector as RGB10 A2 unsigned-normalised: -1..1 mapped to 0..1023.
uint32_t PackUnitVector(const float v[3])
{
    uint32_t packed = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float unit = std::clamp(v[i] * 0.5f + 0.5f, 0.0f, 1.0f);
        packed |= static_cast<uint32_t>(std::lround(unit * 1023.0f)) << (10 * i);
    }
    return packed | (3u << 30);
}

// One chunk over all indices, one mesh over that chunk, one material.
SMeshData SingleChunk(const std::string& name, const SBounds& bounds, const std::string& material)
{
    SMeshData mesh;
    SChunk chunk;
    chunk.name = name;
    chunk.bounds = bounds;
    mesh.chunks.push_back(chunk);
    SChunkMaterial chunkMaterial;
    chunkMaterial.textParams.emplace_back("Material", material);
    mesh.materials.push_back(chunkMaterial);
    SMesh record;
    record.name = name;
    record.bounds = bounds;
    record.chunkCount = 1;
    mesh.meshes.push_back(record);
    return mesh;
}

// Sets the chunk's triangle and vertex figures from the finished lists.
void FinishSingleChunk(SMeshData& mesh)
{
    mesh.chunks[0].primCount = static_cast<uint32_t>(mesh.indices.size() / 3);
    mesh.chunks[0].numVertices = static_cast<uint32_t>(mesh.vertices.size());
}

// Appends a quad of four corners (counter-clockwise seen from its front) as
// two triangles.
void AddQuad(SMeshData& mesh, const float corners[4][3], const float normal[3])
{
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back(MakeVertex(corners[i], normal, uvs[i]));
    for (uint16_t corner : {0, 1, 2, 0, 2, 3})
        mesh.indices.push_back(static_cast<uint16_t>(first + corner));
}
} // namespace

MeshVertex MakeVertex(const float position[3], const float normal[3], const float uv[2])
{
    MeshVertex vertex{};
    std::memcpy(vertex.m_position, position, sizeof(vertex.m_position));
    // The tangent runs along +u: +x, unless the normal is along x.
    const float tangent[3] = {std::fabs(normal[0]) > 0.5f ? 0.0f : 1.0f, 0.0f,
                              std::fabs(normal[0]) > 0.5f ? -normal[0] : 0.0f};
    vertex.m_tangent = PackUnitVector(tangent);
    vertex.m_color = 0xFFFFFFFFu;
    vertex.m_normal = PackUnitVector(normal);
    vertex.m_uv0[0] = vertex.m_uv1[0] = Half4::FloatToHalf(uv[0]);
    vertex.m_uv0[1] = vertex.m_uv1[1] = Half4::FloatToHalf(uv[1]);
    return vertex;
}

SMeshData MakeBox(const std::string& name, float halfSize, const std::string& material)
{
    const float h = halfSize;
    SMeshData mesh = SingleChunk(name, {{-h, -h, -h}, {h, h, h}}, material);
    // Per face: the outward axis and sign; the corners run counter-clockwise
    // seen from outside.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            float normal[3] = {};
            normal[axis] = sign;
            float corners[4][3] = {};
            static constexpr float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i)
            {
                corners[i][axis] = sign * h;
                corners[i][u] = su[i] * h * sign;
                corners[i][v] = sv[i] * h;
            }
            AddQuad(mesh, corners, normal);
        }
    }
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakePlane(const std::string& name, float halfSize, const std::string& material)
{
    const float h = halfSize;
    SMeshData mesh = SingleChunk(name, {{-h, 0, -h}, {h, 0, h}}, material);
    const float normal[3] = {0, 1, 0};
    const float corners[4][3] = {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}};
    AddQuad(mesh, corners, normal);
    FinishSingleChunk(mesh);
    return mesh;
}

std::vector<uint8_t> WriteMetabin(const SMeshData& mesh)
{
    std::vector<uint8_t> bytes{'M', 'T', 'B', 'I'};
    Put(bytes, uint32_t{1});
    Put(bytes, uint64_t{0});
    Put(bytes, uint64_t{0});
    Put(bytes, static_cast<uint32_t>(mesh.setNames.size()));
    for (const std::string& name : mesh.setNames)
        PutString(bytes, name);
    Put(bytes, static_cast<uint32_t>(mesh.indices.size()));
    Put(bytes, static_cast<uint32_t>(mesh.vertices.size()));
    Put(bytes, static_cast<uint32_t>(mesh.chunks.size()));
    for (const SChunk& chunk : mesh.chunks)
        PutChunk(bytes, chunk);
    Put(bytes, static_cast<uint32_t>(mesh.materials.size()));
    for (const SChunkMaterial& material : mesh.materials)
        PutChunkMaterial(bytes, material);
    Put(bytes, static_cast<uint32_t>(mesh.meshes.size()));
    for (const SMesh& record : mesh.meshes)
    {
        PutString(bytes, record.name);
        PutBounds(bytes, record.bounds);
        Put(bytes, record.chunkStart);
        Put(bytes, record.chunkCount);
        Put(bytes, record.childNum);
    }
    Put(bytes, mesh.vertexFormat);
    return bytes;
}

std::vector<uint8_t> WriteQzm(const SMeshData& mesh)
{
    std::vector<uint8_t> bytes;
    if (mesh.vertexFormat == VF_MESH || mesh.vertexFormat == VF_WATER)
    {
        bytes = {'Q', 'Z', 'M', ' '};
        Put(bytes, uint32_t{3});
        Put(bytes, uint32_t{0}); // stamp: files of ours compare equal across builds
        Put(bytes, uint32_t{0});
    }
    for (const MeshVertex& vertex : mesh.vertices)
        Put(bytes, vertex);
    for (uint16_t index : mesh.indices)
        Put(bytes, index);
    return bytes;
}

std::string WriteMatset(const std::vector<std::string>& setNames)
{
    std::string text;
    for (const std::string& name : setNames)
        text += "[MaterialSet]\r\nName = \"" + name + "\"\r\n";
    return text;
}

bool WriteMeshFiles(const SMeshData& mesh, const std::string& path)
{
    const std::vector<uint8_t> metabin = WriteMetabin(mesh);
    const std::vector<uint8_t> qzm = WriteQzm(mesh);
    bool written = WriteWholeFile((path + ".metabin").c_str(), metabin.data(), metabin.size()) &&
                   WriteWholeFile((path + ".qzm").c_str(), qzm.data(), qzm.size());
    if (written && !mesh.setNames.empty())
    {
        const std::string matset = WriteMatset(mesh.setNames);
        written = WriteWholeFile((path + ".matset").c_str(), matset.data(), matset.size());
    }
    return written;
}
} // namespace MeshWriter
