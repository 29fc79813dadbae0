// The import of a skinned mesh from the scene of its physics-kit file: the
// mesh bindings' meshes become chunks over one vertex array and one 16-bit
// index array, in the record form the skin file stores.
//
// Indices are 16-bit and relative to their chunk's base vertex, so the import
// keeps a base vertex counter over the whole run of sections: a buffer whose
// indices, shifted to count from the counter, would pass 65535 starts a new
// run at its own first vertex.
//
// The import reads only 16-bit triangle lists (the kit file's reader keeps
// their indices inside their section), and vertex elements in the form it
// reads them: floats for positions, directions and texture coordinates, four
// bytes for blend weights and bone indices. A file with another index buffer
// is refused before anything is imported, and another element is skipped,
// both with a log line.
#include "engine/resource/SkinnedMeshRes.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/VertexCacheOptimizer.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Usage = hkxVertexDescription::DataUsage;
using Decl = hkxVertexDescription::ElementDecl;

// Largest difference, per matrix element, at which CheckMatrices still takes two bindings' bone
// matrices as equal.
constexpr float MatrixTolerance = 0.01f;
constexpr uint32_t MaxIndex16 = 65535;
constexpr uint32_t CacheBatchSize = 256;
constexpr size_t MaxTextureNameLength = 1023;
// The two bits above the three 10-bit codes of a packed direction. PackDirection leaves them 0 and
// UnpackDirection masks them out, so they can carry the sign of the tangent frame.
constexpr uint32_t MirroredTangentBits = 3u << 30;

// One element of a section's vertices: the first declaration of its usage,
// when it has the form the import reads.
struct SElement
{
    // Points into the scene's vertex buffer without copying it, so an element may be used only
    // while the import holds its reference to the kit file.
    const uint8_t* data = nullptr;
    uint32_t stride = 0;

    const uint8_t* At(uint32_t vertex) const { return data + size_t(vertex) * stride; }
    explicit operator bool() const { return data != nullptr; }
};

// Floats read per vertex (0: four bytes copied).
uint32_t FloatsRead(Usage usage)
{
    switch (usage)
    {
        case hkxVertexDescription::HKX_DU_POSITION:
        case hkxVertexDescription::HKX_DU_NORMAL:
        case hkxVertexDescription::HKX_DU_TANGENT:
        case hkxVertexDescription::HKX_DU_BINORMAL: return 3;
        case hkxVertexDescription::HKX_DU_TEXCOORD: return 2;
        default: return 0;
    }
}

SElement FindElement(const hkxVertexBuffer& buffer, Usage usage, const String& path)
{
    // A missing element and an unusable one both come back empty, and the caller then leaves the
    // zeroed field of the vertex as it is; only the unusable one is logged.
    const Decl* decl = buffer.getVertexDesc().getElementDecl(usage, 0);
    if (!decl)
        return {};
    const uint32_t floats = FloatsRead(usage);
    const int bytes = hkxVertexDescription::getByteSizeForType(decl->m_type) * decl->m_numElements;
    // Float usages may have more components than are read: a position of four floats passes, and
    // its fourth is ignored.
    const bool usable =
        floats > 0 ? decl->m_type == hkxVertexDescription::HKX_DT_FLOAT && decl->m_numElements >= floats : bytes >= 4;
    if (!usable)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Vertex element of usage %u in mesh '%s' is not in a form read; skipped\n",
                          static_cast<unsigned>(usage), path.c_str());
        return {};
    }
    return {static_cast<const uint8_t*>(buffer.getVertexDataPtr(*decl)), decl->m_byteStride};
}

void ReadFloats(const uint8_t* source, float* out, uint32_t count) { std::memcpy(out, source, count * sizeof(float)); }

// A direction component as a 10-bit code: (value + 1) x 511.5, limited to
// 0..1023, truncated (not-a-number gives 0).
uint32_t PackComponent(float value)
{
    // Maps -1 to 0, 0 to 511 (from 511.5) and 1 to 1023.
    float code = (value + 1.0f) * 511.5f;
    // The negated test also catches not-a-number, which a plain test for less than 0 would let
    // through to the integer conversion, where the result is undefined.
    if (!(code >= 0.0f))
        code = 0.0f;
    if (code > 1023.0f)
        code = 1023.0f;
    return static_cast<uint32_t>(code);
}

// x takes bits 0 to 9, y bits 10 to 19 and z bits 20 to 29. The input is not normalised here, only
// limited per component.
uint32_t PackDirection(const float* v)
{
    return PackComponent(v[0]) | (PackComponent(v[1]) << 10) | (PackComponent(v[2]) << 20);
}

// Code 511 gives 0 and 1023 gives 1, while code 0 gives -511/512. Packing the result again returns
// the same code c, because ((c - 511) / 512 + 1) x 511.5 always lies from c up to, but below, c +
// 1. ImportMeshSection relies on this when it repacks a tangent.
void UnpackDirection(uint32_t packed, float* out)
{
    for (uint32_t i = 0; i < 3; ++i)
        out[i] = (static_cast<float>((packed >> (10 * i)) & 0x3FFu) - 511.0f) / 512.0f;
}

// Sorts the four weights into descending order, the bone indices with them;
// equal weights keep their order.
void SortWeights(uint8_t* weights, uint8_t* bones)
{
    // Weights 10, 200, 45, 0 become 200, 10, 45, 0 in the first round and 200, 45, 10, 0 in the
    // second. Each swap moves the bone index too, or a weight would end up on another bone.
    for (uint32_t place = 0; place < 3; ++place)
    {
        for (uint32_t other = place + 1; other < 4; ++other)
        {
            if (weights[other] > weights[place])
            {
                std::swap(weights[other], weights[place]);
                std::swap(bones[other], bones[place]);
            }
        }
    }
}

// The texture's name without folders and extension, at most 1023 characters.
String BareTextureName(const char* fileName)
{
    // A null name is treated as empty, since a std::string must not be built from a null pointer.
    std::string name = fileName ? fileName : "";
    const size_t slash = name.rfind('\\');
    // The folders go first, so that a dot in a folder name cannot be taken for the start of the
    // extension. Only the last dot cuts: "maps\wall.d.tga" becomes "wall.d".
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.size() > MaxTextureNameLength)
        name.resize(MaxTextureNameLength);
    return String(name.c_str());
}

// The parameter name under which ImportMaterial stores a texture; null for the other usages, whose
// stages it then skips.
const char* TextureParameter(hkxMaterial::TextureType hint)
{
    switch (hint)
    {
        case hkxMaterial::TEX_DIFFUSE: return "Diffuse";
        case hkxMaterial::TEX_NORMAL: return "Normal";
        case hkxMaterial::TEX_SPECULAR: return "Specular";
        case hkxMaterial::TEX_EMISSIVE: return "Emissive";
        default: return nullptr;
    }
}

// Relative to the buffer's own vertex base offset; 0 for a buffer without indices.
uint32_t LargestIndex(const hkxIndexBuffer& buffer)
{
    uint32_t largest = 0;
    for (int i = 0; i < buffer.m_indices16.getSize(); ++i)
        largest = std::max<uint32_t>(largest, buffer.m_indices16[i]);
    return largest;
}

// Why the import cannot take the index buffer; null when it can.
const char* RefusedIndexBuffer(const hkxIndexBuffer& buffer)
{
    if (buffer.m_indexType != hkxIndexBuffer::INDEX_TYPE_TRI_LIST)
        return "is not a triangle list";
    // The sizes must agree because ImportMeshSection reads m_length entries from m_indices16.
    if (buffer.m_indices32.getSize() > 0 || static_cast<uint32_t>(buffer.m_indices16.getSize()) != buffer.m_length)
        return "does not hold 16-bit indices";
    return nullptr;
}

// A section without a vertex buffer counts as 0 vertices and adds none to the mesh.
uint32_t SectionVertexCount(const hkxMeshSection& section)
{
    return section.m_vertexBuffer ? static_cast<uint32_t>(section.m_vertexBuffer->getNumVertices()) : 0;
}

// The index buffers of all sections of the meshes of all bindings; false,
// with a log line per refused buffer, when one cannot be imported.
bool CountIndexBuffers(const hkaAnimationContainer& container, const String& path, uint32_t& count)
{
    // The scan goes on after a refused buffer so that one run logs them all. It visits bindings,
    // sections and buffers just as the import does, so a mesh bound twice counts twice, and the
    // count equals the number of chunks the import will add.
    bool importable = true;
    count = 0;
    for (int b = 0; b < container.m_skins.getSize(); ++b)
    {
        const hkxMesh* mesh = container.m_skins[b]->m_mesh;
        if (!mesh)
            continue;
        for (int s = 0; s < mesh->m_sections.getSize(); ++s)
        {
            const hkxMeshSection& section = *mesh->m_sections[s];
            for (int i = 0; i < section.m_indexBuffers.getSize(); ++i)
            {
                const char* reason = RefusedIndexBuffer(*section.m_indexBuffers[i]);
                if (reason)
                {
                    GLogSystem.PrintF(
                        nullptr, LOG_ERROR,
                        "Skinned mesh '%s': index buffer %d of section %d of binding %d %s; not imported\n",
                        path.c_str(), i, s, b, reason);
                    importable = false;
                }
                ++count;
            }
        }
    }
    return importable;
}
} // namespace

// Works in two passes: the first checks and counts every index buffer, the second appends
// vertices, indices and chunks. The counts and chunks are reset at the start, so a failed import
// leaves an empty mesh. Every return after the kit was obtained has to give back its reference.
bool CAnimSkinnedMeshRes::ImportFromHKX()
{
    const String path = GetPath().AsString();
    CHavokRes* kit = GHavokRes.GetRes(GetPath(), 0);
    m_numIndices = 0;
    m_numVertices = 0;
    m_chunks.Clear();
    if (!kit)
        return false;

    const hkRootLevelContainer* root = kit->GetRootLevelContainer();
    const hkxScene* scene = kit->GetHavokScene();
    const hkaAnimationContainer* container = kit->GetAnimationContainer();
    uint32_t totalBuffers = 0;
    if (!root || !scene || !container || container->m_skins.getSize() == 0 ||
        !CountIndexBuffers(*container, path, totalBuffers))
    {
        kit->RemoveRef(0);
        return false;
    }

    // The first binding supplies the bone matrices for the whole mesh. This must come before the
    // loop, where CheckMatrices compares each binding with them; a difference is only logged and
    // does not stop the import.
    ImportMatrices(container->m_skins[0]);

    m_chunks.Reserve(totalBuffers);
    // Sized in advance for all material sets, as ImportMeshSection writes to the slot of a chunk
    // without growing the array. The import fills only the first totalBuffers entries.
    m_chunkMaterials.Resize(totalBuffers * GetMaterialSetCount());

    // The base vertex of the current run. It is passed by reference through all bindings, so small
    // sections in a row can share one base.
    unsigned int counter = 0;
    bool mismatched = false;
    for (int b = 0; b < container->m_skins.getSize(); ++b)
    {
        const hkaMeshBinding* binding = container->m_skins[b];
        ImportMeshBinding(binding, scene, counter);
        if (!CheckMatrices(binding))
            mismatched = true;
    }
    if (mismatched)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "X-Forms not reset in MAX in mesh '%s'\n", path.c_str());

    // Has to run before the reference is given back, because the scene belongs to the kit file.
    ImportBoundingBoxPoints(scene);
    kit->RemoveRef(0);
    return true;
}

void CAnimSkinnedMeshRes::ImportMatrices(const hkaMeshBinding* binding)
{
    const uint32_t count = static_cast<uint32_t>(binding->m_boneFromSkinMeshTransforms.getSize());
    // Frees the matrices of an earlier import; a binding without transforms leaves a null pointer
    // and a bone count of 0.
    GFree(m_boneMatrices);
    m_boneMatrices = count ? static_cast<Matrix*>(GMallocTagged(count * sizeof(Matrix), MEMTAG_SKINNED)) : nullptr;
    m_boneCount = count;
    for (uint32_t i = 0; i < count; ++i)
        HavokTransformToMatrix(&m_boneMatrices[i], binding->m_boneFromSkinMeshTransforms[static_cast<int>(i)]);
}

// Searches depth first, a node before its children, for the node whose object is a skin binding of
// this mesh. Null when there is none, and the chunks then get an empty name.
hkxNode* CAnimSkinnedMeshRes::FindMeshInScene(const hkxMesh* mesh, const hkxNode* node)
{
    if (!node)
        return nullptr;
    const hkClass* objectClass = node->m_object.getClass();
    // The class is compared first because the cast is valid only for a skin binding object.
    if (objectClass == &hkxSkinBinding::staticClass() &&
        static_cast<const hkxSkinBinding*>(node->m_object.val())->m_mesh.val() == mesh)
        return const_cast<hkxNode*>(node);
    for (int i = 0; i < node->m_children.getSize(); ++i)
    {
        if (hkxNode* found = FindMeshInScene(mesh, node->m_children[i]))
            return found;
    }
    return nullptr;
}

bool CAnimSkinnedMeshRes::ImportMeshBinding(const hkaMeshBinding* binding, const hkxScene* scene, unsigned int& counter)
{
    const hkxMesh* mesh = binding->m_mesh;
    if (!mesh)
        return true;
    const hkxNode* node = FindMeshInScene(mesh, scene->m_rootNode);
    for (int s = 0; s < mesh->m_sections.getSize(); ++s)
        ImportMeshSection(binding, node, mesh->m_sections[s], counter);
    return true;
}

bool CAnimSkinnedMeshRes::ImportMeshSection(const hkaMeshBinding*, const hkxNode* node, const hkxMeshSection* section,
                                            unsigned int& counter)
{
    const String path = GetPath().AsString();
    // Number of the section's first vertex. m_numVertices keeps this value until the section is
    // finished.
    const uint32_t V = m_numVertices;
    const uint32_t n = SectionVertexCount(*section);

    // 1. Room for the section's vertices, zeroed.
    m_vertices =
        static_cast<SkinnedVertex*>(GReallocTagged(m_vertices, size_t(V + n) * sizeof(SkinnedVertex), MEMTAG_SKINNED));
    // The grown part of the block is uninitialised, and fields whose element is missing are never
    // written, so they have to be 0 from here.
    std::memset(static_cast<void*>(m_vertices + V), 0, size_t(n) * sizeof(SkinnedVertex));

    // 2. The elements read, by usage.
    SElement position, normal, tangent, binormal, texcoord, weights, bones;
    if (section->m_vertexBuffer)
    {
        const hkxVertexBuffer& buffer = *section->m_vertexBuffer;
        position = FindElement(buffer, hkxVertexDescription::HKX_DU_POSITION, path);
        normal = FindElement(buffer, hkxVertexDescription::HKX_DU_NORMAL, path);
        tangent = FindElement(buffer, hkxVertexDescription::HKX_DU_TANGENT, path);
        binormal = FindElement(buffer, hkxVertexDescription::HKX_DU_BINORMAL, path);
        texcoord = FindElement(buffer, hkxVertexDescription::HKX_DU_TEXCOORD, path);
        weights = FindElement(buffer, hkxVertexDescription::HKX_DU_BLENDWEIGHTS, path);
        bones = FindElement(buffer, hkxVertexDescription::HKX_DU_BLENDINDICES, path);
    }

    // 3. The records; 4. the handedness of each tangent frame.
    std::vector<float> binormals(size_t(n) * 3, 0.0f);
    for (uint32_t v = 0; v < n; ++v)
    {
        SkinnedVertex& out = m_vertices[V + v];
        float value[3];
        if (position)
        {
            ReadFloats(position.At(v), value, 3);
            Half4 packed;
            packed.Set3(value);
            std::memcpy(out.m_position, &packed, sizeof(out.m_position));
        }
        if (normal)
        {
            ReadFloats(normal.At(v), value, 3);
            out.m_normal = PackDirection(value);
        }
        if (tangent)
        {
            ReadFloats(tangent.At(v), value, 3);
            out.m_tangent = PackDirection(value);
        }
        out.m_color = 0xFFFFFFFFu;
        if (binormal)
        {
            ReadFloats(binormal.At(v), value, 3);
            // The binormal is not stored in the vertex; it serves only the sign test at the end of
            // the loop.
            for (uint32_t i = 0; i < 3; ++i)
                binormals[3 * v + i] = -value[i];
        }
        if (texcoord)
        {
            ReadFloats(texcoord.At(v), value, 2);
            out.m_uv[0] = Half4::FloatToHalf(value[0]);
            // Turns the v coordinate over: 0.25 in the file becomes 0.75.
            out.m_uv[1] = Half4::FloatToHalf(1.0f - value[1]);
        }
        if (weights)
            std::memcpy(out.m_weights, weights.At(v), 4);
        if (bones)
            std::memcpy(out.m_bones, bones.At(v), 4);

        float t[3], nrm[3];
        // The test uses the directions as packed, not the file's floats, so the sign fits the
        // values the vertex really holds.
        UnpackDirection(out.m_tangent, t);
        UnpackDirection(out.m_normal, nrm);
        const float* b = &binormals[3 * v];
        const float cross[3] = {nrm[1] * t[2] - nrm[2] * t[1], nrm[2] * t[0] - nrm[0] * t[2],
                                nrm[0] * t[1] - nrm[1] * t[0]};
        // Normal (0,0,1) and tangent (1,0,0) give the cross product (0,1,0). A file binormal of
        // (0,1,0), negated above, gives -1 and leaves the bits clear; (0,-1,0) gives 1 and sets
        // them. Without a binormal the result is 0 and the bits stay clear.
        const float handedness = cross[0] * b[0] + cross[1] * b[1] + cross[2] * b[2];
        out.m_tangent = PackDirection(t) | (handedness > 0.0f ? MirroredTangentBits : 0u);
    }

    // 5. One chunk per index buffer.
    uint32_t added = 0;
    for (int i = 0; i < section->m_indexBuffers.getSize(); ++i)
        added += section->m_indexBuffers[i]->m_length;
    // Grown once for all buffers of the section, so the pointer taken for each buffer below stays
    // valid.
    m_indices = static_cast<uint16_t*>(
        GReallocTagged(m_indices, size_t(m_numIndices + added) * sizeof(uint16_t), MEMTAG_SKINNED));

    for (int i = 0; i < section->m_indexBuffers.getSize(); ++i)
    {
        const hkxIndexBuffer& buffer = *section->m_indexBuffers[i];
        // The shift that makes the buffer's indices count from the current base. With base 0, a
        // section starting at vertex 60000 with largest index 5000 reaches 65000 and keeps the
        // base. One starting at 65001 with largest index 3000 would reach 68001, so the base
        // becomes 65001 and the shift 0.
        uint32_t offset = V - counter + buffer.m_vertexBaseOffset;
        const uint32_t largest = LargestIndex(buffer);
        if (offset + largest > MaxIndex16)
        {
            counter += offset;
            offset = 0;
        }
        uint16_t* written = m_indices + m_numIndices;
        // The check above keeps the sum within 65535, so the cast to 16 bits loses nothing.
        for (uint32_t k = 0; k < buffer.m_length; ++k)
            written[k] = static_cast<uint16_t>(buffer.m_indices16[static_cast<int>(k)] + offset);

        const uint32_t triangles = buffer.getNumTriangles();
        // The optimizer works on 32-bit indices, hence the copies out and back. The decal data
        // names triangles by their place in this array, so it must be built after this reordering.
        std::vector<uint32_t> wide(written, written + 3 * size_t(triangles));
        std::vector<uint32_t> ordered(wide.size(), 0u);
        VertexCacheOptimizerHillclimberUserData rounds = {1};
        VertexCacheOptimizerHillclimber(wide.data(), triangles, &rounds, ordered.data(), CacheBatchSize);
        for (size_t k = 0; k < ordered.size(); ++k)
            written[k] = static_cast<uint16_t>(ordered[k]);

        CChunk chunk;
        chunk.m_name = node ? String(node->m_name.cString()) : String();
        chunk.m_bounds = Box::Empty();
        // Readers add this base to every index of the chunk, so it must be the counter after a
        // possible new run, matching the shift just applied.
        chunk.m_baseIndex = counter;
        chunk.m_startIndex = m_numIndices;
        chunk.m_primCount = triangles;
        chunk.m_numVertices = offset + largest;
        chunk.m_visibilityDistance = 0.0f;
        m_chunks.PushBack(chunk);

        // The chunk was added just before, so its number is the count less one.
        CChunkMaterial& material = m_chunkMaterials[m_chunks.Count() - 1];
        material.SetFlags(1);
        ImportMaterial(section->m_material, material);

        // Advancing by whole triangles keeps every chunk's start index a multiple of 3, which the
        // decal code needs when it divides a position by 3 to get the triangle number.
        m_numIndices += 3 * triangles;
    }

    // The new vertices count, their weights largest first (the earlier
    // sections' are sorted already, and sorting them again changes nothing).
    m_numVertices += n;
    for (uint32_t v = m_numVertices - n; v < m_numVertices; ++v)
        SortWeights(m_vertices[v].m_weights, m_vertices[v].m_bones);
    return true;
}

// Stores each usable texture under its usage name, and then the material's name under "Material",
// which is inserted even without a material, with an empty value.
bool CAnimSkinnedMeshRes::ImportMaterial(const hkxMaterial* material, CChunkMaterial& chunkMaterial)
{
    if (material)
    {
        for (int i = 0; i < material->m_stages.getSize(); ++i)
        {
            const hkxMaterial::TextureStage& stage = material->m_stages[i];
            // Stages without a texture file object are passed over; the cast below is valid only
            // for that class.
            if (stage.m_texture.getClass() != &hkxTextureFile::staticClass())
                continue;
            const char* key = TextureParameter(stage.m_usageHint);
            if (!key)
                continue;
            const auto* file = static_cast<const hkxTextureFile*>(stage.m_texture.val());
            chunkMaterial.m_stringParams.Insert(String(key), BareTextureName(file->m_filename.cString()));
        }
    }
    chunkMaterial.m_stringParams.Insert(String("Material"), material ? String(material->m_name.cString()) : String());
    return true;
}

bool CAnimSkinnedMeshRes::CheckMatrices(const hkaMeshBinding* binding)
{
    const int count = binding->m_boneFromSkinMeshTransforms.getSize();
    // Tested first, because the loop indexes m_boneMatrices with this binding's count.
    if (static_cast<uint32_t>(count) != m_boneCount)
        return false;
    for (int i = 0; i < count; ++i)
    {
        Matrix matrix;
        HavokTransformToMatrix(&matrix, binding->m_boneFromSkinMeshTransforms[i]);
        for (int k = 0; k < 16; ++k)
        {
            // Written as a negated comparison so that not-a-number counts as a mismatch. A
            // difference of 0.005 passes, one of 0.02 does not.
            if (!(std::fabs(matrix.m[k] - m_boneMatrices[i].m[k]) < MatrixTolerance))
                return false;
        }
    }
    return true;
}

void CAnimSkinnedMeshRes::ImportBoundingBoxPoints(const hkxScene* scene)
{
    std::vector<Vec3> points;
    // Nodes are looked up as boundingbox1, boundingbox2 and so on, and the first one missing or
    // without a key frame ends the search: with 1, 2 and 4 present, only two points are taken.
    for (unsigned int number = 1;; ++number)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "boundingbox%u", number);
        const hkxNode* node = scene->findNodeByName(name);
        if (!node || node->m_keyFrames.getSize() == 0)
            break;
        // Column 3 of a transform is its translation, so the point is the node's position in its
        // first key frame.
        points.push_back(HavokVectorToVec3(node->m_keyFrames[0].getColumn(3)));
    }
    // A scene without such nodes leaves the bounding points the mesh already has untouched.
    if (points.empty())
        return;
    GFree(m_boundingPoints);
    m_boundingPoints = static_cast<Vec3*>(GMallocTagged(points.size() * sizeof(Vec3), MEMTAG_SKINNED));
    std::memcpy(static_cast<void*>(m_boundingPoints), points.data(), points.size() * sizeof(Vec3));
    m_boundingPointCount = static_cast<uint32_t>(points.size());
}

// Writes the two arrays raw, vertices first, with no header and no counts, so whoever reads the
// file needs the vertex and index counts from elsewhere. A change to the layout of SkinnedVertex
// changes the file format.
void CAnimSkinnedMeshRes::SaveSkin() const
{
    Ptr<CFileWriterContainer> file = GFileSystem.OpenFileForWrite(GetFileName(SKIN_EXT));
    if (!file->GetFile()->IsValid())
        return;
    file->Write(m_vertices, m_numVertices * static_cast<uint32_t>(sizeof(SkinnedVertex)));
    file->Write(m_indices, m_numIndices * static_cast<uint32_t>(sizeof(uint16_t)));
}
