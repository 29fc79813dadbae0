/*
 * Builds simple meshes in memory and turns them into the byte images of the mesh files. A maker of
 * a single shape first calls SingleChunk for the records, then appends vertices and indices,
 * mostly through AddQuad, and calls FinishSingleChunk last, because the chunk's counts are read
 * off the finished lists. Translate and the Combine functions place and join such pieces,
 * adjusting the records while the indices stay as they are. WriteMeshFiles then serialises the
 * result: records and counts go to the metabin, raw vertices and indices to the qzm.
 */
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
    // The length counts bytes and no terminator follows, so an empty string takes four bytes.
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

// Each list is preceded by its 32-bit count, so a reader can tell where it ends; the six pass
// flags and a parameter's four floats have a fixed size and carry no count.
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
        // With rounding to the nearest step, -1 gives 0, 0 gives 511.5 and so 512, and 1 gives
        // 1023. The clamp keeps a component slightly outside -1..1 from spilling into its
        // neighbour's ten bits.
        const float unit = std::clamp(v[i] * 0.5f + 0.5f, 0.0f, 1.0f);
        packed |= static_cast<uint32_t>(std::lround(unit * 1023.0f)) << (10 * i);
    }
    // x sits in the lowest ten bits, then y, then z; both alpha bits are set.
    return packed | (3u << 30);
}

// One chunk over all indices, one mesh over that chunk, one material.
SMeshData SingleChunk(const std::string& name, const SBounds& bounds, const std::string& material)
{
    // Base vertex, start index and chunk start stay 0, as the piece is alone in its mesh; Combine
    // moves them later. The chunk's counts are also 0 until FinishSingleChunk runs.
    SMeshData mesh;
    SChunk chunk;
    chunk.name = name;
    chunk.bounds = bounds;
    mesh.chunks.push_back(chunk);
    SChunkMaterial chunkMaterial;
    // The material's name must stay the first text entry: the sample level's NameDiffuseTextures
    // reads entry 0 as that name.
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
    // Needs the complete lists: quads added afterwards would not be counted. A box has 36 indices
    // and 24 vertices here, giving 12 triangles.
    mesh.chunks[0].primCount = static_cast<uint32_t>(mesh.indices.size() / 3);
    mesh.chunks[0].numVertices = static_cast<uint32_t>(mesh.vertices.size());
}

// Appends a quad of four corners (counter-clockwise seen from its front) as
// two triangles.
void AddQuad(SMeshData& mesh, const float corners[4][3], const float normal[3])
{
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Corner numbers are offset by the vertices already present, so the second quad of a mesh uses
    // 4, 5, 6 and 4, 6, 7. Indices have 16 bits, which limits a piece built this way to 65536
    // vertices.
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back(MakeVertex(corners[i], normal, uvs[i]));
    for (uint16_t corner : {0, 1, 2, 0, 2, 3})
        mesh.indices.push_back(static_cast<uint16_t>(first + corner));
}

// The six faces of the box from lo to hi. Per face: the outward axis and
// sign; the corners run counter-clockwise seen from outside.
void AddBoxFaces(SMeshData& mesh, const float lo[3], const float hi[3])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            // u and v are the next two axes in cyclic order, so that u × v points along +axis; for
            // axis 0 they are y and z.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            float normal[3] = {};
            normal[axis] = sign;
            float corners[4][3] = {};
            static constexpr float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i)
            {
                corners[i][axis] = sign > 0 ? hi[axis] : lo[axis];
                // On the negative side u is mirrored, which reverses the winding. The +x face goes
                // from low y to high y and then up z, the -x face from high y to low y and then up
                // z, so both face outward.
                corners[i][u] = su[i] * sign > 0 ? hi[u] : lo[u];
                corners[i][v] = sv[i] > 0 ? hi[v] : lo[v];
            }
            AddQuad(mesh, corners, normal);
        }
    }
}
} // namespace

// Both texture coordinate sets receive the same values, stored as half floats. Vertices do not
// share normals across faces, which is why the makers add four new ones per quad.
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
    const float lo[3] = {-h, -h, -h}, hi[3] = {h, h, h};
    SMeshData mesh = SingleChunk(name, {{-h, -h, -h}, {h, h, h}}, material);
    AddBoxFaces(mesh, lo, hi);
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakePlane(const std::string& name, float halfSize, const std::string& material)
{
    const float h = halfSize;
    SMeshData mesh = SingleChunk(name, {{-h, 0, -h}, {h, 0, h}}, material);
    const float normal[3] = {0, 1, 0};
    // Going along +x and then towards -z turns counter-clockwise about +Y, so the winding agrees
    // with the normal.
    const float corners[4][3] = {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}};
    AddQuad(mesh, corners, normal);
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakeTuft(const std::string& name, float halfSize, const std::string& material)
{
    // The quads are 2h high but stand on z = 0, so the bounds run from 0 to 2h in z and not from
    // -h to h.
    const float h = halfSize, top = 2.0f * halfSize;
    SMeshData mesh = SingleChunk(name, {{-h, -h, 0}, {h, h, top}}, material);
    // The two ground corners come first, so AddQuad gives them v = 0 and the top corners v = 1.
    const float alongX[4][3] = {{-h, 0, 0}, {h, 0, 0}, {h, 0, top}, {-h, 0, top}};
    const float facingY[3] = {0, -1, 0};
    AddQuad(mesh, alongX, facingY);
    const float alongY[4][3] = {{0, h, 0}, {0, -h, 0}, {0, -h, top}, {0, h, top}};
    const float facingX[3] = {-1, 0, 0};
    AddQuad(mesh, alongY, facingX);
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakeScreen(const std::string& name, float halfWidth, const std::string& material)
{
    const float w = halfWidth, h = halfWidth * 0.5f;
    SMeshData mesh = SingleChunk(name, {{-w, 0, -h}, {w, 0, h}}, material);
    const float normal[3] = {0, -1, 0};
    // Top left, top right, bottom right, bottom left, with their texture
    // coordinates; counter-clockwise from the front: 3, 2, 1 and 3, 1, 0.
    const float corners[4][3] = {{-w, 0, h}, {w, 0, h}, {w, 0, -h}, {-w, 0, -h}};
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back(MakeVertex(corners[i], normal, uvs[i]));
    // These corners run clockwise seen from the front, so AddQuad's order 0, 1, 2 would face +Y.
    // The indices are therefore written out: 3, 2, 1 goes along +x and then up z, which faces -Y
    // like the normal.
    mesh.indices = {3, 2, 1, 3, 1, 0};
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakeSlab(const std::string& name, float halfX, float halfY, float thickness, const std::string& material)
{
    // The top is at z = 0, so the z later given to Translate is the height of the top face, not of
    // the bottom or the centre.
    const float lo[3] = {-halfX, -halfY, -thickness}, hi[3] = {halfX, halfY, 0.0f};
    SMeshData mesh = SingleChunk(name, {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}}, material);
    AddBoxFaces(mesh, lo, hi);
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakeRamp(const std::string& name, float halfWidth, float length, float height, const std::string& material)
{
    SMeshData mesh = SingleChunk(name, {{0, -halfWidth, 0}, {length, halfWidth, height}}, material);
    const float slope = std::sqrt(length * length + height * height);
    // The slope direction (length, height) turned a quarter and scaled to unit length. For length
    // 4 and height 1.5 the slope is about 4.27 and the normal about (-0.35, 0, 0.94). Length and
    // height must not both be 0, or this divides by zero.
    const float normal[3] = {-height / slope, 0, length / slope};
    const float corners[4][3] = {
        {0, -halfWidth, 0}, {length, -halfWidth, height}, {length, halfWidth, height}, {0, halfWidth, 0}};
    AddQuad(mesh, corners, normal);
    FinishSingleChunk(mesh);
    return mesh;
}

SMeshData MakeSteps(const std::string& name, int count, float halfWidth, float depth, float rise,
                    const std::string& material)
{
    SMeshData mesh = SingleChunk(name, {{0, -halfWidth, 0}, {count * depth, halfWidth, count * rise}}, material);
    const float w = halfWidth;
    for (int i = 0; i < count; ++i)
    {
        // Edges are computed from the step number rather than summed up, so the end of one step
        // equals the start of the next exactly. With depth 0.4 and rise 0.2, step 2 spans x 0.8 to
        // 1.2, its riser z 0.4 to 0.6, and its tread lies at 0.6.
        const float x0 = i * depth, x1 = (i + 1) * depth, z0 = i * rise, z1 = (i + 1) * rise;
        const float riserNormal[3] = {-1, 0, 0}, treadNormal[3] = {0, 0, 1};
        const float riser[4][3] = {{x0, w, z0}, {x0, -w, z0}, {x0, -w, z1}, {x0, w, z1}};
        const float tread[4][3] = {{x0, -w, z1}, {x1, -w, z1}, {x1, w, z1}, {x0, w, z1}};
        AddQuad(mesh, riser, riserNormal);
        AddQuad(mesh, tread, treadNormal);
    }
    FinishSingleChunk(mesh);
    return mesh;
}

void Translate(SMeshData& mesh, float x, float y, float z)
{
    const float offset[3] = {x, y, z};
    // Bounds are stored in both the chunk and the mesh records and are not recomputed from the
    // vertices, so both copies have to move with them.
    auto move = [&](SBounds& bounds)
    {
        for (int i = 0; i < 3; ++i)
        {
            bounds.min[i] += offset[i];
            bounds.max[i] += offset[i];
        }
    };
    for (MeshVertex& vertex : mesh.vertices)
    {
        for (int i = 0; i < 3; ++i)
            vertex.m_position[i] += offset[i];
    }
    for (SChunk& chunk : mesh.chunks)
        move(chunk.bounds);
    for (SMesh& record : mesh.meshes)
        move(record.bounds);
}

SMeshData Combine(const std::vector<SMeshData>& pieces)
{
    SMeshData out;
    for (const SMeshData& piece : pieces)
    {
        // The bases are taken before anything of the piece is appended; taken later they would
        // include the piece itself. When two boxes are joined, the second gets base vertex 24,
        // start index 36 and chunk start 1.
        const auto vertexBase = static_cast<uint32_t>(out.vertices.size());
        const auto indexBase = static_cast<uint32_t>(out.indices.size());
        const auto chunkBase = static_cast<uint32_t>(out.chunks.size());
        out.vertices.insert(out.vertices.end(), piece.vertices.begin(), piece.vertices.end());
        out.indices.insert(out.indices.end(), piece.indices.begin(), piece.indices.end());
        for (SChunk chunk : piece.chunks)
        {
            // Indices stay relative to their chunk's base vertex.
            chunk.baseIndex += vertexBase;
            chunk.startIndex += indexBase;
            out.chunks.push_back(chunk);
        }
        out.materials.insert(out.materials.end(), piece.materials.begin(), piece.materials.end());
        for (SMesh record : piece.meshes)
        {
            record.chunkStart += chunkBase;
            out.meshes.push_back(record);
        }
    }
    return out;
}

SMeshData CombineAsOneMesh(const std::string& name, const std::vector<SMeshData>& pieces)
{
    SMeshData out = Combine(pieces);
    SMesh record;
    record.name = name;
    // The union starts from the first piece's bounds, since starting from zeros would stretch the
    // box to the origin. Without pieces the bounds stay zero and the mesh has no chunks.
    record.bounds = out.meshes.empty() ? SBounds() : out.meshes[0].bounds;
    for (const SMesh& piece : out.meshes)
    {
        for (int i = 0; i < 3; ++i)
        {
            record.bounds.min[i] = std::min(record.bounds.min[i], piece.bounds.min[i]);
            record.bounds.max[i] = std::max(record.bounds.max[i], piece.bounds.max[i]);
        }
    }
    record.chunkCount = static_cast<uint32_t>(out.chunks.size());
    // One record replaces those of the pieces, covering every chunk from 0; chunks and materials
    // keep their order, so each chunk still matches its material.
    out.meshes = {record};
    return out;
}

SMeshData CombineWithChildren(const SMeshData& parent, const std::vector<SMeshData>& children)
{
    std::vector<SMeshData> pieces = {parent};
    pieces.insert(pieces.end(), children.begin(), children.end());
    SMeshData out = Combine(pieces);
    // Meshes follow the order of the pieces, so record 0 is the parent's first; the parent must
    // therefore have at least one mesh. Any child count it had is overwritten.
    out.meshes[0].childNum = static_cast<uint32_t>(children.size());
    return out;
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
    // Only the counts of indices and vertices are stored here; the data itself goes to the qzm,
    // which holds no counts of its own.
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
    // The vertex format is a single byte at the very end, after the mesh records.
    Put(bytes, mesh.vertexFormat);
    return bytes;
}

std::vector<uint8_t> WriteQzm(const SMeshData& mesh)
{
    std::vector<uint8_t> bytes;
    // Other formats get no header, and their image begins directly with the first vertex.
    if (mesh.vertexFormat == VF_MESH || mesh.vertexFormat == VF_WATER)
    {
        bytes = {'Q', 'Z', 'M', ' '};
        Put(bytes, uint32_t{3});
        Put(bytes, uint32_t{0}); // stamp: files of ours compare equal across builds
        Put(bytes, uint32_t{0});
    }
    // All vertices come before the indices, so the index data starts at the header size plus the
    // vertex count times the size of a MeshVertex.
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
    // Both images are complete before a file is opened. The writes stop at the first failure, and
    // files already written stay on disk, so false can leave a partial set behind.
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
