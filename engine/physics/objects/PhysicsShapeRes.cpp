/*
 * Keeps the collision data of one mesh file in memory while it is referenced, and hands out Havok
 * shapes built on it. The first AddRef runs Load, which reads the cache file, or rebuilds from the
 * render geometry and writes a new cache when that file is outdated or fails a check; the last
 * RemoveRef runs Unload. After either path Load fills the name map and takes collision groups and
 * surface velocities from the materials. The shapes point straight into the resource's vertex and
 * index arrays, so those must neither move nor be freed while the shapes are in use.
 */
#include "engine/physics/objects/PhysicsShapeRes.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/PhysicsStreams.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitFile.h"

#include <cstdio>
#include <utility>

// Built with the other resource managers (ResourceManagers.cpp), after the
// script strings and before the command registry.
__attribute__((init_priority(135))) CResourceManager<CPhysicsShapeRes> GPhysicsShapeRes("");

namespace
{
template <class T>
bool ReadValue(CFileReaderContainer& file, T& value)
{
    return file.Get(value) == sizeof(T);
}

// Reads count records of T, after checking that the file still holds them.
template <class T, class A>
bool ReadArray(CFileReaderContainer& file, TDynArray<T, A>& items)
{
    uint32_t count = 0;
    // Checked in 64 bits before Resize, so a damaged count cannot ask for a huge array: 0xFFFFFFFF
    // records of 12 bytes come to about 51 billion bytes, where a 32-bit product would wrap.
    if (!ReadValue(file, count) || uint64_t(count) * sizeof(T) > file.GetBytesLeft())
        return false;
    items.Clear();
    items.Resize(count);
    return count == 0 || file.Read(items.Data(), count * uint32_t(sizeof(T))) == count * sizeof(T);
}

// Elements go out as raw memory, so the layout of T is the file format: changing SPhysicsChunk,
// for instance, needs a new MOPP_VER or old caches would be misread.
template <class T, class A>
bool WriteArray(CFileWriterContainer& file, const TDynArray<T, A>& items)
{
    const uint32_t count = items.Count();
    if (file.Put(count) != sizeof(count))
        return false;
    return count == 0 || file.Write(items.Data(), count * uint32_t(sizeof(T))) == count * sizeof(T);
}

uint32_t CountSetBits(const CBitSet& bits)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < bits.GetBitCount(); ++i)
        count += bits.GetIndex(i) ? 1 : 0;
    return count;
}
} // namespace

// --- CPhysicsMesh ---

CPhysicsMesh::~CPhysicsMesh() { ReleaseShapes(); }

CPhysicsMesh::CPhysicsMesh(CPhysicsMesh&& other) noexcept
    : m_name(std::move(other.m_name))
    , m_firstChunk(other.m_firstChunk)
    , m_chunkCount(other.m_chunkCount)
    , m_childCount(other.m_childCount)
    , m_collisionGroup(other.m_collisionGroup)
    , m_surfaceVelocity(other.m_surfaceVelocity)
    , m_moppCode(std::move(other.m_moppCode))
    , m_meshShape(std::move(other.m_meshShape))
    , m_shape(other.m_shape)
{
    // The tree's reference changes hands without a new count. Were the pointer left here, the tree
    // would be released twice, for example when the build moves a finished mesh into the array and
    // its local one is destroyed.
    other.m_shape = nullptr;
}

CPhysicsMesh& CPhysicsMesh::operator=(CPhysicsMesh&& other) noexcept
{
    // Without this test ReleaseShapes would drop the very shapes the assignment has to keep.
    if (this == &other)
        return *this;
    ReleaseShapes();
    m_name = std::move(other.m_name);
    m_firstChunk = other.m_firstChunk;
    m_chunkCount = other.m_chunkCount;
    m_childCount = other.m_childCount;
    m_collisionGroup = other.m_collisionGroup;
    m_surfaceVelocity = other.m_surfaceVelocity;
    m_moppCode = std::move(other.m_moppCode);
    m_meshShape = std::move(other.m_meshShape);
    m_shape = other.m_shape;
    other.m_shape = nullptr;
    return *this;
}

void CPhysicsMesh::ReleaseShapes()
{
    // The tree first: it holds references on the mesh shape and the code.
    if (m_shape)
        m_shape->removeReference();
    m_shape = nullptr;
    m_moppCode.Release();
    m_meshShape.Release();
}

void CPhysicsMesh::FillTrianglesSubpart(hkpExtendedMeshShape::TrianglesSubpart& part, const SPhysicsChunk& chunk,
                                        const CPhysicsShapeRes& resource)
{
    // The subpart gets pointers, not copies. Indices are chunk-local, so the base is the chunk's
    // first vertex: with first vertex 100, index 5 reads vertex 105. Strides are in bytes: 12 for
    // three floats, 6 for three 16-bit indices.
    part.m_vertexBase = &resource.m_vertices[chunk.m_firstVertex].x;
    part.m_vertexStriding = 12;
    part.m_numVertices = int(chunk.m_vertexCount);
    part.m_indexBase = resource.m_indices.Data() + chunk.m_firstIndex;
    part.m_stridingType = hkpExtendedMeshShape::INDICES_INT16;
    part.m_indexStriding = 6;
    part.m_numTriangles = int(chunk.m_triangleCount);
    part.m_userData = chunk.m_geometryChunk;
}

// Points a mesh shape loaded from the cache at this resource's arrays, since memory addresses mean
// nothing after a reload. The shape must be present and have a subpart for each chunk; ReadData
// checks both before the call.
void CPhysicsMesh::CreateUpdateTriangleSubparts(const CPhysicsShapeRes& resource)
{
    hkpExtendedMeshShape* shape = m_meshShape.GetContents();
    shape->setUserData(m_firstChunk);
    for (uint32_t i = 0; i < m_chunkCount; ++i)
        FillTrianglesSubpart(shape->getTrianglesSubpartAt(int(i)), resource.m_chunks[m_firstChunk + i], resource);
}

bool CPhysicsMesh::CreateTreeFromLoaded()
{
    if (!m_meshShape.GetContents() || !m_moppCode.GetContents())
        return false;
    m_shape = new hkpMoppBvTreeShape(m_meshShape.GetContents(), m_moppCode.GetContents());
    // The kit resource owns what it loaded: the tree's extra reference on the
    // mesh shape is given back.
    m_meshShape.GetContents()->removeReference();
    return true;
}

// --- CPhysicsShapeRes ---

CPhysicsShapeRes::CPhysicsShapeRes(const CPath& path)
    : CEngineRes(path)
{
}

CPhysicsShapeRes::~CPhysicsShapeRes() { Unload(); }

// Only the raw mesh file decides whether the resource exists; a cache alone does not count.
// Loading waits for the first reference.
bool CPhysicsShapeRes::Create() { return GFileSystem.IsFileExisting(GetPath().AsString() + CGeometryRes::RAW_EXT); }

int CPhysicsShapeRes::AddRef(bool registered, unsigned int owner)
{
    const int count = CEngineRes::AddRef(registered, owner);
    if (count == 1)
    {
        Load();
        m_loaded = true;
    }
    return count;
}

int CPhysicsShapeRes::RemoveRef(unsigned int owner)
{
    const int count = CEngineRes::RemoveRef(owner);
    if (count == 0)
    {
        Unload();
        m_loaded = false;
    }
    return count;
}

void CPhysicsShapeRes::LogStats()
{
    CResStats stats;
    GetStats(stats);
    const String path = GetPath().AsString();
    char format[96];
    // This pass fills in just the column width, which shrinks as the path grows; the doubled
    // percent signs survive as the conversions for PrintF.
    std::snprintf(format, sizeof(format), "%%s%% %ds ref#:%%4d dep:%%4d internal mem usage=%%9d\n",
                  90 - int(path.Length()));
    GLogSystem.PrintF(nullptr, LOG_INFO, format, path.c_str(), "", stats.references, stats.dependencies,
                      int(stats.memory));
}

void CPhysicsShapeRes::GetStats(CResStats& stats)
{
    CEngineRes::GetStats(stats);
    stats.loaded = true;
}

String CPhysicsShapeRes::GetCacheFileName() const { return GetPath().AsString() + MOPP_EXT; }

// The result is an index into m_meshes, as GetHavokShape takes it, not a geometry mesh number:
// with geometry meshes A, #B and C, C is 2 there but 1 here. -1 means no such mesh.
int CPhysicsShapeRes::FindMesh(const String& name) const
{
    for (const NameEntry& entry : m_nameMap)
    {
        if (entry.first == name)
            return int(entry.second);
    }
    return -1;
}

void CPhysicsShapeRes::Load()
{
    const String fileName = GetCacheFileName();
    const String meshPath = GetPath().AsString();
    // The cache is used only when it is not older than the mesh it came from.
    bool current = true;
    {
        auto cache = GFileSystem.OpenFileForRead(fileName, false);
        auto raw = GFileSystem.OpenFileForRead(meshPath + CGeometryRes::RAW_EXT, false);
        // When either file cannot be opened, current stays true and ReadData decides, so a
        // readable cache still serves without its raw mesh.
        if (cache->GetFile()->IsValid() && raw->GetFile()->IsValid())
            current = cache->GetFile()->GetLastWriteTime() >= raw->GetFile()->GetLastWriteTime();
    }
    if (!current || !ReadData(fileName))
    {
        // A failed read may leave some lists filled, and the build appends to them, so they are
        // emptied first.
        Unload();
        CGeometryRes* geometry = GGeomRes.GetRes(meshPath + "(CPU)", 0);
        if (geometry)
        {
            CreateBuffersMeshesAndChunks(*geometry);
            geometry->RemoveRef(0);
        }
        if (!WriteData(fileName, m_reserved))
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Unable to save '%s'. Read-only?\n", fileName.c_str());
    }

    // The entries hold indices into m_meshes, so this waits until the read or the build has
    // settled the order.
    for (uint32_t i = 0; i < m_meshes.Count(); ++i)
        m_nameMap.Insert(NameEntry{m_meshes[i].m_name, i});

    CGeometryRes* geometry = GGeomRes.FindRes(GetPath());
    // A geometry already in use is preferred to fetching the (DESC) one. Both branches go through
    // GetRes, so the one RemoveRef below fits either.
    if (geometry && geometry->GetRefCount() > 0)
        geometry = GGeomRes.GetRes(GetPath(), 0);
    else
        geometry = GGeomRes.GetRes(meshPath + "(DESC)", 0);
    if (geometry)
    {
        SetPhysicsPropertiesFromMaterials(*geometry);
        geometry->RemoveRef(0);
    }
}

// Reads in the exact order of WriteData: version, reserved word, chunks, vertices, indices, mesh
// bits, mesh count, then each mesh record with its code and mesh shape. A failed check returns at
// once and leaves the lists partly filled; Load clears them and rebuilds.
bool CPhysicsShapeRes::ReadData(const String& fileName)
{
    auto reader = GFileSystem.OpenFileForRead(fileName, true);
    CFileReaderContainer& file = *reader;
    if (!file.GetFile()->IsValid())
        return false;
    uint32_t version = 0;
    if (!ReadValue(file, version) || version != MOPP_VER || !ReadValue(file, m_reserved))
        return false;
    if (!ReadArray(file, m_chunks) || !ReadArray(file, m_vertices) || !ReadArray(file, m_indices))
        return false;
    // Every chunk keeps a triangle (as the build writes them), lies inside the
    // buffers and indexes only its own vertices.
    for (const SPhysicsChunk& chunk : m_chunks)
    {
        // 16-bit indices reach 0 to 65535, hence the limit of 65536 vertices. The 64-bit index
        // test also keeps 3 * m_triangleCount in the loop below from overflowing.
        if (chunk.m_triangleCount == 0 || uint64_t(chunk.m_firstVertex) + chunk.m_vertexCount > m_vertices.Count() ||
            chunk.m_vertexCount > 65536 ||
            uint64_t(chunk.m_firstIndex) + 3ull * chunk.m_triangleCount > m_indices.Count())
            return false;
        for (uint32_t i = 0; i < 3 * chunk.m_triangleCount; ++i)
        {
            // The shape reads vertices through raw pointers, so a larger index would reach another
            // chunk's vertices or leave the array.
            if (m_indices[chunk.m_firstIndex + i] >= chunk.m_vertexCount)
                return false;
        }
    }
    if (!m_meshBits.Read(file))
        return false;
    uint32_t meshCount = 0;
    // Each kept mesh has one set bit; a different number would later pair materials with the wrong
    // meshes.
    if (!ReadValue(file, meshCount) || meshCount != CountSetBits(m_meshBits))
        return false;
    // A record takes at least its five words.
    if (uint64_t(meshCount) * 20 > file.GetBytesLeft())
        return false;
    m_meshes.Clear();
    m_meshes.Reserve(meshCount);
    Ptr<CFileReaderContainer>& stream = reader;
    for (uint32_t m = 0; m < meshCount; ++m)
    {
        m_meshes.PushBack(CPhysicsMesh());
        CPhysicsMesh& mesh = m_meshes[m];
        uint32_t nameLength = 0;
        // The limit protects the fixed buffer below, whose one extra byte is for the terminator.
        if (!ReadValue(file, nameLength) || nameLength > MaxCachedNameLength || nameLength > file.GetBytesLeft())
            return false;
        char name[MaxCachedNameLength + 1];
        if (file.Read(name, nameLength) != nameLength)
            return false;
        name[nameLength] = '\0';
        mesh.m_name = String(name);
        uint32_t group = 0;
        if (!ReadValue(file, mesh.m_firstChunk) || !ReadValue(file, mesh.m_chunkCount) ||
            !ReadValue(file, mesh.m_childCount) || !ReadValue(file, group))
            return false;
        mesh.m_collisionGroup = int32_t(group);
        if (mesh.m_chunkCount == 0 || uint64_t(mesh.m_firstChunk) + mesh.m_chunkCount > m_chunks.Count())
            return false;
        if (!mesh.m_moppCode.Load(stream) || !mesh.m_meshShape.Load(stream))
            return false;
        if (!mesh.m_moppCode.GetContents() || !mesh.m_meshShape.GetContents() ||
            mesh.m_meshShape.GetContents()->getNumTrianglesSubparts() != int(mesh.m_chunkCount))
            return false;
        mesh.CreateUpdateTriangleSubparts(*this);
        if (!mesh.CreateTreeFromLoaded())
            return false;
    }
    return true;
}

bool CPhysicsShapeRes::WriteData(const String& fileName, uint32_t reserved) const
{
    auto writer = GFileSystem.OpenFileForWrite(fileName);
    CFileWriterContainer& file = *writer;
    if (!file.IsValid())
        return false;
    const uint32_t version = MOPP_VER;
    if (file.Put(version) != 4 || file.Put(reserved) != 4)
        return false;
    if (!WriteArray(file, m_chunks) || !WriteArray(file, m_vertices) || !WriteArray(file, m_indices))
        return false;
    if (!m_meshBits.Write(file))
        return false;
    file.Put(m_meshes.Count());
    Ptr<CFileWriterContainer>& stream = writer;
    for (const CPhysicsMesh& mesh : m_meshes)
    {
        const uint32_t nameLength = mesh.m_name.Length();
        if (file.Put(nameLength) != 4 || (nameLength && file.Write(mesh.m_name.c_str(), nameLength) != nameLength))
            return false;
        if (file.Put(mesh.m_firstChunk) != 4 || file.Put(mesh.m_chunkCount) != 4 || file.Put(mesh.m_childCount) != 4 ||
            file.Put(uint32_t(mesh.m_collisionGroup)) != 4)
            return false;
        // The kit objects go into the same stream as the plain fields, code before mesh shape,
        // because ReadData loads them in that order.
        CPhysicsStreamWriter kitStream(stream);
        if (hkSerializeUtil::save(mesh.m_moppCode.GetContents(), hkpMoppCode::staticClass(), &kitStream,
                                  hkSerializeUtil::SaveOptions(8)) != HK_SUCCESS ||
            hkSerializeUtil::save(mesh.m_meshShape.GetContents(), hkpExtendedMeshShape::staticClass(), &kitStream,
                                  hkSerializeUtil::SaveOptions(8)) != HK_SUCCESS)
            return false;
    }
    return file.IsValid();
}

void CPhysicsShapeRes::Unload()
{
    m_chunks = ChunkList();
    // The meshes go before the vertices and indices because their shapes point into those arrays;
    // destroying a mesh releases its tree.
    m_meshes = MeshList();
    m_vertices = VertexList();
    m_indices = IndexList();
    m_nameMap = NameMap();
}

// Walks the geometry's meshes while next walks the kept ones, moving on only at set bits: with
// bits 1, 0, 1, geometry mesh 2 supplies m_meshes[1]. This runs on every load, since the cache
// stores no surface velocity.
void CPhysicsShapeRes::SetPhysicsPropertiesFromMaterials(const CGeometryRes& geometry)
{
    const ChunkMaterialArray& materials = geometry.GetChunkMaterials();
    const MeshArray& geometryMeshes = geometry.GetMeshes();
    uint32_t next = 0;
    for (uint32_t m = 0; m < geometryMeshes.Count() && next < m_meshes.Count(); ++m)
    {
        if (m >= m_meshBits.GetBitCount() || !m_meshBits.GetIndex(m))
            continue;
        // next advances before the skips below, so a mesh without a usable material keeps its
        // values and does not shift those after it.
        CPhysicsMesh& mesh = m_meshes[next++];
        const CMesh& source = geometryMeshes[m];
        if (source.m_chunkCount == 0 || source.m_chunkStart >= materials.Count())
            continue;
        const CMaterialRes* first = materials[source.m_chunkStart].m_material;
        if (!first)
            continue;
        // The other chunks only cause warnings when they disagree; the first chunk's material
        // decides for the whole mesh.
        for (uint32_t k = 1; k < source.m_chunkCount && source.m_chunkStart + k < materials.Count(); ++k)
        {
            const CMaterialRes* other = materials[source.m_chunkStart + k].m_material;
            if (!other || other == first)
                continue;
            if (other->m_auxInt != first->m_auxInt)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "Chunk %d in mesh '%s' has other(%d) collision group then first chunk(%d). Using "
                                  "collision from first chunk\n",
                                  int(k), GetPath().AsString().c_str(), other->m_auxInt, first->m_auxInt);
            }
            const Vec3& a = first->m_surfaceVelocity;
            const Vec3& b = other->m_surfaceVelocity;
            if (a.x != b.x || a.y != b.y || a.z != b.z)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "Chunk %d in mesh '%s' has diffrent(%f, %f, %f) surface velocity then first "
                                  "chunk(%f, %f, %f). Using surface velocity from first chunk\n",
                                  int(k), GetPath().AsString().c_str(), double(b.x), double(b.y), double(b.z),
                                  double(a.x), double(a.y), double(a.z));
            }
        }
        mesh.m_collisionGroup = first->m_auxInt;
        mesh.m_surfaceVelocity = first->m_surfaceVelocity;
    }
}

// The pointer is borrowed: no reference is added, so a caller that keeps the shape beyond the
// resource's loaded time needs its own.
const hkpMoppBvTreeShape* CPhysicsShapeRes::GetHavokShape(uint32_t mesh) const
{
    return mesh < m_meshes.Count() ? m_meshes[mesh].m_shape : nullptr;
}

// Builds a new list and tree at each call, so callers should keep the result. The caller owns the
// returned tree's creation reference; with no meshes it gets null. The children are the meshes'
// own trees, which still read this resource's arrays.
hkpMoppBvTreeShape* CPhysicsShapeRes::GetCompoundHavokShape(EPhysicsLayer layer) const
{
    const uint32_t count = m_meshes.Count();
    if (count == 0)
        return nullptr;
    TDynArray<const hkpShape*> shapes;
    shapes.Reserve(count);
    for (const CPhysicsMesh& mesh : m_meshes)
        shapes.PushBack(mesh.m_shape);
    auto* list = new hkpListShape(shapes.Data(), int(count), hkpListShape::REFERENCE_POLICY_INCREMENT);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Layer 0 means each child follows its own collision group, so a mesh of group 2 lands on
        // EPL_LevelBlockerPlayer; another layer overrides the group for the whole compound.
        const EPhysicsLayer childLayer =
            layer != EPhysicsLayer(0) ? layer : GetCollisionGroupToPhysicsLayer(m_meshes[i].m_collisionGroup);
        list->setCollisionFilterInfo(i, CPhysicsObject::CreateFilterInfo(childLayer));
    }
    hkpMoppCode* code = hkpMoppUtility::buildCode(list, hkpMoppCompilerInput());
    auto* tree = new hkpMoppBvTreeShape(list, code);
    // The tree holds its own references to the list and the code, so releasing the tree later
    // frees them too.
    list->removeReference();
    code->removeReference();
    return tree;
}

// Groups without a case of their own, such as 7, become plain static level geometry, as does -1.
EPhysicsLayer CPhysicsShapeRes::GetCollisionGroupToPhysicsLayer(int group)
{
    switch (group)
    {
        case 0:
        case 5: return EPL_LevelStaticNoCollision;
        case 2: return EPL_LevelBlockerPlayer;
        case 3: return EPL_LevelBlockerCharacter;
        case 4: return EPL_LevelBlockerPlayerAndCharacter;
        case 6: return EPL_BlockRain;
        default: // -1 and 1
            return EPL_LevelStatic;
    }
}
