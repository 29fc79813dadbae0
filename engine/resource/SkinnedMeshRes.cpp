/*
 * Loads a skinned mesh from its companion files: meta with the counts and chunks, skin with
 * vertices and indices, decal data, and x-ray text. The meta has to come first, because the skin,
 * decal and x-ray readers size and check their input by the vertex, index, bone and chunk counts
 * it leaves in the resource. Plain record arrays pass through ReadRecordArray and FreeRecords and
 * are owned by the resource through raw pointers. GPULoad runs the whole sequence and GPUUnload
 * undoes it under the same load flags. X-ray and cloak materials are extra chunk materials that
 * can also be loaded and dropped on their own.
 */
#include "engine/resource/SkinnedMeshRes.h"

#include "core/base/ByteStream.h"
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceBytes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceRender.h"

#include <cstring>
#include <utility>

namespace
{
using ResourceBytes::Read;

// Bytes of a skin meta material with no string pairs.
constexpr uint64_t MinMaterialBytes = 4;

// An uninitialised array of count records in the skinned-mesh group; null
// for none.
template <class T>
T* AllocRecords(uint64_t count)
{
    // No constructors run on the block, so T must be plain data that can be filled by a raw read.
    return count ? static_cast<T*>(GMallocTagged(count * sizeof(T), MEMTAG_SKINNED)) : nullptr;
}

// Takes the pointer by reference and leaves it null, so a second call does nothing. No destructors
// run, which matches AllocRecords.
template <class T>
void FreeRecords(T*& records)
{
    if (records)
        GFree(records);
    records = nullptr;
}

// Reads count records of T into a new array; false, nothing allocated, when
// the source holds fewer.
template <class T>
bool ReadRecordArray(IByteSource& source, uint32_t count, T*& out)
{
    // Widened first: in 32 bits, 0x10000000 records of 16 bytes would come to 0 and pass the size
    // test. Testing before allocating keeps a corrupt count from requesting a huge block.
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > source.GetBytesLeft())
        return false;
    T* records = AllocRecords<T>(count);
    if (bytes && source.Read(records, static_cast<uint32_t>(bytes)) != bytes)
    {
        GFree(records);
        return false;
    }
    // Written on success only, with null for a count of zero. The pointer that was there is not
    // freed, so callers must release their old array first.
    out = records;
    return true;
}

bool SameTag(const char (&read)[4], const char (&tag)[4]) { return std::memcmp(read, tag, 4) == 0; }

// What one skin meta file holds, read whole before the resource takes it.
struct SSkinMeta
{
    MaterialSetNames m_setNames;
    Matrix* m_boneMatrices = nullptr;
    uint32_t m_boneCount = 0;
    Vec3* m_boundingPoints = nullptr;
    uint32_t m_boundingPointCount = 0;
    ChunkArray m_chunks;
    ChunkMaterialArray m_chunkMaterials;
    uint32_t m_numVertices = 0;
    uint32_t m_numIndices = 0;

    SSkinMeta() = default;
    // Copying is barred because two copies would free the same arrays.
    SSkinMeta(const SSkinMeta&) = delete;
    SSkinMeta& operator=(const SSkinMeta&) = delete;
    // Releases whatever a failed read had gathered so far. After a successful LoadMeta both
    // pointers are null here, since the resource has swapped them out.
    ~SSkinMeta()
    {
        FreeRecords(m_boneMatrices);
        FreeRecords(m_boundingPoints);
    }
};

bool ReadSkinMaterial(IByteSource& source, CChunkMaterial& material)
{
    material.SetFlags(1);
    return MetaBytes::ReadStringParams(source, material);
}

// Every chunk's triangles inside the index count and its vertices inside the
// vertex count.
bool ChunksInside(const ChunkArray& chunks, uint32_t numVertices, uint32_t numIndices)
{
    for (const CChunk& chunk : chunks)
    {
        // The sums are done in 64 bits so that they cannot wrap. A chunk starting at index 30 with
        // 10 triangles ends at 30 + 3 * 10 = 60, which fits an index count of 60 but not 59.
        if (chunk.m_startIndex + 3 * static_cast<uint64_t>(chunk.m_primCount) > numIndices ||
            static_cast<uint64_t>(chunk.m_baseIndex) + chunk.m_numVertices > numVertices)
            return false;
    }
    return true;
}

// Reads the fields strictly in file order and stops at the first bad one. On false, meta may be
// partly filled, so callers must discard it.
bool ReadSkinMeta(IByteSource& source, bool anyDecalVersion, SSkinMeta& meta)
{
    using namespace MetaBytes;
    char header[4] = {};
    uint32_t version = 0;
    uint64_t reserved[2] = {};
    uint32_t matrixSize = 0;
    if (!source.IsValid() || !Read(source, header) || !SameTag(header, CAnimSkinnedMeshRes::QZSM_HEADER) ||
        !Read(source, version))
        return false;
    // The short mask compares the low 16 bits alone: 0x00010005 and 0x00020005 match under it but
    // differ under the full mask.
    const uint32_t versionMask = anyDecalVersion ? 0xFFFF : 0xFFFFFFFF;
    if ((version & versionMask) != (CAnimSkinnedMeshRes::QZSM_VERSION_WORD & versionMask))
        return false;
    // The reserved words are read just to step over 16 bytes. The matrix size must match before
    // the bone matrices are read, as they are copied raw into Matrix records.
    if (!Read(source, reserved) || !ReadRecords(source, MinStringBytes, meta.m_setNames, ReadString) ||
        !Read(source, matrixSize) || matrixSize != CAnimSkinnedMeshRes::MATRIX_SIZE)
        return false;
    if (!Read(source, meta.m_boneCount) || !ReadRecordArray(source, meta.m_boneCount, meta.m_boneMatrices))
        return false;
    if (!Read(source, meta.m_boundingPointCount) ||
        !ReadRecordArray(source, meta.m_boundingPointCount, meta.m_boundingPoints))
        return false;
    if (!ReadRecords(source, MinChunkBytes, meta.m_chunks, ReadChunk) ||
        !ReadRecords(source, MinMaterialBytes, meta.m_chunkMaterials, ReadSkinMaterial))
        return false;
    // The vertex and index counts are stored after the chunks, so the chunk ranges can't be
    // checked any earlier.
    return Read(source, meta.m_numVertices) && Read(source, meta.m_numIndices) &&
           ChunksInside(meta.m_chunks, meta.m_numVertices, meta.m_numIndices);
}

// Every stored index, added to its chunk's base, names a vertex.
bool IndicesInside(const ChunkArray& chunks, const uint16_t* indices, uint32_t numVertices)
{
    // Relies on ChunksInside having passed for the same chunks: that keeps m_startIndex + i within
    // the index array and 3 * m_primCount from wrapping.
    for (const CChunk& chunk : chunks)
    {
        for (uint32_t i = 0; i < 3 * chunk.m_primCount; ++i)
        {
            // Indices are relative to the chunk's base. With base 100 and 120 vertices, a stored
            // 19 names vertex 119 and passes, while 20 fails.
            if (static_cast<uint64_t>(chunk.m_baseIndex) + indices[chunk.m_startIndex + i] >= numVertices)
                return false;
        }
    }
    return true;
}

} // namespace

// The bit set is built on the record's own storage, the same bytes ReadBoneToFaceMapping fills
// from the file.
CAnimSkinnedMeshRes::SBoneToFaceMapping::SBoneToFaceMapping()
    : m_boneBits(m_boneBitsStorage, MAX_DECAL_BONES)
{
}

CAnimSkinnedMeshRes::CAnimSkinnedMeshRes(const CPath& path)
    : CGeometryBaseRes(path)
{
}

CAnimSkinnedMeshRes::~CAnimSkinnedMeshRes()
{
    // The managers destroy resources whatever their counts: a mesh still
    // loaded gives its CPU data back here.
    DestroyCPUData();
    // Decal data is not part of DestroyCPUData, so it needs its own call.
    DestroyDecalData();
    m_xrayPairs = XRayPairs();
}

// Succeeds when the HKT file opens and its Havok resource yields an animation container. The file
// test comes first, so a missing file never reaches the resource manager.
bool CAnimSkinnedMeshRes::Create()
{
    if (!GFileSystem.OpenFileForRead(GetFileName(HKT_EXT), false)->GetFile()->IsValid())
        return false;
    CHavokRes* kit = GHavokRes.GetRes(GetPath(), 0);
    if (!kit)
        return false;
    // Looking the container up locks the first skeleton's translations.
    const bool found = kit->GetAnimationContainer() != nullptr;
    // Gives back the reference from GetRes whether or not a container was found. The answer is
    // taken beforehand because kit must not be used after this.
    kit->RemoveRef(0);
    return found;
}

void CAnimSkinnedMeshRes::GPULoad()
{
    // Without the meta there are no counts to read the skin or decal data by, so both are skipped.
    // Their results are ignored: a mesh whose decal data fails still goes on to its materials and
    // geometry.
    if (LoadMeta() && !(m_loadFlags & LOAD_FLAG_NODECALS))
    {
        LoadSkin();
        LoadDecalData();
    }
    CreateChunkMaterials();
    // Must follow LoadMeta, since the x-ray names are looked up in m_chunks.
    LoadXRay();
    LoadCloackMaterial();
    // GPUUnload tests the same flag before discarding the geometry, so the load flags must not
    // change between the two calls.
    if (!(m_loadFlags & LOAD_FLAG_CPU))
    {
        ResourceRender().CreateSkinnedGeometry(*this, GetFileName(SKIN_EXT));
        UpdateRenderData();
    }
}

void CAnimSkinnedMeshRes::GPUUnload()
{
    if (!(m_loadFlags & LOAD_FLAG_CPU))
        ResourceRender().DiscardGeometry(GetRenderObjectIndex());
    DestroyCPUData();
    if (!(m_loadFlags & LOAD_FLAG_NODECALS))
        DestroyDecalData();
    DestroyMaterialSets();
    DestroyMeta(nullptr);
}

void CAnimSkinnedMeshRes::LoadGlobalMaterials()
{
    LoadXRayMaterial();
    LoadCloackMaterial();
}

// Pass true for unbind to also take the materials' shaders and resources out of the dependency
// list; see DestroyExtraMaterial.
void CAnimSkinnedMeshRes::UnloadGlobalMaterials(bool unbind)
{
    DestroyCloakMaterial(unbind);
    DestroyXRayMaterial(unbind);
}

// --- Skin meta and skin ---

bool CAnimSkinnedMeshRes::LoadMeta()
{
    auto reader = GFileSystem.OpenFileForRead(GetFileName(META_EXT), true);
    return reader->GetFile()->IsValid() && LoadMeta(*reader);
}

// Everything is read into a local SSkinMeta first, so a failed read leaves the resource's current
// data untouched.
bool CAnimSkinnedMeshRes::LoadMeta(IByteSource& source)
{
    SSkinMeta meta;
    // A load without decals accepts a version word that differs in its upper 16 bits.
    if (!ReadSkinMeta(source, (m_loadFlags & LOAD_FLAG_NODECALS) != 0, meta))
        return false;
    // A file without set names leaves the current material sets in place.
    if (!meta.m_setNames.Empty())
    {
        DestroyMaterialSets();
        m_materialSets = new (GMallocTagged(sizeof(MaterialSetNames), MEMTAG_DYNARRAY)) MaterialSetNames();
        *m_materialSets = std::move(meta.m_setNames);
    }
    FreeRecords(m_boneMatrices);
    FreeRecords(m_boundingPoints);
    // The members were just freed and nulled, so the swap hands null to meta and its destructor
    // has nothing to release.
    std::swap(m_boneMatrices, meta.m_boneMatrices);
    m_boneCount = meta.m_boneCount;
    std::swap(m_boundingPoints, meta.m_boundingPoints);
    m_boundingPointCount = meta.m_boundingPointCount;
    m_chunks = std::move(meta.m_chunks);
    m_chunkMaterials = std::move(meta.m_chunkMaterials);
    m_numVertices = meta.m_numVertices;
    m_numIndices = meta.m_numIndices;
    return true;
}

bool CAnimSkinnedMeshRes::LoadSkin()
{
    auto reader = GFileSystem.OpenFileForRead(GetFileName(SKIN_EXT), false);
    return reader->GetFile()->IsValid() && LoadSkin(*reader);
}

// The source holds the vertices followed directly by the indices, with no header; both counts come
// from LoadMeta. Old arrays go first because ReadRecordArray overwrites the pointers, and after
// any failure both are null.
bool CAnimSkinnedMeshRes::LoadSkin(IByteSource& source)
{
    FreeRecords(m_vertices);
    FreeRecords(m_indices);
    if (!ReadRecordArray(source, m_numVertices, m_vertices))
        return false;
    // m_indices is null when the index count is zero, and then there is nothing to check.
    if (!ReadRecordArray(source, m_numIndices, m_indices) ||
        (m_indices && !IndicesInside(m_chunks, m_indices, m_numVertices)))
    {
        FreeRecords(m_vertices);
        FreeRecords(m_indices);
        return false;
    }
    return true;
}

// --- Decal data ---

bool CAnimSkinnedMeshRes::LoadDecalData()
{
    auto reader = GFileSystem.OpenFileForRead(GetFileName(DECALDATA_EXT), true);
    return reader->GetFile()->IsValid() && LoadDecalData(*reader);
}

bool CAnimSkinnedMeshRes::LoadDecalData(IByteSource& source)
{
    uint32_t version = 0;
    // Tested before the old data is dropped, so an unreadable source or another version leaves the
    // loaded decal data as it was.
    if (!source.IsValid() || !Read(source, version) || version != QZD_FILE_VERSION)
        return false;
    DestroyDecalData();
    // The order is that of the file. The triangle check comes last because it needs both tables in
    // memory.
    if (!ReadAdjency(source) || !ReadBoneToFaceMapping(source) || !CheckDecalTriangles())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CAnimSkinnedMeshRes::LoadAdjency error %s!\n",
                          GetPath().AsString().c_str());
        // A reader that stops midway leaves its tables partly filled, so both are dropped.
        DestroyDecalData();
        return false;
    }
    uint32_t trailer = 0;
    if (!Read(source, trailer) || trailer != MAGIC_NUMBER)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CAnimSkinnedMeshRes::LoadDecalData error %s!\n",
                          GetPath().AsString().c_str());
        return false;
    }
    return true;
}

// Expects the file to stand at the section's tag. Freeing earlier records and running
// CheckDecalTriangles are left to the caller, as LoadDecalData does for itself.
bool CAnimSkinnedMeshRes::LoadAdjency(Ptr<CFileReaderContainer> file) { return ReadAdjency(*file); }

bool CAnimSkinnedMeshRes::LoadBoneToFaceMapping(Ptr<CFileReaderContainer> file) { return ReadBoneToFaceMapping(*file); }

bool CAnimSkinnedMeshRes::ReadAdjency(IByteSource& source)
{
    char tag[4] = {};
    uint32_t length = 0;
    // One record per triangle: 36 indices give 12 records, and the stored length must be exactly
    // 12 * sizeof(SAdjency).
    const uint32_t triangles = m_numIndices / 3;
    if (!Read(source, tag) || !SameTag(tag, HEADER_ADJENCY) || !Read(source, length) ||
        length != static_cast<uint64_t>(triangles) * sizeof(SAdjency) || !ReadRecordArray(source, triangles, m_adjency))
        return false;
    // A file that ends after the records has no group counts.
    uint32_t groups = 0;
    if (!source.IsValid() || !Read(source, groups))
        return true;
    // Each count takes two bytes. The 64-bit product matters: 0x80000000 groups doubled in 32 bits
    // would be 0.
    if (groups * 2ull > source.GetBytesLeft())
        return false;
    m_adjencyGroupCounts.Resize(groups);
    return groups == 0 || source.Read(m_adjencyGroupCounts.Data(), groups * 2) == groups * 2;
}

// On false the mapping may be allocated and half filled; LoadDecalData frees it through
// DestroyDecalData.
bool CAnimSkinnedMeshRes::ReadBoneToFaceMapping(IByteSource& source)
{
    char tag[4] = {};
    uint32_t writtenChunkCount = 0;
    // Each chunk's record takes at least its bone count and bit-set length.
    const uint64_t minRecordBytes = 4 + 4;
    // The written chunk count is read to step past it, while m_chunks decides how many records
    // follow. Three chunks need at least 3 * 8 = 24 bytes, which bounds the allocation below by
    // the source's size.
    if (!Read(source, tag) || !SameTag(tag, HEADER_MAPPING) || !Read(source, writtenChunkCount) ||
        m_boneCount > MAX_DECAL_BONES || m_chunks.Count() * minRecordBytes > source.GetBytesLeft())
        return false;
    m_boneToFaceMappingCount = m_chunks.Count();
    m_boneToFaceMapping = m_boneToFaceMappingCount ? new SBoneToFaceMapping[m_boneToFaceMappingCount] : nullptr;
    for (uint32_t c = 0; c < m_boneToFaceMappingCount; ++c)
    {
        SBoneToFaceMapping& record = m_boneToFaceMapping[c];
        uint32_t bones = 0;
        // Together with the earlier test this gives bones <= m_boneCount <= MAX_DECAL_BONES, which
        // bounds the index into m_faces.
        if (!Read(source, bones) || bones > m_boneCount)
            return false;
        // Takes the mesh's bone count, not the possibly smaller number of face lists stored for
        // this chunk.
        record.m_boneCount = m_boneCount;
        for (uint32_t b = 0; b < bones; ++b)
        {
            // An entry whose count is not there is skipped.
            uint32_t faces = 0;
            if (!source.IsValid() || !Read(source, faces))
                continue;
            if (static_cast<uint64_t>(faces) * 4 > source.GetBytesLeft())
                return false;
            record.m_faces[b].Resize(faces);
            if (faces && source.Read(record.m_faces[b].Data(), faces * 4) != faces * 4)
                return false;
        }
        uint32_t bitBytes = 0;
        // A longer bit set would run past m_boneBitsStorage in the raw read that follows.
        if (Read(source, bitBytes) && bitBytes > BONE_BITS_BYTES)
            return false;
        source.Read(record.m_boneBitsStorage, bitBytes);
    }
    return true;
}

// Makes sure the triangle numbers in both decal tables can index the mesh's triangles. With 12
// triangles, 11 passes and 12 fails.
bool CAnimSkinnedMeshRes::CheckDecalTriangles() const
{
    const uint32_t triangles = m_numIndices / 3;
    for (uint32_t t = 0; m_adjency && t < triangles; ++t)
    {
        for (uint32_t neighbour : m_adjency[t].m_neighbours)
        {
            // INVALID_TRIANGLE is accepted as a neighbour although it is out of range; the face
            // lists below have no such exception.
            if (neighbour != INVALID_TRIANGLE && neighbour >= triangles)
                return false;
        }
    }
    for (uint32_t c = 0; c < m_boneToFaceMappingCount; ++c)
    {
        for (const TriangleList& faces : m_boneToFaceMapping[c].m_faces)
        {
            for (uint32_t face : faces)
            {
                if (face >= triangles)
                    return false;
            }
        }
    }
    return true;
}

// --- X-ray and cloak ---

void CAnimSkinnedMeshRes::LoadXRay()
{
    ParseXRay(GFileSystem.ReadFileToString(GetFileName(XRAY_EXT)));
    LoadXRayMaterial();
}

// Each line reads "first;second", both being chunk names. With chunks arm and armX at 0 and 1,
// "armX;arm" appends the pair {1, 0}. Pairs are added to those already held, and empty text adds
// none.
void CAnimSkinnedMeshRes::ParseXRay(const String& text)
{
    if (text.IsEmpty())
        return;
    TDynArray<String> lines;
    text.Split(String("\n"), lines);
    const String separator(";");
    for (const String& line : lines)
    {
        String first, second;
        if (!line.Split(separator, first, second))
            continue;
        first = first.Trim();
        second = second.Trim();
        if (first == second)
            continue;
        // Several chunks of one name: the last counts.
        int64_t xray = -1, shown = -1;
        // Pairs store 16-bit chunk numbers, so the search ends at 65535; chunk 65536 would be
        // stored as 0.
        for (uint32_t c = 0; c < m_chunks.Count() && c <= UINT16_MAX; ++c)
        {
            if (m_chunks[c].m_name == first)
                xray = c;
            if (m_chunks[c].m_name == second)
                shown = c;
        }
        // A line that names an unknown chunk leaves -1 in one of the two and is dropped.
        if (xray >= 0 && shown >= 0)
            m_xrayPairs.PushBack(XRayPair{static_cast<uint16_t>(xray), static_cast<uint16_t>(shown)});
    }
}

// The material is assigned before the shader setup, which works on the filled-in chunk material.
// When GetRes returns null the object is still created, just without that dependency. The caller
// owns the result and frees it with DestroyExtraMaterial.
CChunkMaterial* CAnimSkinnedMeshRes::CreateExtraMaterial(const char* materialName)
{
    auto* material = new CChunkMaterial();
    material->SetFlags(1);
    material->m_material = GMaterialRes.GetRes(String(materialName), 0);
    material->SetShaderResAndSortGroups();
    BindShaders(*material, GetDependencyList());
    if (material->m_material)
        AddDependency(material->m_material); // the list keeps GetRes's reference
    return material;
}

void CAnimSkinnedMeshRes::DestroyExtraMaterial(CChunkMaterial*& material, bool unbind)
{
    if (!material)
        return;
    // Unbinding needs the chunk material and its m_material, so it comes before the delete.
    // Without unbind, the dependency list is not touched.
    if (unbind)
    {
        Dependencies& list = GetDependencyList();
        UnbindShaders(*material, list);
        RemoveDependency(list, material->m_material);
    }
    delete material;
    // The load methods create a material only while its pointer is null, so this lets them make it
    // again.
    material = nullptr;
}

void CAnimSkinnedMeshRes::LoadXRayMaterial()
{
    // Needs the pairs from ParseXRay. An existing material is kept, so LoadXRay and
    // LoadGlobalMaterials may both call this.
    if (!m_xrayPairs.Empty() && !m_xrayMaterial)
        m_xrayMaterial = CreateExtraMaterial(XRAY_MATERIAL);
}

void CAnimSkinnedMeshRes::LoadCloackMaterial()
{
    // Only meshes with "warper" in their path, in lower case, get a cloak material.
    if (std::strstr(GetPath().AsString().c_str(), "warper") && !m_cloakMaterial)
        m_cloakMaterial = CreateExtraMaterial(CLOAK_MATERIAL);
}

void CAnimSkinnedMeshRes::DestroyXRayMaterial(bool unbind) { DestroyExtraMaterial(m_xrayMaterial, unbind); }

void CAnimSkinnedMeshRes::DestroyCloakMaterial(bool unbind) { DestroyExtraMaterial(m_cloakMaterial, unbind); }

// --- Freeing ---

void CAnimSkinnedMeshRes::DestroyCPUData()
{
    FreeRecords(m_boneMatrices);
    // The count goes to zero with its array so that GetStats no longer adds the matrices. The
    // vertex and index counts are left as they are.
    m_boneCount = 0;
    FreeRecords(m_boundingPoints);
    m_boundingPointCount = 0;
    FreeRecords(m_indices);
    FreeRecords(m_vertices);
    m_xrayPairs.Clear();
    DestroyXRayMaterial(false);
    DestroyCloakMaterial(false);
}

void CAnimSkinnedMeshRes::DestroyDecalData()
{
    FreeAdjency();
    FreeBoneToFaceMapping();
}

void CAnimSkinnedMeshRes::DestroyXRay()
{
    m_xrayPairs = XRayPairs();
    DestroyXRayMaterial(false);
}

void CAnimSkinnedMeshRes::FreeAdjency()
{
    FreeRecords(m_adjency);
    m_adjencyGroupCounts = GroupCounts();
}

void CAnimSkinnedMeshRes::FreeBoneToFaceMapping()
{
    // Allocated with new[], unlike the raw record arrays, so delete[] is needed to run the
    // destructors of the records and their triangle lists.
    delete[] m_boneToFaceMapping;
    m_boneToFaceMapping = nullptr;
    // CheckDecalTriangles and GetStats loop up to this count, so it must not outlive the array.
    m_boneToFaceMappingCount = 0;
}

// --- Statistics ---

void CAnimSkinnedMeshRes::GetStats(CResStats& stats)
{
    CGeometryBaseRes::GetStats(stats);
    const bool decals = !(m_loadFlags & LOAD_FLAG_NODECALS);
    uint64_t memory = stats.memory + static_cast<uint64_t>(m_boneCount) * sizeof(Matrix);
    // The skin's CPU copy beside the GPU copy, unless there is no CPU copy.
    const uint64_t skin = static_cast<uint64_t>(m_numVertices) * sizeof(SkinnedVertex) + m_numIndices * 2ull;
    // With decals the skin counts twice: 3000 indices are 6000 bytes per copy, so 12000 in all.
    memory += decals ? 2 * skin : skin;
    if (decals)
    {
        memory += static_cast<uint64_t>(m_numIndices / 3) * sizeof(SAdjency) + m_adjencyGroupCounts.Count() * 2ull;
        for (uint32_t c = 0; c < m_boneToFaceMappingCount; ++c)
        {
            memory += sizeof(SBoneToFaceMapping);
            for (const TriangleList& faces : m_boneToFaceMapping[c].m_faces)
                memory += faces.Count() * 4ull;
        }
    }
    // A pair is two 16-bit chunk numbers, 4 bytes.
    memory += m_xrayPairs.Count() * 4ull;
    memory += (m_xrayMaterial ? sizeof(CChunkMaterial) : 0) + (m_cloakMaterial ? sizeof(CChunkMaterial) : 0);
    memory += m_boundingPointCount * 12ull;
    // Summed in 64 bits, then narrowed to the 32-bit field.
    stats.memory = static_cast<uint32_t>(memory);
    if (!decals)
        stats.name = stats.name + "(NODECALS)";
    stats.loaded = true;
}

void CAnimSkinnedMeshRes::LogStats()
{
    CResStats stats;
    GetStats(stats);
    PrintGeometryStatsLine(stats.memory);
}
